/*
 * Creates the program's communication log once, as a child of the main window, and feeds it every
 * LineRecord the transmitter connection emits, from this call until the program ends. A Windows
 * menu action opens the log's window on demand, and the form it opens only views this same log.
 */
#include "log/ui/CommunicationLogWindow.h"

#include "log/CommunicationLog.h"
#include "log/ui/CommunicationLogForm.h"
#include "shell/ShellContext.h"
#include "l10n/Resources.h"
#include "shell/SideWindow.h"

#include <QAction>
#include <QPointer>

void RegisterCommunicationLog(TShellContext &AContext)
{
    // Parented to the main window, so it lives as long as that window and runs with no form open.
    auto *Log = new TCommunicationLog(TCommunicationLog::DefaultCapacity, AContext.Window());
    Log->setObjectName(QStringLiteral("CommunicationLog"));
    QObject::connect(&AContext.Operations().Connection(),
                     &TTransmitterConnection::LineRecord, Log, &TCommunicationLog::Add);

    auto *Action = new QAction(AContext.Window());
    Action->setObjectName(QStringLiteral("CommunicationLogAction"));
    AContext.AddWindowsMenuAction(Action);
    // Shared so that the action's handler and FollowLanguage refer to the same form pointer;
    // QPointer turns null once the form is deleted.
    auto Form = std::make_shared<QPointer<TCommunicationLogForm>>();
    // Connected with the context as receiver, so the handler and its reference to AContext go away
    // together with the context.
    QObject::connect(Action, &QAction::triggered, &AContext, [&AContext, Log, Form] {
        ShowSideWindow(
            AContext, *Form, [&AContext, Log] { return new TCommunicationLogForm(*Log, AContext.Window()); },
            QStringLiteral("help://communication-log.html"));
    });
    FollowLanguage(AContext, Action, Form, CommunicationLog_Action_Caption, CommunicationLog_Action_Hint);
}
