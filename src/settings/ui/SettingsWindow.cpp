#include "settings/ui/SettingsWindow.h"

#include "l10n/Resources.h"
#include "settings/ui/ProgramSettingsDialog.h"
#include "shell/Commands.h"
#include "shell/MainForm.h"

#include <QAction>
#include <QShortcut>

void RegisterProgramSettings(TMainForm &AMainForm)
{
    auto *Action = new QAction(&AMainForm);
    Action->setObjectName(QStringLiteral("ProgramSettingsAction"));
    AMainForm.AddWindowsMenuAction(Action);
    QObject::connect(Action, &QAction::triggered, &AMainForm, [&AMainForm] {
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
    UpdateTexts();
}
