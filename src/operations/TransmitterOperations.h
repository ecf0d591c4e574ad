#pragma once

#include "operations/TransmitterConnection.h"
#include "model/TransmitterQuery.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <bitset>
#include <exception>
#include <functional>
#include <optional>

// The transmitter commands, in the order their pending requests are served.
enum TTransmitterCommand {
    tcDefaults,
    tcLoad,
    tcSave,
    tcLoadOutputCalibration,
    tcCalibrate,
    tcOutputMin,
    tcOutputMax,
    tcOutputSet,
    tcAutoMode,
    tcPV
};
inline constexpr int TransmitterCommandCount = tcPV + 1;

// What to do when the transmitter reports corrupted parameters (its "error"
// reads -1): write the factory settings, then the operation again; the
// operation again only; or end the chain.
enum TChecksumAnswer { caDefaults, caAgain, caCancel };

// Why a chain ended.
enum TChainEnd {
    ceCompleted, // nothing pending any more
    ceCancelled, // a preparation or the check-sum question declined
    ceFailed,    // a kind failed: FailureMessage() and CutOffReport() tell why
    ceError,     // an error was raised: Error()
    ceStopped    // Stop()
};

// The transmitter reports corrupted parameters: its "error" read -1 (its
// check-sum error), which only the factory settings repair.
bool ChecksumFault(const TConfiguration &AConfiguration);

// The codes a calibration is about to write, for the confirmation.
struct TCalibrationChange {
    double OldMin;
    double OldMax;
    // A code had to be kept within its range: the output cannot reach the
    // wanted value.
    bool Clamped;
};

// The transmitter operations: commands are given into a queue of pending
// commands; a chain takes them in a fixed order, each as one or more query
// kinds, and runs the kinds one at a time on one communication process over
// the line, which stays open from the first kind to the last. Polling stays
// pending and reads again until withdrawn. A failure ends the chain.
//
// The caller prepares each kind (questions, copying what windows hold into
// the configuration) through the preparation callback and answers the
// check-sum question; it learns everything else through the signals. The
// process's finish is never acted on inside the process's own call chain: it
// is handled in a queued call.
class TTransmitterOperations : public QObject {
    Q_OBJECT
public:
    // Runs the commands on AConfiguration: its port and speed, its queries,
    // its parameters loaded with the answers.
    explicit TTransmitterOperations(TConfiguration &AConfiguration, QObject *AParent = nullptr);
    // Releases a running process and closes the line (no ChainEnded).
    ~TTransmitterOperations() override;
    TTransmitterOperations(const TTransmitterOperations &) = delete;
    TTransmitterOperations &operator=(const TTransmitterOperations &) = delete;

    TTransmitterConnection &Connection() { return FConnection; }
    TConfiguration &Configuration() const { return FConfiguration; }

    // --- The queue ---------------------------------------------------------
    // Make a command pending / withdraw it; PendingChanged tells when that
    // changes anything. Nothing starts.
    void Give(TTransmitterCommand ACommand);
    void Withdraw(TTransmitterCommand ACommand);
    bool IsPending(TTransmitterCommand ACommand) const { return FPending.test(ACommand); }
    // Set Output to APercent of the output range rather than to the set
    // value (a loop check's point): the same lines, the work file untouched.
    // Giving tcOutputSet when it is not pending goes back to the set value.
    void GiveOutputPercent(double APercent);

    // Runs the next pending command unless a chain runs already (a reading
    // waiting for its turn at a slower polling rate gives way). An error
    // while preparing or opening the line leaves nothing pending and is
    // raised to the caller.
    void Start();
    // Ends a running chain at once (ChainEnded with ceStopped).
    void Stop();

    // True while a chain runs (and the line is open).
    bool IsActive() const { return FConnection.Process() != nullptr; }
    // The kind running now, or the last one that ran.
    TTransmitterConfigurationState ProcessType() const { return FProcessType; }
    // A chain polls the process value: every reading changes the
    // configuration.
    bool IsPolling() const { return IsActive() && FProcessType == lcsPV; }

