/*
 * Builds the configuration window, fills it from the work file's configuration and writes edits
 * back. CreateControls lays out groups of lists and digital edits and wires their signals.
 * UpdateResources sets captions, hints and list items for the current language, then calls
 * UpdateContent. UpdateContent copies the configuration into the controls and into the form's own
 * fields: the two units and the linear input range. Change handlers keep those fields current,
 * redo the unit display through UpdateFormView and refresh the error code through IsModified; Grab
 * stores everything back. FUpdateRangeEditsState and FUpdateMeasureUnitState mark the window's own
 * writes so the handlers ignore them.
 */
#include "windows/ConfigurationForm.h"

#include "shell/Application.h"
#include "widgets/Accelerators.h"
#include "shell/icons/ActionIcons.h"
#include "model/Configuration.h"
#include "widgets/DigitalEdit.h"
#include "windows/FormRules.h"
#include "shell/ShellContext.h"
#include "l10n/Resources.h"
#include "widgets/ToolWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Group captions bold, labels navy, the error code red and bold.
const char *const FormStyle = "QGroupBox { font-weight: bold; }"
                              "QLabel { color: navy; }"
                              "QLabel#ErrorCodeLabel { color: red; font-weight: bold; }";

// The space between the output-type group and the panel below it, and
// under the panel.
constexpr int PanelGap = 8;
constexpr int BottomMargin = 4;
// Room between a label and the list it names, over the layout's spacing.
constexpr int LabelGap = 6;

// A parameter's value text; a parameter without value compares as empty.
QString ValueText(const TParameter *AParameter)
{
    return AParameter->IsSetValue() ? AParameter->Value() : QString();
}

// Each list widens to its longest item, and the items are refilled in every language, so the width
// follows the current texts.
QComboBox *NewList(const char *AName, QWidget *AParent)
{
    auto *Combo = new QComboBox(AParent);
    Combo->setObjectName(QLatin1String(AName));
    Combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return Combo;
}

// Room for a value of four digits, sign, point and a short unit.
const QString EditSample = QStringLiteral("-000.0 kOhm");
// The longest value the edits take, for a unit behind it.
const QString ValueSample = QStringLiteral("-000.0");
// The units' room in the unit list, in characters.
constexpr int UnitLength = 6;

// Every value edit starts wide enough for EditSample; UpdateFormView widens it later when the unit
// is longer.
TDigitalEdit *NewEdit(const char *AName, QWidget *AParent)
{
    return NewEdit(AName, AParent, EditSample);
}

// One more row of AGroup: AControl and the label naming it, which is returned.
QLabel *AddRow(QGroupBox *AGroup, const char *ALabelName, QWidget *AControl)
{
    // The group's layout must be a grid holding only rows added here, two widgets to a row: with
    // four items in it, the new row is 2.
    auto *Layout = static_cast<QGridLayout *>(AGroup->layout());
    const int Row = Layout->count() / 2;
    QLabel *Label = NewLabel(ALabelName, AControl, AGroup);
    Layout->addWidget(Label, Row, 0);
    Layout->addWidget(AControl, Row, 1);
    // The control column takes any spare width, so the labels stay at their natural size.
    Layout->setColumnStretch(1, 1);
    return Label;
}

// Selects the item showing AText, none when there is no such item.
void SelectText(QComboBox *ACombo, const QString &AText)
{
    // findText answers -1 for a missing text, and index -1 leaves the list with no selection.
    ACombo->setCurrentIndex(ACombo->findText(AText));
}

// Clearing first keeps a language change from doubling the items. It also drops the selection,
// which UpdateContent restores. Only activated and editTextChanged are connected, so this clearing
// reaches no handler except through the unit list's edit text.
void FillList(QComboBox *ACombo, const TSymbolicParameter *AParameter)
{
    QStringList Items;
    AParameter->PutValues(Items);
    ACombo->clear();
    ACombo->addItems(Items);
}

} // namespace

// The window opens where the work configuration last placed it. The controls must exist before
// FitToolWindow can size the window around them.
TConfigurationForm::TConfigurationForm(TShellContext &AContext)
    : TChildForm(AContext, cfConfiguration, AContext.WorkConfiguration().ConfigurationFormLeft,
                 AContext.WorkConfiguration().ConfigurationFormTop),
      FConfiguration(AContext.WorkConfiguration())
{
    setObjectName(QStringLiteral("ConfigurationForm"));
    setWindowIcon(ActionIcon(6));
    CreateControls();
    FitToolWindow(this);
    Created();
}

