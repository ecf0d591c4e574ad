/*
 * Builds and drives the output calibration window: the range (unit, low end, high end), the value
 * to set with its edit, up-down buttons and track bar, the values read at the two ends, and the
 * fine adjustment of the raw control values. The window moves between three states: UpdateState
 * derives fsInitial or fsNormal from the range edits, and SetState alone switches between fsNormal
 * and fsBurst; each change runs UpdateFormStateView and emits StateChange. FUpdateViewState is
 * raised by a scoped rollback around texts the code itself puts into edits, so the change handlers
 * skip them. The measure unit is appended to an edit while it lacks the focus, and Bare strips it
 * again before a value is parsed, stepped or stored. Grab writes the edits back into the work
 * configuration.
 */
#include "windows/OutputCalibrationForm.h"

#include "shell/Application.h"
#include "widgets/Accelerators.h"
#include "shell/icons/ActionIcons.h"
#include "model/Configuration.h"
#include "widgets/DigitalEdit.h"
#include "base/Exception.h"
#include "windows/FormRules.h"
#include "shell/ShellContext.h"
#include "base/NumberText.h"
#include "l10n/Resources.h"
#include "model/TextTools.h"
#include "widgets/ToolWindow.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolBar>
#include <QPainter>
#include <QScopedValueRollback>
#include <QStyleOptionSlider>
#include <QVBoxLayout>

namespace {

// The window's text is bold; labels are regular and navy. (A style sheet
// takes the place of the widget fonts, so the bold is stated here.)
const char *const FormStyle = "QGroupBox, QLineEdit { font-weight: bold; }"
                              "QLabel { color: navy; font-weight: normal; }";

// The groups stand this far apart.
constexpr int GroupGap = 7;
// The measure unit edit's usual maximum length; UpdateContent raises it when the stored unit is
// longer.
constexpr int MaxLength = 6;
// The raw control values of the output's two ends.
constexpr int MinControlValue = 0;
// After each fine adjustment step the raw value is clamped to MinControlValue through
// MaxControlValue before it is stored.
constexpr int MaxControlValue = 4095;

// Every value edit of the window gets the same sample text, "-00.00 mA", through the fuller
// NewEdit overload, so all the edits come out alike.
TDigitalEdit *NewEdit(const char *AName, QWidget *AParent)
{
    return NewEdit(AName, AParent, QStringLiteral("-00.00 mA"));
}

// The edit it steps is attached later in CreateControls through SetEdit.
TUpDown *NewUpDown(const char *AName, QWidget *AParent)
{
    auto *UpDown = new TUpDown(AParent);
    UpDown->setObjectName(QLatin1String(AName));
    return UpDown;
}

// Precondition: the group's layout is a QGridLayout; static_cast does not check this.
QGridLayout *GridOf(QGroupBox *AGroup)
{
    return static_cast<QGridLayout *>(AGroup->layout());
}

// A label above its edit and, when given, the edit's up-down buttons.
void AddCell(QGroupBox *AGroup, int AColumn, QLabel *ALabel, QWidget *AnEdit, TUpDown *AnUpDown = nullptr)
{
    // The label takes row 0, and the edit with its up-down buttons takes row 1 of the same column,
    // packed with no spacing.
    GridOf(AGroup)->addWidget(ALabel, 0, AColumn);
    auto *Row = new QHBoxLayout;
    Row->setSpacing(0);
    Row->addWidget(AnEdit);
    if (AnUpDown)
        Row->addWidget(AnUpDown);
    GridOf(AGroup)->addLayout(Row, 1, AColumn);
}

// Strips every '&', so "&Minimum" becomes "Minimum" for an accessible name.
QString WithoutAccelerator(const QString &ACaption)
{
    QString Text = ACaption;
    return Text.remove(QLatin1Char('&'));
}

} // namespace

TTrackBar::TTrackBar(QWidget *AParent) : QSlider(Qt::Horizontal, AParent) {}

void TTrackBar::SetSliderVisible(bool AVisible)
{
    // A repeated call returns early and causes no repaint.
    if (FSliderVisible == AVisible)
        return;
    FSliderVisible = AVisible;
    update();
}

// While the slider is hidden only the groove and the tick marks are drawn, so the bar shows no
// position.
void TTrackBar::paintEvent(QPaintEvent *AnEvent)
{
    if (FSliderVisible) {
        QSlider::paintEvent(AnEvent);
        return;
    }
    QPainter Painter(this);
    QStyleOptionSlider Option;
    initStyleOption(&Option);
    Option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderTickmarks;
    style()->drawComplexControl(QStyle::CC_Slider, &Option, &Painter, this);
}

