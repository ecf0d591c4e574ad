#pragma once

#include <QList>
#include <QString>
#include <array>

class QAction;
class QWidget;

// The program's commands, by id. The order is the command list's: the menus,
// the tool bars and Actions(category) list them in it.
enum TCommandId {
    ciNewFile, ciOpenFile, ciSaveToFile, ciSaveAs, ciSaveCopy,
    ciLoadTransmitterDefaults, ciLoadFromTransmitter, ciSaveToTransmitter,
    ciCompareWithTransmitter, ciCompareWithFile,
    ciLoadOutputCalibrationFromTransmitter, ciOutputCalibrate, ciOutputSet, ciAutoMode, ciPV,
    ciSaveAnalogOutputMin, ciSaveAnalogOutputMax, ciFindTransmitter,
    ciOutputBurstMode, ciCalibrateFormUpdate, ciConfigurationFormUpdate, ciHelpFormUpdate,
    ciConfigurationForm, ciOutputCalibrationForm, ciMonitorForm, ciOptionsForm, ciHelpForm,
    ciHelpConfiguration, ciHelpOutputCalibration, ciHelpOptions, ciHelpMonitor,
    ciCascade, ciTile, ciRefreshAll, ciFormExit, ciApplicationExit
};
inline constexpr int CommandCount = ciApplicationExit + 1;

// The command registry: one QAction per command, owned by the main window,
// shared by its menus and tool bar and the working windows' tool bars. Each
// action's object name is the command's name ("PVAction"); its shortcut
// works wherever the program is active.
class TCommands {
public:
    // Creates the actions as children of AnOwner, with their category,
    // picture, shortcut, enabling and check-ability.
    explicit TCommands(QWidget *AnOwner);
    TCommands(const TCommands &) = delete;
    TCommands &operator=(const TCommands &) = delete;

    QAction *Action(TCommandId AnId) const { return FActions.at(AnId); }
    // The command's id from its action; -1 for any other action.
    int Id(const QAction *AnAction) const;
    // The commands of one category ("File", "Communication", ...), in the
    // order of the command list.
    QList<QAction *> Actions(const QString &ACategory) const;
    // The selected language's captions and hints.
    void UpdateResources();

private:
    std::array<QAction *, CommandCount> FActions{};
};

// The command's hint: the part before "|" is the tool tip, the part after it
// the status-bar text; without "|" both are the whole hint.
void SetActionHint(QAction *AnAction, const QString &AHint);
