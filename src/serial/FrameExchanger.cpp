/*
 * Sends one request line at a time over a serial line and waits for its answer, tracked as a state
 * machine. Exchange or DetermineHardwareEcho checks that the exchanger is free, records the
 * request and enters a waiting state. A single-shot pause then triggers Write, which clears stale
 * input, writes the bytes and starts the owner's answer timer. ComPortRxFlag matches incoming
 * bytes against the echo and the line terminator, while TimerTimer turns a waiting state into a
 * time-out. Each end calls the OnFinish handler, and each event goes to the optional tap as a line
 * record, which TraceLine renders as text.
 */
#include "serial/FrameExchanger.h"

#include "serial/LineText.h"

#include <algorithm>
#include <chrono>

// Indexed by a bool: false gives "no" and true gives "yes".
const char *const BooleanString[2] = {"no", "yes"};

namespace {
const QString ObjectIsNotFree = QStringLiteral("Object is not free");

// Milliseconds since boot, wrapping at 32 bits.
quint32 TickCount()
{
    using namespace std::chrono;
    // The cast keeps the low 32 bits of the milliseconds, so the value wraps about every 49.7
    // days.
    return static_cast<quint32>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

TLineRecord Record(TLineRecordKind AKind, const QByteArray &ABytes = {})
{
    TLineRecord record;
    record.Kind = AKind;
    record.Bytes = ABytes;
    return record;
}
}

QString TraceLine(const TLineRecord &ARecord)
{
    QString message;
    switch (ARecord.Kind) {
    case lrkSent:
        message = (ARecord.Probe ? QStringLiteral("TFrameExchanger.DetermineHardwareEcho Send: ")
                                 : QStringLiteral("TFrameExchanger.Exchange Send: "))
                  + LineText(ARecord.Bytes);
        break;
    case lrkReceived:
        message = QStringLiteral("TFrameExchanger.ComPortRxFlag Receive: ") + LineText(ARecord.Bytes);
        break;
    case lrkEcho:
        message = QStringLiteral("TFrameExchanger.ComPortRxFlag HardwareEcho: ")
                  + QLatin1String(BooleanString[ARecord.Echo]);
        break;
    case lrkTimerFired:
        message = QStringLiteral("TFrameExchanger.TimerTimer");
        break;
    case lrkLineFailed:
        message = QStringLiteral("TFrameExchanger.Write Error: ") + ARecord.Error;
        break;
    case lrkAnswered:
        // Answers are not traced as text; an empty string is returned without the tick prefix.
        return QString();
    }
    // Example: a timer record with tick 1234 gives "1234 : TFrameExchanger.TimerTimer".
    return QString::number(ARecord.Tick) + QStringLiteral(" : ") + message;
}

TFrameExchanger::TFrameExchanger(QObject *AParent) : QObject(AParent)
{
    // Single-shot, so each Send leads to exactly one Write.
    FPause.setSingleShot(true);
    FPause.setTimerType(Qt::PreciseTimer);
    connect(&FPause, &QTimer::timeout, this, &TFrameExchanger::Write);
}

TFrameExchanger::~TFrameExchanger()
{
    // Set to terminated first so that the free checks in SetComPort and SetTimer pass whatever
    // state the exchanger was in; a busy state would make them throw from the destructor.
    FState = fesTerminated;
    SetComPort(nullptr);
    SetTimer(nullptr);
}

bool TFrameExchanger::IsBusy() const
{
    // Only the three waiting states count as busy. Time-outs, completion and
    // fesHardwareEchoDeterminated leave the exchanger free for the next request.
    return FState == fesEcho || FState == fesAnswer || FState == fesHardwareEcho;
}

void TFrameExchanger::CheckReady() const
{
    if (IsBusy())
        throw Exception(ObjectIsNotFree);
    CheckAssigned();
}

void TFrameExchanger::CheckAssigned() const
{
    if (!FComPort)
        throw Exception(QStringLiteral("ComPort is not assigned"));
    if (!FTimer)
        throw Exception(QStringLiteral("Timer is not assigned"));
}

void TFrameExchanger::Exchange(const QByteArray &AInputLine)
{
    CheckReady();
    // The terminator is appended here, while FInputLine keeps the bare line.
    const QByteArray Bytes = AInputLine + LineTerminator;
    TLineRecord Sent = Record(lrkSent, Bytes);
    // Marks a resend of the same bytes after a time-out, for the tap.
    Sent.Repeated = FTimedOut && Bytes == FInputString;
    FInputLine = AInputLine;
    FInputString = Bytes;
    Tap(Sent);
    // With hardware echo the line first shows the sent bytes back, so the wait begins at the echo.
    Send(FHardwareEcho ? fesEcho : fesAnswer, true);
}

void TFrameExchanger::DetermineHardwareEcho()
{
    CheckReady();
    TLineRecord Sent = Record(lrkSent, HardwareEchoProbe);
    Sent.Probe = true;
    Sent.Repeated = FTimedOut && FInputString == HardwareEchoProbe;
    FInputString = HardwareEchoProbe;
    Tap(Sent);
    // No request pause for the probe; only the power-up wait can delay it.
    Send(fesHardwareEcho, false);
}

void TFrameExchanger::Send(TFrameExchagerState AWaitState, bool APause)
{
    FLineError.clear();
    FTimedOut = false;
    try {
        // An unusable line fails here, before the state turns to waiting.
        FComPort->CheckConnected();
    } catch (...) {
        // End free with the timer off, so that the owner can finish or start over.
        FState = FailedState(AWaitState);
        StopTimer();
        throw;
    }
    FState = AWaitState;
    // The pause is the longer of the request pause and what is left of PowerUpMs since the port
    // opened. Were PowerUpMs 300 and the port open for 100 ms, the write would wait at least 200
    // ms; a negative remainder leaves just the request pause.
    const qint64 PowerUpLeft = PowerUpMs - FComPort->OpenFor();
    FPause.start(int(std::max<qint64>(APause ? RequestPauseMs : 0, PowerUpLeft)));
}

void TFrameExchanger::Write()
{
    try {
        CheckAssigned();
        // Whatever came in so far, including during the pause, belongs to an
        // earlier request (a late answer, a second answer to a repeated line);
        // kept, it would be taken as this request's answer and every later
        // answer would shift by one.
        ClearBuffers();
        FComPort->WriteStr(FInputString);
    } catch (const Exception &E) {
        FLineError = E.Message();
        TLineRecord Failed = Record(lrkLineFailed);
        Failed.Error = FLineError;
        Tap(Failed);
        // FState is still the waiting state set by Send, so both a probe and a request map to
        // their matching failure state.
        FState = FailedState(FState);
        StopTimer();
        Finish();
        return;
    }
    // The answer time-out only starts once the bytes are written.
    FTimer->start();
}

TFrameExchagerState TFrameExchanger::FailedState(TFrameExchagerState AWaitState)
{
    // Only the hardware echo probe has its own time-out state; every other wait fails as
    // fesTimeout.
    return AWaitState == fesHardwareEcho ? fesHardwareEchoTimeout : fesTimeout;
}

void TFrameExchanger::ClearBuffers()
{
    FComPort->DiscardInput();
    FBufferString.clear();
    FReceived.clear();
}

const QByteArray &TFrameExchanger::OutputLine() const
{
    if (FState != fesCompleted)
        throw Exception(QStringLiteral("Object is not completed"));
    return FOutputLine;
}

void TFrameExchanger::Tap(TLineRecord ARecord)
{
    if (!FTap)
        return;
    ARecord.Time = QDateTime::currentDateTime();
    ARecord.Tick = TickCount();
    FTap(ARecord);
}

void TFrameExchanger::ComPortRxFlag(QObject *)
{
    // All pending bytes are read and tapped before any state check, so the trace shows everything
    // the line carried.
    const QByteArray Bytes = FComPort->ReadStr(FComPort->InputCount());
    Tap(Record(lrkReceived, Bytes));
    if (FPause.isActive())
        return; // the write throws it away anyway
    // FReceived gathers every byte that arrives outside the pause, in any state; FBufferString
    // gathers only the bytes that arrive while waiting.
    FReceived += Bytes;
    switch (FState) {
    case fesIdle:
    case fesTimeout:
    case fesCompleted:
    case fesHardwareEchoDeterminated:
        return;
    default:
        break;
    }
    FBufferString += Bytes;
    switch (FState) {
    case fesHardwareEcho: {
        if (!FBufferString.contains(HardwareEchoReply))
            return;
        // The probe's own bytes in the buffer mean that the line echoes what is sent.
        FHardwareEcho = FBufferString.contains(HardwareEchoProbe);
        FState = fesHardwareEchoDeterminated;
        TLineRecord Determined = Record(lrkEcho);
        Determined.Echo = FHardwareEcho;
        Tap(Determined);
        StopTimer();
        Finish();
        return;
    }
    case fesEcho: {
        const qsizetype Echo = FBufferString.indexOf(FInputString);
        if (Echo < 0)
            return;
        // Drops everything up to and including the echo, so only the answer is left to search.
        FBufferString.remove(0, Echo + FInputString.size());
        FState = fesAnswer;
        [[fallthrough]];
    }
    case fesAnswer: {
        const qsizetype End = FBufferString.indexOf(LineTerminator);
        if (End < 0)
            return;
        // The answer excludes the terminator. Bytes after it stay in the buffer until the next
        // write clears them.
        FOutputLine = FBufferString.left(End);
        FState = fesCompleted;
        Tap(Record(lrkAnswered, FOutputLine));
        StopTimer();
        Finish();
        return;
    }
    default:
        // fesHardwareEchoTimeout, fesTerminated: the bytes only pile up.
        return;
    }
}

void TFrameExchanger::TimerTimer()
{
    Tap(Record(lrkTimerFired));
    // The owner's timer is stopped before anything else, so it fires once per request.
    StopTimer();
    if (FPause.isActive())
        return; // the answer time-out runs from the write on
    // Bytes without a line end are never announced: noise from a line at
    // the wrong speed waits here, and belongs to what the line showed.
    if (FComPort && FComPort->Connected()) {
        const QByteArray Noise = FComPort->ReadStr(FComPort->InputCount());
        if (!Noise.isEmpty())
            Tap(Record(lrkReceived, Noise));
        FReceived += Noise;
    }
    switch (FState) {
    case fesHardwareEcho:
        FState = fesHardwareEchoTimeout;
        break;
    case fesEcho:
    case fesAnswer:
    // A tick after the echo was determined becomes a plain time-out, not an echo time-out.
    case fesHardwareEchoDeterminated:
        FState = fesTimeout;
        break;
    default:
        return;
    }
    // Makes the next Exchange of the same bytes be tapped as repeated.
    FTimedOut = true;
    Finish();
}

void TFrameExchanger::StopTimer()
{
    if (FTimer)
        FTimer->stop();
}

void TFrameExchanger::Finish()
{
    if (FOnFinish)
        FOnFinish(this);
}

void TFrameExchanger::SetComPort(TSerialLine *AComPort)
{
    // fesTerminated is accepted as well, so the destructor can detach the line.
    if (FState != fesIdle && FState != fesTerminated)
        throw Exception(ObjectIsNotFree);
    if (FComPort)
        FComPort->SetOnRxFlag(nullptr);
    FComPort = AComPort;
    if (FComPort)
        FComPort->SetOnRxFlag([this](QObject *Sender) { ComPortRxFlag(Sender); });
}

void TFrameExchanger::SetTimer(QTimer *ATimer)
{
    if (IsBusy())
        throw Exception(ObjectIsNotFree);
    if (FTimer)
        disconnect(FTimer, &QTimer::timeout, this, nullptr);
    FTimer = ATimer;
    if (FTimer) {
        FTimer->stop();
        // Precise timing for the answer time-out; the interval is left as the owner set it.
        FTimer->setTimerType(Qt::PreciseTimer);
        connect(FTimer, &QTimer::timeout, this, &TFrameExchanger::TimerTimer);
    }
}

void TFrameExchanger::SetOnFinish(const TNotifyEvent &AHandler)
{
    if (IsBusy())
        throw Exception(ObjectIsNotFree);
    FOnFinish = AHandler;
}
