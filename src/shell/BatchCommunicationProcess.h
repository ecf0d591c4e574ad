#pragma once

#include "TransmitterQuery.h"

#include <QObject>
#include <QString>

#include <bitset>
#include <memory>

class TMainForm;
class TTransmitterConfiguration;

// The driver of the main window's transmitter commands. The commands only
// add query kinds to a set of requests; the kinds then run one at a time, in
// a fixed order, on one communication process over the port, which stays
// open from the first kind of a chain to the last. The status bar shows what
// runs, the open windows are refreshed with what came back, and a failure is
// reported and ends the chain.
//
// The process's finish notification is never acted on inside the process's
// own call chain: it is posted to the main window, whose queued call
// restarts or releases the process (CommunicationProcessFinishedMessage).
class TBatchCommunicationProcess {
public:
    explicit TBatchCommunicationProcess(TMainForm *AMainForm);
    // Releases a running process and closes the port.
    ~TBatchCommunicationProcess();
    TBatchCommunicationProcess(const TBatchCommunicationProcess &) = delete;
    TBatchCommunicationProcess &operator=(const TBatchCommunicationProcess &) = delete;

    // The request operations, one per command; they start nothing.
    void TransmitterDefaults();
    void LoadFromTransmitter();
    void SaveToTransmitter();
    void LoadTransmitterOutputCalibration();
    void CalibrateTransmitterOutput();
    void SaveAnalogOutputMin();
    void SaveAnalogOutputMax();
    void SetTransmitterOutput();
    void SetTransmitterAutoMode();
    void PV();

    // True while a communication process exists (and the port is open).
    bool IsActive() const { return FTransmitterConfiguration != nullptr; }
    // The kind running now, or the last one that ran.
    TTransmitterConfigurationState ProcessType() const { return FProcessType; }

    // Runs the next pending kind unless a chain is running already. An error
    // while preparing or opening the port leaves the driver idle, with
    // nothing pending, and goes on to the caller.
    void Start();
    // The deferred end of a kind: refresh, report, then the next kind or the
    // end of the chain. Errors of the refresh or of the next preparation go
    // on to the caller after the chain has been ended.
    void CommunicationProcessFinishedMessage(bool ASucceed);

private:
    using TRequests = std::bitset<lcsPV + 1>;

    void Request(std::initializer_list<TTransmitterConfigurationState> AKinds);
    bool PrepareCommunicationProcess();
    // False when the person did not confirm the new codes.
    bool PrepareCalibration();
    void CreateCommunicationProcess();
    void StartCommunicationProcess();
    void DestroyCommunicationProcess();
    // Nothing pending any more and no command checked.
    void DropRequests();
    void CommunicationProcessFinished(QObject *Sender, bool ASuccess);
    void CommunicationProcessQuerySize();
    void ProgrammableExchangerProgress();
    void RefreshWindows(bool ASucceed);
    void AskForDefaults();
    void NoteSuccess();

    TMainForm *FMainForm;
    std::unique_ptr<TTransmitterConfiguration> FTransmitterConfiguration;
    TRequests FRequest;
    TTransmitterConfigurationState FProcessType = lcsUnknown;
    QString FInitialString;
    QString FFinalString;
    // A kind is being prepared (its questions may be open).
    bool FPreparing = false;
    // The factory settings were written in this chain.
    bool FDefaultsWritten = false;
};

// The calibration: from the two codes the output was driven with and the
// values measured meanwhile, the codes that give the wanted low and high
// output (AnalogOutputLow, AnalogOutputHigh), kept within 0..4095. Raises
// when a measured value is missing, or the low one is not below the high one;
// false when a code had to be clamped.
bool CalibrateOutputCodes();
// Keeps the output's two adjustment codes within 0..4095; true when neither
// had to be changed.
bool CheckOutputCalibrationValues();
