#pragma once

#include "serial/SerialLine.h"

#include <QSerialPort>

// The serial line over a real device: a serial adapter or a pseudo-terminal.
// 8 data bits, even parity, 1 stop bit, no flow control, DTR and RTS
// asserted. The port name is a COM name (resolved through the port list) or
// a device path.
//
// Opening goes through QSerialPort, which takes the port's lock file and
// exclusive use of the device: port discovery's accessibility check opens
// the same way, so each sees the other's hold, as another program does.
class TComPort : public TSerialLine {
public:
    explicit TComPort(QObject *AParent = nullptr);
    ~TComPort() override;

    bool Connected() const override;
    void WriteStr(const QByteArray &ABytes) override;

protected:
    void Open() override;
    void Close() override;
    void DiscardDriverInput() override;

private:
    void ReadyRead();
    void ErrorOccurred(QSerialPort::SerialPortError AError);
    // The technician's reason why APath could not be opened.
    QString OpenFailure(const QString &APath) const;

    QSerialPort FSerialPort;
};

// How long WriteStr waits for the driver to take the bytes; far more than a
// request line needs at 1200 bit/s.
inline constexpr int WriteTimeoutMs = 5000;