TOutputCalibrationForm::TOutputCalibrationForm(TShellContext &AContext)
    : TOutputCalibrationFormBase(AContext, cfOutputCalibration, AContext.WorkConfiguration().OutputCalibrationFormLeft,
                                 AContext.WorkConfiguration().OutputCalibrationFormTop),
      FConfiguration(AContext.WorkConfiguration())
{
    setObjectName(QStringLiteral("OutputCalibrationForm"));
    setWindowIcon(ActionIcon(4));
    CreateControls();
    // The controls as the first state has them; loading the content changes
    // them only when it reaches another state.
    UpdateFormStateView();
    FitToolWindow(this);
    Created();
    // The main window hears of state changes only once the window is
    // registered; its commands follow the state reached while loading.
    emit StateChange();
}

TOutputCalibrationForm::~TOutputCalibrationForm()
{
    // The frame clears the focus while it is destroyed; the control leaving
    // it must no longer reach this window.
    for (TDigitalEdit *Edit : findChildren<TDigitalEdit *>())
        disconnect(Edit, nullptr, this, nullptr);
    // Undoes the installEventFilter of CreateControls, so focus events raised during destruction
    // no longer reach eventFilter.
    SetValueTrackBar->removeEventFilter(this);
}

void TOutputCalibrationForm::CreateControls()
{
    FContent = NewFormContent("OutputCalibrationFormContent", FormStyle);
    ToolBar = NewToolBar(FContent);
    AddActions(ToolBar, {Context().Command(ciCalibrateFormUpdate), nullptr,
                         Context().Command(ciLoadOutputCalibrationFromTransmitter), Context().Command(ciOutputSet),
                         Context().Command(ciOutputCalibrate), nullptr, Context().Command(ciOutputBurstMode), nullptr,
                         Context().Command(ciSaveToFile), nullptr, Context().Command(ciHelpOutputCalibration), nullptr,
                         Context().Command(ciFormExit)});

    RangeGroupBox = NewGroup("RangeGroupBox", FContent);
    MeasureUnitEdit = new QLineEdit(QStringLiteral("mA"), RangeGroupBox);
    MeasureUnitEdit->setObjectName(QStringLiteral("MeasureUnitEdit"));
    MeasureUnitEdit->setMaxLength(MaxLength);
    MeasureUnitLabel = NewLabel("MeasureUnitLabel", MeasureUnitEdit, RangeGroupBox);
    // Each label is made after its edit and takes it as its buddy; UpdateResources reaches the
    // edit through buddy(), so a label must always be made with its edit.
    OutputLowEdit = NewEdit("OutputLowEdit", RangeGroupBox);
    OutputLowLabel = NewLabel("OutputLowLabel", OutputLowEdit, RangeGroupBox);
    OutputHighEdit = NewEdit("OutputHighEdit", RangeGroupBox);
    OutputHighLabel = NewLabel("OutputHighLabel", OutputHighEdit, RangeGroupBox);
    // Unit, low end and high end fill columns 0, 1 and 2.
    AddCell(RangeGroupBox, 0, MeasureUnitLabel, MeasureUnitEdit);
    AddCell(RangeGroupBox, 1, OutputLowLabel, OutputLowEdit);
    AddCell(RangeGroupBox, 2, OutputHighLabel, OutputHighEdit);

    SetValueGroupBox = NewGroup("SetValueGroupBox", FContent);
    SetValueEdit = NewEdit("SetValueEdit", SetValueGroupBox);
    SetValueUpDown = NewUpDown("SetValueUpDown", SetValueGroupBox);
    SetValueLabel = NewLabel("SetValueLabel", SetValueEdit, SetValueGroupBox);
    SetValueTrackBar = new TTrackBar(SetValueGroupBox);
    SetValueTrackBar->setObjectName(QStringLiteral("SetValueTrackBar"));
    // With range 0 to 100, the ticks fall at 0, 25, 50, 75 and 100, and a page step moves half the
    // bar.
    SetValueTrackBar->setRange(0, 100);
    SetValueTrackBar->setPageStep(50);
    SetValueTrackBar->setTickInterval(25);
    SetValueTrackBar->setTickPosition(QSlider::TicksBothSides);
    AddCell(SetValueGroupBox, 0, SetValueLabel, SetValueEdit, SetValueUpDown);
    // The bar spans rows 0 and 1 and columns 1 and 2, beside the set value cell in column 0.
    GridOf(SetValueGroupBox)->addWidget(SetValueTrackBar, 0, 1, 2, 2);

    ReadValueGroupBox = NewGroup("ReadValueGroupBox", FContent);
    ReadValueLowEdit = NewEdit("ReadValueLowEdit", ReadValueGroupBox);
    ReadValueLowUpDown = NewUpDown("ReadValueLowUpDown", ReadValueGroupBox);
    ReadValueLowLabel = NewLabel("ReadValueLowLabel", ReadValueLowEdit, ReadValueGroupBox);
    ReadValueHighEdit = NewEdit("ReadValueHighEdit", ReadValueGroupBox);
    ReadValueHighUpDown = NewUpDown("ReadValueHighUpDown", ReadValueGroupBox);
    ReadValueHighLabel = NewLabel("ReadValueHighLabel", ReadValueHighEdit, ReadValueGroupBox);
    // The read values start at column 1, leaving column 0 empty, so they stand under the low and
    // high end edits of the range group; the fine adjustment does the same.
    AddCell(ReadValueGroupBox, 1, ReadValueLowLabel, ReadValueLowEdit, ReadValueLowUpDown);
    AddCell(ReadValueGroupBox, 2, ReadValueHighLabel, ReadValueHighEdit, ReadValueHighUpDown);

    FineAdjustGroupBox = NewGroup("FineAdjustGroupBox", FContent);
    FineAdjustMinEdit = NewEdit("FineAdjustMinEdit", FineAdjustGroupBox);
    FineAdjustMinUpDown = NewUpDown("FineAdjustMinUpDown", FineAdjustGroupBox);
    FineAdjustMinLabel = NewLabel("FineAdjustMinLabel", FineAdjustMinEdit, FineAdjustGroupBox);
    FineAdjustMaxEdit = NewEdit("FineAdjustMaxEdit", FineAdjustGroupBox);
    FineAdjustMaxUpDown = NewUpDown("FineAdjustMaxUpDown", FineAdjustGroupBox);
    FineAdjustMaxLabel = NewLabel("FineAdjustMaxLabel", FineAdjustMaxEdit, FineAdjustGroupBox);
    AddCell(FineAdjustGroupBox, 1, FineAdjustMinLabel, FineAdjustMinEdit, FineAdjustMinUpDown);
    AddCell(FineAdjustGroupBox, 2, FineAdjustMaxLabel, FineAdjustMaxEdit, FineAdjustMaxUpDown);
    // The fine adjustment stays disabled until UpdateContent finds a stored value for it.
    for (QWidget *Control : std::initializer_list<QWidget *>{FineAdjustMinEdit, FineAdjustMinUpDown,
                                                             FineAdjustMaxEdit, FineAdjustMaxUpDown})
        Control->setEnabled(false);
    // A control value changes only by steps, each sent at once: a typed
    // value would be neither sent nor stored, and the next step would jump
    // from it.
    for (TDigitalEdit *Edit : {FineAdjustMinEdit, FineAdjustMaxEdit})
        Edit->setReadOnly(true);

    auto *Layout = new QVBoxLayout(FContent);
    Layout->setContentsMargins(4, 0, 4, 4);
    Layout->setSpacing(GroupGap);
    for (QWidget *Part : std::initializer_list<QWidget *>{ToolBar, RangeGroupBox, SetValueGroupBox,
                                                          ReadValueGroupBox, FineAdjustGroupBox})
        Layout->addWidget(Part);
    setWidget(FContent);

    connect(MeasureUnitEdit, &QLineEdit::textChanged, this, &TOutputCalibrationForm::MeasureUnitEditChange);
    for (TDigitalEdit *Edit : {OutputLowEdit, OutputHighEdit})
        connect(Edit, &QLineEdit::textChanged, this, &TOutputCalibrationForm::OutputLowHighEditChange);
    connect(SetValueEdit, &QLineEdit::textChanged, this, &TOutputCalibrationForm::SetValueEditChange);
    for (TDigitalEdit *Edit : {ReadValueLowEdit, ReadValueHighEdit})
        connect(Edit, &QLineEdit::textChanged, this, &TOutputCalibrationForm::ReadValueEditChange);
    // Entering or leaving an edit reruns UpdateFormView, which takes the unit away from the
    // focused edit and puts it back on the others.
    for (TDigitalEdit *Edit : {OutputLowEdit, OutputHighEdit, SetValueEdit, ReadValueLowEdit, ReadValueHighEdit})
        connect(Edit, &TDigitalEdit::EnterExit, this, &TOutputCalibrationForm::ControlExterExit);
    // The track bar has no EnterExit signal, so its focus changes are caught in eventFilter.
    SetValueTrackBar->installEventFilter(this);
    connect(SetValueTrackBar, &QSlider::valueChanged, this, &TOutputCalibrationForm::SetValueTrackBarChange);
    connect(SetValueUpDown, &TUpDown::Click, this, &TOutputCalibrationForm::SetValueUpDownClick);
    // The lambdas tell the shared handler which read edit its buttons step.
    connect(ReadValueLowUpDown, &TUpDown::Click, this,
            [this](bool AnUp) { ReadValueUpDownClick(ReadValueLowEdit, AnUp); });
    connect(ReadValueHighUpDown, &TUpDown::Click, this,
            [this](bool AnUp) { ReadValueUpDownClick(ReadValueHighEdit, AnUp); });
    connect(FineAdjustMinUpDown, &TUpDown::Click, this, &TOutputCalibrationForm::FineAdjustMinUpDownClick);
    connect(FineAdjustMaxUpDown, &TUpDown::Click, this, &TOutputCalibrationForm::FineAdjustMaxUpDownClick);
    SetValueUpDown->SetEdit(SetValueEdit);
    ReadValueLowUpDown->SetEdit(ReadValueLowEdit);
    ReadValueHighUpDown->SetEdit(ReadValueHighEdit);
    FineAdjustMinUpDown->SetEdit(FineAdjustMinEdit);
    FineAdjustMaxUpDown->SetEdit(FineAdjustMaxEdit);
    // Enter in the set value edit sends the value, as the set command would.
    connect(SetValueEdit, &QLineEdit::returnPressed, this, &TOutputCalibrationForm::SetValueEditEnter);
}

