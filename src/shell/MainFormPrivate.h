#pragma once

// The main window's own workings, shared by its source files.

#include "MainForm.h"

#include <QLockFile>
#include <QMdiArea>
#include <QPointer>
#include <QTimer>
#include <QTranslator>
#include <array>
#include <memory>

class QLabel;
class QToolBar;
class TStatusPanel;
class TStringParameter;

// The file a copy of the program locks while it runs; the first copy holds it.
QString InstanceLockFileName();
// The work file remembered from the last run ("Work File"), and remembering one.
QString RememberedWorkFile();
void RememberWorkFile(const QString &AFileName);

struct TMainForm::TPrivate {
    explicit TPrivate(TMainForm *AMainForm) : q(AMainForm) {}

    TMainForm *q;
    QMdiArea *MdiArea = nullptr;
    QMenu *FileMenu = nullptr;
    QMenu *ConfigurationMenu = nullptr;
    QMenu *ProfilesMenu = nullptr;
    QMenu *ComMenu = nullptr;
    QMenu *WindowsMenu = nullptr;
    QToolBar *ToolBar = nullptr;
    TStatusPanel *StatusPanel = nullptr;
    QLabel *PortPanel = nullptr;
    QLabel *OutputModePanel = nullptr;

    // The toolkit's own texts (standard buttons, file dialogs) in the
    // selected language; installed only for a language other than English.
    QTranslator ToolkitTexts;
    // The port the work file last loaded named but this computer lacks.
    QString MissingPort;
    bool ComPortLocked = false;
    bool OutputManual = false;
    // Quitting waits for the output's return to automatic mode.
    bool CloseAfterAutoMode = false;

    std::array<TChildForm *, ChildFormKindCount> Forms{};
    std::array<TChildFormFactory, ChildFormKindCount> Factories;
    TVersionCheckerFactory VersionCheckerFactory;
    QObject *VersionChecker = nullptr;
    QString HelpWebsiteAddressHeader;

    bool Grabbing = false;
    bool ApplicationActivated = false;
    QString StartFile;
    std::unique_ptr<QLockFile> InstanceLock;
    // Where the file dialogs start without a work folder, and the name they
    // propose.
    QString LastFolder;
    QString LastFileName = QStringLiteral("conf_ini.trs");

    // Construction
    void CreateActions();
    void CreateMenus();
    void CreateToolBar();
    void CreateStatusBar();
    void ConnectConfiguration();

    // Start-up
    void ApplicationActivate();
    void ApplicationStartMessage();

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
    void ConfigurationMenuClick();
    void RebuildPortsMenu();
    void PortMenuClick(const QString &APortName);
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
    void OpenChildForm(TChildFormKind AKind);
    void HelpActionExecute(QAction *ASender);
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

// A working window to tile: its size, whether that is fixed, and the least
// width at which a resizable one is usable.
struct TTilePiece {
    QSize Size;
    bool Fixed;
    int MinimumWidth;
};
// The places of the tiled windows in an area of AnArea, by index.
QList<QRect> TileRects(const QList<TTilePiece> &APieces, const QSize &AnArea);
// APlace moved, and shrunk where it is larger, to lie wholly inside AnArea.
QRect FitOnScreen(const QRect &APlace, const QRect &AnArea);
// A window's open flag option.
TStringParameter *ChildFormOpenOption(TChildFormKind AKind);
// The command's hint: the part before "|" is the tool tip, the part after it
// the status-bar text; without "|" both are the whole hint.
void SetActionHint(QAction *AnAction, const QString &AHint);
