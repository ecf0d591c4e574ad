/*
 * Turns one static table into the program's QActions. Each row gives a command's id, object name,
 * category, picture, shortcut, starting enabled state, checkability and pointers to its localised
 * texts. The constructor walks the table once, creating each action as a child of the owner and
 * storing it in the slot for its id. Actions filters the same table by category, so it returns
 * commands in table order. UpdateResources reads the texts again after a language change.
 */
#include "shell/Commands.h"

#include "shell/icons/ActionIcons.h"
#include "l10n/Resources.h"

#include <QAction>
#include <QKeySequence>
#include <QWidget>

namespace {

// The command list: every command of the program with its category, picture
// number (0: none), shortcut, enabling at start and texts.
struct TCommandRow {
    TCommandId Id;
    const char *Name;
    const char *Category;
    int Picture;
    const char *Shortcut;
    bool Enabled;
    // Communication commands keep their pending state in the check mark.
    bool Checkable;
    const QString *Caption;
    const QString *Hint;
};

// The name is pasted into the id (ciPV), the object name ("PVAction") and both text resources
// (MainForm_PVAction_Caption and _Hint), so one name keeps all four in step.
#define VELMOR_COMMAND(Name, Category, Picture, Shortcut, Enabled, Checkable)                                      \
    TCommandRow { ci##Name, #Name "Action", Category, Picture, Shortcut, Enabled, Checkable,                        \
                  &MainForm_##Name##Action_Caption, &MainForm_##Name##Action_Hint }
// The help-page commands share the single Help caption, hint and picture 9, have no shortcut,
// start enabled and are not checkable.
#define VELMOR_HELP_COMMAND(Name)                                                                                  \
    TCommandRow { ci##Name, #Name "Action", "Help", 9, nullptr, true, false, &MainForm_HelpAction_Caption,          \
                  &MainForm_HelpAction_Hint }

const TCommandRow CommandRows[] = {
    VELMOR_COMMAND(NewFile, "File", 14, nullptr, true, false),
    VELMOR_COMMAND(OpenFile, "File", 15, nullptr, true, false),
    VELMOR_COMMAND(SaveToFile, "File", 20, "Ctrl+S", true, false),
    VELMOR_COMMAND(SaveAs, "File", 21, nullptr, true, false),
    VELMOR_COMMAND(SaveCopy, "File", 22, nullptr, true, false),
    VELMOR_COMMAND(LoadTransmitterDefaults, "Communication", 7, nullptr, true, true),
    VELMOR_COMMAND(LoadFromTransmitter, "Communication", 12, nullptr, true, true),
    VELMOR_COMMAND(SaveToTransmitter, "Communication", 23, nullptr, true, true),
    // Comparing reads without writing: not a queued Communication command.
    VELMOR_COMMAND(CompareWithTransmitter, "Configuration", 33, "Ctrl+Shift+D", true, false),
    VELMOR_COMMAND(CompareWithFile, "Configuration", 34, nullptr, true, false),
    VELMOR_COMMAND(LoadOutputCalibrationFromTransmitter, "Communication", 11, nullptr, false, true),
    VELMOR_COMMAND(OutputCalibrate, "Communication", 3, nullptr, false, true),
    VELMOR_COMMAND(OutputSet, "Communication", 24, nullptr, true, true),
    VELMOR_COMMAND(AutoMode, "Communication", 1, nullptr, true, true),
    VELMOR_COMMAND(PV, "Communication", 18, "Ctrl+T", true, true),
    // Run from code only: no texts, no picture.
    TCommandRow{ciSaveAnalogOutputMin, "SaveAnalogOutputMinAction", "Communication", 0, nullptr, true, true, nullptr,
                nullptr},
    TCommandRow{ciSaveAnalogOutputMax, "SaveAnalogOutputMaxAction", "Communication", 0, nullptr, true, true, nullptr,
                nullptr},
    // Opens its window; it runs no chain of the operations.
    VELMOR_COMMAND(FindTransmitter, "Find", 32, nullptr, true, false),
    VELMOR_COMMAND(OutputBurstMode, "OutputCalibration", 2, nullptr, true, true),
    VELMOR_COMMAND(CalibrateFormUpdate, "OutputCalibration", 19, nullptr, true, false),
    VELMOR_COMMAND(ConfigurationFormUpdate, "Configuration", 19, nullptr, true, false),
    VELMOR_COMMAND(HelpFormUpdate, "Help", 19, nullptr, true, false),
    VELMOR_COMMAND(ConfigurationForm, "Windows", 6, nullptr, true, false),
    VELMOR_COMMAND(OutputCalibrationForm, "Windows", 4, nullptr, true, false),
    VELMOR_COMMAND(MonitorForm, "Windows", 13, nullptr, true, false),
    VELMOR_COMMAND(OptionsForm, "Windows", 16, nullptr, true, false),
    VELMOR_COMMAND(HelpForm, "Windows", 9, nullptr, true, false),
    VELMOR_HELP_COMMAND(HelpConfiguration),
    VELMOR_HELP_COMMAND(HelpOutputCalibration),
    VELMOR_HELP_COMMAND(HelpOptions),
    VELMOR_HELP_COMMAND(HelpMonitor),
    VELMOR_COMMAND(Cascade, "Windows", 5, nullptr, true, false),
    VELMOR_COMMAND(Tile, "Windows", 25, nullptr, true, false),
    VELMOR_COMMAND(RefreshAll, "Windows", 27, nullptr, true, false),
    // The usual shortcut for closing a document window.
    VELMOR_COMMAND(FormExit, "", 8, "Ctrl+F4", true, false),
    VELMOR_COMMAND(ApplicationExit, "", 8, "Alt+X", true, false),
};

#undef VELMOR_COMMAND
#undef VELMOR_HELP_COMMAND

// This checks only the count; a repeated id paired with a missing one passes here and is caught by
// the assertion in the constructor in debug builds.
static_assert(std::size(CommandRows) == CommandCount, "one row per command id");

} // namespace

TCommands::TCommands(QWidget *AnOwner)
{
    for (const TCommandRow &Row : CommandRows) {
        // Each id's slot must still be empty, so a repeated id in the table trips this.
        Q_ASSERT(!FActions[Row.Id]);
        auto *Action = new QAction(AnOwner);
        Action->setObjectName(QLatin1StringView(Row.Name));
        // Picture 0 leaves the action without an icon.
        if (Row.Picture > 0)
            Action->setIcon(ActionIcon(Row.Picture));
        // A null shortcut sets none; the text is parsed by QKeySequence, so "Ctrl+Shift+D" becomes
        // that key combination.
        if (Row.Shortcut)
            Action->setShortcut(QKeySequence(QLatin1StringView(Row.Shortcut)));
        Action->setEnabled(Row.Enabled);
        Action->setCheckable(Row.Checkable);
        // Shortcuts work wherever the program is active, also for commands
        // placed only on a working window's tool bar.
        Action->setShortcutContext(Qt::ApplicationShortcut);
        // A QAction's shortcut fires only once the action belongs to a widget, so this makes
        // commands such as SaveAnalogOutputMin reachable even when no menu or tool bar shows them.
        AnOwner->addAction(Action);
        FActions[Row.Id] = Action;
    }
}

int TCommands::Id(const QAction *AnAction) const
{
    // This is a linear search over every slot; an action not created here gives -1, and
    // Action(ciPV) gives the value of ciPV.
    const auto Found = std::find(FActions.begin(), FActions.end(), AnAction);
    return Found == FActions.end() ? -1 : int(Found - FActions.begin());
}

QList<QAction *> TCommands::Actions(const QString &ACategory) const
{
    QList<QAction *> Result;
    // The match is exact and case-sensitive: "Windows" yields the five window commands, then
    // Cascade, Tile and RefreshAll, and "" yields FormExit and ApplicationExit.
    for (const TCommandRow &Row : CommandRows)
        if (QLatin1StringView(Row.Category) == ACategory)
            Result.append(FActions[Row.Id]);
    return Result;
}

void TCommands::UpdateResources()
{
    for (const TCommandRow &Row : CommandRows) {
        // Rows without texts keep whatever texts they have. The resource string is dereferenced on
        // every call, so its current language is read each time.
        if (Row.Caption)
            FActions[Row.Id]->setText(*Row.Caption);
        if (Row.Hint)
            SetActionHint(FActions[Row.Id], *Row.Hint);
    }
}

void SetActionHint(QAction *AnAction, const QString &AHint)
{
    // "Save|Saves the work file" splits into the tool tip "Save" and the status text "Saves the
    // work file". Only the first bar splits, so any later bar stays in the status text.
    const qsizetype Bar = AHint.indexOf(QLatin1Char('|'));
    AnAction->setToolTip(Bar < 0 ? AHint : AHint.left(Bar));
    AnAction->setStatusTip(Bar < 0 ? AHint : AHint.mid(Bar + 1));
}