TConfigurationForm::~TConfigurationForm()
{
    // The frame clears the focus while it is destroyed; the edit leaving it
    // must no longer reach this window.
    for (TDigitalEdit *Edit : findChildren<TDigitalEdit *>())
        disconnect(Edit, nullptr, this, nullptr);
}

void TConfigurationForm::CreateControls()
{
    FContent = NewFormContent("ConfigurationFormContent", FormStyle);
    ToolBar = NewToolBar(FContent);
    AddActions(ToolBar, {Context().Command(ciConfigurationFormUpdate), nullptr, Context().Command(ciLoadFromTransmitter),
                         Context().Command(ciSaveToTransmitter), Context().Command(ciCompareWithTransmitter), nullptr, Context().Command(ciSaveToFile), nullptr,
                         Context().Command(ciHelpConfiguration), nullptr, Context().Command(ciFormExit)});

    AnalogOutputConfigurationGroupBox = NewGroup("AnalogOutputConfigurationGroupBox", FContent);
    AnalogOutputConfigurationComboBox = NewList("AnalogOutputConfigurationComboBox", AnalogOutputConfigurationGroupBox);
    AnalogOutputConfigurationLabel =
        AddRow(AnalogOutputConfigurationGroupBox, "AnalogOutputConfigurationLabel", AnalogOutputConfigurationComboBox);

    // Panel1 holds the input group above a grid of six smaller groups.
    Panel1 = new QWidget(FContent);
    Panel1->setObjectName(QStringLiteral("Panel1"));

    AnalogInputConfigurationGroupBox = NewGroup("AnalogInputConfigurationGroupBox", Panel1);
    AnalogInputConfigurationComboBox = NewList("AnalogInputConfigurationComboBox", AnalogInputConfigurationGroupBox);
    AnalogInputConfigurationLabel =
        NewLabel("AnalogInputConfigurationLabel", AnalogInputConfigurationComboBox, AnalogInputConfigurationGroupBox);
    MeasureUnitComboBox = NewList("MeasureUnitComboBox", AnalogInputConfigurationGroupBox);
    // A typed unit does not become a new item; it is read from currentText.
    MeasureUnitComboBox->setInsertPolicy(QComboBox::NoInsert);
    // Room for a typed unit such as "kOhm" or "m3/h".
    MeasureUnitComboBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    MeasureUnitComboBox->setMinimumContentsLength(UnitLength);
    MeasureUnitComboBox->setItemDelegate(new TListItemDelegate(MeasureUnitComboBox));
    MeasureUnitLabel = NewLabel("MeasureUnitLabel", MeasureUnitComboBox, AnalogInputConfigurationGroupBox);
    InputCorrectionEdit = NewEdit("InputCorrectionEdit", AnalogInputConfigurationGroupBox);
    InputCorrectionLabel = NewLabel("InputCorrectionLabel", InputCorrectionEdit, AnalogInputConfigurationGroupBox);
    {
        // Row 0 has the input type list spanning columns 1 to 4. Row 1 has the unit in column 1
        // and the correction in columns 3 and 4. Column 2 stretches and is at least 12 pixels
        // wide, so the correction sits at the right edge.
        auto *Layout = static_cast<QGridLayout *>(AnalogInputConfigurationGroupBox->layout());
        Layout->addWidget(AnalogInputConfigurationLabel, 0, 0);
        Layout->addWidget(AnalogInputConfigurationComboBox, 0, 1, 1, 4);
        Layout->addWidget(MeasureUnitLabel, 1, 0);
        Layout->addWidget(MeasureUnitComboBox, 1, 1);
        Layout->addWidget(InputCorrectionLabel, 1, 3);
        Layout->addWidget(InputCorrectionEdit, 1, 4);
        Layout->setColumnStretch(2, 1);
        Layout->setColumnMinimumWidth(2, 12);
    }

    RangeGroupBox = NewGroup("RangeGroupBox", Panel1);
    InputLowEqEdit = NewEdit("InputLowEqEdit", RangeGroupBox);
    InputLowEqLabel = AddRow(RangeGroupBox, "InputLowEqLabel", InputLowEqEdit);
    InputHighEqEdit = NewEdit("InputHighEqEdit", RangeGroupBox);
    InputHighEqLabel = AddRow(RangeGroupBox, "InputHighEqLabel", InputHighEqEdit);

    OutputGroupBox = NewGroup("OutputGroupBox", Panel1);
    OutputLowEqEdit = NewEdit("OutputLowEqEdit", OutputGroupBox);
    OutputLowEqLabel = AddRow(OutputGroupBox, "OutputLowEqLabel", OutputLowEqEdit);
    OutputHighEqEdit = NewEdit("OutputHighEqEdit", OutputGroupBox);
    OutputHighEqLabel = AddRow(OutputGroupBox, "OutputHighEqLabel", OutputHighEqEdit);

    LowPassFilterGroupBox = NewGroup("LowPassFilterGroupBox", Panel1);
    FilterDepthEdit = NewEdit("FilterDepthEdit", LowPassFilterGroupBox);
    FilterDepthLabel = AddRow(LowPassFilterGroupBox, "FilterDepthLabel", FilterDepthEdit);
    FilterBandEdit = NewEdit("FilterBandEdit", LowPassFilterGroupBox);
    FilterBandLabel = AddRow(LowPassFilterGroupBox, "FilterBandLabel", FilterBandEdit);

    OthersGroupBox = NewGroup("OthersGroupBox", Panel1);
    PointPositionComboBox = NewList("PointPositionComboBox", OthersGroupBox);
    PointPositionLabel = AddRow(OthersGroupBox, "PointPositionLabel", PointPositionComboBox);
    OutputOnErrorComboBox = NewList("OutputOnErrorComboBox", OthersGroupBox);
    OutputOnErrorLabel = AddRow(OthersGroupBox, "OutputOnErrorLabel", OutputOnErrorComboBox);

    SurgeFilterGroupBox = NewGroup("SurgeFilterGroupBox", Panel1);
    GradientEdit = NewEdit("GradientEdit", SurgeFilterGroupBox);
    GradientLabel = AddRow(SurgeFilterGroupBox, "GradientLabel", GradientEdit);

    ErrorCodeGroupBox = NewGroup("ErrorCodeGroupBox", Panel1);
    // Takes the focus after a refresh, so that every edit shows its unit.
    ErrorCodeGroupBox->setFocusPolicy(Qt::ClickFocus);
    // Placeholder until UpdateErrorCodeLabel writes the real code.
    ErrorCodeLabel = new QLabel(QStringLiteral("-------------"), ErrorCodeGroupBox);
    ErrorCodeLabel->setObjectName(QStringLiteral("ErrorCodeLabel"));
    ErrorCodeLabel->setAlignment(Qt::AlignCenter);
    ErrorCodeGroupBox->layout()->addWidget(ErrorCodeLabel);

    auto *PanelLayout = new QVBoxLayout(Panel1);
    PanelLayout->setContentsMargins(0, 0, 0, 0);
    PanelLayout->addWidget(AnalogInputConfigurationGroupBox);
    FGroupGrid = new QGridLayout;
    FGroupGrid->addWidget(RangeGroupBox, 0, 0);
    FGroupGrid->addWidget(OutputGroupBox, 0, 1);
    FGroupGrid->addWidget(LowPassFilterGroupBox, 1, 0);
    FGroupGrid->addWidget(OthersGroupBox, 1, 1);
    FGroupGrid->addWidget(SurgeFilterGroupBox, 2, 0);
    FGroupGrid->addWidget(ErrorCodeGroupBox, 2, 1);
    PanelLayout->addLayout(FGroupGrid);

    auto *Layout = new QVBoxLayout(FContent);
    Layout->setContentsMargins(4, 0, 4, BottomMargin);
    Layout->setSpacing(PanelGap);
    Layout->addWidget(ToolBar);
    Layout->addWidget(AnalogOutputConfigurationGroupBox);
    Layout->addWidget(Panel1);
    setWidget(FContent);

    // Focus entering or leaving one of these edits reruns UpdateFormView. That strips the unit
    // from the focused edit and puts it back on the others. The filter depth edit carries no unit
    // and is left out.
    for (TDigitalEdit *Edit : {InputCorrectionEdit, InputLowEqEdit, InputHighEqEdit, OutputLowEqEdit, OutputHighEqEdit,
                               FilterBandEdit, GradientEdit})
        connect(Edit, &TDigitalEdit::EnterExit, this, &TConfigurationForm::ControlEnterExit);
    // textChanged also fires on the window's own writes, including adding a unit. IsModified
    // strips units, so these calls only refresh the error code.
    for (TDigitalEdit *Edit : {InputCorrectionEdit, OutputLowEqEdit, OutputHighEqEdit, FilterDepthEdit, FilterBandEdit,
                               GradientEdit})
        connect(Edit, &QLineEdit::textChanged, this, &TConfigurationForm::ControlChange);
    // The range edits keep their bare numbers in FInputLowEq and FInputHighEq instead, because for
    // a sensor the edits show its fixed range rather than the configured one.
    connect(InputLowEqEdit, &QLineEdit::textChanged, this, &TConfigurationForm::InputLowEqEditChange);
    connect(InputHighEqEdit, &QLineEdit::textChanged, this, &TConfigurationForm::InputHighEqEditChange);
    // Lists report only the technician's choices, as the window fills them
    // itself on every refresh.
    for (QComboBox *Combo : {PointPositionComboBox, OutputOnErrorComboBox})
        connect(Combo, &QComboBox::activated, this, &TConfigurationForm::ControlChange);
    // Exceptions raised by the change handlers are shown to the technician rather than escaping
    // the event loop.
    connect(AnalogInputConfigurationComboBox, &QComboBox::activated, this,
            [this] { ShowingErrors([this] { AnalogInputConfigurationComboBoxChange(); }); });
    connect(MeasureUnitComboBox, &QComboBox::activated, this,
            [this] { ShowingErrors([this] { MeasureUnitComboBoxChange(); }); });
    // Fires on every keystroke in a typed unit. It also fires when the window sets the text
    // itself, which the flag marks. When the list is not editable, only activated reports a
    // choice.
    connect(MeasureUnitComboBox, &QComboBox::editTextChanged, this, [this] {
        if (!FUpdateMeasureUnitState && MeasureUnitComboBox->isEditable())
            ShowingErrors([this] { MeasureUnitComboBoxChange(); });
    });
}

