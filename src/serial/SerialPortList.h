#pragma once

#include "base/Exception.h"
#include "serial/PortTables.h"

#include <QList>
#include <QString>
#include <memory>
#include <vector>

class QSerialPort;

// Errors of port names and of the ports themselves.
class ESerialPort : public Exception {
public:
    using Exception::Exception;
};

// One serial port present, known by its COM number.
class TSerialPort {
public:
    TSerialPort(int APortNumber, const QString &APortDescription, const QString &ADevicePath);
    ~TSerialPort(); // closes the port if open
    TSerialPort(const TSerialPort &) = delete;
    TSerialPort &operator=(const TSerialPort &) = delete;

    // "COM%d".
    static QString FormatPortName(int APortNumber);
    // The number of a port name: "COM" (upper case) and a positive whole
    // number; anything else raises "\"<name>\" is not valid port name".
    static int CheckPortName(const QString &APortName);

    int PortNumber() const { return FPortNumber; }
    const QString &PortName() const { return FPortName; }
    const QString &PortDescription() const { return FPortDescription; }
    // "<description> (COMn)", or the port name alone without a description.
    QString FriendlyName() const;
    // The device node the COM name stands for.
    const QString &DevicePath() const { return FDevicePath; }

    bool Connected() const { return FHandle != nullptr; }
    // Opening takes the port exclusively, as the program's own serial line
    // does; a refusal raises "<friendly name> is not accessible".
    void SetConnected(bool AValue);
    // Whether the port is open or can be opened now; a test open is closed
    // again at once.
    bool IsAccessable();

private:
    friend class TSerialPortList;

    int FPortNumber;
    QString FPortName;
    QString FPortDescription;
    QString FDevicePath;
    std::unique_ptr<QSerialPort> FHandle; // set while the port is held open
};

// A line of a port menu: the text shown and the port it stands for.
struct TPortEntry {
    QString Text;
    TSerialPort *Port;
};
using TPortEntries = QList<TPortEntry>;

// The serial ports present, in ascending order of number. Port objects
// survive an Update while their port is present, so a caller may keep them
// with its own menu items between refreshes; a removed port's object is gone.
class TSerialPortList {
public:
    // Without tables the list asks the platform this program runs on.
    explicit TSerialPortList(std::unique_ptr<TPortTables> ATables = nullptr);
    ~TSerialPortList();
    TSerialPortList(const TSerialPortList &) = delete;
    TSerialPortList &operator=(const TSerialPortList &) = delete;

    int Count() const { return static_cast<int>(FItems.size()); }
    TSerialPort *Items(int AIndex) const { return FItems.at(static_cast<size_t>(AIndex)).get(); }

    // Take no descriptions: the friendly names are the bare COM names (the
    // option "Use DOS Names").
    bool DontUseSetupAPI() const { return FDontUseSetupAPI; }
    void SetDontUseSetupAPI(bool AValue) { FDontUseSetupAPI = AValue; }

    // Refreshes the list from the system.
    void Update();
    // Lets the system's part of the next refresh be collected meanwhile (see
    // TPortTables::CollectAhead).
    void CollectAhead(std::chrono::milliseconds AUsableFor) { FTables->CollectAhead(AUsableFor); }
    // Update, then GetPortsFriendly(s, false).
    void GetAvailablePorts(TPortEntries &s);
    // Replaces s by the friendly names of the listed ports, in list order;
    // with SkipInaccessable only those that can be opened now.
    void GetPortsFriendly(TPortEntries &s, bool SkipInaccessable);
    // CheckPortName (its error passes on), Update, then the port with that
    // number or nullptr.
    TSerialPort *GetPortByName(const QString &APortName);
    // Whether GetPortByName finds the port; any error counts as not available.
    bool IsAvailable(const QString &APortName);
    // The device node of a COM name (in any letter case) from a fresh name
    // table, leaving the list as it is; a path (starting with "/") is
    // returned unchanged. Raises for a bad name or a port that is not present.
    QString PortDevicePath(const QString &APortName);

private:
    std::unique_ptr<TPortTables> FTables;
    std::vector<std::unique_ptr<TSerialPort>> FItems;
    bool FDontUseSetupAPI = false;
};

// The program's port list, from start to end.
extern TSerialPortList SerialPortList;

// SerialPortList.PortDevicePath: what the serial line opens for a port name.
QString PortDevicePath(const QString &APortName);
