#pragma once

#include "serial/SerialLine.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>

enum TFrameExchagerState {
    fesIdle,
    fesEcho,
    fesAnswer,
    fesTimeout,
    fesCompleted,
    fesHardwareEcho,
    fesHardwareEchoDeterminated,
    fesHardwareEchoTimeout,
    fesTerminated
};

// The answer time-out: the interval of the timer handed to the exchanger.
inline constexpr int ResponseTimeoutMs = 500;
// The transmitter needs this quiet time before each request line. The echo
// probe goes out without it, but never earlier than PowerUpMs after the
// line was opened.
inline constexpr int RequestPauseMs = 20;

inline constexpr char LineTerminator[] = "\r\n";
// "нещо грешно" in Windows-1251 with CR LF: a request no transmitter knows,
// so it always answers, and the answer shows whether the line echoes.
inline constexpr char HardwareEchoProbe[] = "\xED\xE5\xF9\xEE\x20\xE3\xF0\xE5\xF8\xED\xEE\r\n";
inline constexpr char HardwareEchoReply[] = "invalid command.\r\n";

// "no" and "yes", for false and true.
extern const char *const BooleanString[2];

// What the frame exchanger saw happen on the line, as it happened: the tap
// that velmorctl's trace and the program's communication log both read.
enum TLineRecordKind {
    lrkSent,        // a request line, or the echo probe, went out
    lrkReceived,    // bytes came in (echo, answer, noise)
    lrkEcho,        // the probe showed whether the line echoes (Echo)
    lrkAnswered,    // the request's answer line is complete (Bytes: the answer)
    lrkTimerFired,  // the answer time-out ran out
    lrkLineFailed   // writing failed (Error says why)
};

struct TLineRecord {
    TLineRecordKind Kind = lrkSent;
    QDateTime Time;
    // Milliseconds since boot, wrapping at 32 bits: the trace's time.
    quint32 Tick = 0;
    QByteArray Bytes;
    bool Probe = false;    // lrkSent: the echo probe, not a request
    bool Repeated = false; // lrkSent: the same bytes again after a time-out
    bool Echo = false;     // lrkEcho
    QString Error;         // lrkLineFailed
};

// The trace line of a record: tick count, " : ", message; empty for a record
// the trace does not show (a completed answer: its bytes were traced as they
// came).
QString TraceLine(const TLineRecord &ARecord);

// One exchange on the serial line: a request line and its answer line, or the
// probe that finds out whether the line echoes what is sent. Started by a
// call, finished by a line or timer event, which sets the end state and then
// fires OnFinish; the handler may start the next exchange at once.
//
// The pause before a write runs on a timer of the exchanger's own, so the
// thread's event loop goes on meanwhile; whatever arrives during the pause is
// thrown away right before the write.
class TFrameExchanger : public QObject {
public:
    // Receives every record; none switches the tap off.
    using TTap = std::function<void(const TLineRecord &ARecord)>;

    explicit TFrameExchanger(QObject *AParent = nullptr);
    ~TFrameExchanger() override;

    // Sends AInputLine with CR LF after the pause. A line that is not open
    // raises EComPort at once and leaves the exchanger free (fesTimeout) with
    // its timer off; a write that fails after the pause ends the exchange in
    // fesTimeout with LineError() set and fires OnFinish.
    void Exchange(const QByteArray &AInputLine);
    // Sends the probe, the same way; its failures end in fesHardwareEchoTimeout.
    void DetermineHardwareEcho();
    bool IsBusy() const;

    TFrameExchagerState State() const { return FState; }
    const QByteArray &InputLine() const { return FInputLine; }
    // The answer without its CR LF; only valid in fesCompleted.
    const QByteArray &OutputLine() const;
    bool HardwareEcho() const { return FHardwareEcho; }
    // The bytes of the last request or probe as they went out (with CR LF),
    // and every byte that came back since: echo, answer, noise. What the
    // line showed when an exchange failed.
    const QByteArray &Sent() const { return FInputString; }
    const QByteArray &Received() const { return FReceived; }
    // Why the line failed in the last exchange; empty when it did not.
    const QString &LineError() const { return FLineError; }

    TSerialLine *ComPort() const { return FComPort; }
    // Only before the first exchange: takes over the line's OnRxFlag.
    void SetComPort(TSerialLine *AComPort);
    QTimer *Timer() const { return FTimer; }
    // Its interval is the answer time-out; the timer is stopped, made
    // precise (a coarse one may fire 5 % early and throw away answers in
    // time) and its timeout is handled here until another timer is set.
    void SetTimer(QTimer *ATimer);
    void SetOnFinish(const TNotifyEvent &AHandler);
    void SetTap(const TTap &ATap) { FTap = ATap; }

private:
    void CheckReady() const;
    void CheckAssigned() const;
    static TFrameExchagerState FailedState(TFrameExchagerState AWaitState);
    void Send(TFrameExchagerState AWaitState, bool APause);
    void Write();
    void ClearBuffers();
    void Tap(TLineRecord ARecord);
    void ComPortRxFlag(QObject *Sender);
    void TimerTimer();
    void StopTimer();
    void Finish();

    TFrameExchagerState FState = fesIdle;
    QPointer<TSerialLine> FComPort;
    QPointer<QTimer> FTimer;
    QByteArray FBufferString;
    QByteArray FReceived;
    QByteArray FInputString;
    QByteArray FInputLine;
    QByteArray FOutputLine;
    TNotifyEvent FOnFinish;
    bool FHardwareEcho = false;
    TTap FTap;
    // The last exchange ran out of time: its bytes sent again are a repetition.
    bool FTimedOut = false;
    QTimer FPause;
    QString FLineError;
};
