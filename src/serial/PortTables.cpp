/*
 * Numbers the Linux serial ports. ReadPortLinks reads the user's comN links, SystemPorts lists the
 * devices Qt SerialPort finds, and NumberPorts merges both into COM number -> device path: links
 * first, then each device on its fixed number, then shared numbers from 97. TLinuxPortTables runs
 * this once per listing, can collect the system list ahead on a thread, and keeps the system's
 * descriptions from the last DevicePaths for Descriptions.
 */
#include "serial/PortTables.h"

#include "serial/PortLinks.h"
#include "serial/SerialPortList.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSerialPortInfo>
#include <QSet>
#include <algorithm>
#include <sys/stat.h>

namespace {

struct TDeviceRange {
    const char *Prefix;
    int First; // the COM number of <Prefix>0
};
// Each range holds 32 numbers: ttyS 1..32, ttyUSB 33..64, ttyACM 65..96, which ends just below
// FirstSharedPortNumber.
constexpr TDeviceRange DeviceRanges[] = {{"ttyS", 1}, {"ttyUSB", 33}, {"ttyACM", 65}};
constexpr int DevicesPerRange = 32;

// Device names split into their stem and trailing number, so that ttyAMA2
// sorts before ttyAMA10.
struct TNaturalKey {
    QString Stem;
    qulonglong Number;
    bool HasNumber;
};

// Splits off the trailing digits: "ttyAMA10" gives "ttyAMA" and 10. With no digits, or more than
// fit, ok is false and the name counts as having no number.
TNaturalKey NaturalKey(const QString &APath)
{
    qsizetype digits = APath.size();
    while (digits > 0 && APath.at(digits - 1).isDigit())
        --digits;
    bool ok = false;
    const qulonglong number = APath.mid(digits).toULongLong(&ok);
    return {APath.left(digits), number, ok};
}

bool NaturalLess(const QString &A, const QString &B)
{
    const TNaturalKey a = NaturalKey(A);
    const TNaturalKey b = NaturalKey(B);
    if (a.Stem != b.Stem)
        return a.Stem < b.Stem;
    // Within one stem, a name without a number sorts before the numbered ones.
    if (a.HasNumber != b.HasNumber)
        return !a.HasNumber;
    if (a.Number != b.Number)
        return a.Number < b.Number;
    // Equal keys, such as "ttyS01" and "ttyS1", are still ordered by their full text.
    return A < B;
}

bool IsCharacterDevice(const QString &APath)
{
    struct stat st;
    // stat follows the link, so this checks the node it leads to.
    return ::stat(QFile::encodeName(APath).constData(), &st) == 0 && S_ISCHR(st.st_mode);
}

} // namespace

int PreferredPortNumber(const QString &ADevicePath)
{
    static const QRegularExpression pattern(QStringLiteral("^(tty[A-Z]+)([0-9]{1,2})$"));
    // Only the file name is matched, so the device may lie in any folder.
    const QRegularExpressionMatch match = pattern.match(QFileInfo(ADevicePath).fileName());
    if (!match.hasMatch())
        return 0;
    const QString digits = match.captured(2);
    const int k = digits.toInt();
    // ttyUSB3 gives 33 + 3 = 36; ttyS32 gives 0, being past its range.
    if (k >= DevicesPerRange || (digits.size() > 1 && digits.startsWith(QLatin1Char('0'))))
        return 0; // ttyS01 is not ttyS1: it must not take ttyS1's number
    // A stem that matches the pattern but has no range, such as ttyAMA, gives 0.
    for (const TDeviceRange &range : DeviceRanges)
        if (match.captured(1) == QLatin1String(range.Prefix))
            return range.First + k;
    return 0;
}

TPortTable ReadPortLinks(const QString &AFolder)
{
    static const QRegularExpression pattern(QStringLiteral("^com[0-9]+$"),
                                            QRegularExpression::CaseInsensitiveOption);
    TPortTable links;
    const QDir folder(AFolder);
    const QStringList names = folder.entryList(QDir::AllEntries | QDir::System | QDir::Hidden
                                                   | QDir::NoDotAndDotDot,
                                               QDir::Name);
    for (const QString &name : names) {
        if (!pattern.match(name).hasMatch())
            continue;
        int number;
        try {
            // The number comes from the port name check; a name it rejects is skipped.
            number = TSerialPort::CheckPortName(name.toUpper());
        } catch (const ESerialPort &) {
            continue; // a number out of range names no port
        }
        // The entry listed first in name order keeps the number.
        if (links.contains(number))
            continue;
        const QString target = QFileInfo(folder.filePath(name)).canonicalFilePath();
        // A dangling link, or one that leads to something other than a character device, still
        // reserves its number, with an empty path.
        links.insert(number, !target.isEmpty() && IsCharacterDevice(target) ? target : QString());
    }
    return links;
}