// Index -1 (no selection, as after FillList) falls back to the configuration's stored input. List
// positions must match AnalogInputs' positions.
const TAnalogSignal &TConfigurationForm::SelectedInput() const
{
    const int Index = AnalogInputConfigurationComboBox->currentIndex();
    return *AnalogInputs.at(Index < 0 ? FConfiguration.AnalogInputConfiguration->Index() : Index);
}

void TConfigurationForm::UpdateResources()
{
    // Each entry is either a label or a group box; anything that is not a label is cast to
    // QGroupBox.
    setWindowTitle(ConfigurationForm_Caption);
    const struct {
        QWidget *Control;
        const QString &Caption;
    } Captions[] = {
        {AnalogOutputConfigurationGroupBox, ConfigurationForm_AnalogOutputConfigurationGroupBox_Caption},
        {AnalogOutputConfigurationLabel, ConfigurationForm_AnalogOutputConfigurationLabel_Caption},
        {AnalogInputConfigurationGroupBox, ConfigurationForm_AnalogInputConfigurationGroupBox_Caption},
        {AnalogInputConfigurationLabel, ConfigurationForm_AnalogInputConfigurationLabel_Caption},
        {MeasureUnitLabel, ConfigurationForm_MeasureUnitLabel_Caption},
        {InputCorrectionLabel, ConfigurationForm_InputCorrectionLabel_Caption},
        {RangeGroupBox, ConfigurationForm_RangeGroupBox_Caption},
        {InputLowEqLabel, ConfigurationForm_InputLowEqLabel_Caption},
        {InputHighEqLabel, ConfigurationForm_InputHighEqLabel_Caption},
        {LowPassFilterGroupBox, ConfigurationForm_LowPassFilterGroupBox_Caption},
        {FilterDepthLabel, ConfigurationForm_FilterDepthLabel_Caption},
        {FilterBandLabel, ConfigurationForm_FilterBandLabel_Caption},
        {SurgeFilterGroupBox, ConfigurationForm_SurgeFilterGroupBox_Caption},
        {GradientLabel, ConfigurationForm_GradientLabel_Caption},
        {OutputGroupBox, ConfigurationForm_OutputGroupBox_Caption},
        {OutputLowEqLabel, ConfigurationForm_OutputLowEqLabel_Caption},
        {OutputHighEqLabel, ConfigurationForm_OutputHighEqLabel_Caption},
        {OthersGroupBox, ConfigurationForm_OthersGroupBox_Caption},
        {PointPositionLabel, ConfigurationForm_PointPositionLabel_Caption},
        {OutputOnErrorLabel, ConfigurationForm_OutputOnErrorLabel_Caption},
        {ErrorCodeGroupBox, ConfigurationForm_ErrorCodeGroupBox_Caption},
    };
    for (const auto &Entry : Captions) {
        if (auto *Label = qobject_cast<QLabel *>(Entry.Control))
            Label->setText(Entry.Caption);
        else
            static_cast<QGroupBox *>(Entry.Control)->setTitle(Entry.Caption);
    }
    // Runs only after every caption has been set.
    MakeAcceleratorsUnique(this);
    NameListsByLabels(this);

    const struct {
        QLabel *Label;
        const QString &Hint;
    } Hints[] = {
        {AnalogOutputConfigurationLabel, ConfigurationForm_AnalogOutputConfiguration_Hint},
        {AnalogInputConfigurationLabel, ConfigurationForm_AnalogInputConfiguration_Hint},
        {MeasureUnitLabel, ConfigurationForm_AnalogInputMeasureUnit_Hint},
        {InputCorrectionLabel, ConfigurationForm_AnalogInputCorrection_Hint},
        {InputLowEqLabel, ConfigurationForm_AnalogInputLowEq_Hint},
        {InputHighEqLabel, ConfigurationForm_AnalogInputHighEq_Hint},
        {FilterDepthLabel, ConfigurationForm_FilterDepth_Hint},
        {FilterBandLabel, ConfigurationForm_FilterBand_Hint},
        {GradientLabel, ConfigurationForm_Gradient_Hint},
        {OutputLowEqLabel, ConfigurationForm_OutputLowEq_Hint},
        {OutputHighEqLabel, ConfigurationForm_OutputHighEq_Hint},
        {PointPositionLabel, ConfigurationForm_PointPosition_Hint},
        {OutputOnErrorLabel, ConfigurationForm_OutputOnError_Hint},
    };
    // The hint goes on the label and on its buddy, the control it names, so hovering over either
    // shows it.
    for (const auto &Entry : Hints) {
        SetHint(Entry.Label, Entry.Hint);
        SetHint(Entry.Label->buddy(), Entry.Hint);
    }

    // Lists are refilled in the new language; UpdateContent at the end selects the configured
    // values again.
    FillList(AnalogOutputConfigurationComboBox, FConfiguration.AnalogOutputConfiguration);
    FillList(AnalogInputConfigurationComboBox, FConfiguration.AnalogInputConfiguration);
    // Clearing and refilling the editable unit list changes its edit text. Without the flag, the
    // handler would overwrite FLinearInputMeasureUnit with that passing text.
    FUpdateMeasureUnitState = true;
    FillList(MeasureUnitComboBox, FConfiguration.AnalogInputMeasureUnit);
    FUpdateMeasureUnitState = false;
    FillList(PointPositionComboBox, FConfiguration.PointPosition);
    FillList(OutputOnErrorComboBox, FConfiguration.OutputOnError);

    UpdateContent();
}

