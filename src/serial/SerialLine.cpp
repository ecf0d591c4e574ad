#include "serial/SerialLine.h"

#include "l10n/Resources.h"
#include "model/TextTools.h"

#include <QMetaObject>

#include <algorithm>

TSerialLine::TSerialLine(QObject *AParent) : QObject(AParent) {}

TSerialLine::~TSerialLine() = default;

void TSerialLine::SetBaudRate(int ABaudRate)
{
    if (ABaudRate != 9600 && ABaudRate != 1200)
        throw Exception(QStringLiteral("Invalid Communication Baud Rate"));
    FBaudRate = ABaudRate;
}

void TSerialLine::SetConnected(bool AConnected)
{
    if (AConnected == Connected())
        return;
    if (AConnected) {
        if (FOnBeforeOpen)
            FOnBeforeOpen(this);
        FLostReason.clear();
        FInput.clear();
        Open();
        FOpened.start();
    } else {
        Close();
        FInput.clear();
        if (FOnAfterClose)
            FOnAfterClose(this);
    }
}

qsizetype TSerialLine::InputCount() const
{
    CheckConnected();
    return FInput.size();
}

QByteArray TSerialLine::ReadStr(qsizetype ACount)
{
    CheckConnected();
    // A copy of its own: a part of the input buffer would keep the whole
    // buffer's allocation alive in whoever holds on to the bytes (the
    // communication log keeps thousands of them).
    const QByteArray Bytes(FInput.constData(), std::min(ACount, FInput.size()));
    FInput.remove(0, Bytes.size());
    return Bytes;
}

void TSerialLine::DiscardInput()
{
    CheckConnected();
    DiscardDriverInput();
    FInput.clear();
}

void TSerialLine::Received(const QByteArray &ABytes)
{
    FInput += ABytes;
    if (!ABytes.contains('\n') || FRxFlagPosted)
        return;
    FRxFlagPosted = true;
    QMetaObject::invokeMethod(this, &TSerialLine::DeliverRxFlag, Qt::QueuedConnection);
}

void TSerialLine::DeliverRxFlag()
{
    FRxFlagPosted = false;
    // The line may have been closed or lost since the bytes arrived.
    if (Connected() && FOnRxFlag)
        FOnRxFlag(this);
}

void TSerialLine::Lost(const QString &AReason)
{
    FLostReason = AReason;
    FInput.clear();
    if (FOnAfterClose)
        FOnAfterClose(this);
}

void TSerialLine::CheckConnected() const
{
    if (Connected())
        return;
    if (!FLostReason.isEmpty())
        throw EComPort(FLostReason);
    throw EComPort(FormatText(SerialPort_NotOpenStr, {FPort}));
}
