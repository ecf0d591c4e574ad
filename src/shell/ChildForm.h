#pragma once

#include <QMdiSubWindow>
#include <optional>

class TShellContext;
class TStringParameter;

// A position or size option as a whole number of pixels; none when it has no
// value or does not hold a whole number.
std::optional<int> PixelOption(const TStringParameter *AParameter);

// The working windows, in the standard order in which the main window visits
// them all (refresh, grab, restore from a work file).
enum TChildFormKind { cfConfiguration, cfOutputCalibration, cfOptions, cfMonitor, cfHelp };
inline constexpr int ChildFormKindCount = 5;

// A working window inside the main window. Each kind exists at most once, is
// created on demand and freed when closed. The protocol towards the main
// window, which the window reaches through its context:
//   creation    - the derived constructor builds its controls and ends with
//                 Created(): UpdateForm, UpdateResources, then the context's
//                 create callback;
//   close       - the context's grab callback copies the window into the
//                 configuration, then the window deletes itself;
//   destruction - the derived destructor cleans up, then this base calls the
//                 context's destroy callback.
// Whether a window is open and where it stands are options of the
// configuration (its Open, Left and Top parameters).
class TChildForm : public QMdiSubWindow {
    Q_OBJECT
public:
    ~TChildForm() override;

    TChildFormKind Kind() const { return FKind; }

    // Restores the place from the Left and Top options when both hold whole
    // numbers; otherwise the window stays where it is.
    virtual void UpdateForm();
    // Shows the configuration's current values.
    virtual void UpdateContent() = 0;
    // Applies the selected language's texts, then shows the contents.
    virtual void UpdateResources() = 0;
    // Writes Left and Top and the values the user edited into the
    // configuration. Called inside the main window's update bracket.
    virtual void Grab();

protected:
    TChildForm(TShellContext &AContext, TChildFormKind AKind, TStringParameter *ALeft, TStringParameter *ATop);
    // The last step of the derived constructor.
    void Created();
    void closeEvent(QCloseEvent *AnEvent) override;

    TStringParameter *LeftOption() const { return FLeft; }
    TStringParameter *TopOption() const { return FTop; }
    TShellContext &Context() const { return FContext; }

private:
    TShellContext &FContext;
    TChildFormKind FKind;
    TStringParameter *FLeft;
    TStringParameter *FTop;
    bool FRegistered = false;
};

// The output calibration window as the transmitter operations see it.
enum TOutputCalibrationFormState { fsInitial, fsNormal, fsBurst };

class TOutputCalibrationFormBase : public TChildForm {
    Q_OBJECT
public:
    TOutputCalibrationFormState State() const { return FState; }
    // Only fsNormal <-> fsBurst; anything else raises "Illegal value for
    // argument AState". A change emits StateChange.
    virtual void SetState(TOutputCalibrationFormState AState) = 0;
    virtual void UpdateReadEdits(bool AEnable) = 0;
    virtual void ClearReadEdits() = 0;

signals:
    void StateChange();

protected:
    using TChildForm::TChildForm;
    TOutputCalibrationFormState FState = fsInitial;
};

// The monitor window as the transmitter operations see it.
class TMonitorFormBase : public TChildForm {
    Q_OBJECT
public:
    // Shows the process value just read.
    virtual void UpdatePV() = 0;

protected:
    using TChildForm::TChildForm;
};