void TConfigurationForm::UpdateLayout()
{
    // Moves the groups to fit the current texts. For example, with labels 90 and 120 pixels wide,
    // every grid group's label column becomes at least 120 pixels. Each group is then measured
    // again, and both columns of the six-group grid take the widest group's width.
    AnalogOutputConfigurationGroupBox->setVisible(FConfiguration.AnalogOutputSelectionEnabled->IsSetYes());
    // The six groups under the input group stand in two equal columns, their
    // labels and edits aligned, whatever the language's texts.
    const QList<QGroupBox *> Groups = {RangeGroupBox,  OutputGroupBox,      LowPassFilterGroupBox,
                                       OthersGroupBox, SurgeFilterGroupBox, ErrorCodeGroupBox};
    // The error code label is no row label and would distort the width.
    int LabelWidth = 0;
    for (QGroupBox *Group : Groups)
        for (QLabel *Label : Group->findChildren<QLabel *>())
            if (Label != ErrorCodeLabel)
                LabelWidth = std::max(LabelWidth, Label->sizeHint().width());
    int GroupWidth = 0;
    for (QGroupBox *Group : Groups) {
        static_cast<QGridLayout *>(Group->layout())->setColumnMinimumWidth(0, LabelWidth);
        // Invalidation makes sizeHint include the new minimum width just set.
        Group->layout()->invalidate();
        GroupWidth = std::max(GroupWidth, Group->sizeHint().width());
    }
    FGroupGrid->setColumnMinimumWidth(0, GroupWidth);
    FGroupGrid->setColumnMinimumWidth(1, GroupWidth);
    // The output and input type lists start in one column, clear of the
    // longest label beside them.
    int TopLabelWidth = 0;
    // The unit label counts too, as it shares column 0 with the input type label. For example, a
    // widest label of 110 pixels gives both top groups a column 0 of at least 116.
    for (QLabel *Label : {AnalogOutputConfigurationLabel, AnalogInputConfigurationLabel, MeasureUnitLabel})
        TopLabelWidth = std::max(TopLabelWidth, Label->sizeHint().width());
    for (QGroupBox *Group : {AnalogOutputConfigurationGroupBox, AnalogInputConfigurationGroupBox}) {
        static_cast<QGridLayout *>(Group->layout())->setColumnMinimumWidth(0, TopLabelWidth + LabelGap);
        Group->layout()->activate();
    }
    FitToolWindow(this);
    // The new size at once, not at the next event loop turn.
    widget()->layout()->activate();
    layout()->activate();
}

