#pragma once

#include "base/Exception.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <functional>

// A notification that carries only the object it comes from.
using TNotifyEvent = std::function<void(QObject *Sender)>;

// The transmitter draws its power from DTR and RTS: once the line is open it
// needs this long before it hears a request.
inline constexpr int PowerUpMs = 20;

// The serial line could not be opened or is no longer usable. The message
// tells a technician what to do about it.
class EComPort : public Exception {
public:
    using Exception::Exception;
};

// The serial line as the exchangers see it: open and close, write a byte
// string, take the bytes received so far, throw away what is waiting.
//
// Received bytes are collected here; a derived line hands them in through
// Received(). OnRxFlag is posted to the thread of the event loop once bytes
// including an LF have arrived, never called from inside Received(): a
// handler that answers at once by writing would otherwise re-enter the line
// while it is still delivering. One call may cover several lines and bytes
// behind the last LF.
//
// Every operation that needs the open line raises EComPort when it is closed,
// including after the line was lost while open.
class TSerialLine : public QObject {
public:
    explicit TSerialLine(QObject *AParent = nullptr);
    ~TSerialLine() override;

    // Port name (a COM name or a device path) and speed, used at the next open.
    const QString &Port() const { return FPort; }
    void SetPort(const QString &APort) { FPort = APort; }
    int BaudRate() const { return FBaudRate; }
    // 9600 or 1200; anything else raises "Invalid Communication Baud Rate".
    void SetBaudRate(int ABaudRate);

    virtual bool Connected() const = 0;
    // Opens (OnBeforeOpen first) or closes (OnAfterClose after) the line.
    // Opening an open line or closing a closed one does nothing.
    void SetConnected(bool AConnected);
    // Milliseconds since the line was opened; only meaningful while open.
    qint64 OpenFor() const { return FOpened.isValid() ? FOpened.elapsed() : 0; }
    // Raises EComPort unless the line is open: with the reason when it was
    // lost, else that it is not open.
    void CheckConnected() const;

    // Returns once every byte has been handed to the driver.
    virtual void WriteStr(const QByteArray &ABytes) = 0;
    // Number of received bytes waiting.
    qsizetype InputCount() const;
    // Takes up to ACount of the waiting bytes, oldest first.
    QByteArray ReadStr(qsizetype ACount);
    // Throws away everything received and not yet taken, including what the
    // driver holds and has not delivered yet.
    void DiscardInput();

    void SetOnRxFlag(const TNotifyEvent &AHandler) { FOnRxFlag = AHandler; }
    void SetOnBeforeOpen(const TNotifyEvent &AHandler) { FOnBeforeOpen = AHandler; }
    void SetOnAfterClose(const TNotifyEvent &AHandler) { FOnAfterClose = AHandler; }

protected:
    // Open the device with Port() and BaudRate(); raise EComPort on failure.
    virtual void Open() = 0;
    virtual void Close() = 0;
    virtual void DiscardDriverInput() = 0;
    // Bytes arrived from the line.
    void Received(const QByteArray &ABytes);
    // The line went away while open (adapter pulled, other end closed): the
    // derived line has already closed the device. Forgets waiting input, keeps
    // the reason for the next use and reports the close.
    void Lost(const QString &AReason);

private:
    void DeliverRxFlag();

    QString FPort;
    int FBaudRate = 9600;
    QByteArray FInput;
    bool FRxFlagPosted = false;
    QString FLostReason;
    QElapsedTimer FOpened;
    TNotifyEvent FOnRxFlag;
    TNotifyEvent FOnBeforeOpen;
    TNotifyEvent FOnAfterClose;
};
