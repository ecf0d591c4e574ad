#include "MainForm.h"

#include "ActionIcons.h"
#include "Application.h"
#include "BatchCommunicationProcess.h"
#include "Configuration.h"
#include "MainFormPrivate.h"
#include "Profiles.h"
#include "ProgramSettings.h"
#include "Resources.h"
#include "SerialPortList.h"
#include "ShellDialogs.h"
#include "StatusPanel.h"
#include "TextTools.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QMdiArea>
#include <QMenuBar>
#include <QProgressBar>
#include <QScreen>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QToolBar>
#include <algorithm>

TMainForm *MainForm = nullptr;

namespace {

// The command list: every command of the program with its category, picture
// number (0: none), shortcut, enabling at start and texts.
struct TActionRow {
    QAction *TMainForm::*Member;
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

#define VELMOR_ACTION(Name, Category, Picture, Shortcut, Enabled, Checkable)                                    \
    TActionRow { &TMainForm::Name, #Name, Category, Picture, Shortcut, Enabled, Checkable, &MainForm_##Name##_Caption, \
                 &MainForm_##Name##_Hint }
#define VELMOR_HELP_ACTION(Name)                                                                                  \
    TActionRow { &TMainForm::Name, #Name, "Help", 9, nullptr, true, false, &MainForm_HelpAction_Caption,          \
                 &MainForm_HelpAction_Hint }

const TActionRow ActionRows[] = {
    VELMOR_ACTION(NewFileAction, "File", 14, nullptr, true, false),
    VELMOR_ACTION(OpenFileAction, "File", 15, nullptr, true, false),
    VELMOR_ACTION(SaveToFileAction, "File", 20, "Ctrl+S", true, false),
    VELMOR_ACTION(SaveAsAction, "File", 21, nullptr, true, false),
    VELMOR_ACTION(SaveCopyAction, "File", 22, nullptr, true, false),
    VELMOR_ACTION(LoadTransmitterDefaultsAction, "Communication", 7, nullptr, true, true),
    VELMOR_ACTION(LoadFromTransmitterAction, "Communication", 12, nullptr, true, true),
    VELMOR_ACTION(SaveToTransmitterAction, "Communication", 23, nullptr, true, true),
    VELMOR_ACTION(LoadOutputCalibrationFromTransmitterAction, "Communication", 11, nullptr, false, true),
    VELMOR_ACTION(OutputCalibrateAction, "Communication", 3, nullptr, false, true),
    VELMOR_ACTION(OutputSetAction, "Communication", 24, nullptr, true, true),
    VELMOR_ACTION(AutoModeAction, "Communication", 1, nullptr, true, true),
    VELMOR_ACTION(PVAction, "Communication", 18, "Ctrl+T", true, true),
    // Run from code only: no texts, no picture.
    TActionRow{&TMainForm::SaveAnalogOutputMinAction, "SaveAnalogOutputMinAction", "Communication", 0, nullptr, true,
               true, nullptr, nullptr},
    TActionRow{&TMainForm::SaveAnalogOutputMaxAction, "SaveAnalogOutputMaxAction", "Communication", 0, nullptr, true,
               true, nullptr, nullptr},
    VELMOR_ACTION(OutputBurstModeAction, "OutputCalibration", 2, nullptr, true, true),
    VELMOR_ACTION(CalibrateFormUpdateAction, "OutputCalibration", 19, nullptr, true, false),
    VELMOR_ACTION(ConfigurationFormUpdateAction, "Configuration", 19, nullptr, true, false),
    VELMOR_ACTION(HelpFormUpdateAction, "Help", 19, nullptr, true, false),
    VELMOR_ACTION(ConfigurationFormAction, "Windows", 6, nullptr, true, false),
    VELMOR_ACTION(OutputCalibrationFormAction, "Windows", 4, nullptr, true, false),
    VELMOR_ACTION(MonitorFormAction, "Windows", 13, nullptr, true, false),
    VELMOR_ACTION(OptionsFormAction, "Windows", 16, nullptr, true, false),
    VELMOR_ACTION(HelpFormAction, "Windows", 9, nullptr, true, false),
    VELMOR_HELP_ACTION(HelpConfigurationAction),
    VELMOR_HELP_ACTION(HelpOutputCalibrationAction),
    VELMOR_HELP_ACTION(HelpOptionsAction),
    VELMOR_HELP_ACTION(HelpMonitorAction),
    VELMOR_ACTION(CascadeAction, "Windows", 5, nullptr, true, false),
    VELMOR_ACTION(TileAction, "Windows", 25, nullptr, true, false),
    VELMOR_ACTION(RefreshAllAction, "Windows", 27, nullptr, true, false),
    // The usual shortcut for closing a document window.
    VELMOR_ACTION(FormExitAction, "", 8, "Ctrl+F4", true, false),
    VELMOR_ACTION(ApplicationExitAction, "", 8, "Alt+X", true, false),
};

#undef VELMOR_ACTION
#undef VELMOR_HELP_ACTION

const char *const CategoryProperty = "velmorCategory";

// The standard order in which all working windows are visited.
constexpr TChildFormKind ChildFormOrder[] = {cfConfiguration, cfOutputCalibration, cfOptions, cfMonitor, cfHelp};

// The help page that describes a kind of working window (for the help
// window, how to use the help); the main window's page for any other value.
QString WindowHelpLocation(int AKind)
{
    switch (AKind) {
    case cfConfiguration: return QStringLiteral("help://transmitter-configuration.html");
    case cfOutputCalibration: return QStringLiteral("help://output-calibration.html");
    case cfOptions: return QStringLiteral("help://options.html");
    case cfMonitor: return QStringLiteral("help://visualization.html");
    case cfHelp: return QStringLiteral("help://help.html");
    default: return QStringLiteral("help://main-window.html");
    }
}

// A Profiles menu item: applies its profile, which it owns until the menu is
// destroyed.
class TProfileAction : public QAction {
public:
    TProfileAction(const QString &ACaption, std::unique_ptr<TConfigurationProfile> AProfile, QObject *AParent)
        : QAction(ACaption, AParent), Profile(std::move(AProfile))
    {
        setCheckable(true);
    }
    std::unique_ptr<TConfigurationProfile> Profile;
};

} // namespace

// --- Shared helpers ----------------------------------------------------------

QString InstanceLockFileName()
{
    QString Folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (Folder.isEmpty())
        Folder = QDir::tempPath();
    return QDir(Folder).filePath(QStringLiteral("velmor.lock"));
}

QString RememberedWorkFile()
{
    return ProgramSettings().value(QStringLiteral("Work File")).toString();
}

void RememberWorkFile(const QString &AFileName)
{
    QSettings Settings = ProgramSettings();
    Settings.setValue(QStringLiteral("Work File"), AFileName);
}

TStringParameter *ChildFormOpenOption(TChildFormKind AKind)
{
    switch (AKind) {
    case cfConfiguration:
        return Configuration->ConfigurationFormOpen;
    case cfOutputCalibration:
        return Configuration->OutputCalibrationFormOpen;
    case cfOptions:
        return Configuration->OptionsFormOpen;
    case cfMonitor:
        return Configuration->MonitorFormOpen;
    case cfHelp:
        return Configuration->HelpFormOpen;
    }
    return nullptr;
}

void SetActionHint(QAction *AnAction, const QString &AHint)
{
    const qsizetype Bar = AHint.indexOf(QLatin1Char('|'));
    AnAction->setToolTip(Bar < 0 ? AHint : AHint.left(Bar));
    AnAction->setStatusTip(Bar < 0 ? AHint : AHint.mid(Bar + 1));
}

// Copies window values into the configuration: the grabbing flag and the
// configuration's update bracket, both closed again also on an error.
class TGrabBracket {
public:
    explicit TGrabBracket(bool &AGrabbing) : FGrabbing(AGrabbing)
    {
        FGrabbing = true;
        try {
            Configuration->UpdateBegin();
        } catch (...) {
            FGrabbing = false;
            throw;
        }
    }
    // The end of the bracket reports the changes while the flag still holds,
    // so that copying window values does not refresh the windows.
    ~TGrabBracket() noexcept(false)
    {
        const auto Reset = qScopeGuard([this] { FGrabbing = false; });
        if (std::uncaught_exceptions() > FExceptions) {
            try {
                Configuration->UpdateEnd();
            } catch (...) {
                // The error in flight is the one to report.
            }
        } else {
            Configuration->UpdateEnd();
        }
    }
    TGrabBracket(const TGrabBracket &) = delete;
    TGrabBracket &operator=(const TGrabBracket &) = delete;

private:
    bool &FGrabbing;
    int FExceptions = std::uncaught_exceptions();
};

// --- Construction -------------------------------------------------------------

TMainForm::TMainForm() : d(new TPrivate(this))
{
    MainForm = this;
    setObjectName(QStringLiteral("MainForm"));

    d->MdiArea = new QMdiArea(this);
    d->MdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    d->MdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(d->MdiArea);
    resize(715, 269 + 120);

    d->CreateActions();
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
    for (TChildFormKind Kind : ChildFormOrder)
        delete d->Forms[Kind];

    Configuration->SetOnFileNameChange(nullptr);
    Configuration->SetOnFileLoad(nullptr);
    Configuration->SetOnModifiedChange(nullptr);
    if (!Configuration->KeepWorkFile->IsSetYes())
        Configuration->NewFile();
    // Only the first copy, which opened the remembered file, remembers one:
    // a second copy's file (mostly none) would replace it for the next start.
    if (d->InstanceLock)
        RememberWorkFile(Configuration->FileName());
    DestroyProfilesMenu(d->ProfilesMenu);
    delete d->VersionChecker;
    delete d;
    d = nullptr;
    if (MainForm == this)
        MainForm = nullptr;
}

void TMainForm::TPrivate::CreateActions()
{
    for (const TActionRow &Row : ActionRows) {
        QAction *Action = new QAction(q);
        Action->setObjectName(QLatin1String(Row.Name));
        Action->setProperty(CategoryProperty, QString::fromLatin1(Row.Category));
        if (Row.Picture > 0)
            Action->setIcon(ActionIcon(Row.Picture));
        if (Row.Shortcut)
            Action->setShortcut(QKeySequence(QLatin1String(Row.Shortcut)));
        Action->setEnabled(Row.Enabled);
        Action->setCheckable(Row.Checkable);
        // Shortcuts work wherever the program is active, also for commands
        // placed only on a working window's tool bar.
        Action->setShortcutContext(Qt::ApplicationShortcut);
        q->addAction(Action);
        q->*Row.Member = Action;
    }

    connect(q->NewFileAction, &QAction::triggered, q, [this] { NewFileActionExecute(); });
    connect(q->OpenFileAction, &QAction::triggered, q, [this] { OpenFileActionExecute(); });
    connect(q->SaveToFileAction, &QAction::triggered, q, [this] { SaveToFileActionExecute(true); });
    connect(q->SaveAsAction, &QAction::triggered, q, [this] { SaveAsActionExecute(true); });
    connect(q->SaveCopyAction, &QAction::triggered, q, [this] { SaveCopyActionExecute(); });

    connect(q->CalibrateFormUpdateAction, &QAction::triggered, q,
            [this] { UpdateChildForm(cfOutputCalibration, "Calibration form is not existed."); });
    connect(q->ConfigurationFormUpdateAction, &QAction::triggered, q,
            [this] { UpdateChildForm(cfConfiguration, "Configuration form is not existed."); });
    connect(q->HelpFormUpdateAction, &QAction::triggered, q,
            [this] { UpdateChildForm(cfHelp, "Help form is not existed."); });

    connect(q->ConfigurationFormAction, &QAction::triggered, q, [this] { OpenChildForm(cfConfiguration); });
    connect(q->OutputCalibrationFormAction, &QAction::triggered, q, [this] { OpenChildForm(cfOutputCalibration); });
    connect(q->MonitorFormAction, &QAction::triggered, q, [this] { OpenChildForm(cfMonitor); });
    connect(q->OptionsFormAction, &QAction::triggered, q, [this] { OpenChildForm(cfOptions); });
    for (QAction *Action : {q->HelpFormAction, q->HelpConfigurationAction, q->HelpOutputCalibrationAction,
                            q->HelpOptionsAction, q->HelpMonitorAction})
        connect(Action, &QAction::triggered, q, [this, Action] { HelpActionExecute(Action); });
    // F1 in any window: the help on that window's page. A key, not one of
    // the commands (it has no name, texts or picture).
    auto *ContextHelpAction = new QAction(q);
    ContextHelpAction->setShortcut(QKeySequence::HelpContents);
    ContextHelpAction->setShortcutContext(Qt::ApplicationShortcut);
    q->addAction(ContextHelpAction);
    connect(ContextHelpAction, &QAction::triggered, q,
            [this] {
                const auto *Active = qobject_cast<const TChildForm *>(MdiArea->activeSubWindow());
                q->ShowHelp(WindowHelpLocation(Active ? Active->Kind() : ChildFormKindCount));
            });

    connect(q->CascadeAction, &QAction::triggered, q, [this] { Cascade(); });
    connect(q->TileAction, &QAction::triggered, q, [this] { TileVertically(); });
    connect(q->RefreshAllAction, &QAction::triggered, q, [this] {
        for (TChildFormKind Kind : ChildFormOrder)
            if (Forms[Kind])
                Forms[Kind]->UpdateContent();
    });
    connect(q->FormExitAction, &QAction::triggered, q, [this] {
        if (QMdiSubWindow *Active = MdiArea->activeSubWindow())
            Active->close();
    });
    connect(q->ApplicationExitAction, &QAction::triggered, q, &QWidget::close);
}

QList<QRect> TileRects(const QList<TTilePiece> &APieces, const QSize &AnArea)
{
    QList<QRect> Result(APieces.size());
    // Fixed-size windows, in turn, at the leftmost (then topmost) free place
    // beside or below one placed before where they fit whole; one that fits
    // nowhere goes right of all.
    QList<QRect> Placed;
    int Right = 0;
    for (qsizetype Index = 0; Index < APieces.size(); ++Index) {
        const TTilePiece &Piece = APieces.at(Index);
        if (!Piece.Fixed)
            continue;
        QList<QPoint> Candidates = {QPoint(0, 0)};
        for (const QRect &Other : std::as_const(Placed))
            Candidates << QPoint(Other.right() + 1, Other.top()) << QPoint(Other.left(), Other.bottom() + 1);
        std::optional<QRect> Best;
        for (const QPoint &Candidate : std::as_const(Candidates)) {
            const QRect Place(Candidate, Piece.Size);
            if (Place.right() >= AnArea.width() || Place.bottom() >= AnArea.height() ||
                std::any_of(Placed.begin(), Placed.end(), [&Place](const QRect &AnOther) {
                    return AnOther.intersects(Place);
                }))
                continue;
            if (!Best || std::pair(Place.x(), Place.y()) < std::pair(Best->x(), Best->y()))
                Best = Place;
        }
        Result[Index] = Best.value_or(QRect(QPoint(Right, 0), Piece.Size));
        Placed.append(Result[Index]);
        Right = qMax(Right, Result[Index].right() + 1);
    }
    // The others share the width left, the full height, none narrower than
    // it can be used at (the area scrolls where they do not fit).
    const qsizetype Count = std::count_if(APieces.begin(), APieces.end(), [](const TTilePiece &APiece) {
        return !APiece.Fixed;
    });
    int Left = Right;
    qsizetype Done = 0;
    for (qsizetype Index = 0; Index < APieces.size(); ++Index) {
        const TTilePiece &Piece = APieces.at(Index);
        if (Piece.Fixed)
            continue;
        const int Width = qMax(Piece.MinimumWidth, (AnArea.width() - Left) / int(Count - Done));
        Result[Index] = QRect(Left, 0, Width, AnArea.height());
        Left += Width;
        ++Done;
    }
    return Result;
}

QList<QMdiSubWindow *> TMainForm::TPrivate::ArrangedWindows(QMdiArea::WindowOrder AnOrder) const
{
    QList<QMdiSubWindow *> Windows;
    for (QMdiSubWindow *Window : MdiArea->subWindowList(AnOrder))
        if (Window->isVisible() && !Window->isMinimized()) {
            if (Window->isMaximized())
                Window->showNormal();
            Windows.append(Window);
        }
    return Windows;
}

// The open windows side by side; see TileRects.
void TMainForm::TPrivate::TileVertically()
{
    const QList<QMdiSubWindow *> Windows = ArrangedWindows(QMdiArea::CreationOrder);
    QList<TTilePiece> Pieces;
    for (QMdiSubWindow *Window : Windows) {
        const bool Fixed = Window->minimumSize() == Window->maximumSize();
        // A resizable window keeps the width its tool bar and contents ask
        // for, so that nothing in it is squeezed or hidden.
        Pieces.append({Window->size(), Fixed, qMax(Window->minimumSizeHint().width(), Window->sizeHint().width())});
    }
    const QList<QRect> Rects = TileRects(Pieces, MdiArea->viewport()->size());
    for (qsizetype Index = 0; Index < Windows.size(); ++Index)
        Windows.at(Index)->setGeometry(Rects.at(Index));
}

// Each window a title bar lower and to the right of the one below it, so that
// every title stays visible; a resizable window is shortened to end inside the
// area, a fixed-size one that does not fit is moved back into it.
void TMainForm::TPrivate::Cascade()
{
    const QRect Area = MdiArea->viewport()->rect();
    QPoint Offset;
    for (QMdiSubWindow *Window : ArrangedWindows(QMdiArea::StackingOrder)) {
        const QSize Room = QSize(Area.width() - Offset.x(), Area.height() - Offset.y());
        Window->setGeometry(FitOnScreen(
            QRect(Offset, Window->size().boundedTo(Room).expandedTo(Window->minimumSize())), Area));
        Window->raise();
        const int Step = Window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, Window) +
                         Window->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, Window);
        Offset += QPoint(Step, Step);
    }
}

