#pragma once

#include "shell/ChildForm.h"
#include "windows/Display.h"
#include "windows/DisplayPictures.h"
#include "trend/TrendFiles.h"
#include "trend/TrendModel.h"

#include <QTimer>

#include <array>
#include <optional>

class TConfiguration;
class TShellContext;
class QComboBox;
class QLabel;
class QSplitter;
class QToolBar;
class QToolButton;
class TDisplayView;
class TModeLamp;
class TTrendView;

// The monitor window: the transmitter's process value on an imitation of its
// own four-digit display, beside a second display with the output the
// transmitter should be producing for it, and a lamp that blinks green in
// automatic and amber in manual output mode. It reads nothing itself: while
// the main window's PV command polls, the transmitter operations call
// UpdatePV after every reading.
//
// Below the displays, in a splitter, the trend of the readings with their
// recording and the polling rate. Collapsed, the window is the fixed-size
// window it always was; shown, it can be resized, and its size is a program
// setting: the work file keeps only the window's position.
class TMonitorForm : public TMonitorFormBase {
    Q_OBJECT
public:
    explicit TMonitorForm(TShellContext &AContext);
    ~TMonitorForm() override;

    void UpdateContent() override;
    void UpdateResources() override;
    void UpdatePV() override;

    const TDisplay &InputDisplay() const { return FInputDisplay; }
    const TDisplay &OutputDisplay() const { return FOutputDisplay; }
    // The lamp picture on show, none while polling is off.
    std::optional<TModePicture> ModeShown() const;
    // The lamp changes phase this often (ms), whatever the polling rate:
    // about once a second on and off, slow enough not to tire the eyes.
    static constexpr int BlinkInterval = 500;

    // The readings the trend holds; tools that show the window at work
    // (the help's screenshots) fill it with a history of their own.
    TTrendModel &Trend() { return FTrend; }
    TTrendView *TrendView() const { return FTrendView; }
    bool TrendShown() const;
    void SetTrendShown(bool AShown);
    const TReadingRecorder &Recorder() const { return FRecorder; }
    // Asks for a file and records every reading into it, or stops recording.
    void SetRecording(bool AOn);
    // Asks for a file and writes the visible span into it as CSV or PNG.
    void ExportCsv();
    void ExportPng();

protected:
    void resizeEvent(QResizeEvent *AnEvent) override;

private:
    // The work file's configuration, which the window shows and edits.
    TConfiguration &FConfiguration;
    QWidget *CreateTrendPanel();
    // Every mode picture hidden, both displays dark.
    void ShowNothing();
    void ShowPV();
    void ShowMode(TModePicture ANormal, TModePicture AnAlternative);
    // The reading just taken (or its failure) into the trend and the recording.
    void TakeReading();
    void AddGap();
    void Record(const QStringList &AFields);
    void UpdateStatistics();
    // The least width the trend's controls need, in the current language.
    void KeepTrendRoom();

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
    TModePicture FModeNormal = mpAutoNormal;
    QTimer FBlink;

    TTrendModel FTrend;
    TReadingRecorder FRecorder;
    QSplitter *FSplitter;
    QWidget *FTrendPanel;
    TTrendView *FTrendView;
    QToolButton *FTrendButton;
    QLabel *FTimeWindowLabel;
    QComboBox *FTimeWindow;
    QToolButton *FFollowButton;
    QToolButton *FRecordButton;
    QToolButton *FExportCsvButton;
    QToolButton *FExportPngButton;
    QLabel *FPollingLabel;
    QComboBox *FPolling;
    QLabel *FStatistics;
    QLabel *FCursor;
};
