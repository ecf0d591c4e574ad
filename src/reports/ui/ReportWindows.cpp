#include "reports/ui/ReportWindows.h"

#include "shell/BatchCommunicationProcess.h"
#include "shell/Commands.h"
#include "reports/ui/LoopCheckForm.h"
#include "shell/MainForm.h"
#include "l10n/Resources.h"
#include "shell/SideWindow.h"

#include <QAction>
#include <QPointer>

void RegisterLoopCheck(TMainForm &AMainForm)
{
    auto *Action = new QAction(&AMainForm);
    Action->setObjectName(QStringLiteral("LoopCheckFormAction"));
    AMainForm.AddManualModeAction(Action);
    auto Form = std::make_shared<QPointer<TLoopCheckForm>>();
    QObject::connect(Action, &QAction::triggered, &AMainForm, [&AMainForm, Form] {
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
