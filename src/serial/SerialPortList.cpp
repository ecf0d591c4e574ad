/*
 * Keeps the serial ports present, each known by its COM number and tied to a device path from a
 * TPortTables object, and lets a port be opened to test whether it can be taken. Update asks the
 * tables for a number-to-path map and, unless turned off, a number-to-description map; it drops
 * ports that are gone, refreshes the kept ones in place, appends new ones and sorts by number, so
 * a kept port's object survives a refresh. Name lookups pass through CheckPortName before they
 * refresh. A global list serves the free PortDevicePath.
 */
#include "serial/SerialPortList.h"

#include <QSerialPort>
#include <algorithm>

TSerialPort::TSerialPort(int APortNumber, const QString &APortDescription, const QString &ADevicePath)
    : FPortNumber(APortNumber),
      FPortName(FormatPortName(APortNumber)),
      FPortDescription(APortDescription),
      FDevicePath(ADevicePath)
{
}

// SetConnected(false) does nothing for a closed port, so destroying one that was never opened is
// fine.
TSerialPort::~TSerialPort()
{
    SetConnected(false);
}

QString TSerialPort::FormatPortName(int APortNumber)
{
    return QStringLiteral("COM%1").arg(APortNumber);
}

int TSerialPort::CheckPortName(const QString &APortName)
{
    const QString prefix = QStringLiteral("COM");
    // Example: "COM12" gives digits "12" and returns 12; "COM" alone, "com3" (the prefix test is
    // case-sensitive), "COM0" and "COM1x" all end in the throw.
    if (APortName.startsWith(prefix) && APortName.size() > prefix.size()) {
        const QStringView digits = QStringView(APortName).mid(prefix.size());
        // The explicit digit test rejects text that toInt would still parse, such as a leading
        // sign; a digit string too large for int fails through ok.
        const bool allDigits = std::all_of(digits.begin(), digits.end(), [](QChar c) {
            return c >= QLatin1Char('0') && c <= QLatin1Char('9');
        });
        bool ok = false;
        const int number = allDigits ? digits.toInt(&ok) : 0;
        if (ok && number > 0)
            return number;
    }
    throw ESerialPort(QStringLiteral("\"%1\" is not valid port name").arg(APortName));
}

QString TSerialPort::FriendlyName() const
{
    return FPortDescription.isEmpty() ? FPortName
                                      : QStringLiteral("%1 (%2)").arg(FPortDescription, FPortName);
}

// Connected() is just FHandle being set, so the handle is stored only after open succeeds; a
// failed open leaves the port closed and the temporary QSerialPort is destroyed.
void TSerialPort::SetConnected(bool AValue)
{
    if (AValue == Connected())
        return;
    if (!AValue) {
        FHandle->close();
        FHandle.reset();
        return;
    }
    // QSerialPort takes the port's lock file and TIOCEXCL, exactly as the
    // program's serial line does, so each of them sees the other's hold.
    auto port = std::make_unique<QSerialPort>();
    port->setPortName(FDevicePath);
    // An empty device path is refused without trying to open it.
    if (FDevicePath.isEmpty() || !port->open(QIODevice::ReadWrite))
        throw ESerialPort(QStringLiteral("%1 is not accessible").arg(FriendlyName()));
    FHandle = std::move(port);
}

// An open port counts as accessible without a test. Only ESerialPort means inaccessible; any other
// exception passes on.
bool TSerialPort::IsAccessable()
{
    if (Connected())
        return true;
    try {
        SetConnected(true);
    } catch (const ESerialPort &) {
        return false;
    }
    SetConnected(false);
    return true;
}

TSerialPortList::TSerialPortList(std::unique_ptr<TPortTables> ATables)
    : FTables(ATables ? std::move(ATables) : std::make_unique<TLinuxPortTables>())
{
}

TSerialPortList::~TSerialPortList() = default;

