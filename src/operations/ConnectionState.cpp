/*
 * Keeps the line's state for display from two sources that Watch connects: the connection's line
 * records and the ends of the operations' chains. Record and ChainEnded move the state, and Set
 * signals Changed only when it really changes.
 */
#include "operations/ConnectionState.h"

#include "l10n/Resources.h"
#include "model/TextTools.h"

void TConnectionState::Watch(TTransmitterOperations &AnOperations)
{
    connect(&AnOperations.Connection(), &TTransmitterConnection::LineRecord, this, &TConnectionState::Record);
    connect(&AnOperations, &TTransmitterOperations::ChainEnded, this, &TConnectionState::ChainEnded);
}

void TConnectionState::Record(const TLineRecord &ARecord)
{
    switch (ARecord.Kind) {
    case lrkSent:
        // A request repeated after a time-out leaves csFailed standing; only a fresh request sets
        // csTalking.
        if (!ARecord.Repeated)
            Set(csTalking);
        break;
    case lrkAnswered:
    case lrkEcho:
        // Sets the state directly and always emits Changed, because the answer time changes even
        // when the state is already csTalking.
        FLastAnswer = ARecord.Time;
        FState = csTalking;
        emit Changed();
        break;
    case lrkTimerFired:
    case lrkLineFailed:
        Set(csFailed);
        break;
    case lrkReceived:
        break;
    }
}

void TConnectionState::ChainEnded(TChainEnd AReason)
{
    // An error ends a chain before or between exchanges too: a port that does
    // not open, a line that vanished.
    if (AReason == ceError)
        Set(csFailed);
    else if (FState == csTalking)
        Set(csIdle);
}

void TConnectionState::Set(TConnectionStateKind AState)
{
    if (AState == FState)
        return;
    FState = AState;
    emit Changed();
}

QString TConnectionState::StateText() const
{
    switch (FState) {
    case csTalking:
        return ConnectionState_TalkingStr;
    case csFailed:
        return ConnectionState_FailedStr;
    case csIdle:
        break;
    }
    return ConnectionState_IdleStr;
}

QString TConnectionState::LastAnswerText() const
{
    if (!FLastAnswer.isValid())
        return ConnectionState_NoAnswerStr;
    // Shows only the time of day, without the date.
    return FormatText(ConnectionState_LastAnswerStr, {FLastAnswer.toString(QStringLiteral("HH:mm:ss"))});
}
