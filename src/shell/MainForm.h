#pragma once

#include "shell/ChildForm.h"
#include "shell/ChildFormHost.h"
#include "shell/Commands.h"
#include "shell/ShellContext.h"

#include <QMainWindow>
#include <functional>

class QAction;
class QMdiArea;
class QProgressBar;
class QTimer;
class TSerialLine;
class TBatchCommunicationProcess;

class TMainForm;

// Starts a background version check; the returned object belongs to the main
// window, which deletes it to abandon the check. The checker reports a newer
// version through TMainForm::NewVersionFound.
using TVersionCheckerFactory = std::function<QObject *(TMainForm &AMainForm)>;

// The main window: the multi-document frame with the shared command list,
// menus, tool bar and status bar, owner of the working windows.
//
// The windows reach it only through its TShellContext (Context()), which
// forwards to the operations below. (The main window's own workings are
// private to it, and its parts are units of their own: Commands,
// WindowArrangement, Startup, PortMenu, ProfilesMenu, ChildFormHost.)
class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    TMainForm();
    ~TMainForm() override;

    // --- Wiring by the application -------------------------------------
    void SetChildFormFactory(TChildFormKind AKind, TChildFormFactory AFactory);
    void SetVersionCheckerFactory(TVersionCheckerFactory AFactory);
    // The command of a window that is not part of the work file (the device
    // register), placed in the Windows menu after the working windows.
    void AddWindowsMenuAction(QAction *AnAction);
    // The command of a window outside the work file that drives the output
    // (the loop check), placed in the Configuration menu after the output's
    // commands and, like them, enabled only where manual mode is allowed.
    void AddManualModeAction(QAction *AnAction);
    // The local help server's address, "http://127.0.0.1:PORT/".
    void SetHelpWebsiteAddressHeader(const QString &AHeader);
    QString HelpWebsiteAddressHeader() const;
    // HelpWebsiteAddressHeader() + "index.html".
    QString HelpWebsiteAddress() const;
    // A work file named on the command line: the start-up loads it instead
    // of the remembered one.
    void SetStartFile(const QString &AFileName);

    // --- The commands (shared with the working windows' tool bars) -------
    QAction *Command(TCommandId AnId) const;
    // The commands of one category ("File", "Communication", ...), in the
    // order of the command list.
    QList<QAction *> Actions(const QString &ACategory) const;
    // What the main window hands to every window it hosts.
    TShellContext &Context() const;

    QMdiArea *MdiArea() const;

    // --- Open working windows, none when closed --------------------------
    TChildForm *ChildForm(TChildFormKind AKind) const;
    TChildForm *ConfigurationForm() const { return ChildForm(cfConfiguration); }
    TOutputCalibrationFormBase *OutputCalibrationForm() const;
    TChildForm *OptionsForm() const { return ChildForm(cfOptions); }
    TMonitorFormBase *MonitorForm() const;
    TChildForm *HelpForm() const { return ChildForm(cfHelp); }

    // --- Child-window protocol (called by TChildForm) ---------------------
    void ChildFormCreate(TChildForm *AForm);
    void ChildFormDestroy(TChildForm *AForm);
    // FGrabbing, update bracket, the window's Grab (closed also on error).
    void GrabChildForm(TChildForm *AForm);
    // The main window's placement and every window into the configuration.
    void Grab();
    void UpdateAllContent();
    bool Grabbing() const;

    // --- Services for the working windows --------------------------------
    void UpdateContent();
    void UpdateResources();
    void UpdateLanguage();
    // The options window reports a changed option / a new language choice.
    void OptionsFormChange();
    void OptionsFormLanguageChange();
    // True while an operation holds the serial port open; the port and speed
    // choices are locked meanwhile (ComPortLockChanged tells when it turns).
    bool ComPortLocked() const;
    // Makes the port and speed the work file's (a port Find Transmitter found).
    void UsePort(const QString &APortName, int ABaudRate);
    // Opens (or activates) the help window at a "help://" page.
    void ShowHelp(const QString &AHelpLocation);
    // The guard before a file is opened, a read from the transmitter, the end.
    bool CheckModified(TCheckModifiedState AState);

    // --- Shared resources of the transmitter operations ------------------
    // The serial line of the transmitter operations' connection: the
    // program's own port unless another line was handed in (not owned;
    // nullptr restores the own port).
    TSerialLine *ComPort() const;
    void SetComPort(TSerialLine *ALine);
    // The 500 ms answer time-out lent to the communication process.
    QTimer *Timer1() const;
    // Sets port and speed from the options and opens the port; raises with a
    // message the technician can act on when that fails.
    void OpenComPort();
    // Status bar panel 0, with the "<color>red</color>" / "<color>navy</color>"
    // markup, and the progress bar drawn after its text.
    void SetStatusText(const QString &AText);
    QString StatusText() const;
    QProgressBar *ProgressBar() const;
    // Whether the program knows it has left the transmitter's output in
    // manual mode; the status bar says so meanwhile, and quitting offers to
    // return it to automatic mode. Told by each query that set or read the mode.
    bool OutputManual() const;
    void SetOutputManual(bool AManual);

    // --- Transmitter operations (MainFormCommunication.cpp) ---------------
    TBatchCommunicationProcess *BatchCommunicationProcess() const;
    // Output calibration window callbacks.
    void OutputCalibrationSetValueChanged();
    void OutputCalibrationMinEditChange();
    void OutputCalibrationMaxEditChange();
    void OutputCalibrationFormCalibrationState(bool AValue);
    // The window's StateChange.
    void OutputConfigurationFormStateChange();

    // --- Version check ----------------------------------------------------
    void CheckVersion();
    void NewVersionFound(const QString &ALastVersion);

signals:
    void ComPortLockChanged(bool ALocked);

protected:
    // The one-time start-up work runs at the first show unless the
    // application's activation came first.
    void showEvent(QShowEvent *AnEvent) override;
    // Closing runs the unsaved-changes guard.
    void closeEvent(QCloseEvent *AnEvent) override;
    // Status tips go to panel 0 of the status bar while no transmitter
    // operation runs.
    bool event(QEvent *AnEvent) override;

private:
    // Transmitter operations (MainFormCommunication.cpp): the driver is
    // created with the window, its command handlers connected, and it goes
    // first when the window is destroyed.
    void CreateBatchCommunicationProcess();
    void DestroyBatchCommunicationProcess();
    void CommunicationActionExecute(QAction *ASender);
    void OutputBurstModeActionExecute();
    TBatchCommunicationProcess *FBatchCommunicationProcess = nullptr;

    struct TPrivate;
    TPrivate *d;
};

// The program's one main window, while it exists.
extern TMainForm *MainForm;
