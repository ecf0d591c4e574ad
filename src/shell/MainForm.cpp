#include "shell/MainForm.h"

// The main window's frame: construction, the commands' handlers, menus, tool
// bar, status bar, start-up, and the language. The working windows are in
// MainFormWindows.cpp, the serial port in MainFormPort.cpp, the File commands
// in MainFormFiles.cpp, the transmitter commands in MainFormCommunication.cpp.

#include "shell/MainForm.h"

#include "shell/icons/ActionIcons.h"
#include "shell/Application.h"
#include "shell/BatchCommunicationProcess.h"
#include "model/Configuration.h"
#include "shell/MainFormPrivate.h"
#include "shell/ProfilesMenu.h"
#include "l10n/Resources.h"
#include "shell/ShellDialogs.h"
#include "shell/StatusPanel.h"
#include "model/TextTools.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QMdiArea>
#include <QMenuBar>
#include <QProgressBar>
#include <QStatusBar>
#include <QTimer>
#include <QStatusTipEvent>
#include <QToolBar>

TMainForm *MainForm = nullptr;

// --- Construction -------------------------------------------------------------

TMainForm::TMainForm() : d(new TPrivate(this))
{
    MainForm = this;
    setObjectName(QStringLiteral("MainForm"));

    d->MdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    d->MdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(d->MdiArea);
    resize(715, 269 + 120);

    // Windows follow the port's lock through their context.
    connect(this, &TMainForm::ComPortLockChanged, &d->Context, &TShellContext::ComPortLockChanged);
    d->ConnectCommands();
    d->CreateMenus();
    d->CreateToolBar();
    d->CreateStatusBar();

    // Numbers are shown and read with "." whatever the regional settings,
    // also by the toolkit's own number widgets.
    QLocale::setDefault(QLocale::c());
    Configuration->SetModified(false);
    d->ConnectConfiguration();
    CreateBatchCommunicationProcess();
    TTransmitterConnection &connection = FBatchCommunicationProcess->Operations().Connection();
    connect(&connection, &TTransmitterConnection::LineOpening, this, [this] { d->ComPortBeforeOpen(); });
    connect(&connection, &TTransmitterConnection::LineClosed, this, [this] { d->ComPortAfterClose(); });
    d->ConnectionPanel = new TConnectionPanel(FBatchCommunicationProcess->Operations(), statusBar());
    statusBar()->insertPermanentWidget(2, d->ConnectionPanel);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState AState) {
        if (AState == Qt::ApplicationActive)
            d->ApplicationActivate();
    });
    CreateProfilesMenu(d->ProfilesMenu);
}

TMainForm::~TMainForm()
{
    // A running chain ends first, while the port and the timer still exist.
    DestroyBatchCommunicationProcess();
    // The working windows first: each unregisters while this window is whole.
    for (TChildForm *Form : d->ChildForms.OpenForms())
        delete Form;

    Configuration->SetOnFileNameChange(nullptr);
    Configuration->SetOnFileLoad(nullptr);
    Configuration->SetOnModifiedChange(nullptr);
    if (!Configuration->KeepWorkFile->IsSetYes())
        Configuration->NewFile();
    // Only the first copy, which opened the remembered file, remembers one:
    // a second copy's file (mostly none) would replace it for the next start.
    if (d->InstanceLock.FirstCopy())
        RememberWorkFile(Configuration->FileName());
    DestroyProfilesMenu(d->ProfilesMenu);
    delete d->VersionChecker;
    delete d;
    d = nullptr;
    if (MainForm == this)
        MainForm = nullptr;
}

