#pragma once

#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <future>

// A port table: COM number -> a text, a device path or a description.
using TPortTable = QMap<int, QString>;

// The platform's two tables of the serial ports present. TSerialPortList
// merges them into its ports; each platform brings its own backend.
class TPortTables {
public:
    virtual ~TPortTables() = default;

    // COM number -> device path of every port present. A failing system query
    // gives an empty table rather than an error.
    virtual TPortTable DevicePaths() = 0;
    // COM number -> readable description, for the ports of APaths. May raise;
    // the caller then lists the ports without descriptions.
    virtual TPortTable Descriptions(const TPortTable &APaths) = 0;
    // Starts collecting what the next DevicePaths needs from the system, for
    // a program that will soon ask and has other work meanwhile. That call
    // takes the result if it is younger than AUsableFor, and asks anew if not.
    virtual void CollectAhead(std::chrono::milliseconds AUsableFor) { Q_UNUSED(AUsableFor); }
};

// A serial device as the system lists it.
struct TSystemPort {
    QString Path;
    QString Description;
};
using TSystemPortSource = std::function<QList<TSystemPort>()>;

// Every serial device Qt SerialPort lists.
QList<TSystemPort> SystemPorts();

// Linux: the user's comN links in PortLinkFolder() first, then every serial
// device Qt SerialPort lists, numbered by NumberPorts.
class TLinuxPortTables : public TPortTables {
public:
    explicit TLinuxPortTables(TSystemPortSource ASystemPorts = SystemPorts);
    ~TLinuxPortTables() override;

    TPortTable DevicePaths() override;
    // From what the last DevicePaths read: the system is asked once per listing.
    TPortTable Descriptions(const TPortTable &APaths) override;
    // The system's list takes milliseconds to collect (udev reads the
    // attributes of every terminal device), so it is collected on a thread of
    // its own. The user's links are read when DevicePaths is called.
    void CollectAhead(std::chrono::milliseconds AUsableFor) override;

private:
    struct TCollected {
        QList<TSystemPort> Ports;
        std::chrono::steady_clock::time_point Finished;
    };

    QList<TSystemPort> CurrentSystemPorts();

    const TSystemPortSource FSystemPorts;
    std::future<TCollected> FAhead;
    std::chrono::milliseconds FAheadUsableFor{0};
    QHash<QString, QString> FSystemDescriptions; // device path -> the system's description
};

// The first number given to devices of other kinds and to devices whose own
// number a link already takes.
constexpr int FirstSharedPortNumber = 97;

// The fixed number of a device node: ttyS<k> -> k+1, ttyUSB<k> -> k+33,
// ttyACM<k> -> k+65 for k below 32; 0 for every other device.
int PreferredPortNumber(const QString &ADevicePath);

// The user's links of AFolder: every entry named comN (any letter case) takes
// number N; its value is the character device it leads to, or empty when the
// link is dangling or leads elsewhere, so that a pinned number is never handed
// to another device while its adapter is unplugged. Of two entries for one
// number the first in name order counts.
TPortTable ReadPortLinks(const QString &AFolder);

// The name table: the links that lead to a device, then the devices that no
// link names, each on its preferred number while that is free; the rest take
// the free numbers from FirstSharedPortNumber on, in natural order of their
// paths.
TPortTable NumberPorts(const TPortTable &ALinks, const QStringList &ADevicePaths);

// The description of a device: the system's description with the device
// path appended, or the path alone when the system has none.
QString DescribeDevice(const QString &ADevicePath, const QString &ASystemDescription);