// The order matters. The unit list depends on the selected input. The fixed range texts depend on
// the chosen unit. UpdateFormView adds the unit after all edits hold their numbers. The error code
// comes last, once every control is settled. Intermediate textChanged signals refresh the error
// code too early, and the final call corrects it.
void TConfigurationForm::UpdateContent()
{
    UpdateLayout();
    SelectText(AnalogOutputConfigurationComboBox, FConfiguration.AnalogOutputConfiguration->SymbolicValueName());
    AnalogInputConfigurationComboBox->setEnabled(FConfiguration.AnalogInputSelectionEnabled->IsSetYes());
    AnalogInputConfigurationComboBox->setCurrentIndex(FConfiguration.AnalogInputConfiguration->Index());

    FLinearInputMeasureUnit = FConfiguration.LinearInputMeasureUnit->Value();
    FMeasureUnit = FConfiguration.AnalogInputMeasureUnit->SymbolicValueName();
    UpdateMeasureUnitCombo();

    SelectText(PointPositionComboBox, FConfiguration.PointPosition->SymbolicValueName());
    FInputLowEq = FConfiguration.InputLowEq->Value();
    FInputHighEq = FConfiguration.InputHighEq->Value();
    UpdateRangeEdits();

    InputCorrectionEdit->setText(FConfiguration.InputCorrection->Value());
    GradientEdit->setText(FConfiguration.Gradient->Value());
    FilterDepthEdit->setText(FConfiguration.FilterDepth->Value());
    FilterBandEdit->setText(FConfiguration.FilterBand->Value());
    OutputLowEqEdit->setText(FConfiguration.OutputLowEq->Value());
    OutputHighEqEdit->setText(FConfiguration.OutputHighEq->Value());
    SelectText(OutputOnErrorComboBox, FConfiguration.OutputOnError->SymbolicValueName());

    UpdateFormView();
    UpdateErrorCodeLabel();
    // No edit keeps the focus, so every edit shows its unit. A refresh while
    // the technician works in another window leaves the focus there.
    if (FContent->isAncestorOf(QApplication::focusWidget()))
        ErrorCodeGroupBox->setFocus();
}