// The handlers of the commands this window runs itself (the transmitter
// commands are connected with the batch process).
void TMainForm::TPrivate::ConnectCommands()
{
    const auto On = [this](TCommandId AnId, auto AHandler) {
        connect(Command(AnId), &QAction::triggered, q, AHandler);
    };
    On(ciNewFile, [this] { NewFileActionExecute(); });
    On(ciOpenFile, [this] { OpenFileActionExecute(); });
    On(ciSaveToFile, [this] { SaveToFileActionExecute(true); });
    On(ciSaveAs, [this] { SaveAsActionExecute(true); });
    On(ciSaveCopy, [this] { SaveCopyActionExecute(); });

    On(ciCalibrateFormUpdate,
       [this] { UpdateChildForm(cfOutputCalibration, "Calibration form is not existed."); });
    On(ciConfigurationFormUpdate,
       [this] { UpdateChildForm(cfConfiguration, "Configuration form is not existed."); });
    On(ciHelpFormUpdate, [this] { UpdateChildForm(cfHelp, "Help form is not existed."); });

    On(ciConfigurationForm, [this] { OpenChildForm(cfConfiguration); });
    On(ciOutputCalibrationForm, [this] { OpenChildForm(cfOutputCalibration); });
    On(ciMonitorForm, [this] { OpenChildForm(cfMonitor); });
    On(ciOptionsForm, [this] { OpenChildForm(cfOptions); });
    for (TCommandId Id : {ciHelpForm, ciHelpConfiguration, ciHelpOutputCalibration, ciHelpOptions, ciHelpMonitor})
        On(Id, [this, Id] { HelpActionExecute(Id); });
    // F1 in any window: the help on that window's page. A key, not one of
    // the commands (it has no name, texts or picture).
    auto *ContextHelpAction = new QAction(q);
    ContextHelpAction->setShortcut(QKeySequence::HelpContents);
    ContextHelpAction->setShortcutContext(Qt::ApplicationShortcut);
    q->addAction(ContextHelpAction);
    connect(ContextHelpAction, &QAction::triggered, q, [this] { ShowContextHelp(); });

    On(ciCascade, [this] { Cascade(); });
    On(ciTile, [this] { TileVertically(); });
    On(ciRefreshAll, [this] {
        for (TChildForm *Form : ChildForms.OpenForms())
            Form->UpdateContent();
    });
    On(ciFormExit, [this] {
        if (QMdiSubWindow *Active = MdiArea->activeSubWindow())
            Active->close();
    });
    connect(Command(ciApplicationExit), &QAction::triggered, q, &QWidget::close);
}

void TMainForm::TPrivate::CreateMenus()
{
    QMenuBar *Bar = q->menuBar();
    FileMenu = Bar->addMenu(QString());
    FileMenu->addAction(Command(ciNewFile));
    FileMenu->addSeparator();
    FileMenu->addAction(Command(ciOpenFile));
    FileMenu->addSeparator();
    FileMenu->addActions({Command(ciSaveToFile), Command(ciSaveAs), Command(ciSaveCopy)});
    FileMenu->addSeparator();
    FileMenu->addAction(Command(ciApplicationExit));

    ConfigurationMenu = Bar->addMenu(QString());
    ConfigurationMenu->addActions({Command(ciLoadFromTransmitter), Command(ciSaveToTransmitter)});
    ConfigurationMenu->addSeparator();
    ConfigurationMenu->addActions({Command(ciCompareWithTransmitter), Command(ciCompareWithFile)});
    ConfigurationMenu->addSeparator();
    // Manual (burst) mode is also here, where the keyboard reaches it.
    ConfigurationMenu->addActions({Command(ciAutoMode), Command(ciOutputSet), Command(ciOutputBurstMode),
                                   Command(ciOutputCalibrate), Command(ciLoadOutputCalibrationFromTransmitter)});
    ConfigurationMenu->addSeparator();
    ConfigurationMenu->addAction(Command(ciLoadTransmitterDefaults));
    ConfigurationMenu->addSeparator();
    ProfilesMenu = ConfigurationMenu->addMenu(QString());
    ProfilesMenu->setObjectName(QStringLiteral("ProfilesMenuItem"));
    ProfilesMenu->menuAction()->setIcon(ActionIcon(10));
    ComMenu = ConfigurationMenu->addMenu(QString());
    ComMenu->setObjectName(QStringLiteral("ConfigurationComMenu"));
    ComMenu->menuAction()->setIcon(ActionIcon(17));
    ConfigurationMenu->addAction(Command(ciFindTransmitter));
    connect(ConfigurationMenu, &QMenu::aboutToShow, q, [this] {
        RebuildPortsMenu();
        ProfilesMenuCheck(ProfilesMenu);
    });

    WindowsMenu = Bar->addMenu(QString());
    WindowsMenu->addActions({Command(ciConfigurationForm), Command(ciOutputCalibrationForm), Command(ciMonitorForm),
                             Command(ciOptionsForm), Command(ciHelpForm)});
    WindowsMenu->addSeparator();
    WindowsMenu->addActions({Command(ciCascade), Command(ciTile)});
    WindowsMenu->addSeparator();
    WindowsMenu->addAction(Command(ciRefreshAll));
}