bool TOutputCalibrationForm::eventFilter(QObject *AWatched, QEvent *AnEvent)
{
    // The event is only observed; the base filter still gets it.
    if (AWatched == SetValueTrackBar && (AnEvent->type() == QEvent::FocusIn || AnEvent->type() == QEvent::FocusOut))
        ControlExterExit();
    return TOutputCalibrationFormBase::eventFilter(AWatched, AnEvent);
}

void TOutputCalibrationForm::UpdateResources()
{
    setWindowTitle(OutputCalibrationForm_Caption);
    RangeGroupBox->setTitle(OutputCalibrationForm_RangeGroupBox_Caption);
    SetValueGroupBox->setTitle(OutputCalibrationForm_SetValueGroupBox_Caption);
    ReadValueGroupBox->setTitle(OutputCalibrationForm_ReadValueGroupBox_Caption);
    FineAdjustGroupBox->setTitle(OutputCalibrationForm_FineAdjustGroupBox_Caption);
    SetHint(RangeGroupBox, OutputCalibrationForm_RangeGroupBox_Hint);
    SetHint(SetValueGroupBox, OutputCalibrationForm_SetValue_Hint);
    SetHint(ReadValueGroupBox, OutputCalibrationForm_ReadValue_Hint);

    // Caption and Hint refer to the resource strings; Others holds up to two more controls that
    // share the hint, and its empty slots are null.
    const struct {
        QLabel *Label;
        const QString &Caption;
        const QString &Hint;
        QWidget *Others[2];
    } Rows[] = {
        {MeasureUnitLabel, OutputCalibrationForm_MeasureUnitLabel_Caption, OutputCalibrationForm_MeasureUnit_Hint, {}},
        {OutputLowLabel, OutputCalibrationForm_OutputLowLabel_Caption, OutputCalibrationForm_OutputLow_Hint, {}},
        {OutputHighLabel, OutputCalibrationForm_OutputHighLabel_Caption, OutputCalibrationForm_OutputHigh_Hint, {}},
        {SetValueLabel, OutputCalibrationForm_SetValueLabel_Caption, OutputCalibrationForm_SetValue_Hint,
         {SetValueUpDown, SetValueTrackBar}},
        {ReadValueLowLabel, OutputCalibrationForm_ReadValueLowLabel_Caption, OutputCalibrationForm_ReadValueLow_Hint,
         {ReadValueLowUpDown}},
        {ReadValueHighLabel, OutputCalibrationForm_ReadValueHighLabel_Caption,
         OutputCalibrationForm_ReadValueHigh_Hint, {ReadValueHighUpDown}},
        {FineAdjustMinLabel, OutputCalibrationForm_FineAdjustMinLabel_Caption,
         OutputCalibrationForm_FineAdjustMin_Hint, {FineAdjustMinUpDown}},
        {FineAdjustMaxLabel, OutputCalibrationForm_FineAdjustMaxLabel_Caption,
         OutputCalibrationForm_FineAdjustMax_Hint, {FineAdjustMaxUpDown}},
    };
    for (const auto &Row : Rows) {
        Row.Label->setText(Row.Caption);
        SetHint(Row.Label, Row.Hint);
        SetHint(Row.Label->buddy(), Row.Hint);
        // The measured values and the fine adjustment both have a "Minimum"
        // and a "Maximum": a screen reader names each with its group.
        QString Name = WithoutAccelerator(Row.Caption);
        // Only labels whose parent is the read value or fine adjustment group get the group title
        // in front, e.g. "Fine adjustment: Minimum".
        if (auto *Group = qobject_cast<QGroupBox *>(Row.Label->parentWidget());
            Group == ReadValueGroupBox || Group == FineAdjustGroupBox)
            Name = Group->title() + QLatin1String(": ") + Name;
        Row.Label->buddy()->setAccessibleName(Name);
        for (QWidget *Other : Row.Others) {
            if (!Other)
                continue;
            SetHint(Other, Row.Hint);
            // Only up-down buttons get step names built from the name; the track bar gets the hint
            // alone.
            if (auto *UpDown = qobject_cast<TUpDown *>(Other))
                UpDown->SetNames(FormatText(OutputCalibrationForm_StepUp_Name, {Name}),
                                 FormatText(OutputCalibrationForm_StepDown_Name, {Name}));
        }
    }
    // The set value row has just given the edit its accessible name, which the bar now shares.
    SetValueTrackBar->setAccessibleName(SetValueEdit->accessibleName());
    MakeAcceleratorsUnique(this);

    // The three columns line up from group to group, whatever the texts.
    int ColumnWidth = 0;
    for (QGroupBox *Group : {RangeGroupBox, SetValueGroupBox, ReadValueGroupBox, FineAdjustGroupBox})
        for (int Column = 0; Column < 3; ++Column)
            for (int Row = 0; Row < 2; ++Row)
                if (QLayoutItem *Item = GridOf(Group)->itemAtPosition(Row, Column);
                    Item && GridOf(Group)->columnCount() > Column && Item->widget() != SetValueTrackBar)
                    ColumnWidth = std::max(ColumnWidth, Item->sizeHint().width());
    for (QGroupBox *Group : {RangeGroupBox, SetValueGroupBox, ReadValueGroupBox, FineAdjustGroupBox})
        for (int Column = 0; Column < 3; ++Column) {
            GridOf(Group)->setColumnMinimumWidth(Column, ColumnWidth);
            GridOf(Group)->setColumnStretch(Column, 1);
        }

    // The values are reloaded once the texts are in place.
    UpdateContent();
}

