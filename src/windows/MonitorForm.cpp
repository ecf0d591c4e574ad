/*
 * The monitor window shows the transmitter's input and output on two seven-segment displays with a
 * blinking output-mode lamp between them, and, below a splitter, a trend of the readings with
 * recording and export. Each reading goes through UpdatePV: ShowPV sets the displays and lamp,
 * then TakeReading adds the reading to the trend and to the recorder. UpdateResources sets every
 * text and ends with UpdateContent, which shows live values or a dark face depending on whether
 * the polling command is checked. A run of failed readings, or polling off, becomes one gap in the
 * trend. Whether the trend shows, the window's size with it, the time window and the polling
 * interval are kept in the program settings.
 */
#include "windows/MonitorForm.h"

#include "shell/icons/ActionIcons.h"
#include "model/Configuration.h"
#include "windows/DisplayViews.h"
#include "base/Exception.h"
#include "shell/ShellContext.h"
#include "windows/MonitorValues.h"
#include "settings/ProgramSettings.h"
#include "model/ReadingCsv.h"
#include "l10n/Resources.h"
#include "shell/ShellDialogs.h"
#include "model/TextTools.h"
#include "widgets/ToolWindow.h"
#include "trend/ui/TrendView.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The unit beside the input value; a linear input whose unit was never set
// shows none rather than failing on every reading.
QString InputUnit(const TConfiguration &AConfiguration)
{
    // Only a unit that was never set is caught; any other exception of InputMeasureUnit still
    // reaches the caller.
    try {
        return AConfiguration.InputMeasureUnit();
    } catch (const EParameterValueIsNotSet &) {
        return {};
    }
}

QString OutputUnit(const TConfiguration &AConfiguration)
{
    const TStringParameter *unit = AConfiguration.AnalogOutputMeasureUnit;
    return unit->IsSetValue() ? unit->Value() : QString();
}

bool Polling(TShellContext &AContext)
{
    // Polling is on while the process value command, the first button of the toolbar, is checked.
    return AContext.Command(ciPV)->isChecked();
}

// The program settings keep the time window as its index.
static_assert(TrendSettings::WindowCount == TTrendModel::LevelCount);

// The trend's height when it is first shown.
constexpr int TrendHeight = 260;

QToolButton *TextButton(const char *AName, bool ACheckable)
{
    // The button has no parent here; it belongs to whatever toolbar or layout the caller adds it
    // to.
    auto *button = new QToolButton;
    button->setObjectName(QLatin1String(AName));
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setCheckable(ACheckable);
    return button;
}

// Fills a drop-down list from a text of "|"-separated entries, keeping the
// entry chosen.
void SetItems(QComboBox *ABox, const QString &AnItems)
{
    // The blocker keeps the list's reset from firing currentIndexChanged, whose handlers would
    // otherwise store the passing index in the settings.
    const QSignalBlocker blocker(ABox);
    // An empty list has index -1; 0 is chosen then, so the first entry shows after filling.
    const int chosen = std::max(ABox->currentIndex(), 0);
    ABox->clear();
    ABox->addItems(AnItems.split(QLatin1Char('|')));
    ABox->setCurrentIndex(chosen);
}

// Asks where to save a file of the trend, proposing a name from the work file
// and the time.
QString ChooseTrendFile(TShellContext &AContext, const QString &ATitle, const QString &AFilter,
                        const QString &AnExtension)
{
    return AContext.Dialogs().ChooseSaveFile(
        ATitle, TrendFolder(), AFilter,
        ProposedTrendFileName(AContext.WorkConfiguration().FileName(), QDateTime::currentDateTime(), AnExtension));
}

// Writes an export into a file the person chooses; a file that cannot be
// written is reported with the system's reason.
template <class TWrite>
void WriteChosenFile(TShellContext &AContext, const QString &AFilter, const QString &AnExtension, TWrite AWrite)
{
    const QString fileName = ChooseTrendFile(AContext, MonitorForm_ExportDialog_Title, AFilter, AnExtension);
    // An empty name is taken as the dialog being cancelled, and nothing is written.
    if (fileName.isEmpty())
        return;
    QFile file(fileName);
    // The steps run in order and stop at the first failure, so the error text is the one left by
    // opening, writing or flushing; the file closes when it goes out of scope.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || !AWrite(file) || !file.flush())
        AContext.Dialogs().ShowError(FormatText(MonitorForm_ExportFailedStr, {fileName, file.errorString()}));
}

} // namespace

