#include "log/ui/CommunicationLogWindow.h"

#include "shell/BatchCommunicationProcess.h"
#include "log/CommunicationLog.h"
#include "log/ui/CommunicationLogForm.h"
#include "shell/MainForm.h"
#include "l10n/Resources.h"
#include "shell/SideWindow.h"

#include <QAction>
#include <QPointer>

void RegisterCommunicationLog(TMainForm &AMainForm)
{
    auto *Log = new TCommunicationLog(TCommunicationLog::DefaultCapacity, &AMainForm);
    Log->setObjectName(QStringLiteral("CommunicationLog"));
    QObject::connect(&AMainForm.BatchCommunicationProcess()->Operations().Connection(),
                     &TTransmitterConnection::LineRecord, Log, &TCommunicationLog::Add);

    auto *Action = new QAction(&AMainForm);
    Action->setObjectName(QStringLiteral("CommunicationLogAction"));
    AMainForm.AddWindowsMenuAction(Action);
    auto Form = std::make_shared<QPointer<TCommunicationLogForm>>();
    QObject::connect(Action, &QAction::triggered, &AMainForm, [&AMainForm, Log, Form] {
        ShowSideWindow(
            AMainForm, *Form, [&AMainForm, Log] { return new TCommunicationLogForm(*Log, &AMainForm); },
            QStringLiteral("help://communication-log.html"));
    });
    FollowLanguage(AMainForm, Action, Form, CommunicationLog_Action_Caption, CommunicationLog_Action_Hint);
}
