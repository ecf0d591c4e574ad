#pragma once

#include "serial/FrameExchanger.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

enum TProgrammableExchagerState { pesIdle, pesRunning, pesFail, pesSuccess, pesTerminated };

// Repeats after a time-out: of the echo probe, of the first line of a
// program, of any later line.
inline constexpr quint32 HardwareEchoRepeats = 2;
inline constexpr quint32 FirstLineRepeats = 2;
inline constexpr quint32 LineRepeats = 4;

struct TRepeatLimits {
    quint32 HardwareEcho = HardwareEchoRepeats;
    quint32 FirstLine = FirstLineRepeats;
    quint32 Line = LineRepeats;
};

// Runs a program, a list of request lines, through one frame exchanger line
// after line and writes each answer into the list in place of its request;
// empty lines are skipped and stay empty. The first program, and the first
// after a failed one, probes the line's echo first. Lines cross the line as
// Windows-1251 bytes.
class TProgrammableExchanger : public QObject {
public:
    explicit TProgrammableExchanger(QObject *AParent = nullptr, const TRepeatLimits &ALimits = {});
    // Fires nothing.
    ~TProgrammableExchanger() override;

    // Starts a program of at least one line. The list is the caller's and
    // belongs to the exchanger until OnFinish. A line that is not open raises
    // EComPort and leaves the state pesFail.
    void Exchange(QStringList &AProgramm);
    bool IsBusy() const { return FState == pesRunning; }

    TProgrammableExchagerState State() const { return FState; }
    // How far the program has come: the index of the line being exchanged.
    quint32 Index() const { return FIndex; }
    // Why the last program ended in pesFail other than by time-outs (the
    // line failed, or a line could not be sent); empty when it ended by
    // time-outs or succeeded.
    const QString &LastError() const { return FLastError; }
    // The last program failed because the line itself failed (EComPort).
    bool LineFailed() const { return FLineFailed; }

    TFrameExchanger *FrameExchanger() const { return FFrameExchanger; }
    // Takes over the frame exchanger's OnFinish; the previous one loses it.
    void SetFrameExchanger(TFrameExchanger *AFrameExchanger);
    // After every answered line.
    void SetOnProgress(const TNotifyEvent &AHandler);
    // At the end of a program, successful or not.
    void SetOnFinish(const TNotifyEvent &AHandler);

private:
    void CheckFree() const;
    void StartProgram();
    void SendLine();
    void Probe();
    // Runs a step started from an event of the frame exchanger: a failure of
    // the line ends the program instead of escaping into the event loop.
    void Continue(void (TProgrammableExchanger::*AStep)());
    void FrameExchangerFinish(QObject *Sender);
    void Fail();
    // Ends the program for an error; AComPort: the error is the line's.
    void Fail(const QString &AError, bool AComPort);
    void Notify(const TNotifyEvent &AHandler);

    const TRepeatLimits FLimits;
    TProgrammableExchagerState FState = pesIdle;
    QPointer<TFrameExchanger> FFrameExchanger;
    bool FHardwareEchoDeterminated = false;
    QStringList *FProgramm = nullptr;
    quint32 FIndex = 0;
    quint32 FTimeoutCounter = 0;
    QString FLastError;
    bool FLineFailed = false;
    TNotifyEvent FOnProgress;
    TNotifyEvent FOnFinish;
};