// The displays start with pictures at the application's pixel ratio; each view redraws them on
// paint if its screen differs.
TMonitorForm::TMonitorForm(TShellContext &AContext)
    : TMonitorFormBase(AContext, cfMonitor, AContext.WorkConfiguration().MonitorFormLeft,
                       AContext.WorkConfiguration().MonitorFormTop),
      FConfiguration(AContext.WorkConfiguration()),
      FInputDisplay(SegmentPictures(qApp->devicePixelRatio())),
      FOutputDisplay(SegmentPictures(qApp->devicePixelRatio()))
{
    setObjectName(QStringLiteral("MonitorForm"));
    setWindowIcon(ActionIcon(13));

    auto *content = new QWidget;
    QFont font = content->font();
    font.setBold(true);
    font.setPixelSize(13);
    // The bold 13-pixel font is inherited by the labels and the trend panel's controls inside this
    // widget.
    content->setFont(font);

    ToolBar1 = new QToolBar(content);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setIconSize(QSize(32, 32));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ToolBar1->addAction(Context().Command(ciPV));
    ToolBar1->addAction(Context().Command(ciAutoMode));
    ToolBar1->addSeparator();
    ToolBar1->addAction(Context().Command(ciHelpMonitor));
    ToolBar1->addSeparator();
    ToolBar1->addAction(Context().Command(ciFormExit));

    InputLabel = new QLabel(content);
    InputLabel->setObjectName(QStringLiteral("InputLabel"));
    OutputLabel = new QLabel(content);
    OutputLabel->setObjectName(QStringLiteral("OutputLabel"));
    Bevel1 = new TDisplayView(FInputDisplay, content);
    Bevel1->setObjectName(QStringLiteral("InputDisplay"));
    Bevel2 = new TDisplayView(FOutputDisplay, content);
    Bevel2->setObjectName(QStringLiteral("OutputDisplay"));

    auto *grid = new QGridLayout;
    grid->setContentsMargins(8, 6, 8, 10);
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(4);
    grid->addWidget(InputLabel, 0, 0, Qt::AlignLeft | Qt::AlignBottom);
    grid->addWidget(Bevel1, 1, 0);
    grid->addWidget(OutputLabel, 0, 2, Qt::AlignLeft | Qt::AlignBottom);
    grid->addWidget(Bevel2, 1, 2);
    // The four lamps share one place between the displays; at most one shows.
    static constexpr const char *LampNames[] = {"AutoNormalImage", "AutoAlternativeImage", "ManualNormalImage",
                                                "ManualAlternativeImage"};
    // Lamp i is picture i, so TModePicture values index FModeImage; every lamp starts hidden in
    // the same grid cell.
    for (int picture = 0; picture < int(FModeImage.size()); ++picture) {
        FModeImage[picture] = new TModeLamp(TModePicture(picture), content);
        FModeImage[picture]->setObjectName(QLatin1String(LampNames[picture]));
        FModeImage[picture]->hide();
        grid->addWidget(FModeImage[picture], 1, 1, Qt::AlignCenter);
    }
    grid->setColumnMinimumWidth(1, 137);
    // A window widened for the trend leaves the displays where they are.
    grid->setColumnStretch(3, 1);

    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addLayout(grid);

    FTrendButton = TextButton("TrendButton", true);
    ToolBar1->addSeparator();
    ToolBar1->addWidget(FTrendButton);
    // SetTrendShown checks the button itself under a signal blocker, so this connection does not
    // call it again.
    connect(FTrendButton, &QToolButton::toggled, this, &TMonitorForm::SetTrendShown);

    // The displays above, the trend below; dragging the handle to the bottom
    // collapses the trend.
    FSplitter = new QSplitter(Qt::Vertical);
    FSplitter->setObjectName(QStringLiteral("TrendSplitter"));
    FSplitter->addWidget(content);
    FSplitter->addWidget(CreateTrendPanel());
    // Only the trend can collapse; the displays always keep their pane, and extra height goes to
    // the trend.
    FSplitter->setCollapsible(0, false);
    FSplitter->setStretchFactor(1, 1);
    connect(FSplitter, &QSplitter::splitterMoved, this, [this] {
        // A handle that stops short of the bottom only resizes the panes; a trend pane of zero
        // height hides the panel, so it is shown again only by the button.
        if (FSplitter->sizes().value(1) == 0)
            SetTrendShown(false);
    });
    auto *frame = new QWidget;
    auto *frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->addWidget(FSplitter);
    setWidget(frame);
    FitToolWindow(this);

    FBlink.setInterval(BlinkInterval);
    // With no lamp shown the timer does nothing; XOR with 1 turns 0 into 1, 1 into 0, 2 into 3 and
    // 3 into 2.
    FBlink.callOnTimeout(this, [this] {
        // Lit and dark of one lamp are neighbours: 0 and 1, 2 and 3.
        if (const std::optional<TModePicture> shown = ModeShown()) {
            FModeImage[*shown]->hide();
            FModeImage[*shown ^ 1]->show();
        }
    });

    // The face stays dark until the first reading or UpdateContent.
    FInputDisplay.DisplayNothing();
    FOutputDisplay.DisplayNothing();
    // The panel is hidden first so that TrendShown() is false here: a stored true then takes the
    // showing path of SetTrendShown, while a stored false only sets the button.
    FTrendPanel->hide();
    SetTrendShown(TrendSettings::Shown.Load());
    Created();
}