void TMainForm::TPrivate::CreateToolBar()
{
    ToolBar = q->addToolBar(QString());
    ToolBar->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar->setMovable(false);
    ToolBar->setFloatable(false);
    ToolBar->setIconSize(QSize(32, 32));
    ToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ToolBar->setContextMenuPolicy(Qt::PreventContextMenu);
    ToolBar->addActions({Command(ciNewFile), Command(ciOpenFile), Command(ciSaveToFile), Command(ciSaveAs),
                         Command(ciSaveCopy)});
    ToolBar->addSeparator();
    ToolBar->addActions({Command(ciConfigurationForm), Command(ciOutputCalibrationForm), Command(ciMonitorForm),
                         Command(ciOptionsForm), Command(ciHelpForm)});
    ToolBar->addSeparator();
    ToolBar->addActions({Command(ciCascade), Command(ciTile), Command(ciRefreshAll)});
    ToolBar->addSeparator();
    ToolBar->addAction(Command(ciFindTransmitter));
    ToolBar->addSeparator();
    ToolBar->addAction(Command(ciApplicationExit));
}

void TMainForm::TPrivate::CreateStatusBar()
{
    QStatusBar *Bar = q->statusBar();
    Bar->setObjectName(QStringLiteral("StatusBar"));
    StatusPanel = new TStatusPanel(Bar);
    StatusPanel->ProgressBar()->setObjectName(QStringLiteral("ProgressBar"));
    Bar->addWidget(StatusPanel, 1);
    PortPanel = new QLabel(Bar);
    PortPanel->setObjectName(QStringLiteral("PortPanel"));
    PortPanel->setAlignment(Qt::AlignCenter);
    PortPanel->setMinimumWidth(75);
    PortPanel->setFrameShape(QFrame::StyledPanel);
    PortPanel->setFrameShadow(QFrame::Sunken);
    OutputModePanel = new QLabel(Bar);
    OutputModePanel->setObjectName(QStringLiteral("OutputModePanel"));
    OutputModePanel->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0)"));
    OutputModePanel->hide();
    // The connection panel goes between these two once the operations exist.
    Bar->addPermanentWidget(OutputModePanel);
    Bar->addPermanentWidget(PortPanel);
}

bool TMainForm::OutputManual() const
{
    return d->OutputManual;
}

void TMainForm::SetOutputManual(bool AManual)
{
    d->OutputManual = AManual;
    d->ShowOutputMode();
}

void TMainForm::TPrivate::ShowOutputMode()
{
    OutputModePanel->setText(MainForm_OutputManualStr);
    OutputModePanel->setToolTip(MainForm_OutputManualHint);
    OutputModePanel->setAccessibleName(MainForm_OutputManualStr);
    OutputModePanel->setVisible(OutputManual);
}

void TMainForm::TPrivate::ConnectConfiguration()
{
    Configuration->SetOnFileNameChange([this](TConfiguration *) { UpdateCaption(); });
    Configuration->SetOnFileLoad([this](TConfiguration *) { ConfigurationFileLoad(); });
    Configuration->SetOnModifiedChange([this](TConfiguration *) { ConfigurationModifiedChange(); });
}

// --- Wiring -------------------------------------------------------------------

void TMainForm::AddWindowsMenuAction(QAction *AnAction)
{
    d->WindowsMenu->insertAction(d->WindowsMenu->actions().value(5), AnAction);
}

void TMainForm::AddManualModeAction(QAction *AnAction)
{
    const QList<QAction *> actions = d->ConfigurationMenu->actions();
    d->ConfigurationMenu->insertAction(
        actions.value(actions.indexOf(Command(ciLoadOutputCalibrationFromTransmitter)) + 1), AnAction);
    d->ManualModeActions.append(AnAction);
    AnAction->setEnabled(Configuration->ManualModeEnabled->IsSetYes());
}

void TMainForm::SetChildFormFactory(TChildFormKind AKind, TChildFormFactory AFactory)
{
    d->ChildForms.SetFactory(AKind, std::move(AFactory));
}

void TMainForm::SetVersionCheckerFactory(TVersionCheckerFactory AFactory)
{
    d->VersionCheckerFactory = std::move(AFactory);
}

void TMainForm::SetHelpWebsiteAddressHeader(const QString &AHeader)
{
    d->HelpWebsiteAddressHeader = AHeader;
}

