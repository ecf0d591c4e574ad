#pragma once

#include "serial/FakeSerialLine.h"
#include "serial/FrameExchanger.h"
#include "velmor-sim/SimulatedTransmitter.h"

#include <QStringList>

#include <functional>
#include <optional>

// The in-memory line wired to a simulated transmitter, for protocol tests
// without a pseudo-terminal: every request written is recorded (the echo
// probe aside) and answered as the transmitter would, unless the test holds
// the answer back or gives another.
struct TSimulatedLine {
    TFakeSerialLine Line;
    SimulatedTransmitter Device;
    // The requests written, in order, without their line end.
    QStringList Requests;
    // Runs after a request has been recorded, before it is answered.
    std::function<void(const QString &ARequest)> OnRequest;
    // An answer it gives replaces the transmitter's (the transmitter then
    // never sees the request).
    std::function<std::optional<QByteArray>(const QString &ARequest)> Answer;
    // Nothing is answered while set.
    bool Silent = false;
    // Writes still to be left unanswered.
    int SilentWrites = 0;

    TSimulatedLine()
    {
        Line.OnWrite = [this](const QByteArray &ABytes) { Written(ABytes); };
    }

    int Count(const QString &ARequest) const { return int(Requests.count(ARequest)); }

private:
    void Written(const QByteArray &ABytes)
    {
        const QByteArray request = ABytes.chopped(2);
        const bool probe = ABytes == QByteArray(HardwareEchoProbe);
        std::optional<QByteArray> answer;
        if (!probe) {
            Requests << QString::fromLatin1(request);
            if (OnRequest)
                OnRequest(Requests.last());
            if (Answer)
                answer = Answer(Requests.last());
        }
        if (Silent)
            return;
        if (SilentWrites > 0) {
            --SilentWrites;
            return;
        }
        Line.Feed((answer ? *answer : Device.Answer(request)) + "\r\n");
    }
};