TMonitorForm::~TMonitorForm()
{
    // Stopping the recorder here ends a recording that is still open when the window goes away.
    FRecorder.Stop();
}

QWidget *TMonitorForm::CreateTrendPanel()
{
    FTrendPanel = new QWidget;
    FTrendPanel->setObjectName(QStringLiteral("TrendPanel"));

    FTimeWindowLabel = new QLabel;
    FTimeWindow = new QComboBox;
    FTimeWindow->setObjectName(QStringLiteral("TimeWindow"));
    // The buddy lets the label's mnemonic move the focus to the list.
    FTimeWindowLabel->setBuddy(FTimeWindow);
    FFollowButton = TextButton("FollowButton", true);
    // The trend starts following the newest readings.
    FFollowButton->setChecked(true);
    FRecordButton = TextButton("RecordButton", true);
    FExportCsvButton = TextButton("ExportCsvButton", false);
    FExportPngButton = TextButton("ExportPngButton", false);
    FPollingLabel = new QLabel;
    FPolling = new QComboBox;
    FPolling->setObjectName(QStringLiteral("PollingRate"));

    FPollingLabel->setBuddy(FPolling);
    for (QComboBox *box : {FTimeWindow, FPolling})
        box->setSizeAdjustPolicy(QComboBox::AdjustToContents);

    FTrendView = new TTrendView(FTrend);
    FTrendView->setObjectName(QStringLiteral("TrendView"));
    FStatistics = new QLabel;
    FStatistics->setObjectName(QStringLiteral("TrendStatistics"));
    FStatistics->setTextInteractionFlags(Qt::TextSelectableByMouse);
    FCursor = new QLabel;
    FCursor->setObjectName(QStringLiteral("TrendCursor"));

    auto *controls = new QHBoxLayout;
    controls->setSpacing(6);
    controls->addWidget(FTimeWindowLabel);
    controls->addWidget(FTimeWindow);
    controls->addWidget(FFollowButton);
    controls->addSpacing(12);
    controls->addWidget(FRecordButton);
    controls->addWidget(FExportCsvButton);
    controls->addWidget(FExportPngButton);
    controls->addStretch(1);
    controls->addWidget(FPollingLabel);
    controls->addWidget(FPolling);
    auto *readOut = new QHBoxLayout;
    readOut->addWidget(FStatistics);
    readOut->addStretch(1);
    readOut->addWidget(FCursor);
    auto *layout = new QVBoxLayout(FTrendPanel);
    layout->setContentsMargins(8, 4, 8, 6);
    layout->setSpacing(4);
    layout->addLayout(controls);
    layout->addWidget(FTrendView, 1);
    layout->addLayout(readOut);

    connect(FTimeWindow, &QComboBox::currentIndexChanged, this, [this](int AnIndex) {
        // An index of -1 comes from an emptied list and has no window to select.
        if (AnIndex < 0)
            return;
        // The index goes straight into TTrendModel::Windows, and the same index is stored in the
        // settings.
        FTrendView->Viewport().SetWindow(TTrendModel::Windows[std::size_t(AnIndex)]);
        TrendSettings::Window.Save(AnIndex);
        UpdateStatistics();
        FTrendView->update();
    });
    connect(FFollowButton, &QToolButton::clicked, this, [this](bool AChecked) {
        // The viewport is given the view's current end together with the new following state.
        FTrendView->Viewport().SetFollowing(AChecked, FTrendView->To());
        UpdateStatistics();
        FTrendView->update();
    });
    connect(FRecordButton, &QToolButton::clicked, this, &TMonitorForm::SetRecording);
    connect(FExportCsvButton, &QToolButton::clicked, this, &TMonitorForm::ExportCsv);
    connect(FExportPngButton, &QToolButton::clicked, this, &TMonitorForm::ExportPng);
    connect(FPolling, &QComboBox::currentIndexChanged, this, [](int AnIndex) {
        if (AnIndex >= 0)
            PollingSettings::Interval.Save(PollingSettings::Intervals[std::size_t(AnIndex)]);
    });
    // Every change of the view's span updates the statistics and the cursor text.
    connect(FTrendView, &TTrendView::ViewChanged, this, &TMonitorForm::UpdateStatistics);

    // The initial window comes from the stored index, before UpdateResources fills and selects the
    // list.
    FTrendView->Viewport().SetWindow(TTrendModel::Windows[std::size_t(TrendSettings::Window.Load())]);
    return FTrendPanel;
}

