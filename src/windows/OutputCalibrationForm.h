#pragma once

#include "shell/ChildForm.h"

#include <QSlider>

class TConfiguration;
class TShellContext;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QToolBar;
class TDigitalEdit;
class TUpDown;

// A track bar whose thumb can be hidden: without a usable range its position
// means nothing.
class TTrackBar : public QSlider {
    Q_OBJECT
public:
    explicit TTrackBar(QWidget *AParent = nullptr);

    bool SliderVisible() const { return FSliderVisible; }
    void SetSliderVisible(bool AVisible);

protected:
    void paintEvent(QPaintEvent *AnEvent) override;

private:
    bool FSliderVisible = true;
};

// The working window in which the technician drives and calibrates the
// transmitter's analog output: the output range and its unit, the set value
// (edit, steps, track bar), the values an external meter reads at the two
// range ends, and the raw control values for fine adjustment.
//
// States: fsInitial while the range is unusable (nothing can be set),
// fsNormal with a usable range, fsBurst in manual mode, where the range is
// locked and every step of the set value is sent at once. The read values
// are offered only after the output was set to a range end, pre-filled with
// the set value; the calibrate command is available only for read values
// that make sense.
class TOutputCalibrationForm : public TOutputCalibrationFormBase {
    Q_OBJECT
public:
    explicit TOutputCalibrationForm(TShellContext &AContext);
    ~TOutputCalibrationForm() override;

    void UpdateContent() override;
    void UpdateResources() override;
    void Grab() override;

    void SetState(TOutputCalibrationFormState AState) override;
    // False: the read values are locked (before the output is set). True:
    // the read value of the range end the set value stands at is offered,
    // pre-filled with the set value.
    void UpdateReadEdits(bool AEnable) override;
    void ClearReadEdits() override;

protected:
    // The track bar's focus changes, like the edits', refresh the units.
    bool eventFilter(QObject *AWatched, QEvent *AnEvent) override;

private:
    // The work file's configuration, which the window shows and edits.
    TConfiguration &FConfiguration;
    void CreateControls();
    // The permitted groups shown, the window fitted to them.
    void UpdateOptions();
    void UpdateState();
    void UpdateFormStateView();
    // The unit behind the values of every edit but the focused one.
    void UpdateFormView();
    void UpdateTrackBar();
    void UpdateCalibrationState();

    QString Bare(const QLineEdit *AnEdit) const;
    // Writes AnEdit as the window's own change, with the unit unless focused.
    void ShowValue(QLineEdit *AnEdit, const QString &ABareText);
    // A step of the last written digit, with the unit unless focused when
    // AnAppendUnit.
    void StepNumber(QLineEdit *AnEdit, bool AnUp, bool AnAppendUnit);
    // The value limited to the output range, or to AMin ... AMax without unit.
    void KeepInRange(QLineEdit *AnEdit);
    void KeepInRange(QLineEdit *AnEdit, int AMin, int AMax);

    void ControlExterExit();
    void MeasureUnitEditChange();
    void OutputLowHighEditChange();
    void SetValueEditChange();
    void ReadValueEditChange();
    void SetValueTrackBarChange();
    void SetValueUpDownClick(bool AnUp);
    // Enter in the set value sets the output, as the set-output command does.
    void SetValueEditEnter();
    void ReadValueUpDownClick(QLineEdit *AnEdit, bool AnUp);
    void FineAdjustMinUpDownClick(bool AnUp);
    void FineAdjustMaxUpDownClick(bool AnUp);

    QWidget *FContent = nullptr;
    QToolBar *ToolBar = nullptr;
    QGroupBox *RangeGroupBox = nullptr;
    QLabel *MeasureUnitLabel = nullptr;
    QLineEdit *MeasureUnitEdit = nullptr;
    QLabel *OutputLowLabel = nullptr;
    TDigitalEdit *OutputLowEdit = nullptr;
    QLabel *OutputHighLabel = nullptr;
    TDigitalEdit *OutputHighEdit = nullptr;
    QGroupBox *SetValueGroupBox = nullptr;
    QLabel *SetValueLabel = nullptr;
    TDigitalEdit *SetValueEdit = nullptr;
    TUpDown *SetValueUpDown = nullptr;
    TTrackBar *SetValueTrackBar = nullptr;
    QGroupBox *ReadValueGroupBox = nullptr;
    QLabel *ReadValueLowLabel = nullptr;
    TDigitalEdit *ReadValueLowEdit = nullptr;
    TUpDown *ReadValueLowUpDown = nullptr;
    QLabel *ReadValueHighLabel = nullptr;
    TDigitalEdit *ReadValueHighEdit = nullptr;
    TUpDown *ReadValueHighUpDown = nullptr;
    QGroupBox *FineAdjustGroupBox = nullptr;
    QLabel *FineAdjustMinLabel = nullptr;
    TDigitalEdit *FineAdjustMinEdit = nullptr;
    TUpDown *FineAdjustMinUpDown = nullptr;
    QLabel *FineAdjustMaxLabel = nullptr;
    TDigitalEdit *FineAdjustMaxEdit = nullptr;
    TUpDown *FineAdjustMaxUpDown = nullptr;

    // True while the window writes its own controls; their change handlers
    // then do nothing.
    bool FUpdateViewState = false;
    // " " and the unit: what follows the numbers in the value edits.
    QString FMeasureUnitString;
    // The output range last parsed from the low and high edits.
    double FLow = 0;
    double FHigh = 0;
};
