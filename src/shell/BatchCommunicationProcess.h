#pragma once

#include "operations/FailureDiagnosis.h"
#include "operations/TransmitterOperations.h"

class TMainForm;

// The main window's side of the transmitter operations (src/operations): it
// prepares each kind (the unsaved-changes question, copying the windows'
// values into the configuration, the calibration's confirmation), answers
// the check-sum question, and shows what the operations report: the status
// bar's texts and progress bar, the open windows refreshed, failures in the
// error box. The Communication commands' check marks mirror the operations'
// queue of pending commands (MainFormCommunication.cpp).
class TBatchCommunicationProcess {
public:
    explicit TBatchCommunicationProcess(TMainForm *AMainForm);
    TBatchCommunicationProcess(const TBatchCommunicationProcess &) = delete;
    TBatchCommunicationProcess &operator=(const TBatchCommunicationProcess &) = delete;

    TTransmitterOperations &Operations() { return FOperations; }

    // The request operations, one per command; they start nothing.
    void TransmitterDefaults() { FOperations.Give(tcDefaults); }
    void LoadFromTransmitter() { FOperations.Give(tcLoad); }
    void SaveToTransmitter() { FOperations.Give(tcSave); }
    void LoadTransmitterOutputCalibration() { FOperations.Give(tcLoadOutputCalibration); }
    void CalibrateTransmitterOutput() { FOperations.Give(tcCalibrate); }
    void SaveAnalogOutputMin() { FOperations.Give(tcOutputMin); }
    void SaveAnalogOutputMax() { FOperations.Give(tcOutputMax); }
    void SetTransmitterOutput() { FOperations.Give(tcOutputSet); }
    void SetTransmitterAutoMode() { FOperations.Give(tcAutoMode); }
    void PV() { FOperations.Give(tcPV); }

    // Runs the commands as one chain of their own and returns once it has
    // ended: a comparison's read or write, whose steps follow one another.
    // Meanwhile the person's input waits, so no other command can join or
    // start in between; the read asks nothing about unsaved changes (the
    // caller keeps the work configuration's values), the working windows are
    // not refreshed with what the chain exchanges, and corrupted parameters
    // are reported, never repaired by writing the factory settings. True when
    // the chain completed and the transmitter reports no corrupted
    // parameters; a failure has been shown as any chain's is. Raises when a
    // chain runs already or the line cannot be opened.
    bool RunOwnChain(std::initializer_list<TTransmitterCommand> ACommands);

    bool IsActive() const { return FOperations.IsActive(); }
    bool IsPolling() const { return FOperations.IsPolling(); }
    void Start() { FOperations.Start(); }

private:
    bool Prepare(TTransmitterConfigurationState AKind);
    bool ConfirmCalibration(const TCalibrationChange &AChange);
    TChecksumAnswer AskForDefaults();
    void Connect();
    void ShowEnd(TChainEnd AReason);

    TMainForm *FMainForm;
    TTransmitterOperations FOperations;
    // Connected before the window's own handlers, while the failed process exists.
    TFailureDiagnosis FDiagnosis;
    bool FOwnChain = false;
};