QString TMainForm::HelpWebsiteAddressHeader() const
{
    return d->HelpWebsiteAddressHeader;
}

QString TMainForm::HelpWebsiteAddress() const
{
    return d->HelpWebsiteAddressHeader + QStringLiteral("index.html");
}

void TMainForm::SetStartFile(const QString &AFileName)
{
    d->StartFile = AFileName;
}

QAction *TMainForm::Command(TCommandId AnId) const
{
    return d->Commands.Action(AnId);
}

QList<QAction *> TMainForm::Actions(const QString &ACategory) const
{
    return d->Commands.Actions(ACategory);
}

TShellContext &TMainForm::Context() const
{
    return d->Context;
}

QMdiArea *TMainForm::MdiArea() const
{
    return d->MdiArea;
}

// --- Start-up -------------------------------------------------------------------

void TMainForm::showEvent(QShowEvent *AnEvent)
{
    QMainWindow::showEvent(AnEvent);
    d->ApplicationActivate();
}

void TMainForm::TPrivate::ApplicationActivate()
{
    if (ApplicationActivated)
        return;
    ApplicationActivated = true;
    ApplicationStartMessage();
}

// The one-time start-up work. Errors are shown and the start goes on, so the
// version check and the language are applied in every case.
void TMainForm::TPrivate::ApplicationStartMessage()
{
    const TDeferredMessages Later(q);
    try {
        UpdateCaption();
        const TStartFile File = ChooseStartFile(StartFile, InstanceLock.Acquire(), RememberedWorkFile());
        if (!File.Gone.isEmpty())
            Later.Post([Gone = File.Gone] { Dialogs().Inform(FormatText(MainForm_WorkFileGoneStr, {Gone})); });
        if (!File.FileName.isEmpty())
            Configuration->LoadFromFile(File.FileName);
    } catch (...) {
        Later.PostCurrentException();
    }
    try {
        // The check opens the network and its encryption library, which the
        // first window does not need: it starts once the window is up.
        QTimer::singleShot(0, q, [this] { q->CheckVersion(); });
        q->UpdateLanguage();
    } catch (...) {
        Later.PostCurrentException();
    }
}

// --- Captions, texts and contents -------------------------------------------

void TMainForm::TPrivate::UpdateCaption()
{
    QString Caption = Application_Title;
    if (!Configuration->FileName().isEmpty())
        Caption += QStringLiteral(" - ") + QFileInfo(Configuration->FileName()).completeBaseName();
    q->setWindowTitle(Caption);
}

void TMainForm::UpdateContent()
{
    d->PortPanel->setText(Configuration->ComPort->IsSetValue() ? Configuration->ComPort->Value() : QString());

    const bool ManualMode = Configuration->ManualModeEnabled->IsSetYes();
    Command(ciAutoMode)->setEnabled(ManualMode);
    // The calibration window's state decides while it is open: setting the
    // output needs a usable calibration range.
    const TOutputCalibrationFormBase *Calibration = OutputCalibrationForm();
    Command(ciOutputSet)->setEnabled(ManualMode && (!Calibration || Calibration->State() != fsInitial));
    Command(ciOutputCalibrationForm)->setEnabled(ManualMode);
    for (QAction *action : std::as_const(d->ManualModeActions))
        action->setEnabled(ManualMode);
    if (!ManualMode && d->Form(cfOutputCalibration))
        d->Form(cfOutputCalibration)->close();

    Command(ciOutputCalibrate)->setVisible(Configuration->CalibrationEnabled->IsSetYes());
    Command(ciLoadOutputCalibrationFromTransmitter)->setVisible(Configuration->FineAdjustmentEnabled->IsSetYes());
}

