#pragma once

#include "ChildForm.h"
#include "Display.h"
#include "DisplayPictures.h"

#include <array>
#include <optional>

class QLabel;
class QToolBar;
class TDisplayView;
class TModeLamp;

// The monitor window: the transmitter's process value on an imitation of its
// own four-digit display, beside a second display with the output the
// transmitter should be producing for it, and a lamp that blinks green in
// automatic and amber in manual output mode. It reads nothing itself: while
// the main window's PV command polls, the transmitter operations call
// UpdatePV after every reading.
class TMonitorForm : public TMonitorFormBase {
    Q_OBJECT
public:
    TMonitorForm();
    ~TMonitorForm() override;

    void UpdateContent() override;
    void UpdateResources() override;
    void UpdatePV() override;

    const TDisplay &InputDisplay() const { return FInputDisplay; }
    const TDisplay &OutputDisplay() const { return FOutputDisplay; }
    // The lamp picture on show, none while polling is off.
    std::optional<TModePicture> ModeShown() const;

private:
    // Every mode picture hidden, both displays dark.
    void ShowNothing();
    void ShowMode(TModePicture ANormal, TModePicture AnAlternative);

    TDisplay FInputDisplay;
    TDisplay FOutputDisplay;
    QToolBar *ToolBar1;
    QLabel *InputLabel;
    QLabel *OutputLabel;
    TDisplayView *Bevel1;
    TDisplayView *Bevel2;
    // AutoNormalImage, AutoAlternativeImage, ManualNormalImage,
    // ManualAlternativeImage, all at one place between the displays.
    std::array<TModeLamp *, 4> FModeImage;
};