    // --- The caller's part ---------------------------------------------------
    // Before each kind: false ends the chain (ceCancelled). May raise.
    using TPreparation = std::function<bool(TTransmitterConfigurationState AKind)>;
    void SetPreparation(TPreparation APreparation) { FPreparation = std::move(APreparation); }
    // Asked once the new calibration codes are in the configuration: false
    // puts the old ones back and ends the chain. None: accepted.
    using TCalibrationConfirmation = std::function<bool(const TCalibrationChange &AChange)>;
    void SetCalibrationConfirmation(TCalibrationConfirmation AConfirmation)
    {
        FCalibrationConfirmation = std::move(AConfirmation);
    }
    // The check-sum question. None: caCancel.
    using TChecksumDecision = std::function<TChecksumAnswer()>;
    void SetChecksumDecision(TChecksumDecision ADecision) { FChecksumDecision = std::move(ADecision); }
    // Milliseconds from one reading's start to the next; none: back to back.
    using TPollingInterval = std::function<qint64()>;
    void SetPollingInterval(TPollingInterval AnInterval) { FPollingInterval = std::move(AnInterval); }
    // A slot of the refresh signals reports its error here: it ends the
    // chain once the kind's end has been handled (the first error is kept).
    void ReportError(std::exception_ptr AnError);

    // --- What ended ---------------------------------------------------------
    // Why the last failed kind failed (the line's or the configuration's
    // reason), and, after a configuration write the line cut off, what the
    // transmitter took. Empty after a success.
    const QString &FailureMessage() const { return FFailureMessage; }
    const QString &CutOffReport() const { return FCutOffReport; }
    // The error that ended the last chain (ceError), none otherwise.
    std::exception_ptr Error() const { return FError; }

signals:
    void PendingChanged(TTransmitterCommand ACommand, bool APending);
    // Everything pending was dropped: the chain that it belonged to ended.
    void PendingDropped();
    // The chain takes a pending command; its kinds follow. Polling is taken
    // again for every reading.
    void CommandTaken(TTransmitterCommand ACommand);
    // A kind starts; its running text for the status line.
    void KindStarted(TTransmitterConfigurationState AKind, const QString &AText);
    // The configuration is being read or written: AValue of ATotal lines.
    void Progress(int AValue, int ATotal);

    // The refresh table: what changed once a kind ended (not sent when the
    // transmitter reported corrupted parameters instead).
    // Read or written: the configuration holds what the transmitter holds.
    void ConfigurationExchanged();
    // The output was set (or the attempt ended).
    void OutputWasSet();
    // The output's calibration codes were read.
    void OutputPropertiesRead();
    // The new calibration codes were written (or the attempt ended).
    void OutputCalibrated();
    // A reading of the process value: taken, or failed and cleared.
    void ReadingTaken(bool ASucceed);
    // A query set or read the output's mode.
    void OutputModeKnown(bool AManual);

    // A kind ended; its final text for the status line (empty on failure).
    void KindFinished(TTransmitterConfigurationState AKind, bool ASucceed, const QString &AText);
    // The chain ended; the line is closed and nothing is pending.
    void ChainEnded(TChainEnd AReason);

private:
    using TRequests = std::bitset<lcsPV + 1>;

    void MarkPending(TTransmitterCommand ACommand);
    void Request(std::initializer_list<TTransmitterConfigurationState> AKinds);
    // The first pending command becomes requests of query kinds; polling
    // stays pending.
    void TakeNextCommand();
    bool PrepareKind();
    bool PrepareCalibration();
    void CreateProcess();
    void StartKind();
    // Closes the line, drops what is pending and tells why.
    void EndChain(TChainEnd AReason);
    void DropRequests();
    void ContinueChain();
    void StartOrWait();
    void ProcessFinished(QObject *ASender, bool ASuccess);
    void KindEnded(bool ASucceed);
    void Refresh(bool ASucceed);
    void AskForDefaults();
    void NoteSuccess();

    TConfiguration &FConfiguration;
    TTransmitterConnection FConnection;
    std::bitset<TransmitterCommandCount> FPending;
    // The per cent the pending Set Output drives to; none: the set value.
    std::optional<double> FOutputPercent;
    TRequests FRequest;
    TTransmitterConfigurationState FProcessType = lcsUnknown;
    QString FInitialText;
    QString FFinalText;
    QString FFailureMessage;
    QString FCutOffReport;
    std::exception_ptr FError;
    // A kind is being prepared (its questions may be open).
    bool FPreparing = false;
    // The factory settings were written in this chain.
    bool FDefaultsWritten = false;
    // A preparation or the check-sum question ended the chain.
    bool FCancelled = false;
    TPreparation FPreparation;
    TCalibrationConfirmation FCalibrationConfirmation;
    TChecksumDecision FChecksumDecision;
    TPollingInterval FPollingInterval;
    // The wait for the next reading at a slower polling rate; a command given
    // meanwhile ends it and runs before that reading.
    QTimer FReadingWait;
    QElapsedTimer FLastReading;
};