bool TMonitorForm::TrendShown() const
{
    // isHidden reflects only an explicit hide, so this is right even before the window itself is
    // shown.
    return !FTrendPanel->isHidden();
}

void TMonitorForm::SetTrendShown(bool AShown)
{
    {
        const QSignalBlocker blocker(FTrendButton);
        // The button follows AShown even when the trend's state does not change.
        FTrendButton->setChecked(AShown);
    }
    if (AShown == TrendShown())
        return;
    // The setting is saved only on a real change, as the early return above guarantees.
    TrendSettings::Shown.Save(AShown);
    FTrendPanel->setVisible(AShown);
    if (!AShown) {
        FitToolWindow(this);
        // The fixed size at once, inner first: left to the posted layout
        // requests, the frame took its size a turn after its contents.
        widget()->layout()->activate();
        layout()->activate();
        return;
    }
    // The displays keep the height they need; the trend takes the rest.
    const int top = FSplitter->widget(0)->sizeHint().height();
    ReleaseToolWindow(this);
    const QSize stored = TrendSettings::Size.Load();
    // Without a stored size the window grows by TrendHeight: 400 by 200 becomes 400 by 460, never
    // below the minimum size hint.
    resize((stored.isValid() ? stored : QSize(width(), height() + TrendHeight)).expandedTo(minimumSizeHint()));
    KeepTrendRoom();
    // With a splitter 450 high and a top pane of 150, the trend gets 300; a shorter splitter still
    // gives the trend at least TrendHeight.
    FSplitter->setSizes({top, std::max(FSplitter->height() - top, TrendHeight)});
    UpdateStatistics();
}

void TMonitorForm::KeepTrendRoom()
{
    // The window's frame does not pass its contents' least width on: without
    // this, a narrow window would cut the trend's labels and lists.
    const int frame = width() - widget()->width();
    setMinimumWidth(std::max(FSplitter->widget(0)->minimumSizeHint().width(),
                             FTrendPanel->minimumSizeHint().width()) + std::max(frame, 0));
    // Raising the minimum does not by itself widen an already narrower window, so it is resized
    // here.
    if (width() < minimumWidth())
        resize(minimumWidth(), height());
}

