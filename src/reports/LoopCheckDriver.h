#pragma once

#include "reports/LoopCheck.h"
#include "reports/LoopCheckSequence.h"
#include "operations/TransmitterOperations.h"

#include <QObject>

#include <memory>
#include <optional>

// A loop check run on the transmitter: each point's Set Output goes through
// the program's transmitter operations (the lines TLoopCheckRun::RequestLines
// gives, from the same per cent), and their outcome moves the sequence on.
// Whatever ends the run (its last point, Cancel, a failed request) returns
// the output to automatic mode; the window calls Cancel when it closes. (Going
// with the main window, it leaves that to the main window's quit question,
// which the status bar's warning has armed.) It also reads single
// process values for the input check.
class TLoopCheckDriver : public QObject {
    Q_OBJECT
public:
    explicit TLoopCheckDriver(TTransmitterOperations &AOperations, QObject *AParent = nullptr);

    // Starts ARun at its first point; raises while a run is under way.
    void Start(const TLoopCheckRun &ARun);
    // The run under way or the last one; none before the first.
    const TLoopCheckRun *Run() const { return FRun.get(); }
    const TLoopCheckSequence *Sequence() const { return FSequence.get(); }
    TLoopCheckSequence::TState State() const;
    bool OutputForced() const { return FSequence && FSequence->OutputForced(); }
    // The run ended on a failed request (the text says why), or the
    // transmitter did not confirm automatic mode.
    const QString &Failure() const { return FFailure; }
    bool RestoreFailed() const { return FRestoreFailed; }

    // The reading typed for the current point: refused with the reason when
    // it is no number (nothing changes), an empty text leaves it open.
    void Read(const QString &AText);
    // Stops the run; the output goes back to automatic mode (again, after an
    // attempt that was not confirmed).
    void Cancel();

    // Reads the process value once; ProcessValueRead tells the outcome.
    void ReadProcessValue();
    bool ReadingProcessValue() const { return FReadingPV; }

signals:
    // The state, a point or the failure changed.
    void Changed();
    void ProcessValueRead(std::optional<double> AValue);

private:
    void Send(const QStringList &ALines);
    void KindFinished(TTransmitterConfigurationState AKind, bool ASucceed);
    void ChainEnded(TChainEnd AReason);
    bool StartTaken(TTransmitterCommand ACommand, QString &AnError);
    void NotTaken(const QString &AReason);

    TTransmitterOperations &FOperations;
    std::unique_ptr<TLoopCheckRun> FRun;
    std::unique_ptr<TLoopCheckSequence> FSequence;
    QString FFailure;
    bool FRestoreFailed = false;
    bool FReadingPV = false;
};
