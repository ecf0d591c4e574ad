#pragma once

#include "serial/SerialLine.h"

#include <QByteArray>
#include <QList>

#include <functional>

// An in-memory serial line for protocol tests. Bytes a test feeds arrive as
// from the device; OnRxFlag is posted as on the real line, so a test decides
// when it is delivered (Deliver) or lets the event loop do it. Every write is
// recorded; the line can echo writes, refuse to open or write, and vanish.
class TFakeSerialLine : public TSerialLine {
public:
    explicit TFakeSerialLine(QObject *AParent = nullptr);

    bool Connected() const override { return FOpen; }
    void WriteStr(const QByteArray &ABytes) override;

    // The device side: runs after every successful write (after the echo).
    std::function<void(const QByteArray &ABytes)> OnWrite;
    // Every write, in order.
    QList<QByteArray> Writes;
    // The line returns every written byte ahead of the device's answer.
    bool Echo = false;
    // The next this many writes raise EComPort and send nothing.
    int FailingWrites = 0;
    // Non-empty: opening raises EComPort with this text.
    QString OpenFailure;
    // How often the waiting input was thrown away.
    int Discards = 0;

    // Bytes arrive from the device into the program's buffer.
    void Feed(const QByteArray &ABytes);
    // Bytes arrive at the driver and stay there until Flush or a discard.
    void FeedDriver(const QByteArray &ABytes);
    void Flush();
    // Hands the posted OnRxFlag to its handler now.
    static void Deliver();
    // The device vanishes while open (adapter pulled).
    void Lose();

protected:
    void Open() override;
    void Close() override;
    void DiscardDriverInput() override;

private:
    bool FOpen = false;
    QByteArray FDriver;
};