void TOutputCalibrationForm::UpdateOptions()
{
    // Each optional group is shown only when its option is set to yes; FitToolWindow then sizes
    // the window to what remains.
    ReadValueGroupBox->setVisible(FConfiguration.CalibrationEnabled->IsSetYes());
    FineAdjustGroupBox->setVisible(FConfiguration.FineAdjustmentEnabled->IsSetYes());
    FitToolWindow(this);
    // The new size at once, not at the next event loop turn.
    widget()->layout()->activate();
    layout()->activate();
}

void TOutputCalibrationForm::UpdateContent()
{
    UpdateOptions();
    {
        // Everything set inside this block is the configuration's, not the user's, so no change
        // handler reacts.
        QScopedValueRollback<bool> Guard(FUpdateViewState, true);
        const QString Unit = FConfiguration.AnalogOutputMeasureUnit->Value();
        // A longer unit from a work file is shown whole, not cut.
        MeasureUnitEdit->setMaxLength(std::max(MaxLength, int(Unit.size())));
        MeasureUnitEdit->setText(Unit);
        OutputLowEdit->setText(FConfiguration.AnalogOutputLow->Value());
        OutputHighEdit->setText(FConfiguration.AnalogOutputHigh->Value());
        // In burst mode the set value being sent is kept rather than replaced by the stored one.
        if (FState != fsBurst)
            SetValueEdit->setText(FConfiguration.AnalogOutputSetValue->Value());
        const struct {
            TNumberParameter *Parameter;
            QLineEdit *Edit;
            TUpDown *UpDown;
        } FineAdjustments[] = {{FConfiguration.AnalogOutputMin, FineAdjustMinEdit, FineAdjustMinUpDown},
                               {FConfiguration.AnalogOutputMax, FineAdjustMaxEdit, FineAdjustMaxUpDown}};
        // A fine adjustment without a stored value is shown empty and cannot be stepped.
        for (const auto &Entry : FineAdjustments) {
            const bool Known = Entry.Parameter->IsSetValue();
            Entry.Edit->setText(Known ? Entry.Parameter->Value() : QString());
            Entry.Edit->setEnabled(Known);
            Entry.UpDown->setEnabled(Known);
        }
    }
    // The range edits now hold the loaded values, so the state is derived from them.
    UpdateState();
    if (FState == fsInitial) {
        // Without a usable range there is no set value to show.
        QScopedValueRollback<bool> Guard(FUpdateViewState, true);
        SetValueEdit->clear();
    }
    UpdateTrackBar();
    UpdateFormView();
}

