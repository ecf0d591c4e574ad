/*
 * Adds a program settings action to the shell's Windows menu. Triggering it runs a modal settings
 * dialog in which the platform's help key opens the dialog's help page. The action's text and hint
 * are set at once and again on each language change.
 */
#include "settings/ui/SettingsWindow.h"

#include "l10n/Resources.h"
#include "settings/ui/ProgramSettingsDialog.h"
#include "shell/Commands.h"
#include "shell/ShellContext.h"

#include <QAction>
#include <QShortcut>

void RegisterProgramSettings(TShellContext &AContext)
{
    auto *Action = new QAction(AContext.Window());
    Action->setObjectName(QStringLiteral("ProgramSettingsAction"));
    AContext.AddWindowsMenuAction(Action);
    QObject::connect(Action, &QAction::triggered, &AContext, [&AContext] {
        // The dialog lives on the stack for the duration of exec(), and the help shortcut,
        // parented to it, is freed with it.
        TProgramSettingsDialog Dialog(AContext.Window());
        auto *Help = new QShortcut(QKeySequence::HelpContents, &Dialog);
        QObject::connect(Help, &QShortcut::activated, &AContext,
                         [&AContext] { AContext.ShowHelp(QStringLiteral("help://program-settings.html")); });
        Dialog.exec();
    });
    const auto UpdateTexts = [Action] {
        Action->setText(ProgramSettings_Caption);
        SetActionHint(Action, ProgramSettings_Hint);
    };
    // Connected with Action as the context, so the update stops when the action is destroyed.
    QObject::connect(&AContext, &TShellContext::LanguageChanged, Action, UpdateTexts);
    UpdateTexts();
}