void TMonitorForm::resizeEvent(QResizeEvent *AnEvent)
{
    TMonitorFormBase::resizeEvent(AnEvent);
    // Sizes are saved only while the trend shows, so the compact window never overwrites the size
    // the trend was last given.
    if (TrendShown() && isVisible())
        TrendSettings::Size.Save(size());
}

void TMonitorForm::UpdateResources()
{
    setWindowTitle(MonitorForm_Caption);
    InputLabel->setText(MonitorForm_InputLabel_Caption);
    OutputLabel->setText(MonitorForm_OutputLabel_Caption);
    FTrendButton->setText(MonitorForm_Trend_Caption);
    FTrendButton->setToolTip(MonitorForm_Trend_Hint);
    FTimeWindowLabel->setText(MonitorForm_TimeWindow_Caption);
    // SetItems keeps the index across the new texts; the stored choices are selected again below.
    SetItems(FTimeWindow, MonitorForm_TimeWindows);
    FFollowButton->setText(MonitorForm_Follow_Caption);
    FFollowButton->setToolTip(MonitorForm_Follow_Hint);
    FRecordButton->setText(MonitorForm_Record_Caption);
    FRecordButton->setToolTip(MonitorForm_Record_Hint);
    FExportCsvButton->setText(MonitorForm_ExportCsv_Caption);
    FExportPngButton->setText(MonitorForm_ExportPng_Caption);
    for (QToolButton *button : {FExportCsvButton, FExportPngButton})
        button->setToolTip(MonitorForm_Export_Hint);
    FPollingLabel->setText(MonitorForm_Polling_Caption);
    SetItems(FPolling, MonitorForm_PollingRates);
    FPolling->setToolTip(MonitorForm_Polling_Hint);
    {
        // Blocked so that selecting the stored interval does not save it again.
        const QSignalBlocker blocker(FPolling);
        const auto chosen = std::find(PollingSettings::Intervals.begin(), PollingSettings::Intervals.end(),
                                      PollingSettings::Interval.Load());
        FPolling->setCurrentIndex(int(chosen - PollingSettings::Intervals.begin()));
    }
    {
        const QSignalBlocker blocker(FTimeWindow);
        const auto window = std::find(TTrendModel::Windows.begin(), TTrendModel::Windows.end(),
                                      FTrendView->Viewport().Span());
        // A span that is none of the listed windows leaves the list's choice as it was.
        if (window != TTrendModel::Windows.end())
            FTimeWindow->setCurrentIndex(int(window - TTrendModel::Windows.begin()));
    }
    // Never narrower than their longest entry, in either language.
    for (QComboBox *box : {FTimeWindow, FPolling}) {
        box->setMinimumWidth(0);
        box->setMinimumWidth(box->sizeHint().width());
    }
    FTimeWindow->setAccessibleName(MonitorForm_TimeWindow_Caption);
    FPolling->setAccessibleName(MonitorForm_Polling_Caption);
    // New texts can widen the controls, so the least width is recomputed while the trend shows.
    if (TrendShown())
        KeepTrendRoom();
    FTrendView->setAccessibleName(MonitorForm_TrendView_Name);
    FTrendView->setToolTip(MonitorForm_TrendView_Hint);
    for (TModeLamp *lamp : {FModeImage[mpAutoNormal], FModeImage[mpAutoAlternative]})
        lamp->setToolTip(MonitorForm_AutoMode_Hint);
    for (TModeLamp *lamp : {FModeImage[mpManualNormal], FModeImage[mpManualAlternative]})
        lamp->setToolTip(MonitorForm_ManualMode_Hint);
    // Set after the tooltips above, as the lamps' accessible names are their tooltips.
    for (TModeLamp *lamp : FModeImage)
        lamp->setAccessibleName(lamp->toolTip());
    // UpdateContent adds or removes the unit on the label texts just set.
    UpdateContent();
}