void TOutputCalibrationForm::UpdateState()
{
    // In burst mode the range is not read again and the state stays.
    if (FState == fsBurst)
        return;
    // The high end is parsed only when the low end is. FLow and FHigh keep their last parsed
    // values when a text does not parse.
    const std::optional<double> Low = TextToNumber(Bare(OutputLowEdit));
    if (Low)
        FLow = *Low;
    const std::optional<double> High = Low ? TextToNumber(Bare(OutputHighEdit)) : std::nullopt;
    if (High)
        FHigh = *High;
    // For example low "4" and high "20" give fsNormal; high "4" (not above the low end) or an
    // unparsable low end gives fsInitial.
    const TOutputCalibrationFormState Reached = Low && High && FLow < FHigh ? fsNormal : fsInitial;
    // With no change of state neither the view is updated nor StateChange is emitted.
    if (Reached == FState)
        return;
    FState = Reached;
    UpdateFormStateView();
    emit StateChange();
}

void TOutputCalibrationForm::SetState(TOutputCalibrationFormState AState)
{
    if (AState == FState)
        return;
    // Only fsNormal to fsBurst and back are allowed; fsInitial is reached only through
    // UpdateState.
    const bool Allowed = (FState == fsNormal && AState == fsBurst) || (FState == fsBurst && AState == fsNormal);
    if (!Allowed)
        throw Exception(QStringLiteral("Illegal value for argument AState"));
    FState = AState;
    UpdateFormStateView();
    emit StateChange();
}

