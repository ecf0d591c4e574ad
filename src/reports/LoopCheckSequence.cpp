#include "reports/LoopCheckSequence.h"

#include "base/Exception.h"

TLoopCheckSequence::TLoopCheckSequence(TLoopCheckRun &ARun) : FRun(ARun)
{
}

QStringList TLoopCheckSequence::Start(qsizetype AnIndex)
{
    if (FState == TState::Driving || FState == TState::Restoring || AnIndex < 0 || AnIndex >= FRun.Count())
        throw Exception(QStringLiteral("Loop check cannot start at point %1").arg(AnIndex + 1));
    return Drive(AnIndex);
}

QStringList TLoopCheckSequence::Drive(qsizetype AnIndex)
{
    FCurrent = AnIndex;
    FState = TState::Driving;
    // From the first line on the transmitter may be in manual mode, even
    // when its answer never arrives.
    FOutputForced = true;
    return FRun.RequestLines(AnIndex);
}

void TLoopCheckSequence::Sent()
{
    if (FState == TState::Driving)
        FState = TState::Reading;
}

QStringList TLoopCheckSequence::Read(const QString &AText)
{
    if (FState != TState::Reading)
        throw Exception(QStringLiteral("Loop check is not awaiting a reading"));
    // A text that is no number raises here and changes nothing.
    FRun.SetReading(FCurrent, ParseReading(AText));
    if (FCurrent + 1 < FRun.Count())
        return Drive(FCurrent + 1);
    return Stop();
}

QStringList TLoopCheckSequence::Stop()
{
    if (!FOutputForced) {
        FState = TState::Idle;
        return {};
    }
    FState = TState::Restoring;
    return {AutomaticModeLine()};
}

void TLoopCheckSequence::Restored()
{
    FOutputForced = false;
    FState = TState::Idle;
}