// setEditable and setEditText both change the edit text; the flag keeps that from being taken as
// typing. A sensor picks from the fixed unit items, while a linear input shows its free unit.
void TConfigurationForm::UpdateMeasureUnitCombo()
{
    FUpdateMeasureUnitState = true;
    if (SelectedInput().FixedRange()) {
        MeasureUnitComboBox->setEditable(false);
        SelectText(MeasureUnitComboBox, FMeasureUnit);
    } else {
        // A linear input takes any unit the technician types, "bar" or "%".
        MeasureUnitComboBox->setEditable(true);
        MeasureUnitComboBox->setEditText(FLinearInputMeasureUnit);
    }
    FUpdateMeasureUnitState = false;
}

// For a sensor, the edits show FixedRangeTexts in FMeasureUnit. FInputLowEq and FInputHighEq stay
// untouched, so the linear range returns when a linear input is chosen again. The flag stops the
// edit handlers from copying the sensor's range into those fields. The numbers are written bare,
// and callers then run UpdateFormView to add the unit.
bool TConfigurationForm::UpdateRangeEditsValues()
{
    const TAnalogSignal &Input = SelectedInput();
    QString Low = FInputLowEq;
    QString High = FInputHighEq;
    if (Input.FixedRange())
        std::tie(Low, High) = FixedRangeTexts(Input, FMeasureUnit);
    FUpdateRangeEditsState = true;
    InputLowEqEdit->setText(Low);
    InputHighEqEdit->setText(High);
    FUpdateRangeEditsState = false;
    return Input.FixedRange();
}