void TMainForm::TPrivate::CreateMenus()
{
    QMenuBar *Bar = q->menuBar();
    FileMenu = Bar->addMenu(QString());
    FileMenu->addAction(q->NewFileAction);
    FileMenu->addSeparator();
    FileMenu->addAction(q->OpenFileAction);
    FileMenu->addSeparator();
    FileMenu->addActions({q->SaveToFileAction, q->SaveAsAction, q->SaveCopyAction});
    FileMenu->addSeparator();
    FileMenu->addAction(q->ApplicationExitAction);

    ConfigurationMenu = Bar->addMenu(QString());
    ConfigurationMenu->addActions({q->LoadFromTransmitterAction, q->SaveToTransmitterAction});
    ConfigurationMenu->addSeparator();
    // Manual (burst) mode is also here, where the keyboard reaches it.
    ConfigurationMenu->addActions({q->AutoModeAction, q->OutputSetAction, q->OutputBurstModeAction,
                                   q->OutputCalibrateAction, q->LoadOutputCalibrationFromTransmitterAction});
    ConfigurationMenu->addSeparator();
    ConfigurationMenu->addAction(q->LoadTransmitterDefaultsAction);
    ConfigurationMenu->addSeparator();
    ProfilesMenu = ConfigurationMenu->addMenu(QString());
    ProfilesMenu->setObjectName(QStringLiteral("ProfilesMenuItem"));
    ProfilesMenu->menuAction()->setIcon(ActionIcon(10));
    ComMenu = ConfigurationMenu->addMenu(QString());
    ComMenu->setObjectName(QStringLiteral("ConfigurationComMenu"));
    ComMenu->menuAction()->setIcon(ActionIcon(17));
    connect(ConfigurationMenu, &QMenu::aboutToShow, q, [this] { ConfigurationMenuClick(); });

    WindowsMenu = Bar->addMenu(QString());
    WindowsMenu->addActions({q->ConfigurationFormAction, q->OutputCalibrationFormAction, q->MonitorFormAction,
                             q->OptionsFormAction, q->HelpFormAction});
    WindowsMenu->addSeparator();
    WindowsMenu->addActions({q->CascadeAction, q->TileAction});
    WindowsMenu->addSeparator();
    WindowsMenu->addAction(q->RefreshAllAction);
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
    ToolBar->addActions({q->NewFileAction, q->OpenFileAction, q->SaveToFileAction, q->SaveAsAction,
                         q->SaveCopyAction});
    ToolBar->addSeparator();
    ToolBar->addActions({q->ConfigurationFormAction, q->OutputCalibrationFormAction, q->MonitorFormAction,
                         q->OptionsFormAction, q->HelpFormAction});
    ToolBar->addSeparator();
    ToolBar->addActions({q->CascadeAction, q->TileAction, q->RefreshAllAction});
    ToolBar->addSeparator();
    ToolBar->addAction(q->ApplicationExitAction);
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

void TMainForm::SetChildFormFactory(TChildFormKind AKind, TChildFormFactory AFactory)
{
    d->Factories[AKind] = std::move(AFactory);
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

QList<QAction *> TMainForm::Actions(const QString &ACategory) const
{
    QList<QAction *> Result;
    for (const TActionRow &Row : ActionRows)
        if (QLatin1String(Row.Category) == ACategory)
            Result.append(this->*Row.Member);
    return Result;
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
    // Messages wait until the window is on the screen, so that they stand
    // above it, and are worded in the language the work file selects.
    const auto Later = [this](std::function<void()> AShow) {
        QMetaObject::invokeMethod(q, std::move(AShow), Qt::QueuedConnection);
    };
    const auto ShowLater = [&Later] {
        Later([Error = std::current_exception()] { TApplication::ShowException(Error); });
    };
    try {
        UpdateCaption();
        // The first copy holds the lock while it runs; a lock left by a copy
        // that crashed is stale and taken over.
        InstanceLock = std::make_unique<QLockFile>(InstanceLockFileName());
        InstanceLock->setStaleLockTime(0);
        const bool FirstCopy =
            InstanceLock->tryLock(0) || (InstanceLock->removeStaleLockFile() && InstanceLock->tryLock(0));
        if (!FirstCopy)
            InstanceLock.reset();
        // A file named on the command line is opened in any copy.
        QString FileName = StartFile;
        if (FileName.isEmpty() && FirstCopy) {
            FileName = RememberedWorkFile();
            if (!FileName.isEmpty() && !QFileInfo(FileName).isFile()) {
                // Moved or deleted since: say why the work is not there.
                Later([Gone = QDir::toNativeSeparators(FileName)] {
                    Dialogs().Inform(FormatText(MainForm_WorkFileGoneStr, {Gone}));
                });
                FileName.clear();
            }
        }
        if (!FileName.isEmpty())
            Configuration->LoadFromFile(FileName);
    } catch (...) {
        ShowLater();
    }
    try {
        q->CheckVersion();
        q->UpdateLanguage();
    } catch (...) {
        ShowLater();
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
    AutoModeAction->setEnabled(ManualMode);
    // The calibration window's state decides while it is open: setting the
    // output needs a usable calibration range.
    const TOutputCalibrationFormBase *Calibration = OutputCalibrationForm();
    OutputSetAction->setEnabled(ManualMode && (!Calibration || Calibration->State() != fsInitial));
    OutputCalibrationFormAction->setEnabled(ManualMode);
    if (!ManualMode && d->Forms[cfOutputCalibration])
        d->Forms[cfOutputCalibration]->close();

    OutputCalibrateAction->setVisible(Configuration->CalibrationEnabled->IsSetYes());
    LoadOutputCalibrationFromTransmitterAction->setVisible(Configuration->FineAdjustmentEnabled->IsSetYes());
}

void TMainForm::UpdateResources()
{
    Configuration->UpdateResources();
    d->UpdateCaption();

    for (const TActionRow &Row : ActionRows) {
        QAction *Action = this->*Row.Member;
        if (Row.Caption)
            Action->setText(*Row.Caption);
        if (Row.Hint)
            SetActionHint(Action, *Row.Hint);
    }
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

    UpdateContent();
    for (TChildFormKind Kind : ChildFormOrder)
        if (d->Forms[Kind])
            d->Forms[Kind]->UpdateResources();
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

// --- Serial port ----------------------------------------------------------------

TSerialLine *TMainForm::ComPort() const
{
    return FBatchCommunicationProcess->Operations().Connection().Line();
}

void TMainForm::SetComPort(TSerialLine *ALine)
{
    FBatchCommunicationProcess->Operations().Connection().SetLine(ALine);
}

QTimer *TMainForm::Timer1() const
{
    return FBatchCommunicationProcess->Operations().Connection().AnswerTimer();
}

bool TMainForm::ComPortLocked() const
{
    return d->ComPortLocked;
}

void TMainForm::OpenComPort()
{
    FBatchCommunicationProcess->Operations().Connection().Open();
}

void TMainForm::TPrivate::ComPortBeforeOpen()
{
    ComPortLocked = true;
    ComMenu->menuAction()->setEnabled(false);
    emit q->ComPortLockChanged(true);
}

void TMainForm::TPrivate::ComPortAfterClose()
{
    RebuildPortsMenu();
    ComPortLocked = false;
    ComMenu->menuAction()->setEnabled(true);
    emit q->ComPortLockChanged(false);
}

// --- Port and profile menus -----------------------------------------------------

void TMainForm::TPrivate::ConfigurationMenuClick()
{
    RebuildPortsMenu();
    q->ProfilesMenuCheck(ProfilesMenu);
}

// One item per port present, the current one checked.
void TMainForm::TPrivate::RebuildPortsMenu()
{
    ComMenu->clear();
    TPortEntries Entries;
    SerialPortList.GetAvailablePorts(Entries);
    const QString Current = Configuration->ComPort->IsSetValue() ? Configuration->ComPort->Value() : QString();
    for (const TPortEntry &Entry : std::as_const(Entries)) {
        QAction *Item = ComMenu->addAction(Entry.Text);
        const QString PortName = Entry.Port->PortName();
        Item->setCheckable(true);
        Item->setChecked(!Current.isEmpty() && PortName == Current);
        connect(Item, &QAction::triggered, q, [this, PortName] { PortMenuClick(PortName); });
    }
}

void TMainForm::TPrivate::PortMenuClick(const QString &APortName)
{
    Configuration->ComPort->SetValue(APortName);
    q->UpdateContent();
    if (Forms[cfOptions])
        Forms[cfOptions]->UpdateContent();
}

void TMainForm::CreateProfilesMenu(QMenu *AMenu)
{
    AMenu->clear();
    const auto Add = [this, AMenu](const char *ACaption, std::unique_ptr<TConfigurationProfile> AProfile) {
        auto *Item = new TProfileAction(QString::fromLatin1(ACaption), std::move(AProfile), AMenu);
        connect(Item, &QAction::triggered, this, [Item] {
            if (Item->Profile)
                Item->Profile->SetConfiguration();
        });
        AMenu->addAction(Item);
    };
    Add("&A", std::make_unique<TConfigurationProfileA>());
    Add("&B", std::make_unique<TConfigurationProfileB>());
    Add("&C", std::make_unique<TConfigurationProfileC>());
    Add("&J", std::make_unique<TConfigurationProfileJ>());
    Add("&Y", std::make_unique<TConfigurationProfileY>());
    Add("&Z", std::make_unique<TConfigurationProfileZ>());
}

void TMainForm::DestroyProfilesMenu(QMenu *AMenu)
{
    for (QAction *Action : AMenu->actions())
        if (auto *Item = dynamic_cast<TProfileAction *>(Action))
            Item->Profile.reset();
}

void TMainForm::ProfilesMenuCheck(QMenu *AMenu)
{
    for (QAction *Action : AMenu->actions())
        if (auto *Item = dynamic_cast<TProfileAction *>(Action))
            Item->setChecked(Item->Profile && Item->Profile->IsConformed());
}

// --- Child-window protocol --------------------------------------------------------

TChildForm *TMainForm::ChildForm(TChildFormKind AKind) const
{
    return d->Forms[AKind];
}

TOutputCalibrationFormBase *TMainForm::OutputCalibrationForm() const
{
    return static_cast<TOutputCalibrationFormBase *>(d->Forms[cfOutputCalibration]);
}

TMonitorFormBase *TMainForm::MonitorForm() const
{
    return static_cast<TMonitorFormBase *>(d->Forms[cfMonitor]);
}

void TMainForm::ChildFormCreate(TChildForm *AForm)
{
    d->Forms[AForm->Kind()] = AForm;
    // A window placed from its options keeps that place; others are placed
    // by the MDI area.
    const bool Placed = AForm->testAttribute(Qt::WA_Moved);
    const QPoint Place = AForm->pos();
    d->MdiArea->addSubWindow(AForm);
    // Ctrl+F4 is the program's command, which closes the active window
    // wherever the focus is; the window menu's copy would make it ambiguous.
    if (QMenu *Menu = AForm->systemMenu())
        for (QAction *Item : Menu->actions()) {
            QList<QKeySequence> Keys = Item->shortcuts();
            if (Keys.removeAll(FormExitAction->shortcut()) > 0)
                Item->setShortcuts(Keys);
        }
    AForm->show();
    if (Placed)
        AForm->move(Place);
    // Wholly inside the area where it fits, whether placed by the MDI area or
    // from a work file written with a larger main window.
    AForm->setGeometry(FitOnScreen(AForm->geometry(), d->ChildArea()));
    if (AForm->Kind() == cfOutputCalibration) {
        connect(static_cast<TOutputCalibrationFormBase *>(AForm), &TOutputCalibrationFormBase::StateChange, this,
                &TMainForm::OutputConfigurationFormStateChange);
        LoadOutputCalibrationFromTransmitterAction->setEnabled(true);
    }
}

void TMainForm::ChildFormDestroy(TChildForm *AForm)
{
    const TChildFormKind Kind = AForm->Kind();
    if (d->Forms[Kind] != AForm)
        return;
    d->Forms[Kind] = nullptr;
    if (Kind == cfOutputCalibration) {
        LoadOutputCalibrationFromTransmitterAction->setEnabled(false);
        OutputCalibrateAction->setEnabled(false);
        OutputBurstModeAction->setChecked(false);
    } else if (Kind == cfMonitor) {
        // Process-value polling ends with its window.
        PVAction->setChecked(false);
    }
}

void TMainForm::GrabChildForm(TChildForm *AForm)
{
    TGrabBracket Bracket(d->Grabbing);
    AForm->Grab();
}

void TMainForm::Grab()
{
    TGrabBracket Bracket(d->Grabbing);
    if (isMaximized()) {
        Configuration->MainFormMaximized->SetYes();
    } else {
        Configuration->MainFormMaximized->ClearValue();
        const QRect Frame = geometry();
        Configuration->MainFormLeft->SetValue(QString::number(Frame.x()));
        Configuration->MainFormTop->SetValue(QString::number(Frame.y()));
        Configuration->MainFormWidth->SetValue(QString::number(Frame.width()));
        Configuration->MainFormHeight->SetValue(QString::number(Frame.height()));
    }
    for (TChildFormKind Kind : ChildFormOrder) {
        TChildForm *Form = d->Forms[Kind];
        if (!Form) {
            ChildFormOpenOption(Kind)->ClearValue();
            continue;
        }
        ChildFormOpenOption(Kind)->SetYes();
        Form->Grab();
        if (Kind == cfMonitor)
            Form->UpdateContent();
    }
}

bool TMainForm::Grabbing() const
{
    return d->Grabbing;
}

void TMainForm::UpdateAllContent()
{
    UpdateContent();
    for (TChildFormKind Kind : ChildFormOrder)
        if (d->Forms[Kind])
            d->Forms[Kind]->UpdateContent();
}

void TMainForm::TPrivate::ConfigurationModifiedChange()
{
    // Every reading while polling changes the configuration; refreshing all
    // windows each time would overwrite what the user is typing in them.
    const TBatchCommunicationProcess *Batch = q->BatchCommunicationProcess();
    const bool Polling = Batch && Batch->IsPolling();
    if (!Grabbing && !Polling)
        q->UpdateAllContent();
}

// Whether a COM name stands for a port present now. Only the names are read:
// the port descriptions take the system far longer to collect, and the
// start-up load does not need them.
static bool PortPresent(const QString &APortName)
{
    try {
        TSerialPort::CheckPortName(APortName);
        SerialPortList.PortDevicePath(APortName);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

void TMainForm::TPrivate::ConfigurationFileLoad()
{
    SerialPortList.SetDontUseSetupAPI(Configuration->UseDOSNames->IsSetYes());
    // A port the work file names but this computer lacks is cleared; the
    // technician is told which one, so that the next operation's complaint
    // about no port comes as no surprise.
    MissingPort.clear();
    if (Configuration->ComPort->IsSetValue() && !PortPresent(Configuration->ComPort->Value())) {
        MissingPort = Configuration->ComPort->Value();
        Configuration->ComPort->ClearValue();
        ShowMissingPort();
    }
    // The windows are placed in the area the main window is getting, not in
    // the one it has while the window system still applies the restored
    // size (at start-up, or when it maximizes): at start-up and with File >
    // Open a file gives the same places.
    const QSize Chrome = q->size() - MdiArea->viewport()->size();
    const QSize Client = RestorePlacement();
    PlannedChildArea = QRect(QPoint(0, 0), (Client - Chrome).expandedTo(QSize(0, 0)));
    const auto Placed = qScopeGuard([this] { PlannedChildArea.reset(); });
    q->UpdateContent();
    for (TChildFormKind Kind : ChildFormOrder) {
        TChildForm *Form = Forms[Kind];
        if (ChildFormOpenOption(Kind)->IsSetYes()) {
            if (Form) {
                Form->UpdateForm();
                Form->UpdateContent();
            } else {
                OpenChildForm(Kind);
            }
        } else if (Form) {
            Form->close();
        }
    }
    // The places the program has just given the windows are where the file
    // stands: only a later move or change makes it "modified". A change the
    // loading itself made (a missing port cleared) still counts.
    if (!Configuration->Modified()) {
        q->Grab();
        Configuration->SetModified(false);
    }
}

QRect TMainForm::TPrivate::ChildArea() const
{
    return PlannedChildArea.value_or(MdiArea->viewport()->rect());
}

bool TMainForm::TPrivate::PortMissing() const
{
    return !MissingPort.isEmpty() && !Configuration->ComPort->IsSetValue();
}

void TMainForm::TPrivate::ShowMissingPort()
{
    q->SetStatusText(QStringLiteral("<color>red</color>") + FormatText(MainForm_PortMissingStr, {MissingPort}));
}

// The main window's placement from the options. Values that are missing or
// not whole numbers leave it where and as it is (a new work file has none, and
// the program starts maximized). A saved place is kept on the screen, frame
// and title bar included, so that a file from a larger screen, or one saved
// while the window overlapped the screen's edge, still gives a usable window.
QSize TMainForm::TPrivate::RestorePlacement()
{
    // The frame's widths are known once the window manager framed it.
    const QMargins Frame(q->geometry().left() - q->frameGeometry().left(),
                         q->geometry().top() - q->frameGeometry().top(),
                         q->frameGeometry().right() - q->geometry().right(),
                         q->frameGeometry().bottom() - q->geometry().bottom());
    const QScreen *Screen = q->screen();
    if (Configuration->MainFormMaximized->IsSetYes()) {
        q->showMaximized();
        return Screen ? Screen->availableGeometry().marginsRemoved(Frame).size() : q->size();
    }
    const std::optional<int> Left = PixelOption(Configuration->MainFormLeft);
    const std::optional<int> Top = PixelOption(Configuration->MainFormTop);
    const std::optional<int> Width = PixelOption(Configuration->MainFormWidth);
    const std::optional<int> Height = PixelOption(Configuration->MainFormHeight);
    if (!(Left && Top && Width && Height && *Width > 0 && *Height > 0))
        return q->isMaximized() && Screen ? Screen->availableGeometry().marginsRemoved(Frame).size() : q->size();
    if (q->isMaximized() || q->isMinimized())
        q->showNormal();
    QRect Place(*Left, *Top, *Width, *Height);
    if (Screen)
        Place = FitOnScreen(Place, Screen->availableGeometry().marginsRemoved(Frame));
    q->setGeometry(Place);
    return Place.size();
}

QRect FitOnScreen(const QRect &APlace, const QRect &AnArea)
{
    QRect Place(APlace.topLeft(), APlace.size().boundedTo(AnArea.size()));
    Place.moveLeft(qBound(AnArea.left(), Place.left(), AnArea.right() - Place.width() + 1));
    Place.moveTop(qBound(AnArea.top(), Place.top(), AnArea.bottom() - Place.height() + 1));
    return Place;
}

void TMainForm::TPrivate::OpenChildForm(TChildFormKind AKind)
{
    if (TChildForm *Form = Forms[AKind]) {
        if (MdiArea->activeSubWindow() != Form)
            MdiArea->setActiveSubWindow(Form);
        return;
    }
    // A kind without a factory has no window in this program.
    if (Factories[AKind])
        Factories[AKind]();
}

void TMainForm::TPrivate::UpdateChildForm(TChildFormKind AKind, const char *AMissingText)
{
    if (!Forms[AKind])
        throw Exception(QString::fromLatin1(AMissingText));
    Forms[AKind]->UpdateContent();
}

void TMainForm::TPrivate::HelpActionExecute(QAction *ASender)
{
    QString Location;
    if (ASender == q->HelpConfigurationAction)
        Location = WindowHelpLocation(cfConfiguration);
    else if (ASender == q->HelpOutputCalibrationAction)
        Location = WindowHelpLocation(cfOutputCalibration);
    else if (ASender == q->HelpOptionsAction)
        Location = WindowHelpLocation(cfOptions);
    else if (ASender == q->HelpMonitorAction)
        Location = WindowHelpLocation(cfMonitor);
    else if (Configuration->HelpFormWebBrowserLocation->IsSetValue())
        Location = Configuration->HelpFormWebBrowserLocation->Value();
    if (Location.isEmpty())
        Location = q->HelpWebsiteAddress();
    q->ShowHelp(Location);
}

void TMainForm::ShowHelp(const QString &AHelpLocation)
{
    Configuration->HelpFormWebBrowserLocation->SetValue(AHelpLocation);
    if (TChildForm *Form = d->Forms[cfHelp]) {
        Form->UpdateContent();
        if (d->MdiArea->activeSubWindow() != Form)
            d->MdiArea->setActiveSubWindow(Form);
    } else {
        d->OpenChildForm(cfHelp);
    }
}

void TMainForm::OptionsFormChange()
{
    if (!d->Forms[cfOptions])
        return;
    GrabChildForm(d->Forms[cfOptions]);
    SerialPortList.SetDontUseSetupAPI(Configuration->UseDOSNames->IsSetYes());
    UpdateContent();
    CheckVersion();
    for (TChildFormKind Kind : {cfConfiguration, cfOutputCalibration, cfHelp})
        if (d->Forms[Kind])
            d->Forms[Kind]->UpdateContent();
}

void TMainForm::OptionsFormLanguageChange()
{
    Grab();
    UpdateLanguage();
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
        ShowHelp(QStringLiteral(VELMOR_WEBSITE));
}
