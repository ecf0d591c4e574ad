/*
 * Adds the loop check command as a manual-mode action of the main window. Triggering it hands
 * ShowSideWindow a shared guarded pointer to the window, a factory that builds the window and a
 * help page. Each window the factory builds turns on the shell's forced-output warning when it
 * emits OutputForced.
 */
#include "reports/ui/ReportWindows.h"

#include "shell/Commands.h"
#include "reports/ui/LoopCheckForm.h"
#include "shell/ShellContext.h"
#include "l10n/Resources.h"
#include "shell/SideWindow.h"

#include <QAction>
#include <QPointer>

void RegisterLoopCheck(TShellContext &AContext)
{
    auto *Action = new QAction(AContext.Window());
    Action->setObjectName(QStringLiteral("LoopCheckFormAction"));
    AContext.AddManualModeAction(Action);
    // Shared by the trigger handler and FollowLanguage. The QPointer empties itself when the
    // window is deleted.
    auto Form = std::make_shared<QPointer<TLoopCheckForm>>();
    QObject::connect(Action, &QAction::triggered, &AContext, [&AContext, Form] {
        ShowSideWindow(
            AContext, *Form,
            [&AContext] {
                auto *LoopCheck = new TLoopCheckForm(AContext.Operations(), AContext.Window());
                // The status bar warns as long as the output may be forced;
                // the transmitter's confirmation of automatic mode takes it away.
                QObject::connect(LoopCheck, &TLoopCheckForm::OutputForced, &AContext,
                                 [&AContext] { AContext.SetOutputManual(true); });
                return LoopCheck;
            },
            QStringLiteral("help://loop-check.html"));
    });
    FollowLanguage(AContext, Action, Form, LoopCheck_Action_Caption, LoopCheck_Action_Hint);
}
