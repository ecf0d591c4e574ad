/*
 * Wires the communication log into the main window. A log owned by the main form records each line
 * record the transmitter connection signals, from registration on, whether or not its window is
 * open. A Windows menu action shows the one log window, and the action's texts and any open window
 * follow each resource update.
 */
#include "CommunicationLogWindow.h"

#include "BatchCommunicationProcess.h"
#include "CommunicationLog.h"
#include "CommunicationLogForm.h"
#include "MainForm.h"
#include "Resources.h"

#include <QAction>
#include <QPointer>
#include <QShortcut>

void RegisterCommunicationLog(TMainForm &AMainForm)
{
    auto *Log = new TCommunicationLog(TCommunicationLog::DefaultCapacity, &AMainForm);
    Log->setObjectName(QStringLiteral("CommunicationLog"));
    QObject::connect(&AMainForm.BatchCommunicationProcess()->Operations().Connection(),
                     &TTransmitterConnection::LineRecord, Log, &TCommunicationLog::Add);

    auto *Action = new QAction(&AMainForm);
    Action->setObjectName(QStringLiteral("CommunicationLogAction"));
    AMainForm.AddWindowsMenuAction(Action);
    // Shared by both lambdas. The QPointer turns null when the form deletes itself on close, so
    // the next trigger builds a new one over the same log.
    auto Form = std::make_shared<QPointer<TCommunicationLogForm>>();
    QObject::connect(Action, &QAction::triggered, &AMainForm, [&AMainForm, Log, Form] {
        if (!*Form) {
            *Form = new TCommunicationLogForm(*Log, &AMainForm);
            (*Form)->setAttribute(Qt::WA_DeleteOnClose);
            // F1 opens the log's help page, as in the working windows.
            auto *Help = new QShortcut(QKeySequence::HelpContents, *Form);
            QObject::connect(Help, &QShortcut::activated, &AMainForm,
                             [&AMainForm] { AMainForm.ShowHelp(QStringLiteral("help://communication-log.html")); });
        }
        (*Form)->show();
        (*Form)->raise();
        (*Form)->activateWindow();
    });
    const auto UpdateTexts = [Action, Form] {
        Action->setText(CommunicationLog_Action_Caption);
        Action->setStatusTip(CommunicationLog_Action_Hint);
        Action->setToolTip(CommunicationLog_Action_Hint);
        if (*Form)
            (*Form)->UpdateResources();
    };
    QObject::connect(&AMainForm, &TMainForm::ResourcesUpdated, Action, UpdateTexts);
    // The connection only reacts to later updates, so the texts are set once now.
    UpdateTexts();
}