// A fixed range cannot be typed over.
void TConfigurationForm::UpdateRangeEdits()
{
    const bool FixedRange = UpdateRangeEditsValues();
    InputLowEqEdit->setEnabled(!FixedRange);
    InputHighEqEdit->setEnabled(!FixedRange);
}

void TConfigurationForm::UpdateFormView()
{
    // The old unit goes before the new one is taken: the unit may just have
    // changed.
    const auto Each = [this](auto AStep) {
        for (TDigitalEdit *Edit :
             {InputCorrectionEdit, InputLowEqEdit, InputHighEqEdit, FilterBandEdit, GradientEdit, OutputLowEqEdit,
              OutputHighEqEdit}) {
            // Set for the range edits so adding or removing the unit cannot copy a sensor's fixed
            // range into FInputLowEq or FInputHighEq.
            FUpdateRangeEditsState = Edit == InputLowEqEdit || Edit == InputHighEqEdit;
            AStep(Edit);
            FUpdateRangeEditsState = false;
        }
    };
    Each([this](QLineEdit *AnEdit) { RemoveMeasureUnit(AnEdit, FMeasureUnitString); });
    FMeasureUnitString = MeasureUnitString(MeasureUnitComboBox->currentText());
    Each([this](QLineEdit *AnEdit) { AppendMeasureUnit(AnEdit, FMeasureUnitString); });
    // A long unit ("кгс/см² изб.") widens the edits and the unit list rather
    // than being cut off.
    const QString Sample = ValueSample + FMeasureUnitString;
    // The wider of EditSample and a value with the current unit, measured in the edit's font, sets
    // the edit's width.
    Each([&Sample](QLineEdit *AnEdit) {
        SetEditSample(AnEdit, AnEdit->fontMetrics().horizontalAdvance(Sample)
                                      > AnEdit->fontMetrics().horizontalAdvance(EditSample)
                                  ? Sample
                                  : EditSample);
    });
    // The unit list shows at least UnitLength characters, or the current unit's length if longer:
    // a 9-character unit gives 9.
    MeasureUnitComboBox->setMinimumContentsLength(
        std::max(UnitLength, int(MeasureUnitComboBox->currentText().size())));
}

// Edits are compared without their unit. The range is compared through its fields, because the
// edits may show a sensor's range. The filter depth is compared as typed, because it has no unit.
// Lists are compared by index, or by the position of the stored symbolic name. An unset parameter
// counts as empty text.
bool TConfigurationForm::IsModified() const
{
    const TConfiguration &C = FConfiguration;
    const auto Bare = [this](const QLineEdit *AnEdit) { return RemoveMeasureUnit(AnEdit->text(), FMeasureUnitString); };
    return AnalogOutputConfigurationComboBox->currentIndex() != C.AnalogOutputConfiguration->Index()
        || AnalogInputConfigurationComboBox->currentIndex() != C.AnalogInputConfiguration->Index()
        || FLinearInputMeasureUnit != ValueText(C.LinearInputMeasureUnit)
        || FMeasureUnit != C.AnalogInputMeasureUnit->SymbolicValueName()
        || PointPositionComboBox->findText(C.PointPosition->SymbolicValueName()) != PointPositionComboBox->currentIndex()
        || FInputLowEq != ValueText(C.InputLowEq) || FInputHighEq != ValueText(C.InputHighEq)
        || Bare(InputCorrectionEdit) != ValueText(C.InputCorrection) || Bare(GradientEdit) != ValueText(C.Gradient)
        || FilterDepthEdit->text() != ValueText(C.FilterDepth) || Bare(FilterBandEdit) != ValueText(C.FilterBand)
        || Bare(OutputLowEqEdit) != ValueText(C.OutputLowEq) || Bare(OutputHighEqEdit) != ValueText(C.OutputHighEq)
        || OutputOnErrorComboBox->findText(C.OutputOnError->SymbolicValueName())
               != OutputOnErrorComboBox->currentIndex();
}