TPortTable NumberPorts(const TPortTable &ALinks, const QStringList &ADevicePaths)
{
    TPortTable table;
    QSet<int> taken;
    QSet<QString> placed;
    // In ascending order: of two links to one device the lower number lists
    // it; the other keeps its number free of other devices all the same.
    for (auto it = ALinks.cbegin(); it != ALinks.cend(); ++it) {
        // Every link number is taken, even an empty one, so an unplugged pinned adapter's number
        // goes to no other device.
        taken.insert(it.key());
        // If com2 and com5 both lead to ttyUSB0, com2 lists it and 5 stays empty but taken.
        if (!it.value().isEmpty() && !placed.contains(it.value())) {
            table.insert(it.key(), it.value());
            placed.insert(it.value());
        }
    }

    QStringList devices = ADevicePaths;
    // The natural order decides who gets the shared numbers first: ttyAMA2 before ttyAMA10.
    std::sort(devices.begin(), devices.end(), NaturalLess);
    QStringList displaced;
    for (const QString &device : std::as_const(devices)) {
        // Skips a device already named by a link, and a path that appears twice.
        if (placed.contains(device))
            continue;
        placed.insert(device);
        const int number = PreferredPortNumber(device);
        // If a link takes 33, ttyUSB0 is displaced and gets the first free number from 97 on.
        if (number > 0 && !taken.contains(number)) {
            table.insert(number, device);
            taken.insert(number);
        } else {
            displaced << device;
        }
    }

    int number = FirstSharedPortNumber;
    for (const QString &device : std::as_const(displaced)) {
        // Numbers at or above 97 that links already hold are skipped.
        while (taken.contains(number))
            ++number;
        table.insert(number, device);
        taken.insert(number);
    }
    return table;
}

QString DescribeDevice(const QString &ADevicePath, const QString &ASystemDescription)
{
    const QString description = ASystemDescription.trimmed();
    // "USB Serial" and "/dev/ttyUSB0" give "USB Serial - /dev/ttyUSB0".
    return description.isEmpty() ? ADevicePath : description + QStringLiteral(" - ") + ADevicePath;
}

QList<TSystemPort> SystemPorts()
{
    QList<TSystemPort> ports;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        ports.append({info.systemLocation(), info.description()});
    return ports;
}

TLinuxPortTables::TLinuxPortTables(TSystemPortSource ASystemPorts) : FSystemPorts(std::move(ASystemPorts)) {}

// A collection still running is waited for: its thread uses FSystemPorts.
TLinuxPortTables::~TLinuxPortTables() = default;

void TLinuxPortTables::CollectAhead(std::chrono::milliseconds AUsableFor)
{
    // While a collection is pending it stays the only one, and its usable time is not changed.
    if (FAhead.valid())
        return;
    FAheadUsableFor = AUsableFor;
    FAhead = std::async(std::launch::async, [this] {
        // The time is taken when the list is done, so its age counts from then.
        return TCollected{FSystemPorts(), std::chrono::steady_clock::now()};
    });
}

QList<TSystemPort> TLinuxPortTables::CurrentSystemPorts()
{
    if (FAhead.valid()) {
        try {
            // get takes the result out of the future, so the next call asks the system unless
            // CollectAhead ran again. With 500 ms usable and a result that was finished 800 ms
            // ago, the system is asked anew.
            TCollected collected = FAhead.get();
            if (std::chrono::steady_clock::now() - collected.Finished < FAheadUsableFor)
                return collected.Ports;
        } catch (const std::exception &) {
            // Asked again below.
        }
    }
    return FSystemPorts();
}

TPortTable TLinuxPortTables::DevicePaths()
{
    // Cleared so that a device gone since the last listing keeps no description.
    FSystemDescriptions.clear();
    for (const TSystemPort &port : CurrentSystemPorts())
        FSystemDescriptions.insert(port.Path, port.Description);
    // The hash's keys list each path once; NumberPorts sorts them itself.
    return NumberPorts(ReadPortLinks(PortLinkFolder()), FSystemDescriptions.keys());
}

TPortTable TLinuxPortTables::Descriptions(const TPortTable &APaths)
{
    TPortTable table;
    for (auto it = APaths.cbegin(); it != APaths.cend(); ++it)
        table.insert(it.key(), DescribeDevice(it.value(), FSystemDescriptions.value(it.value())));
    return table;
}