void TMainForm::UpdateResources()
{
    Configuration->UpdateResources();
    d->UpdateCaption();

    d->Commands.UpdateResources();
    const struct {
        QMenu *Menu;
        const QString &Caption;
        const QString &Hint;
    } Menus[] = {{d->FileMenu, MainForm_FileMenu_Caption, MainForm_FileMenu_Hint},
                 {d->ConfigurationMenu, MainForm_ConfigurationMenu_Caption, MainForm_ConfigurationMenu_Hint},
                 {d->ComMenu, MainForm_ConfigurationComMenu_Caption, MainForm_ConfigurationComMenu_Hint},
                 {d->ProfilesMenu, MainForm_ProfilesMenuItem_Caption, MainForm_ProfilesMenuItem_Hint},
                 {d->WindowsMenu, MainForm_WindowsMenu_Caption, MainForm_WindowsMenu_Hint}};
    for (const auto &Entry : Menus) {
        // A title without a mnemonic gets its first letter, so that every
        // menu opens from the keyboard.
        Entry.Menu->setTitle(Entry.Caption.contains(QLatin1Char('&')) ? Entry.Caption
                                                                        : QLatin1Char('&') + Entry.Caption);
        SetActionHint(Entry.Menu->menuAction(), Entry.Hint);
    }
    d->ToolBar->setWindowTitle(MainForm_ToolBar_Name);
    d->ToolBar->setAccessibleName(MainForm_ToolBar_Name);
    d->ShowOutputMode();
    if (d->ConnectionPanel)
        d->ConnectionPanel->UpdateResources();

    UpdateContent();
    for (TChildForm *Form : d->ChildForms.OpenForms())
        Form->UpdateResources();
    emit d->Context.LanguageChanged();
}

void TMainForm::UpdateLanguage()
{
    SelectLanguage(Configuration->Language->IsSetValue() ? Configuration->Language->Value() : QString());
    d->SelectToolkitLanguage();
    UpdateResources();
    // A work file's language is applied after the file has loaded: its
    // missing-port notice is repeated in that language.
    if (d->PortMissing())
        d->ShowMissingPort();
}

// The toolkit's translation for the language the work file names, from the
// system's Qt translations; where it is not installed the toolkit's texts
// stay English and the program goes on. Like the program's own texts, a
// language not known leaves them as they are.
void TMainForm::TPrivate::SelectToolkitLanguage()
{
    const QString selected = Configuration->Language->IsSetValue() ? Configuration->Language->Value() : QString();
    if (selected != LanguageID[0] && selected != LanguageID[1])
        return;
    QCoreApplication::removeTranslator(&ToolkitTexts);
    if (selected == LanguageID[1] &&
        ToolkitTexts.load(QStringLiteral("qtbase_bg"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&ToolkitTexts);
}

bool TMainForm::event(QEvent *AnEvent)
{
    switch (AnEvent->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WindowStateChange: {
        const bool Result = QMainWindow::event(AnEvent);
        d->KeepSystemPlacement();
        return Result;
    }
    case QEvent::WindowActivate:
        // Settled once the events the first activation brings are handled.
        if (!d->PlacementSettled)
            QMetaObject::invokeMethod(this, [this] { d->PlacementSettled = true; }, Qt::QueuedConnection);
        break;
    default:
        break;
    }
    if (AnEvent->type() == QEvent::StatusTip) {
        // The hint of what is under the mouse, unless an operation is
        // reporting its progress there.
        if (!BatchCommunicationProcess() || !BatchCommunicationProcess()->IsActive()) {
            const QString Tip = static_cast<QStatusTipEvent *>(AnEvent)->tip();
            // A missing port stays told until a port is chosen.
            if (Tip.isEmpty() && d->PortMissing())
                d->ShowMissingPort();
            else
                SetStatusText(Tip);
        }
        return true;
    }
    return QMainWindow::event(AnEvent);
}

// --- Status bar -----------------------------------------------------------------

void TMainForm::SetStatusText(const QString &AText)
{
    d->StatusPanel->SetText(AText);
}

QString TMainForm::StatusText() const
{
    return d->StatusPanel->Text();
}

QProgressBar *TMainForm::ProgressBar() const
{
    return d->StatusPanel->ProgressBar();
}

// --- Version check ----------------------------------------------------------------

void TMainForm::CheckVersion()
{
    if (!Configuration->CheckNewerVersionEnabled->IsSetYes()) {
        delete d->VersionChecker;
        d->VersionChecker = nullptr;
    } else if (!d->VersionChecker && d->VersionCheckerFactory) {
        d->VersionChecker = d->VersionCheckerFactory(*this);
    }
}

void TMainForm::NewVersionFound(const QString &ALastVersion)
{
    const QString Text =
        FormatText(MainForm_NewerVersionFound, {QStringLiteral(VELMOR_VERSION), ALastVersion});
    if (Dialogs().Confirm(Text, TShellDialogs::dbOkCancel, TShellDialogs::dkInformation) == TShellDialogs::daOk)
        ShowHelp(QStringLiteral(VELMOR_WEBSITE));}