void TConfigurationForm::UpdateErrorCodeLabel()
{
    // The transmitter's error code belongs to its stored configuration, not
    // to the one being edited.
    if (IsModified()) {
        // While the controls differ from the configuration, both the text and the tooltip show the
        // unknown code.
        ErrorCodeLabel->setText(ConfigurationUnit_ErrorCode_Unknown);
        ErrorCodeLabel->setToolTip(ConfigurationUnit_ErrorCode_Unknown);
    } else {
        // Otherwise, the short code is shown and its meaning appears as a tooltip.
        ErrorCodeLabel->setText(FConfiguration.ErrorState->Briefing());
        ErrorCodeLabel->setToolTip(FConfiguration.ErrorState->Meaning());
    }
}

void TConfigurationForm::Grab()
{
    // The base class's Grab runs before this window's values are stored.
    TChildForm::Grab();
    TConfiguration &C = FConfiguration;
    const auto Bare = [this](const QLineEdit *AnEdit) { return RemoveMeasureUnit(AnEdit->text(), FMeasureUnitString); };
    // A list without a selection has nothing to store.
    const auto StoreIndex = [](TSymbolicParameter *AParameter, const QComboBox *ACombo) {
        if (ACombo->currentIndex() >= 0)
            AParameter->SetIndex(ACombo->currentIndex());
    };
    StoreIndex(C.AnalogOutputConfiguration, AnalogOutputConfigurationComboBox);
    StoreIndex(C.AnalogInputConfiguration, AnalogInputConfigurationComboBox);
    // The units and the input range come from the fields, not the controls. The range edits may
    // show a sensor's range, and the unit list shows only one of the two units.
    C.LinearInputMeasureUnit->SetValue(FLinearInputMeasureUnit);
    C.AnalogInputMeasureUnit->SetSymbolicValueName(FMeasureUnit);
    StoreIndex(C.PointPosition, PointPositionComboBox);
    C.InputLowEq->SetValue(FInputLowEq);
    C.InputHighEq->SetValue(FInputHighEq);
    C.InputCorrection->SetValue(Bare(InputCorrectionEdit));
    C.Gradient->SetValue(Bare(GradientEdit));
    // The filter depth edit has no unit to strip.
    C.FilterDepth->SetValue(FilterDepthEdit->text());
    C.FilterBand->SetValue(Bare(FilterBandEdit));
    C.OutputLowEq->SetValue(Bare(OutputLowEqEdit));
    C.OutputHighEq->SetValue(Bare(OutputHighEqEdit));
    StoreIndex(C.OutputOnError, OutputOnErrorComboBox);
}

// Reached on focus entry and exit, so the edit being typed in shows a bare number.
void TConfigurationForm::ControlEnterExit()
{
    UpdateFormView();
}

void TConfigurationForm::ControlChange()
{
    UpdateErrorCodeLabel();
}

// The unit list comes first, because it switches between fixed and free units for the new input.
// The range follows, because a sensor's range is given in FMeasureUnit. The unit display and the
// error code come last.
void TConfigurationForm::AnalogInputConfigurationComboBoxChange()
{
    UpdateMeasureUnitCombo();
    UpdateRangeEdits();
    UpdateFormView();
    UpdateErrorCodeLabel();
}

// The unit is stored for the kind of input selected, so the other unit is kept. Only the range
// texts are rewritten for the new unit; whether the range edits are enabled does not change.
void TConfigurationForm::MeasureUnitComboBoxChange()
{
    if (SelectedInput().FixedRange())
        FMeasureUnit = MeasureUnitComboBox->currentText();
    else
        FLinearInputMeasureUnit = MeasureUnitComboBox->currentText();
    UpdateRangeEditsValues();
    UpdateFormView();
    UpdateErrorCodeLabel();
}

// The window's own writes are ignored. Otherwise, the technician's typing is stored without its
// unit.
void TConfigurationForm::InputLowEqEditChange()
{
    if (FUpdateRangeEditsState)
        return;
    FInputLowEq = RemoveMeasureUnit(InputLowEqEdit->text(), FMeasureUnitString);
    UpdateErrorCodeLabel();
}

void TConfigurationForm::InputHighEqEditChange()
{
    if (FUpdateRangeEditsState)
        return;
    FInputHighEq = RemoveMeasureUnit(InputHighEqEdit->text(), FMeasureUnitString);
    UpdateErrorCodeLabel();
}
