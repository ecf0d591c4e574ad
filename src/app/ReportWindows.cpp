/*
 * Registers two windows with the main form. The loop check is a side window in the manual mode
 * actions, built on the batch process's operations. The program settings dialog sits in the
 * Windows menu. Both actions take new texts on resource updates.
 */
#include "ReportWindows.h"

#include "BatchCommunicationProcess.h"
#include "Commands.h"
#include "LoopCheckForm.h"
#include "MainForm.h"
#include "ProgramSettingsDialog.h"
#include "Resources.h"
#include "SideWindow.h"

#include <QAction>
#include <QPointer>
#include <QShortcut>

void RegisterLoopCheck(TMainForm &AMainForm)
{
    auto *Action = new QAction(&AMainForm);
    Action->setObjectName(QStringLiteral("LoopCheckFormAction"));
    AMainForm.AddManualModeAction(Action);
    auto Form = std::make_shared<QPointer<TLoopCheckForm>>();
    QObject::connect(Action, &QAction::triggered, &AMainForm, [&AMainForm, Form] {
        // ShowSideWindow calls the maker only while Form is null, so at most one loop check window
        // exists; it deletes itself on close.
        ShowSideWindow(
            AMainForm, *Form,
            [&AMainForm] {
                auto *LoopCheck = new TLoopCheckForm(AMainForm.BatchCommunicationProcess()->Operations(), &AMainForm);
                // The status bar warns as long as the output may be forced;
                // the transmitter's confirmation of automatic mode takes it away.
                QObject::connect(LoopCheck, &TLoopCheckForm::OutputForced, &AMainForm,
                                 [&AMainForm] { AMainForm.SetOutputManual(true); });
                return LoopCheck;
            },
            QStringLiteral("help://loop-check.html"));
    });
    FollowLanguage(AMainForm, Action, Form, LoopCheck_Action_Caption, LoopCheck_Action_Hint);
}

void RegisterProgramSettings(TMainForm &AMainForm)
{
    auto *Action = new QAction(&AMainForm);
    Action->setObjectName(QStringLiteral("ProgramSettingsAction"));
    AMainForm.AddWindowsMenuAction(Action);
    QObject::connect(Action, &QAction::triggered, &AMainForm, [&AMainForm] {
        // The dialog lives on the stack and exec() blocks until it closes, so each trigger builds
        // a fresh one; the F1 shortcut is its child and goes with it.
        TProgramSettingsDialog Dialog(&AMainForm);
        auto *Help = new QShortcut(QKeySequence::HelpContents, &Dialog);
        QObject::connect(Help, &QShortcut::activated, &AMainForm,
                         [&AMainForm] { AMainForm.ShowHelp(QStringLiteral("help://program-settings.html")); });
        Dialog.exec();
    });
    const auto UpdateTexts = [Action] {
        Action->setText(ProgramSettings_Caption);
        SetActionHint(Action, ProgramSettings_Hint);
    };
    QObject::connect(&AMainForm, &TMainForm::ResourcesUpdated, Action, UpdateTexts);
    // Later language changes arrive through ResourcesUpdated; the first texts are set here.
    UpdateTexts();
}
