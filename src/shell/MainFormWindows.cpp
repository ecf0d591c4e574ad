// The main window's working windows: their protocol, copying them into the
// configuration, placing them from a work file, arranging them, and the help.

#include "shell/BatchCommunicationProcess.h"
#include "model/Configuration.h"
#include "shell/MainFormPrivate.h"
#include "serial/SerialPortList.h"
#include "l10n/Resources.h"
#include "shell/ShellDialogs.h"
#include "model/TextTools.h"
#include "shell/WindowArrangement.h"

#include <QAction>
#include <QMdiArea>
#include <QScopeGuard>
#include <QScreen>
#include <QStyle>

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

// --- Arrangement --------------------------------------------------------------------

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

// The open windows cascaded from the bottom one up; see CascadeRects.
void TMainForm::TPrivate::Cascade()
{
    const QList<QMdiSubWindow *> Windows = ArrangedWindows(QMdiArea::StackingOrder);
    QList<TCascadePiece> Pieces;
    for (QMdiSubWindow *Window : Windows)
        Pieces.append({Window->size(), Window->minimumSize(),
                       Window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, Window) +
                           Window->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, Window)});
    const QList<QRect> Rects = CascadeRects(Pieces, MdiArea->viewport()->rect());
    for (qsizetype Index = 0; Index < Windows.size(); ++Index) {
        Windows.at(Index)->setGeometry(Rects.at(Index));
        Windows.at(Index)->raise();
    }
}

// --- Child-window protocol --------------------------------------------------------

TChildForm *TMainForm::ChildForm(TChildFormKind AKind) const
{
    return d->Form(AKind);
}

TOutputCalibrationFormBase *TMainForm::OutputCalibrationForm() const
{
    return static_cast<TOutputCalibrationFormBase *>(d->Form(cfOutputCalibration));
}

TMonitorFormBase *TMainForm::MonitorForm() const
{
    return static_cast<TMonitorFormBase *>(d->Form(cfMonitor));
}

void TMainForm::ChildFormCreate(TChildForm *AForm)
{
    // Ctrl+F4 is the program's command, which closes the active window
    // wherever the focus is; the window menu's copy would make it ambiguous.
    d->ChildForms.Add(AForm, d->ChildArea(), Command(ciFormExit)->shortcut());
    if (AForm->Kind() == cfOutputCalibration) {
        connect(static_cast<TOutputCalibrationFormBase *>(AForm), &TOutputCalibrationFormBase::StateChange, this,
                &TMainForm::OutputConfigurationFormStateChange);
        Command(ciLoadOutputCalibrationFromTransmitter)->setEnabled(true);
    }
}

void TMainForm::ChildFormDestroy(TChildForm *AForm)
{
    if (!d->ChildForms.Remove(AForm))
        return;
    if (AForm->Kind() == cfOutputCalibration) {
        Command(ciLoadOutputCalibrationFromTransmitter)->setEnabled(false);
        Command(ciOutputCalibrate)->setEnabled(false);
        Command(ciOutputBurstMode)->setChecked(false);
    } else if (AForm->Kind() == cfMonitor) {
        // Process-value polling ends with its window.
        Command(ciPV)->setChecked(false);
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
        TChildForm *Form = d->Form(Kind);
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
    for (TChildForm *Form : d->ChildForms.OpenForms())
        Form->UpdateContent();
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
        TChildForm *Open = Form(Kind);
        if (ChildFormOpenOption(Kind)->IsSetYes()) {
            if (Open) {
                Open->UpdateForm();
                Open->UpdateContent();
            } else {
                OpenChildForm(Kind);
            }
        } else if (Open) {
            Open->close();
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

// The window system moved or resized the main window while the program
// starts: for a work file without a saved placement that is where the file
// stands, unless something else has changed it already.
void TMainForm::TPrivate::KeepSystemPlacement()
{
    if (PlacementSettled || SavedPlacement || !ApplicationActivated || Grabbing || Configuration->Modified())
        return;
    q->Grab();
    Configuration->SetModified(false);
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
    SavedPlacement = false;
    if (Configuration->MainFormMaximized->IsSetYes()) {
        SavedPlacement = true;
        q->showMaximized();
        return Screen ? Screen->availableGeometry().marginsRemoved(Frame).size() : q->size();
    }
    const std::optional<int> Left = PixelOption(Configuration->MainFormLeft);
    const std::optional<int> Top = PixelOption(Configuration->MainFormTop);
    const std::optional<int> Width = PixelOption(Configuration->MainFormWidth);
    const std::optional<int> Height = PixelOption(Configuration->MainFormHeight);
    if (!(Left && Top && Width && Height && *Width > 0 && *Height > 0))
        return q->isMaximized() && Screen ? Screen->availableGeometry().marginsRemoved(Frame).size() : q->size();
    SavedPlacement = true;
    if (q->isMaximized() || q->isMinimized())
        q->showNormal();
    QRect Place(*Left, *Top, *Width, *Height);
    if (Screen)
        Place = FitOnScreen(Place, Screen->availableGeometry().marginsRemoved(Frame));
    q->setGeometry(Place);
    return Place.size();
}

void TMainForm::TPrivate::UpdateChildForm(TChildFormKind AKind, const char *AMissingText)
{
    if (!Form(AKind))
        throw Exception(QString::fromLatin1(AMissingText));
    Form(AKind)->UpdateContent();
}

namespace {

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

} // namespace

void TMainForm::TPrivate::HelpActionExecute(TCommandId AnId)
{
    QString Location;
    if (AnId == ciHelpConfiguration)
        Location = WindowHelpLocation(cfConfiguration);
    else if (AnId == ciHelpOutputCalibration)
        Location = WindowHelpLocation(cfOutputCalibration);
    else if (AnId == ciHelpOptions)
        Location = WindowHelpLocation(cfOptions);
    else if (AnId == ciHelpMonitor)
        Location = WindowHelpLocation(cfMonitor);
    else if (Configuration->HelpFormWebBrowserLocation->IsSetValue())
        Location = Configuration->HelpFormWebBrowserLocation->Value();
    if (Location.isEmpty())
        Location = q->HelpWebsiteAddress();
    q->ShowHelp(Location);
}

void TMainForm::TPrivate::ShowContextHelp()
{
    const auto *Active = qobject_cast<const TChildForm *>(MdiArea->activeSubWindow());
    q->ShowHelp(WindowHelpLocation(Active ? Active->Kind() : ChildFormKindCount));
}

void TMainForm::ShowHelp(const QString &AHelpLocation)
{
    Configuration->HelpFormWebBrowserLocation->SetValue(AHelpLocation);
    if (TChildForm *Form = d->Form(cfHelp)) {
        Form->UpdateContent();
        d->ChildForms.Activate(Form);
    } else {
        d->OpenChildForm(cfHelp);
    }
}

void TMainForm::OptionsFormChange()
{
    if (!d->Form(cfOptions))
        return;
    GrabChildForm(d->Form(cfOptions));
    SerialPortList.SetDontUseSetupAPI(Configuration->UseDOSNames->IsSetYes());
    UpdateContent();
    CheckVersion();
    for (TChildFormKind Kind : {cfConfiguration, cfOutputCalibration, cfHelp})
        if (d->Form(Kind))
            d->Form(Kind)->UpdateContent();
}

void TMainForm::OptionsFormLanguageChange()
{
    Grab();
    UpdateLanguage();
}