void TMonitorForm::UpdateContent()
{
    if (Polling(Context())) {
        InputLabel->setText(CaptionWithUnit(InputLabel->text(), InputUnit(FConfiguration)));
        OutputLabel->setText(CaptionWithUnit(OutputLabel->text(), OutputUnit(FConfiguration)));
        ShowPV();
        // While polling, a reading without a value is one that failed.
        if (!FConfiguration.ProcessValue->IsSetValue())
            AddGap();
    } else {
        InputLabel->setText(CaptionWithoutUnit(InputLabel->text()));
        OutputLabel->setText(CaptionWithoutUnit(OutputLabel->text()));
        ShowNothing();
        // Polling off also closes the trend with a gap; AddGap writes no recorded row then, as
        // polling is off.
        AddGap();
    }
    // The displays are named by their labels, unit included while polling.
    Bevel1->setAccessibleName(InputLabel->text());
    Bevel2->setAccessibleName(OutputLabel->text());
}

void TMonitorForm::UpdatePV()
{
    ShowPV();
    // The displays are updated before the reading is added to the trend and the recording.
    TakeReading();
}

void TMonitorForm::ShowPV()
{
    const TPVParameter &processValue = *FConfiguration.ProcessValue;
    if (!processValue.IsSetValue()) {
        FInputDisplay.DisplayNothing();
        FOutputDisplay.DisplayNothing();
        // The lamp stands still while readings fail.
        FBlink.stop();
    } else {
        ShowProcessValue(FInputDisplay, processValue);
        if (IsManualOutputMode(FConfiguration)) {
            // In manual mode the output display is dark and the manual lamp blinks instead.
            FOutputDisplay.DisplayNothing();
            ShowMode(mpManualNormal, mpManualAlternative);
        } else {
            ShowExpectedOutput(FOutputDisplay, FConfiguration);
            ShowMode(mpAutoNormal, mpAutoAlternative);
        }
    }
    // Refresh after the cells are set, so the screen reader text matches what is drawn.
    Bevel1->Refresh();
    Bevel2->Refresh();
}

std::optional<TModePicture> TMonitorForm::ModeShown() const
{
    // ShowMode hides all lamps but one, so the first visible lamp is the only one.
    for (int picture = 0; picture < int(FModeImage.size()); ++picture)
        if (!FModeImage[picture]->isHidden())
            return TModePicture(picture);
    return std::nullopt;
}

void TMonitorForm::ShowNothing()
{
    FBlink.stop();
    FInputDisplay.DisplayNothing();
    FOutputDisplay.DisplayNothing();
    // With every lamp hidden, the next ShowMode starts from the lit picture.
    for (TModeLamp *lamp : FModeImage)
        lamp->hide();
    Bevel1->Refresh();
    Bevel2->Refresh();
}

void TMonitorForm::ShowMode(TModePicture ANormal, TModePicture AnAlternative)
{
    // A reading keeps the lamp's phase: the blink timer alone turns it over,
    // so the lamp blinks at the same slow pace at every polling rate.
    const std::optional<TModePicture> shown = ModeShown();
    // If the auto lamp shows its dark phase, ShowMode(mpAutoNormal, mpAutoAlternative) keeps it
    // dark; a change from auto to manual always starts at mpManualNormal.
    const TModePicture show = shown && (*shown == ANormal || *shown == AnAlternative) ? *shown : ANormal;
    for (int picture = 0; picture < int(FModeImage.size()); ++picture)
        FModeImage[picture]->setHidden(picture != show);
    // Starting an active timer would restart its interval at every reading and so delay the turn
    // of the lamp.
    if (!FBlink.isActive())
        FBlink.start();
}

void TMonitorForm::TakeReading()
{
    const TPVParameter &processValue = *FConfiguration.ProcessValue;
    // A reading without a value adds at most one gap and is not recorded with a value.
    if (!processValue.IsSetValue()) {
        AddGap();
        return;
    }
    const QDateTime now = QDateTime::currentDateTime();
    const std::optional<double> output = ExpectedOutputValue(FConfiguration);
    // A value whose state is not isOK leaves a gap in the trend, but is still recorded below with
    // its value text.
    if (processValue.State() == isOK)
        FTrend.AddReading(now.toMSecsSinceEpoch(), processValue.PV(), output);
    else
        FTrend.AddGap(now.toMSecsSinceEpoch());
    int decimals = 0;
    // Without an expected output value the output column stays empty, and the view keeps its last
    // output range.
    if (output) {
        const double low = FConfiguration.AnalogOutputLow->Number();
        const double high = FConfiguration.AnalogOutputHigh->Number();
        decimals = OutputDecimals(low, high);
        FTrendView->SetOutputRange(low, high);
    }
    // Recorded fields: time, input value text, input unit, output value, output unit.
    Record({ReadingTimeText(now), processValue.Value(), InputUnit(FConfiguration),
            output ? QString::number(*output, 'f', decimals) : QString(), OutputUnit(FConfiguration)});
    FTrendView->update();
    UpdateStatistics();
}

