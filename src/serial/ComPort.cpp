#include "ComPort.h"

#include "SerialPortList.h"

#include <QFileInfo>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString DoesNotExist(const QString &AName)
{
    return QStringLiteral("The serial port %1 does not exist. Check that the adapter is plugged in "
                          "and that the right port is selected.")
        .arg(AName);
}
} // namespace

TComPort::TComPort(QObject *AParent) : TSerialLine(AParent)
{
    connect(&FSerialPort, &QSerialPort::readyRead, this, &TComPort::ReadyRead);
    connect(&FSerialPort, &QSerialPort::errorOccurred, this, &TComPort::ErrorOccurred);
}

TComPort::~TComPort()
{
    // Not through SetConnected: the owner's handlers may already be gone,
    // and nothing the port still reports may reach this half-destroyed line.
    disconnect(&FSerialPort, nullptr, this, nullptr);
    FSerialPort.close();
}

bool TComPort::Connected() const
{
    return FSerialPort.isOpen();
}

void TComPort::Open()
{
    QString Path;
    try {
        Path = PortDevicePath(Port());
    } catch (const Exception &) {
        throw EComPort(DoesNotExist(Port()));
    }
    FSerialPort.setPortName(Path);
    FSerialPort.setBaudRate(BaudRate());
    FSerialPort.setDataBits(QSerialPort::Data8);
    FSerialPort.setParity(QSerialPort::EvenParity);
    FSerialPort.setStopBits(QSerialPort::OneStop);
    FSerialPort.setFlowControl(QSerialPort::NoFlowControl);
    if (!FSerialPort.open(QIODevice::ReadWrite)) {
        const QString Reason = OpenFailure(Path);
        FSerialPort.clearError();
        throw EComPort(Reason);
    }
    // The transmitter's line interface is powered from DTR and RTS. A
    // pseudo-terminal has no modem lines; there the requests fail harmlessly.
    FSerialPort.setDataTerminalReady(true);
    FSerialPort.setRequestToSend(true);
    FSerialPort.clearError();
}

QString TComPort::OpenFailure(const QString &APath) const
{
    const QString Name = APath == Port() ? Port() : QStringLiteral("%1 (%2)").arg(Port(), APath);
    const QByteArray NativePath = QFile::encodeName(APath);
    struct stat Status {};
    if (FSerialPort.error() == QSerialPort::DeviceNotFoundError || ::stat(NativePath.constData(), &Status) != 0)
        return DoesNotExist(Name);
    if (::faccessat(AT_FDCWD, NativePath.constData(), R_OK | W_OK, AT_EACCESS) != 0) {
        const struct group *Group = ::getgrgid(Status.st_gid);
        const QString GroupName = Group ? QString::fromLocal8Bit(Group->gr_name) : QString::number(Status.st_gid);
        return QStringLiteral("You may not use the serial port %1. Add your user to the group \"%2\" "
                              "(for example: sudo usermod -aG %2 $USER), then log out and in again.")
            .arg(Name, GroupName);
    }
    if (FSerialPort.error() == QSerialPort::PermissionError)
        return QStringLiteral("The serial port %1 is in use by another program. Close that program, "
                              "then try again.")
            .arg(Name);
    return QStringLiteral("The serial port %1 cannot be opened: %2.").arg(Name, FSerialPort.errorString());
}

void TComPort::Close()
{
    FSerialPort.close();
}

void TComPort::WriteStr(const QByteArray &ABytes)
{
    CheckConnected();
    if (FSerialPort.write(ABytes) == ABytes.size()) {
        while (FSerialPort.bytesToWrite() > 0)
            if (!FSerialPort.waitForBytesWritten(WriteTimeoutMs))
                break;
        if (FSerialPort.isOpen() && FSerialPort.bytesToWrite() == 0)
            return;
    }
    // A lost line has closed itself and says why.
    CheckConnected();
    const QString Reason = FSerialPort.errorString();
    FSerialPort.clear(QSerialPort::Output);
    FSerialPort.clearError();
    throw EComPort(QStringLiteral("Writing to the serial port %1 failed: %2.").arg(Port(), Reason));
}

void TComPort::DiscardDriverInput()
{
    FSerialPort.clear(QSerialPort::Input);
}

void TComPort::ReadyRead()
{
    Received(FSerialPort.readAll());
}

void TComPort::ErrorOccurred(QSerialPort::SerialPortError AError)
{
    // A device that went away (adapter pulled, other end of a pseudo-terminal
    // closed) shows up as a failed read or write, and keeps failing: left
    // open, it would wake the event loop with the same error again and again.
    const bool Gone = AError == QSerialPort::ResourceError || AError == QSerialPort::ReadError
        || AError == QSerialPort::WriteError;
    if (!Gone || !FSerialPort.isOpen())
        return;
    FSerialPort.close();
    FSerialPort.clearError();
    Lost(QStringLiteral("The serial port %1 is no longer available. Check the cable and the adapter, "
                        "then try again.")
             .arg(Port()));
}