void TSerialPortList::Update()
{
    // A local copy: the loop below takes entries out of it.
    TPortTable paths = FTables->DevicePaths();
    TPortTable descriptions;
    // With the option on or a failed lookup, descriptions stays empty, value() then yields an
    // empty description and FriendlyName falls back to the bare COM name.
    if (!FDontUseSetupAPI) {
        try {
            descriptions = FTables->Descriptions(paths);
        } catch (const std::exception &) {
            // The ports are listed all the same, without descriptions.
        }
    }

    // Destroying a removed port's object closes it if it was held open.
    std::erase_if(FItems, [&paths](const std::unique_ptr<TSerialPort> &port) {
        return !paths.contains(port->FPortNumber);
    });
    // take() removes each kept number from paths, so only new numbers are left for the next loop.
    // Example: list COM1, COM3 and paths {1, 3, 4}: nothing is erased, 1 and 3 are taken, COM4 is
    // appended.
    for (const std::unique_ptr<TSerialPort> &port : FItems) {
        port->FPortDescription = descriptions.value(port->FPortNumber);
        port->FDevicePath = paths.take(port->FPortNumber);
    }
    for (auto it = paths.cbegin(); it != paths.cend(); ++it)
        FItems.push_back(std::make_unique<TSerialPort>(it.key(), descriptions.value(it.key()), it.value()));
    // New ports are appended after the kept ones, so the list is sorted again; the numbers are
    // distinct keys of paths, so the order is by number alone.
    std::stable_sort(FItems.begin(), FItems.end(),
                     [](const std::unique_ptr<TSerialPort> &a, const std::unique_ptr<TSerialPort> &b) {
                         return a->FPortNumber < b->FPortNumber;
                     });
}

void TSerialPortList::GetAvailablePorts(TPortEntries &s)
{
    Update();
    GetPortsFriendly(s, false);
}

// No refresh here. With SkipInaccessable each closed port is opened and closed again as a test.
// The entries point into FItems and stay valid until an Update removes that port.
void TSerialPortList::GetPortsFriendly(TPortEntries &s, bool SkipInaccessable)
{
    s.clear();
    for (const std::unique_ptr<TSerialPort> &port : FItems)
        if (!SkipInaccessable || port->IsAccessable())
            s.append({port->FriendlyName(), port.get()});
}

TSerialPort *TSerialPortList::GetPortByName(const QString &APortName)
{
    // The name is checked before the refresh, so a bad name throws without touching the list.
    const int number = TSerialPort::CheckPortName(APortName);
    Update();
    for (const std::unique_ptr<TSerialPort> &port : FItems)
        if (port->FPortNumber == number)
            return port.get();
    return nullptr;
}

bool TSerialPortList::IsAvailable(const QString &APortName)
{
    try {
        return GetPortByName(APortName) != nullptr;
    } catch (const std::exception &) {
        return false;
    }
}

QString TSerialPortList::PortDevicePath(const QString &APortName)
{
    if (APortName.startsWith(QLatin1Char('/')))
        return APortName;
    // Typed by hand ("com3"), a COM name may come in any letter case.
    const bool comName = APortName.startsWith(QLatin1String("COM"), Qt::CaseInsensitive);
    // The prefix is rewritten in upper case because CheckPortName is case-sensitive: "com3"
    // becomes "COM3", number 3. Other names go in as they are and make CheckPortName throw.
    const int number = TSerialPort::CheckPortName(comName ? QLatin1String("COM") + APortName.mid(3) : APortName);
    // A fresh table, FItems is not changed; an absent number yields an empty path.
    const QString path = FTables->DevicePaths().value(number);
    if (path.isEmpty())
        throw ESerialPort(QStringLiteral("%1 is not present").arg(APortName));
    return path;
}

TSerialPortList SerialPortList;

QString PortDevicePath(const QString &APortName)
{
    return SerialPortList.PortDevicePath(APortName);
}