void TMonitorForm::AddGap()
{
    // A run of failures, or polling off, is one gap.
    if (FTrend.IsEmpty() || FTrend.EndsInGap())
        return;
    const QDateTime now = QDateTime::currentDateTime();
    FTrend.AddGap(now.toMSecsSinceEpoch());
    // The gap's row is recorded only while polling, with empty value fields.
    if (Polling(Context()))
        Record({ReadingTimeText(now), QString(), InputUnit(FConfiguration), QString(), OutputUnit(FConfiguration)});
    FTrendView->update();
    UpdateStatistics();
}

void TMonitorForm::Record(const QStringList &AFields)
{
    if (!FRecorder.IsRecording())
        return;
    try {
        // Writing is attempted only while a recording is open.
        FRecorder.Write(AFields);
    } catch (const Exception &E) {
        // Unchecking does not emit clicked, so SetRecording does not run here.
        FRecordButton->setChecked(false);
        // Told once the reading is handled: polling goes on meanwhile.
        const QString message = FormatText(MonitorForm_RecordFailedStr, {FRecorder.FileName(), E.Message()});
        // Queued: the dialog shows once the current reading has been handled, so the failure is
        // not reported in the middle of the reading.
        QMetaObject::invokeMethod(this, [this, message] { Context().Dialogs().ShowError(message); },
                                  Qt::QueuedConnection);
    }
}

void TMonitorForm::SetRecording(bool AOn)
{
    // The click has already turned the button's check; here it is cleared, and set again only once
    // a recording really started, so a cancelled dialog or failed start leaves it unchecked.
    FRecorder.Stop();
    FRecordButton->setChecked(false);
    if (!AOn)
        return;
    const QString fileName = ChooseTrendFile(Context(), MonitorForm_RecordDialog_Title, MonitorForm_CsvFilter, QStringLiteral("csv"));
    if (fileName.isEmpty())
        return;
    try {
        FRecorder.Start(fileName);
    } catch (const Exception &E) {
        Context().Dialogs().ShowError(FormatText(MonitorForm_ExportFailedStr, {fileName, E.Message()}));
        return;
    }
    FRecordButton->setChecked(true);
}

void TMonitorForm::ExportCsv()
{
    WriteChosenFile(Context(), MonitorForm_CsvFilter, QStringLiteral("csv"), [this](QFile &AFile) {
        // Only the span the view shows is exported; the view's width, at least 1, is passed along
        // with the units.
        const QByteArray text = TrendSpanCsv(FTrend, FTrendView->From(), FTrendView->To(),
                                             std::max(FTrendView->width(), 1), InputUnit(FConfiguration), OutputUnit(FConfiguration))
                                    .toUtf8();
        // A short write counts as a failure, as WriteChosenFile reports any false.
        return AFile.write(text) == text.size();
    });
}

void TMonitorForm::ExportPng()
{
    WriteChosenFile(Context(), MonitorForm_PngFilter, QStringLiteral("png"),
                    [this](QFile &AFile) { return FTrendView->grab().save(&AFile, "PNG"); });
}

void TMonitorForm::UpdateStatistics()
{
    const TTrendSpan span = FTrend.Statistics(FTrendView->From(), FTrendView->To());
    // A span without readings shows no statistics text.
    FStatistics->setText(span.Count ? FormatText(MonitorForm_Statistics, {TrendNumber(span.Min), TrendNumber(span.Max),
                                                                            TrendNumber(span.Mean())})
                                    : QString());
    FCursor->setText(FTrendView->CursorText());
    const QSignalBlocker blocker(FFollowButton);
    // The button shows whether the viewport follows, whatever changed that; the blocker keeps this
    // from counting as a change made from the button.
    FFollowButton->setChecked(FTrendView->Viewport().Following());
}
