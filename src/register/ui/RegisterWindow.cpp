/*
 * Wires the device register into the running program. A recorder parented to the main window is
 * published through SetRegisterRecorder and unpublished when it is destroyed, and its problems go
 * to the status bar in red. A recording object attached to the transmitter operations feeds it. A
 * Windows menu action shows the register form beside the main window, keeping the form in a shared
 * guarded pointer.
 */
#include "register/ui/RegisterWindow.h"

#include "model/Configuration.h"
#include "shell/ShellContext.h"
#include "register/OperationsRecording.h"
#include "register/ui/RegisterForm.h"
#include "register/RegisterLocation.h"
#include "register/RegisterRecorder.h"
#include "l10n/Resources.h"
#include "shell/SideWindow.h"

#include <QAction>
#include <QPointer>

void RegisterDeviceRegister(TShellContext &AContext)
{
    auto *Recorder = new TRegisterRecorder(LocalRegisterPath(), SharedRegisterUri(), AContext.Window());
    SetRegisterRecorder(Recorder);
    // The recorder belongs to the main window, so the pointer published above is reset to null
    // once the recorder is gone rather than left dangling.
    QObject::connect(Recorder, &QObject::destroyed, [] { SetRegisterRecorder(nullptr); });
    QObject::connect(Recorder, &TRegisterRecorder::Problem, &AContext, [&AContext](const QString &AMessage) {
        AContext.SetStatusText(QStringLiteral("<color>red</color>") + AMessage);
    });
    // Every transmitter command and polling run goes into the register. The
    // recording goes with the operations, which the main window ends before
    // the recorder.
    TTransmitterOperations &Operations = AContext.Operations();
    // The work file name is fetched through a callback, so each call sees the current work
    // configuration rather than the one open at start-up.
    new TOperationsRecording(Operations, *Recorder, QStringLiteral("velmor " VELMOR_VERSION),
                             [&AContext] { return AContext.WorkConfiguration().FileName(); }, &Operations);

    auto *Action = new QAction(AContext.Window());
    Action->setObjectName(QStringLiteral("RegisterFormAction"));
    AContext.AddWindowsMenuAction(Action);
    // The triggered handler and FollowLanguage share this one slot; QPointer turns null by itself
    // when the form is deleted.
    auto Form = std::make_shared<QPointer<TRegisterForm>>();
    QObject::connect(Action, &QAction::triggered, &AContext, [&AContext, Form] {
        ShowSideWindow(
            AContext, *Form,
            [&AContext] {
                // The factory handed to ShowSideWindow parents the form to the main window and
                // routes "open as work file" through the shell context.
                auto *Register = new TRegisterForm(LocalRegisterPath(), SharedRegisterUri(), AContext.Window());
                Register->SetOpenWorkFile(
                    [&AContext](const QString &AText) { OpenSnapshotAsWorkFile(AContext, AText); });
                return Register;
            },
            QStringLiteral("help://register.html"));
    });
    FollowLanguage(AContext, Action, Form, RegisterForm_Action_Caption, RegisterForm_Action_Hint);
}
