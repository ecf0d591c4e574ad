#pragma once

#include "shell/ChildForm.h"

class TConfiguration;
class TShellContext;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QToolBar;
class QWidget;
class TAnalogSignal;
class TDigitalEdit;

// The working window in which the technician edits the transmitter's
// configuration: input type and unit, offset, ranges, filters, decimal
// point, output on error and, when permitted, the output type; it also shows
// the transmitter's error code as last read.
//
// The window edits a copy of the values in its controls; nothing reaches the
// configuration before Grab. Every value edit shows its number with the
// engineering unit behind it ("12.5 °C") except the one being typed in, which
// shows the bare number. The range edits show a temperature sensor's fixed
// range in °C or °F, while the range configured for linear inputs is kept
// aside so that it survives a switch to a sensor and back.
class TConfigurationForm : public TChildForm {
    Q_OBJECT
public:
    explicit TConfigurationForm(TShellContext &AContext);
    ~TConfigurationForm() override;

    void UpdateContent() override;
    void UpdateResources() override;
    void Grab() override;

    // Whether the controls differ from the configuration, compared as texts:
    // 5 and 5.0 differ.
    bool IsModified() const;

private:
    // The work file's configuration, which the window shows and edits.
    TConfiguration &FConfiguration;
    void CreateControls();
    // The signal type selected in the input list.
    const TAnalogSignal &SelectedInput() const;
    // The unit shown behind every value edit but the filter depth.
    void UpdateFormView();
    // Shows the input range, the sensor's for a fixed-range input; answers
    // whether the input has a fixed range.
    bool UpdateRangeEditsValues();
    void UpdateRangeEdits();
    void UpdateMeasureUnitCombo();
    void UpdateErrorCodeLabel();
    // The output-type group shown when permitted, the window fitted.
    void UpdateLayout();

    void ControlEnterExit();
    void ControlChange();
    void AnalogInputConfigurationComboBoxChange();
    void MeasureUnitComboBoxChange();
    void InputLowEqEditChange();
    void InputHighEqEditChange();

    QWidget *FContent = nullptr;
    QGridLayout *FGroupGrid = nullptr;
    QToolBar *ToolBar = nullptr;
    QGroupBox *AnalogOutputConfigurationGroupBox = nullptr;
    QLabel *AnalogOutputConfigurationLabel = nullptr;
    QComboBox *AnalogOutputConfigurationComboBox = nullptr;
    QWidget *Panel1 = nullptr;
    QGroupBox *AnalogInputConfigurationGroupBox = nullptr;
    QLabel *AnalogInputConfigurationLabel = nullptr;
    QComboBox *AnalogInputConfigurationComboBox = nullptr;
    QLabel *MeasureUnitLabel = nullptr;
    QComboBox *MeasureUnitComboBox = nullptr;
    QLabel *InputCorrectionLabel = nullptr;
    TDigitalEdit *InputCorrectionEdit = nullptr;
    QGroupBox *RangeGroupBox = nullptr;
    QLabel *InputLowEqLabel = nullptr;
    TDigitalEdit *InputLowEqEdit = nullptr;
    QLabel *InputHighEqLabel = nullptr;
    TDigitalEdit *InputHighEqEdit = nullptr;
    QGroupBox *OutputGroupBox = nullptr;
    QLabel *OutputLowEqLabel = nullptr;
    TDigitalEdit *OutputLowEqEdit = nullptr;
    QLabel *OutputHighEqLabel = nullptr;
    TDigitalEdit *OutputHighEqEdit = nullptr;
    QGroupBox *LowPassFilterGroupBox = nullptr;
    QLabel *FilterDepthLabel = nullptr;
    TDigitalEdit *FilterDepthEdit = nullptr;
    QLabel *FilterBandLabel = nullptr;
    TDigitalEdit *FilterBandEdit = nullptr;
    QGroupBox *OthersGroupBox = nullptr;
    QLabel *PointPositionLabel = nullptr;
    QComboBox *PointPositionComboBox = nullptr;
    QLabel *OutputOnErrorLabel = nullptr;
    QComboBox *OutputOnErrorComboBox = nullptr;
    QGroupBox *SurgeFilterGroupBox = nullptr;
    QLabel *GradientLabel = nullptr;
    TDigitalEdit *GradientEdit = nullptr;
    QGroupBox *ErrorCodeGroupBox = nullptr;
    QLabel *ErrorCodeLabel = nullptr;

    // The unit chosen for fixed-range inputs ("°C" or "°F") and the free unit
    // of linear inputs.
    QString FMeasureUnit;
    QString FLinearInputMeasureUnit;
    // The input range as edited for linear inputs, without unit.
    QString FInputLowEq;
    QString FInputHighEq;
    // " " and the unit: what follows the numbers in the value edits.
    QString FMeasureUnitString;
    // True while the window itself writes the range edits.
    bool FUpdateRangeEditsState = false;
    // True while the window sets the unit list's text itself.
    bool FUpdateMeasureUnitState = false;
};
