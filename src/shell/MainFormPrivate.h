#pragma once

// The main window's own workings, shared by its source files.

#include "shell/ConnectionPanel.h"
#include "shell/MainForm.h"
#include "shell/ShellContext.h"
#include "shell/Startup.h"

#include <QMdiArea>
#include <QPointer>
#include <QTimer>
#include <QTranslator>
#include <optional>

class QLabel;
class QToolBar;
class TStatusPanel;
class TStringParameter;

// The main window as its windows see it: each call forwards to the main
// window or to the part of it that serves it.
class TMainFormContext final : public TShellContext {
public:
    TMainFormContext(TMainForm &AMainForm, const TCommands &ACommands) : FMainForm(AMainForm), FCommands(ACommands) {}

    TConfiguration &WorkConfiguration() const override;
    TTransmitterOperations &Operations() const override;
    bool RunOwnChain(std::initializer_list<TTransmitterCommand> ACommands) override;
    QAction *Command(TCommandId AnId) const override { return FCommands.Action(AnId); }
    TShellDialogs &Dialogs() const override;
    TSerialPortList &Ports() const override;
    QWidget *Window() const override { return &FMainForm; }
    void SetStatusText(const QString &AText) override { FMainForm.SetStatusText(AText); }
    void ShowHelp(const QString &AHelpLocation) override { FMainForm.ShowHelp(AHelpLocation); }
    QString HelpWebsiteAddressHeader() const override { return FMainForm.HelpWebsiteAddressHeader(); }
    QString HelpWebsiteAddress() const override { return FMainForm.HelpWebsiteAddress(); }
    bool CheckModified(TCheckModifiedState AState) override { return FMainForm.CheckModified(AState); }
    bool ComPortLocked() const override { return FMainForm.ComPortLocked(); }
    void UsePort(const QString &APortName, int ABaudRate) override { FMainForm.UsePort(APortName, ABaudRate); }
    void SetOutputManual(bool AManual) override { FMainForm.SetOutputManual(AManual); }
    void UpdateAllContent() override { FMainForm.UpdateAllContent(); }
    void UpdateLanguage() override { FMainForm.UpdateLanguage(); }
    void AddWindowsMenuAction(QAction *AnAction) override { FMainForm.AddWindowsMenuAction(AnAction); }
    void AddManualModeAction(QAction *AnAction) override { FMainForm.AddManualModeAction(AnAction); }
    void ChildFormCreate(TChildForm *AForm) override { FMainForm.ChildFormCreate(AForm); }
    void ChildFormDestroy(TChildForm *AForm) override { FMainForm.ChildFormDestroy(AForm); }
    void GrabChildForm(TChildForm *AForm) override { FMainForm.GrabChildForm(AForm); }
    void GrabConfiguration() override;
    void OptionsFormChange() override { FMainForm.OptionsFormChange(); }
    void OptionsFormLanguageChange() override { FMainForm.OptionsFormLanguageChange(); }
    void OutputCalibrationSetValueChanged() override { FMainForm.OutputCalibrationSetValueChanged(); }
    void OutputCalibrationMinEditChange() override { FMainForm.OutputCalibrationMinEditChange(); }
    void OutputCalibrationMaxEditChange() override { FMainForm.OutputCalibrationMaxEditChange(); }
    void OutputCalibrationFormCalibrationState(bool AValue) override
    {
        FMainForm.OutputCalibrationFormCalibrationState(AValue);
    }

private:
    TMainForm &FMainForm;
    const TCommands &FCommands;
};

struct TMainForm::TPrivate {
    explicit TPrivate(TMainForm *AMainForm)
        : q(AMainForm), MdiArea(new QMdiArea(AMainForm)), Commands(AMainForm), Context(*AMainForm, Commands),
          ChildForms(MdiArea, Context)
    {
    }

