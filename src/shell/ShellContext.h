#pragma once

#include "operations/TransmitterOperations.h"
#include "shell/Commands.h"

#include <QObject>
#include <initializer_list>

class QAction;
class QWidget;
class TChildForm;
class TConfiguration;
class TSerialPortList;
class TShellDialogs;

// Why the unsaved-changes guard is asked.
enum TCheckModifiedState { cmsFileChange, cmsLoadFromTransmitter, cmsExit };

// The program as its windows see it, handed to every window when it is made:
// the work configuration, the transmitter operations, the commands, dialogs
// and ports, the status line, the help, the unsaved-changes guard and the
// main window's callbacks for the windows. A window reaches the program
// through nothing else, so a test can make one on a context of its own
// without a main window. The main window's implementation forwards to it.
class TShellContext : public QObject {
    Q_OBJECT
public:
    // --- What the windows show, edit and drive -------------------------------
    // The configuration of the work file.
    virtual TConfiguration &WorkConfiguration() const = 0;
    // The transmitter operations: commands given, withdrawn and pending, and
    // their refresh signals.
    virtual TTransmitterOperations &Operations() const = 0;
    // Runs the commands as one chain of their own and returns once it ended
    // (a comparison's read or write); true when it completed and the
    // transmitter reports no corrupted parameters. Raises when a chain runs
    // already or the line cannot be opened.
    virtual bool RunOwnChain(std::initializer_list<TTransmitterCommand> ACommands) = 0;

    // --- The program's services ----------------------------------------------
    virtual QAction *Command(TCommandId AnId) const = 0;
    virtual TShellDialogs &Dialogs() const = 0;
    virtual TSerialPortList &Ports() const = 0;
    // The window that windows outside the work file belong to.
    virtual QWidget *Window() const = 0;
    // The status line, with its "<color>red</color>" / "<color>navy</color>" markup.
    virtual void SetStatusText(const QString &AText) = 0;
    // Opens (or activates) the help window at a "help://" page.
    virtual void ShowHelp(const QString &AHelpLocation) = 0;
    // The local help server's address, and its start page.
    virtual QString HelpWebsiteAddressHeader() const = 0;
    virtual QString HelpWebsiteAddress() const = 0;
    // The guard before a file is opened, a read from the transmitter, the end.
    virtual bool CheckModified(TCheckModifiedState AState) = 0;
    // True while an operation holds the serial port open (ComPortLockChanged
    // tells when it turns).
    virtual bool ComPortLocked() const = 0;
    // Makes the port and speed the work file's.
    virtual void UsePort(const QString &APortName, int ABaudRate) = 0;
    // The program has (possibly) left the output in manual mode.
    virtual void SetOutputManual(bool AManual) = 0;
    // The main window and every open working window show the configuration.
    virtual void UpdateAllContent() = 0;
    // Applies the configuration's language everywhere.
    virtual void UpdateLanguage() = 0;
    // A command of a window outside the work file: in the Windows menu, or
    // (one that drives the output) among the output's commands.
    virtual void AddWindowsMenuAction(QAction *AnAction) = 0;
    virtual void AddManualModeAction(QAction *AnAction) = 0;

    // --- The working windows' protocol (see TChildForm) ----------------------
    virtual void ChildFormCreate(TChildForm *AForm) = 0;
    virtual void ChildFormDestroy(TChildForm *AForm) = 0;
    // The window's values into the configuration, inside the grab bracket.
    virtual void GrabChildForm(TChildForm *AForm) = 0;
    // The configuration window's edits into the configuration, when it is open.
    virtual void GrabConfiguration() = 0;
    // The options window reports a changed option / a new language choice.
    virtual void OptionsFormChange() = 0;
    virtual void OptionsFormLanguageChange() = 0;
    // The output calibration window reports a new set value, a changed fine
    // adjustment, and whether it is ready to calibrate.
    virtual void OutputCalibrationSetValueChanged() = 0;
    virtual void OutputCalibrationMinEditChange() = 0;
    virtual void OutputCalibrationMaxEditChange() = 0;
    virtual void OutputCalibrationFormCalibrationState(bool AValue) = 0;

signals:
    void ComPortLockChanged(bool ALocked);
    // The selected language's texts are applied; windows outside the work
    // file follow with theirs.
    void LanguageChanged();
};
