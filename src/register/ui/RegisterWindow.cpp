#include "register/ui/RegisterWindow.h"

#include "shell/BatchCommunicationProcess.h"
#include "model/Configuration.h"
#include "shell/MainForm.h"
#include "register/OperationsRecording.h"
#include "register/ui/RegisterForm.h"
#include "register/RegisterLocation.h"
#include "register/RegisterRecorder.h"
#include "l10n/Resources.h"
#include "shell/SideWindow.h"

#include <QAction>
#include <QPointer>

void RegisterDeviceRegister(TMainForm &AMainForm)
{
    auto *Recorder = new TRegisterRecorder(LocalRegisterPath(), SharedRegisterUri(), &AMainForm);
    SetRegisterRecorder(Recorder);
    QObject::connect(Recorder, &QObject::destroyed, [] { SetRegisterRecorder(nullptr); });
    QObject::connect(Recorder, &TRegisterRecorder::Problem, &AMainForm, [&AMainForm](const QString &AMessage) {
        AMainForm.SetStatusText(QStringLiteral("<color>red</color>") + AMessage);
    });
    // Every transmitter command and polling run goes into the register. The
    // recording goes with the operations, which the main window ends before
    // the recorder.
    TTransmitterOperations &Operations = AMainForm.BatchCommunicationProcess()->Operations();
    new TOperationsRecording(Operations, *Recorder, QStringLiteral("velmor " VELMOR_VERSION),
                             [] { return Configuration->FileName(); }, &Operations);

    auto *Action = new QAction(&AMainForm);
    Action->setObjectName(QStringLiteral("RegisterFormAction"));
    AMainForm.AddWindowsMenuAction(Action);
    auto Form = std::make_shared<QPointer<TRegisterForm>>();
    QObject::connect(Action, &QAction::triggered, &AMainForm, [&AMainForm, Form] {
        ShowSideWindow(
            AMainForm, *Form,
            [&AMainForm] {
                auto *Register = new TRegisterForm(LocalRegisterPath(), SharedRegisterUri(), &AMainForm);
                Register->SetOpenWorkFile(
                    [&AMainForm](const QString &AText) { OpenSnapshotAsWorkFile(AMainForm, AText); });
                return Register;
            },
            QStringLiteral("help://register.html"));
    });
    FollowLanguage(AMainForm, Action, Form, RegisterForm_Action_Caption, RegisterForm_Action_Hint);
}