    TMainForm *q;
    QMdiArea *MdiArea;
    TCommands Commands;
    TMainFormContext Context;
    TChildFormHost ChildForms;
    QMenu *FileMenu = nullptr;
    QMenu *ConfigurationMenu = nullptr;
    QMenu *ProfilesMenu = nullptr;
    QMenu *ComMenu = nullptr;
    QMenu *WindowsMenu = nullptr;
    // Commands outside the work file enabled only where manual mode is allowed.
    QList<QAction *> ManualModeActions;
    QToolBar *ToolBar = nullptr;
    TStatusPanel *StatusPanel = nullptr;
    QLabel *PortPanel = nullptr;
    QLabel *OutputModePanel = nullptr;
    // The line's state and the time of the last good answer, in the status bar.
    TConnectionPanel *ConnectionPanel = nullptr;

    // The toolkit's own texts (standard buttons, file dialogs) in the
    // selected language; installed only for a language other than English.
    QTranslator ToolkitTexts;
    // The port the work file last loaded named but this computer lacks.
    QString MissingPort;
    bool ComPortLocked = false;
    bool OutputManual = false;
    // Quitting waits for the output's return to automatic mode.
    bool CloseAfterAutoMode = false;

    TVersionCheckerFactory VersionCheckerFactory;
    QObject *VersionChecker = nullptr;
    QString HelpWebsiteAddressHeader;

    bool Grabbing = false;
    bool ApplicationActivated = false;
    // Whether the loaded work file gave the main window's placement.
    bool SavedPlacement = false;
    // Until the main window is first activated the window system is still
    // placing it: where it puts the window of a work file without a saved
    // placement is where the file stands (KeepSystemPlacement).
    bool PlacementSettled = false;
    QString StartFile;
    TInstanceLock InstanceLock;
    // Where the file dialogs start without a work folder, and the name they
    // propose.
    QString LastFolder;
    QString LastFileName = QStringLiteral("conf_ini.trs");

    QAction *Command(TCommandId AnId) const { return Commands.Action(AnId); }
    TChildForm *Form(TChildFormKind AKind) const { return ChildForms.Form(AKind); }

    // Construction
    void ConnectCommands();
    void CreateMenus();
    void CreateToolBar();
    void CreateStatusBar();
    void ConnectConfiguration();

    // Start-up
    void ApplicationActivate();
    void ApplicationStartMessage();

    void KeepSystemPlacement();
    void UpdateCaption();
    void ShowOutputMode();
    // Asked before quitting while the output is in manual mode: false keeps
    // the program open (cancelled, or closing once automatic mode is back).
    bool LeaveManualMode();
    void SelectToolkitLanguage();
    // Whether that port is still missing, with no other chosen since.
    bool PortMissing() const;
    void ShowMissingPort();
    void ComPortBeforeOpen();
    void ComPortAfterClose();
    void RebuildPortsMenu();
    void PortMenuClick(const QString &APortName);
    // The port or its speed changed: the windows that show them follow.
    void PortChanged();
    void ConfigurationModifiedChange();
    void ConfigurationFileLoad();
    // Restores the main window's placement; answers the size its client
    // area will have, which the window system may apply only later.
    QSize RestorePlacement();
    // Where working windows are kept: the MDI area as it will be once the
    // main window has its restored size while a work file's windows are
    // placed, else as it is.
    QRect ChildArea() const;
    std::optional<QRect> PlannedChildArea;
    void TileVertically();
    void Cascade();
    // The windows to arrange (visible, not minimized), in normal state.
    QList<QMdiSubWindow *> ArrangedWindows(QMdiArea::WindowOrder AnOrder) const;
    void OpenChildForm(TChildFormKind AKind) { ChildForms.Open(AKind); }
    void HelpActionExecute(TCommandId AnId);
    // F1: the help on the active window's page.
    void ShowContextHelp();
    void UpdateChildForm(TChildFormKind AKind, const char *AMissingText);

    // File commands (MainFormFiles.cpp). ASender: started by the user, so the
    // windows' values are copied into the configuration first. Each answers
    // whether the file was written.
    void NewFileActionExecute();
    void OpenFileActionExecute();
    bool SaveToFileActionExecute(bool ASender);
    bool SaveAsActionExecute(bool ASender);
    void SaveCopyActionExecute();
    QString DialogFolder() const;
    QString ChooseSaveFile();
};

// A window's open flag option.
TStringParameter *ChildFormOpenOption(TChildFormKind AKind);