void TOutputCalibrationForm::UpdateFormStateView()
{
    // Which controls are enabled or emptied comes from OutputCalibrationControls for the state.
    const TOutputCalibrationControls Controls = OutputCalibrationControls(FState);
    OutputLowEdit->setEnabled(Controls.RangeEditsEnabled);
    OutputHighEdit->setEnabled(Controls.RangeEditsEnabled);
    SetValueEdit->setEnabled(Controls.SetValueEditEnabled);
    if (Controls.SetValueEditEmptied) {
        QScopedValueRollback<bool> Guard(FUpdateViewState, true);
        SetValueEdit->clear();
    }
    SetValueUpDown->setEnabled(Controls.SetValueUpDownEnabled);
    SetValueTrackBar->setEnabled(Controls.TrackBarEnabled);
    SetValueTrackBar->SetSliderVisible(Controls.TrackBarEnabled);
    // Emptied read values run their change handler: no calibration without
    // a range.
    if (Controls.ReadValuesEmptied)
        ClearReadEdits();
    // On entering fsNormal the set value edit shows the stored set value as LoadedSetValue fits it
    // to the range, or the low end when none is stored.
    if (FState == fsNormal) {
        const TNumberParameter *SetValue = FConfiguration.AnalogOutputSetValue;
        {
            QScopedValueRollback<bool> Guard(FUpdateViewState, true);
            SetValueEdit->setText(SetValue->IsSetValue()
                                      ? LoadedSetValue(SetValue->Number(), SetValue->Value(), FLow, FHigh)
                                      : NumberToText(FLow));
        }
        UpdateTrackBar();
    }
    // The read edits and their buttons end up disabled here.
    UpdateReadEdits(false);
    UpdateFormView();
}

void TOutputCalibrationForm::UpdateFormView()
{
    QScopedValueRollback<bool> Guard(FUpdateViewState, true);
    // In fsInitial only the range edits get the unit.
    QList<QLineEdit *> Edits = {OutputLowEdit, OutputHighEdit};
    if (FState != fsInitial)
        Edits << SetValueEdit << ReadValueLowEdit << ReadValueHighEdit;
    // Order matters: the old unit must be stripped with the old FMeasureUnitString before that
    // string is replaced, or the edits would keep the old unit.
    for (QLineEdit *Edit : Edits)
        RemoveMeasureUnit(Edit, FMeasureUnitString);
    FMeasureUnitString = MeasureUnitString(MeasureUnitEdit->text());
    for (QLineEdit *Edit : Edits)
        AppendMeasureUnit(Edit, FMeasureUnitString, Edit != ReadValueLowEdit && Edit != ReadValueHighEdit);
}

