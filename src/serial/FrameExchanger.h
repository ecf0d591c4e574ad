#pragma once

#include "SerialLine.h"

#include <QByteArray>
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
// The transmitter needs this quiet time before each request line.
inline constexpr int RequestPauseMs = 20;

inline constexpr char LineTerminator[] = "\r\n";
// "нещо грешно" in Windows-1251 with CR LF: a request no transmitter knows,
// so it always answers, and the answer shows whether the line echoes.
inline constexpr char HardwareEchoProbe[] = "\xED\xE5\xF9\xEE\x20\xE3\xF0\xE5\xF8\xED\xEE\r\n";
inline constexpr char HardwareEchoReply[] = "invalid command.\r\n";

// "no" and "yes", for false and true.
extern const char *const BooleanString[2];

// One exchange on the serial line: a request line and its answer line, or the
// probe that finds out whether the line echoes what is sent. Started by a
// call, finished by a line or timer event, which sets the end state and then
// fires OnFinish; the handler may start the next exchange at once.
class TFrameExchanger : public QObject {
public:
    // Receives one trace line: tick count, " : ", message.
    using TConsole = std::function<void(const QString &ALine)>;
    // Waits the given milliseconds before a request is written.
    using TPause = std::function<void(int AMilliseconds)>;

    explicit TFrameExchanger(QObject *AParent = nullptr);
    ~TFrameExchanger() override;

    // Sends AInputLine with CR LF. A failure of the line passes to the caller
    // and leaves the exchanger free (fesTimeout) with its timer off.
    void Exchange(const QByteArray &AInputLine);
    // Sends the probe. A failure of the line leaves it in fesHardwareEchoTimeout.
    void DetermineHardwareEcho();
    bool IsBusy() const;

    TFrameExchagerState State() const { return FState; }
    const QByteArray &InputLine() const { return FInputLine; }
    // The answer without its CR LF; only valid in fesCompleted.
    const QByteArray &OutputLine() const;
    bool HardwareEcho() const { return FHardwareEcho; }

    TSerialLine *ComPort() const { return FComPort; }
    // Only before the first exchange: takes over the line's OnRxFlag.
    void SetComPort(TSerialLine *AComPort);
    QTimer *Timer() const { return FTimer; }
    // Its interval is the answer time-out; the timer is stopped and its
    // timeout is handled here until another timer is set.
    void SetTimer(QTimer *ATimer);
    void SetOnFinish(const TNotifyEvent &AHandler);
    void SetConsole(const TConsole &AConsole) { FConsole = AConsole; }
    // Blocks the thread by default, as the transmitter's timing needs.
    void SetPause(const TPause &APause) { FPause = APause; }

private:
    void CheckReady() const;
    void Send(TFrameExchagerState AWaitState, bool APause);
    void ClearBuffers();
    void Logger(const QString &AMessage);
    void ComPortRxFlag(QObject *Sender);
    void TimerTimer();
    void StopTimer();
    void Finish();

    TFrameExchagerState FState = fesIdle;
    QPointer<TSerialLine> FComPort;
    QPointer<QTimer> FTimer;
    QByteArray FBufferString;
    QByteArray FInputString;
    QByteArray FInputLine;
    QByteArray FOutputLine;
    TNotifyEvent FOnFinish;
    bool FHardwareEcho = false;
    TConsole FConsole;
    TPause FPause;
};
