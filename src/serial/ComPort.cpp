#include "serial/ComPort.h"

#include "l10n/Resources.h"
#include "serial/SerialPortList.h"
#include "model/TextTools.h"

#include <QFileInfo>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString DoesNotExist(const QString &AName)
{
    return FormatText(SerialPort_DoesNotExistStr, {AName});
}

// Whether APath opens as a terminal; true too when it cannot be opened to
// find out (held by another program, ...).
bool IsTerminal(const QByteArray &APath)
{
    const int Fd = ::open(APath.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (Fd < 0)
        return true;
    const bool Terminal = ::isatty(Fd);
    ::close(Fd);
    return Terminal;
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
        // Joining the device's group only helps when that group may read
        // and write it; a device only its owner may use needs a rule.
        if ((Status.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP)) {
            const struct group *Group = ::getgrgid(Status.st_gid);
            const QString GroupName = Group ? QString::fromLocal8Bit(Group->gr_name) : QString::number(Status.st_gid);
            return FormatText(SerialPort_GroupAccessStr, {Name, GroupName, GroupName});
        }
        const struct passwd *Owner = ::getpwuid(Status.st_uid);
        const QString OwnerName = Owner ? QString::fromLocal8Bit(Owner->pw_name) : QString::number(Status.st_uid);
        const QString Kernel = QFileInfo(QFileInfo(APath).canonicalFilePath()).fileName();
        return FormatText(SerialPort_OwnerOnlyStr, {OwnerName, Name, Kernel});
    }
    if (!S_ISCHR(Status.st_mode) || !IsTerminal(NativePath))
        return FormatText(SerialPort_NotSerialStr, {Name});
    if (FSerialPort.error() == QSerialPort::PermissionError)
        return FormatText(SerialPort_InUseStr, {Name});
    // Follows "<port> cannot be opened: " where it is shown.
    return FSerialPort.errorString() + QLatin1Char('.');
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
    throw EComPort(FormatText(SerialPort_WriteFailedStr, {Port(), Reason}));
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
    Lost(FormatText(SerialPort_LostStr, {Port()}));
}