void TOutputCalibrationForm::UpdateTrackBar()
{
    // Without a usable range there is no position to derive.
    if (FState == fsInitial)
        return;
    QScopedValueRollback<bool> Guard(FUpdateViewState, true);
    SetValueTrackBar->setValue(TrackBarPosition(Bare(SetValueEdit), FLow, FHigh));
}

// The read edit of an end is enabled only when AEnable is set and the set value stands at that
// end, and it then shows the set value; with range 4 to 20 and set value "20" only the high edit
// opens. Every call in this file passes false, which disables both edits and their buttons.
void TOutputCalibrationForm::UpdateReadEdits(bool AEnable)
{
    const QString SetValue = Bare(SetValueEdit);
    const bool Low = AEnable && AtRangeEnd(SetValue, FLow);
    const bool High = AEnable && AtRangeEnd(SetValue, FHigh);
    if (Low)
        ShowValue(ReadValueLowEdit, SetValue);
    if (High)
        ShowValue(ReadValueHighEdit, SetValue);
    ReadValueLowEdit->setEnabled(Low);
    ReadValueLowUpDown->setEnabled(Low);
    if (AEnable)
        UpdateCalibrationState();
    ReadValueHighEdit->setEnabled(High);
    ReadValueHighUpDown->setEnabled(High);
}

// Unguarded, so ReadValueEditChange runs and the calibration state is reported again.
void TOutputCalibrationForm::ClearReadEdits()
{
    ReadValueLowEdit->clear();
    ReadValueHighEdit->clear();
}

void TOutputCalibrationForm::UpdateCalibrationState()
{
    // The context learns whether the read values and the range allow a calibration.
    const bool Ok = CalibrationState(Bare(ReadValueLowEdit), Bare(ReadValueHighEdit), FLow, FHigh);
    Context().OutputCalibrationFormCalibrationState(Ok);
}

void TOutputCalibrationForm::Grab()
{
    // The base class goes first.
    TOutputCalibrationFormBase::Grab();
    // Without a usable range the edits hold nothing worth keeping.
    if (FState == fsInitial)
        return;
    TConfiguration &C = FConfiguration;
    C.AnalogOutputMeasureUnit->SetValue(MeasureUnitEdit->text());
    C.AnalogOutputLow->SetValue(Bare(OutputLowEdit));
    C.AnalogOutputHigh->SetValue(Bare(OutputHighEdit));
    C.AnalogOutputSetValue->SetValue(Bare(SetValueEdit));
    // An empty read edit leaves the stored read value as it was.
    if (!ReadValueLowEdit->text().isEmpty())
        C.AnalogOutputReadValueLow->SetValue(Bare(ReadValueLowEdit));
    if (!ReadValueHighEdit->text().isEmpty())
        C.AnalogOutputReadValueHigh->SetValue(Bare(ReadValueHighEdit));
}

QString TOutputCalibrationForm::Bare(const QLineEdit *AnEdit) const
{
    // The text with the current measure unit taken off.
    return RemoveMeasureUnit(AnEdit->text(), FMeasureUnitString);
}

void TOutputCalibrationForm::ShowValue(QLineEdit *AnEdit, const QString &ABareText)
{
    QScopedValueRollback<bool> Guard(FUpdateViewState, true);
    // A focused edit shows the bare number for typing; the others show it with the unit.
    SetText(AnEdit, AnEdit->hasFocus() ? ABareText : AppendMeasureUnit(ABareText, FMeasureUnitString));
}

void TOutputCalibrationForm::StepNumber(QLineEdit *AnEdit, bool AnUp, bool AnAppendUnit)
{
    // EditText and SetEditText carry the selection across the step. No guard is raised, so the
    // edit's change handler runs as for the user's typing.
    TEditText Text = EditText(AnEdit);
    Text.Text = Bare(AnEdit);
    Text = AnUp ? NextNumber(Text) : PrevNumber(Text);
    if (AnAppendUnit && !AnEdit->hasFocus())
        Text.Text = AppendMeasureUnit(Text.Text, FMeasureUnitString);
    SetEditText(AnEdit, Text);
}

void TOutputCalibrationForm::KeepInRange(QLineEdit *AnEdit)
{
    // Nothing is done when the value is already in range.
    const std::optional<QString> Replacement = ::KeepInRange(Bare(AnEdit), FLow, FHigh);
    if (!Replacement)
        return;
    QScopedValueRollback<bool> Guard(FUpdateViewState, true);
    TEditText Text = EditText(AnEdit);
    Text.Text = AnEdit->hasFocus() ? *Replacement : AppendMeasureUnit(*Replacement, FMeasureUnitString);
    // The selection is kept within the new text: for a 4-character text, a start of 6 becomes 4
    // and the length becomes 0.
    Text.SelStart = std::min(Text.SelStart, int(Text.Text.size()));
    Text.SelLength = std::min(Text.SelLength, int(Text.Text.size()) - Text.SelStart);
    SetEditText(AnEdit, Text);
}

