/*
 * Stands in for a serial line in tests. Open either raises OpenFailure or marks the line open.
 * WriteStr checks the connection, uses up one pending refusal, records the bytes, echoes them and
 * then calls OnWrite. FeedDriver holds bytes in FDriver until Flush passes them to Received.
 * Close, DiscardDriverInput and Lose drop those held bytes, and Lose also reports the loss through
 * Lost.
 */
#include "serial/FakeSerialLine.h"

#include <QCoreApplication>
#include <QEvent>

TFakeSerialLine::TFakeSerialLine(QObject *AParent) : TSerialLine(AParent)
{
    // The port name matches the one quoted in the message Lose reports.
    SetPort(QStringLiteral("COM1"));
}

void TFakeSerialLine::Open()
{
    if (!OpenFailure.isEmpty())
        throw EComPort(OpenFailure);
    FOpen = true;
}

void TFakeSerialLine::Close()
{
    FOpen = false;
    FDriver.clear();
}

void TFakeSerialLine::WriteStr(const QByteArray &ABytes)
{
    CheckConnected();
    if (FailingWrites > 0) {
        --FailingWrites;
        throw EComPort(QStringLiteral("write refused"));
    }
    Writes << ABytes;
    if (Echo)
        Feed(ABytes);
    if (OnWrite)
        OnWrite(ABytes);
}

void TFakeSerialLine::DiscardDriverInput()
{
    ++Discards;
    FDriver.clear();
}

void TFakeSerialLine::Feed(const QByteArray &ABytes)
{
    Received(ABytes);
}

void TFakeSerialLine::FeedDriver(const QByteArray &ABytes)
{
    FDriver += ABytes;
}

void TFakeSerialLine::Flush()
{
    // The buffer is copied and cleared before Received runs, so bytes fed to the driver from
    // inside the handler wait for the next Flush.
    const QByteArray Bytes = FDriver;
    FDriver.clear();
    Received(Bytes);
}

void TFakeSerialLine::Deliver()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

void TFakeSerialLine::Lose()
{
    FOpen = false;
    FDriver.clear();
    Lost(QStringLiteral("The serial port COM1 is no longer available."));
}
