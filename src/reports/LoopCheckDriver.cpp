#include "reports/LoopCheckDriver.h"

#include "model/Configuration.h"
#include "base/Exception.h"
#include "l10n/Resources.h"

TLoopCheckDriver::TLoopCheckDriver(TTransmitterOperations &AOperations, QObject *AParent)
    : QObject(AParent), FOperations(AOperations)
{
    connect(&FOperations, &TTransmitterOperations::KindFinished, this,
            [this](TTransmitterConfigurationState AKind, bool ASucceed, const QString &) {
                KindFinished(AKind, ASucceed);
            });
    connect(&FOperations, &TTransmitterOperations::ChainEnded, this, &TLoopCheckDriver::ChainEnded);
    connect(&FOperations, &TTransmitterOperations::ReadingTaken, this, [this](bool ASucceed) {
        // A transmitter still starting up says "init": the next reading tells.
        const TPVParameter *value = Configuration->ProcessValue;
        if (!FReadingPV || (ASucceed && value->IsSetValue() && value->State() == isInit))
            return;
        FReadingPV = false;
        FOperations.Withdraw(tcPV);
        // A broken or out-of-range input gives no value.
        emit ProcessValueRead(ASucceed && value->IsSetValue() && value->State() == isOK
                                  ? std::optional<double>(value->PV())
                                  : std::nullopt);
    });
}

TLoopCheckSequence::TState TLoopCheckDriver::State() const
{
    return FSequence ? FSequence->State() : TLoopCheckSequence::TState::Idle;
}

void TLoopCheckDriver::Start(const TLoopCheckRun &ARun)
{
    if (State() != TLoopCheckSequence::TState::Idle)
        throw Exception(QStringLiteral("A loop check is under way"));
    auto run = std::make_unique<TLoopCheckRun>(ARun);
    auto sequence = std::make_unique<TLoopCheckSequence>(*run);
    const QStringList lines = sequence->Start();
    FRun = std::move(run);
    FSequence = std::move(sequence);
    FFailure.clear();
    FRestoreFailed = false;
    Send(lines);
}

void TLoopCheckDriver::Read(const QString &AText)
{
    if (State() != TLoopCheckSequence::TState::Reading)
        throw Exception(QStringLiteral("Loop check is not awaiting a reading"));
    Send(FSequence->Read(AText));
}

void TLoopCheckDriver::Cancel()
{
    if (!FSequence)
        return;
    // A point still on its way is dropped; "manual no" follows it.
    if (FSequence->State() == TLoopCheckSequence::TState::Driving)
        FOperations.Withdraw(tcOutputSet);
    FRestoreFailed = false;
    Send(FSequence->Stop());
}

void TLoopCheckDriver::ReadProcessValue()
{
    FReadingPV = true;
    FOperations.Give(tcPV);
    emit Changed();
    QString error;
    if (!StartTaken(tcPV, error)) {
        FReadingPV = false;
        emit ProcessValueRead(std::nullopt);
    }
}

// The program's command starts a chain as soon as it is given; here for a
// caller without one. Not taken, and no chain left to take it: the line did
// not open or a preparation declined, and no ChainEnded will tell.
bool TLoopCheckDriver::StartTaken(TTransmitterCommand ACommand, QString &AnError)
{
    try {
        FOperations.Start();
    } catch (const Exception &E) {
        AnError = E.Message();
    }
    return FOperations.IsActive() || FOperations.IsPending(ACommand);
}

// The lines are those of Set Output to the current point, or "manual no":
// the operations send the very same lines from the per cent.
void TLoopCheckDriver::Send(const QStringList &ALines)
{
    if (ALines.isEmpty()) {
        emit Changed();
        return;
    }
    const bool automatic = ALines == QStringList{AutomaticModeLine()};
    if (automatic)
        FOperations.Give(tcAutoMode);
    else
        FOperations.GiveOutputPercent(FRun->Percent(FSequence->Current()));
    emit Changed();
    QString error;
    if (!StartTaken(automatic ? tcAutoMode : tcOutputSet, error))
        NotTaken(error);
}

void TLoopCheckDriver::KindFinished(TTransmitterConfigurationState AKind, bool ASucceed)
{
    if (!FSequence || !ASucceed)
        return;
    if (AKind == lcsOutputSet && FSequence->State() == TLoopCheckSequence::TState::Driving) {
        FSequence->Sent();
        emit Changed();
    } else if (AKind == lcsAutoMode && FSequence->State() == TLoopCheckSequence::TState::Restoring) {
        FSequence->Restored();
        emit Changed();
    }
}

void TLoopCheckDriver::ChainEnded(TChainEnd)
{
    if (FReadingPV) {
        // The chain ended without a reading for us.
        FReadingPV = false;
        emit ProcessValueRead(std::nullopt);
    }
    NotTaken(FOperations.FailureMessage());
}

// What was sent last was dropped or failed (AReason says why, when known).
void TLoopCheckDriver::NotTaken(const QString &AReason)
{
    if (!FSequence)
        return;
    switch (FSequence->State()) {
    case TLoopCheckSequence::TState::Driving:
        // The run ends, and the output goes back to automatic mode in a
        // chain of its own: an earlier point may have forced it.
        FFailure = AReason.isEmpty() ? LoopCheck_NotTakenStr : AReason;
        Send(FSequence->Stop());
        break;
    case TLoopCheckSequence::TState::Restoring:
        // "manual no" was not confirmed: the output may still be forced.
        FRestoreFailed = true;
        emit Changed();
        break;
    default:
        break;
    }
}