void TOutputCalibrationForm::KeepInRange(QLineEdit *AnEdit, int AMin, int AMax)
{
    // The raw text is used because the fine adjustment edits carry no unit; StepNumber is called
    // for them without one.
    const std::optional<QString> Replacement = ::KeepInRange(AnEdit->text(), AMin, AMax);
    if (!Replacement)
        return;
    QScopedValueRollback<bool> Guard(FUpdateViewState, true);
    SetText(AnEdit, *Replacement);
}

void TOutputCalibrationForm::ControlExterExit()
{
    // The edits lose or gain the unit as the focus moves.
    UpdateFormView();
}

void TOutputCalibrationForm::MeasureUnitEditChange()
{
    // The unit strings are rebuilt only for the user's own typing.
    if (!FUpdateViewState)
        UpdateFormView();
}

void TOutputCalibrationForm::OutputLowHighEditChange()
{
    if (FUpdateViewState)
        return;
    // A user's change of either end may change the state and moves the track bar and read edits
    // along.
    UpdateState();
    UpdateTrackBar();
    UpdateReadEdits(false);
}

void TOutputCalibrationForm::SetValueEditChange()
{
    if (FUpdateViewState)
        return;
    // The bar follows the typed value.
    UpdateTrackBar();
    UpdateReadEdits(false);
}

void TOutputCalibrationForm::ReadValueEditChange()
{
    // The user's read value is reported to the context at once.
    if (!FUpdateViewState)
        UpdateCalibrationState();
}

void TOutputCalibrationForm::SetValueTrackBarChange()
{
    if (FUpdateViewState)
        return;
    ShowingErrors([this] {
        // The bar's position becomes a value between the bare range texts, shown in the edit, and
        // the context is told; ShowingErrors wraps the steps.
        ShowValue(SetValueEdit, TrackBarSetValue(SetValueTrackBar->value(), Bare(OutputLowEdit), Bare(OutputHighEdit)));
        UpdateReadEdits(false);
        Context().OutputCalibrationSetValueChanged();
    });
}

void TOutputCalibrationForm::SetValueUpDownClick(bool AnUp)
{
    ShowingErrors([this, AnUp] {
        // The stepped value is clamped to the range before the context hears of it.
        StepNumber(SetValueEdit, AnUp, true);
        KeepInRange(SetValueEdit);
        UpdateReadEdits(false);
        Context().OutputCalibrationSetValueChanged();
    });
}

void TOutputCalibrationForm::SetValueEditEnter()
{
    // With the set command disabled, Enter does nothing.
    if (!Context().Command(ciOutputSet)->isEnabled())
        return;
    // What is sent is what the edit shows: a typed value outside the range
    // becomes its nearer end first, as a step would make it.
    KeepInRange(SetValueEdit);
    Context().Command(ciOutputSet)->trigger();
}

void TOutputCalibrationForm::ReadValueUpDownClick(QLineEdit *AnEdit, bool AnUp)
{
    // Only the number changes; it is stored when Grab runs.
    ShowingErrors([this, AnEdit, AnUp] { StepNumber(AnEdit, AnUp, true); });
}

void TOutputCalibrationForm::FineAdjustMinUpDownClick(bool AnUp)
{
    ShowingErrors([this, AnUp] {
        StepNumber(FineAdjustMinEdit, AnUp, false);
        KeepInRange(FineAdjustMinEdit, MinControlValue, MaxControlValue);
        // Each clamped raw value is stored at once and the context is told, so the step takes
        // effect without Grab.
        FConfiguration.AnalogOutputMin->SetValue(FineAdjustMinEdit->text());
        Context().OutputCalibrationMinEditChange();
    });
}

void TOutputCalibrationForm::FineAdjustMaxUpDownClick(bool AnUp)
{
    ShowingErrors([this, AnUp] {
        StepNumber(FineAdjustMaxEdit, AnUp, false);
        KeepInRange(FineAdjustMaxEdit, MinControlValue, MaxControlValue);
        // As for the minimum, the clamped raw value is stored at once and the context is told.
        FConfiguration.AnalogOutputMax->SetValue(FineAdjustMaxEdit->text());
        Context().OutputCalibrationMaxEditChange();
    });
}
