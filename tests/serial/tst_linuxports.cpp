/*
 * Checks how Linux serial devices and the user's COMn links become numbered ports. NumberPorts
 * turns a link table and a device list into one number-to-path table, ReadPortLinks builds the
 * link table from a folder, DescribeDevice forms the text shown for a device, and TLinuxPortTables
 * combines the links with a system device list that can be collected ahead. The last test runs the
 * whole path through TSerialPortList on a real pseudo-terminal linked from PortLinkFolder(), and
 * checks opening, sharing and removal of that port. Tables are compared as "n=path" lines built by
 * Lines and Table.
 */
#include "serial/PortLinks.h"
#include "support/Pty.h"
#include "serial/PortTables.h"
#include "serial/SerialPortList.h"

#include <QSerialPort>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <stdexcept>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// "n=path" lines, for readable comparisons.
static QStringList Lines(const TPortTable &ATable)
{
    // Lines come out in the table's iteration order, and every expected list below is written
    // ascending by number to match it.
    QStringList lines;
    for (auto it = ATable.cbegin(); it != ATable.cend(); ++it)
        lines << QStringLiteral("%1=%2").arg(it.key()).arg(it.value());
    return lines;
}

static TPortTable Table(const QStringList &ALines)
{
    // Inverse of Lines: the text before the first '=' is the number and everything after it is the
    // path, so "1=" gives number 1 with an empty path, the form a dangling link takes.
    TPortTable table;
    for (const QString &line : ALines)
        table.insert(line.section(QLatin1Char('='), 0, 0).toInt(), line.section(QLatin1Char('='), 1));
    return table;
}

class TestLinuxPorts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void numbering_data()
    {
        QTest::addColumn<QStringList>("links");
        QTest::addColumn<QStringList>("devices");
        QTest::addColumn<QStringList>("expected");
        // ttyS0..ttyS31 take 1..32 and ttyUSBn takes 33+n; ttyACM2 at 67 puts ttyACMn at 65+n.
        QTest::newRow("fixed ranges")
            << QStringList{}
            << QStringList{u"/dev/ttyACM2"_s, u"/dev/ttyUSB0"_s, u"/dev/ttyS31"_s, u"/dev/ttyS0"_s}
            << QStringList{u"1=/dev/ttyS0"_s, u"32=/dev/ttyS31"_s, u"33=/dev/ttyUSB0"_s, u"67=/dev/ttyACM2"_s};
        // Anything outside the fixed ranges, ttyUSB32 included, takes numbers from 97 up in
        // natural order, so ttyAMA2 comes before ttyAMA10.
        QTest::newRow("other kinds in natural order")
            << QStringList{}
            << QStringList{u"/dev/ttyAMA10"_s, u"/dev/ttyUSB32"_s, u"/dev/ttyAMA2"_s, u"/dev/rfcomm0"_s}
            << QStringList{u"97=/dev/rfcomm0"_s, u"98=/dev/ttyAMA2"_s, u"99=/dev/ttyAMA10"_s, u"100=/dev/ttyUSB32"_s};
        // Leading zeros, a number past the fixed range and a lowercase kind name all make a device
        // one of the other kinds.
        QTest::newRow("odd spellings are other kinds")
            << QStringList{} << QStringList{u"/dev/ttyS00"_s, u"/dev/ttyS01"_s, u"/dev/ttyUSB100"_s, u"/dev/ttyusb0"_s}
            << QStringList{u"97=/dev/ttyS00"_s, u"98=/dev/ttyS01"_s, u"99=/dev/ttyUSB100"_s, u"100=/dev/ttyusb0"_s};
        // A link owns its number: ttyUSB0 loses 33 to /dev/pts/4 and moves to 97, while ttyUSB1
        // keeps 34.
        QTest::newRow("link takes a device's number")
            << QStringList{u"33=/dev/pts/4"_s} << QStringList{u"/dev/ttyUSB1"_s, u"/dev/ttyUSB0"_s}
            << QStringList{u"33=/dev/pts/4"_s, u"34=/dev/ttyUSB1"_s, u"97=/dev/ttyUSB0"_s};
        // The empty path of "1=" still holds number 1, which pushes ttyS0 to 97 while ttyS1 keeps
        // 2.
        QTest::newRow("dangling link keeps its number")
            << QStringList{u"1="_s} << QStringList{u"/dev/ttyS0"_s, u"/dev/ttyS1"_s}
            << QStringList{u"2=/dev/ttyS1"_s, u"97=/dev/ttyS0"_s};
        // A device reached through a link is not numbered again, and a repeat in the device list
        // adds nothing.
        QTest::newRow("linked device listed once")
            << QStringList{u"5=/dev/ttyUSB0"_s} << QStringList{u"/dev/ttyUSB0"_s, u"/dev/ttyUSB0"_s}
            << QStringList{u"5=/dev/ttyUSB0"_s};
        // The device keeps 3, number 7 is dropped, and 33 stays unused because the device already
        // has a link.
        QTest::newRow("two links to one device: the lower number")
            << QStringList{u"7=/dev/ttyUSB0"_s, u"3=/dev/ttyUSB0"_s}
            << QStringList{u"/dev/ttyUSB0"_s, u"/dev/ttyUSB1"_s}
            << QStringList{u"3=/dev/ttyUSB0"_s, u"34=/dev/ttyUSB1"_s};
        // Other kinds start at 97 but skip numbers taken by links, dangling ones too, so ttyAMA0
        // gets 99.
        QTest::newRow("shared numbers skip links")
            << QStringList{u"97=/dev/pts/1"_s, u"98="_s} << QStringList{u"/dev/ttyAMA0"_s}
            << QStringList{u"97=/dev/pts/1"_s, u"99=/dev/ttyAMA0"_s};
    }
    void numbering()
    {
        QFETCH(QStringList, links);
        QFETCH(QStringList, devices);
        QFETCH(QStringList, expected);
        QCOMPARE(Lines(NumberPorts(Table(links), devices)), expected);
        // The same devices listed in another order get the same numbers.
        std::reverse(devices.begin(), devices.end());
        QCOMPARE(Lines(NumberPorts(Table(links), devices)), expected);
    }

    void describeDevice_data()
    {
        QTest::addColumn<QString>("system");
        QTest::addColumn<QString>("expected");
        // The system text is trimmed and joined to the path with " - "; an empty one leaves the
        // path alone.
        QTest::newRow("described") << "FT232R USB UART" << "FT232R USB UART - /dev/ttyUSB0";
        QTest::newRow("padded") << " FT232R USB UART " << "FT232R USB UART - /dev/ttyUSB0";
        QTest::newRow("none") << "" << "/dev/ttyUSB0";
    }
    void describeDevice()
    {
        QFETCH(QString, system);
        QFETCH(QString, expected);
        QCOMPARE(DescribeDevice(QStringLiteral("/dev/ttyUSB0"), system), expected);
    }

    void readLinks()
    {
        // TPty gives a real terminal device to point links at; an empty Slave() means none could
        // be made.
        TPty pty;
        QVERIFY(!pty.Slave().isEmpty());
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const auto link = [&dir](const QString &ATarget, const QString &AName) {
            QVERIFY(QFile::link(ATarget, dir.filePath(AName)));
        };
        link(pty.Slave(), QStringLiteral("com2"));
        link(dir.filePath(QStringLiteral("com2")), QStringLiteral("Com5")); // a link to a link
        link(QStringLiteral("/dev/null"), QStringLiteral("COM4"));
        link(pty.Slave(), QStringLiteral("com4")); // COM4 sorts first and counts
        // COM7 points at a file that never exists, so its number stays with an empty path.
        link(dir.filePath(QStringLiteral("gone")), QStringLiteral("COM7"));
        // coma, com0, com99999999999 and com6.bak are all left out of the table.
        link(pty.Slave(), QStringLiteral("coma"));
        link(pty.Slave(), QStringLiteral("com0"));
        link(pty.Slave(), QStringLiteral("com99999999999"));
        link(pty.Slave(), QStringLiteral("com6.bak"));
        // A plain file named com3 still yields number 3, but with an empty path.
        QFile plain(dir.filePath(QStringLiteral("com3")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();

        // Names match regardless of case and a chain of links resolves to its final target, so
        // Com5 ends at the pseudo-terminal through com2.
        QCOMPARE(Lines(ReadPortLinks(dir.path())),
                 (QStringList{u"2="_s + pty.Slave(), u"3="_s, u"4=/dev/null"_s, u"5="_s + pty.Slave(), u"7="_s}));
        // A folder that does not exist gives an empty table rather than an error.
        QVERIFY(ReadPortLinks(dir.filePath(QStringLiteral("missing"))).isEmpty());
    }

    // The system's list collected ahead serves the next listing while it is
    // young enough, once; the user's links are read at the listing itself.
    void collectAhead_data()
    {
        QTest::addColumn<int>("usableForMs");
        QTest::addColumn<bool>("failsAhead");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("asked");
        const QStringList first{u"9=/dev/pts/4"_s, u"33=/dev/ttyUSB0"_s};
        const QStringList second{u"9=/dev/pts/4"_s, u"33=/dev/ttyUSB0"_s, u"34=/dev/ttyUSB1"_s};
        // 3600000 ms is one hour, so the early list is still usable; 0 ms makes it stale at once.
        QTest::newRow("young enough") << 3600000 << false << first << 1;
        QTest::newRow("too old") << 0 << false << second << 2;
        // The first call throws, so the listing has to call again and sees two adapters.
        QTest::newRow("collection failed") << 3600000 << true << second << 2;
    }

    void collectAhead()
    {
        QFETCH(int, usableForMs);
        QFETCH(bool, failsAhead);
        QFETCH(QStringList, expected);
        QFETCH(int, asked);
        TPty pty;
        QVERIFY(!pty.Slave().isEmpty());
        // The real user link folder is used; removing com9 first keeps a link left by an earlier
        // run from changing the numbers.
        QVERIFY(QDir().mkpath(PortLinkFolder()));
        const QString link = PortLinkFolder() + QStringLiteral("/com9");
        QFile::remove(link);
        std::atomic<int> calls{0};
        // Call N returns ttyUSB0 through ttyUSB(N-1), so the number of adapters in a table shows
        // which call produced it.
        TLinuxPortTables tables([&calls, failsAhead] {
            // Each call finds one adapter more than the one before.
            const int call = ++calls;
            if (call == 1 && failsAhead)
                throw std::runtime_error("udev failed");
            QList<TSystemPort> ports;
            for (int i = 0; i < call; ++i)
                ports.append({QStringLiteral("/dev/ttyUSB%1").arg(i), QStringLiteral("USB adapter")});
            return ports;
        });
        tables.CollectAhead(std::chrono::milliseconds(usableForMs));
        QVERIFY(QFile::link(pty.Slave(), link)); // made after the collection started
        // replaceInStrings puts the pseudo-terminal's real path into the expected rows; com9 shows
        // up although it was made after CollectAhead, so links are read at the listing.
        QCOMPARE(Lines(tables.DevicePaths()), expected.replaceInStrings(u"/dev/pts/4"_s, pty.Slave()));
        QCOMPARE(calls.load(), asked);
        // The ahead collection serves only once: this second listing makes exactly one more call,
        // number asked+1, whose asked+1 adapters plus com9 give asked+2 lines; for "young enough"
        // that is 2 adapters and the link, 3 lines.
        QCOMPARE(Lines(tables.Descriptions(tables.DevicePaths())).size(), asked + 2); // asked anew
        QCOMPARE(calls.load(), asked + 1);
        QVERIFY(QFile::remove(link));
    }

    // A pseudo-terminal registered as COM9 by a link in the user's folder.
    void linkedPseudoTerminal()
    {
        TPty pty;
        QVERIFY(!pty.Slave().isEmpty());
        QVERIFY(QDir().mkpath(PortLinkFolder()));
        const QString link = PortLinkFolder() + QStringLiteral("/com9");
        QVERIFY(QFile::link(pty.Slave(), link));

        TSerialPortList list;
        TPortEntries entries;
        list.GetAvailablePorts(entries);
        // The list shows a linked device as its path followed by the link's COM name in brackets.
        const QString friendly = pty.Slave() + QStringLiteral(" (COM9)");
        const auto found = std::find_if(entries.cbegin(), entries.cend(),
                                        [&](const TPortEntry &e) { return e.Text == friendly; });
        QVERIFY2(found != entries.cend(), qPrintable(friendly));
        TSerialPort *port = found->Port;
        // The description equals the bare path, the form DescribeDevice gives for an empty system
        // text.
        QCOMPARE(port->DevicePath(), pty.Slave());
        QCOMPARE(port->PortDescription(), pty.Slave());
        QCOMPARE(PortDevicePath(QStringLiteral("COM9")), pty.Slave());
        QVERIFY(port->IsAccessable());
        QVERIFY(!port->Connected());

        {
            // Another holder, opening the way the program's serial line does.
            QSerialPort holder(pty.Slave());
            // While another opener holds the device, the port reports itself inaccessible and
            // connecting raises ESerialPort naming the friendly text.
            QVERIFY(holder.open(QIODevice::ReadWrite));
            QVERIFY(!port->IsAccessable());
            try {
                port->SetConnected(true);
                QFAIL("opened a port held by another");
            } catch (const ESerialPort &e) {
                QCOMPARE(e.Message(), friendly + QStringLiteral(" is not accessible"));
            }
            // Asked with true, the refreshed list leaves out the held port entirely.
            list.GetPortsFriendly(entries, true);
            QVERIFY(std::none_of(entries.cbegin(), entries.cend(),
                                 [port](const TPortEntry &e) { return e.Port == port; }));
        }
        // Closing the holder at the end of the scope makes the port accessible again.
        QVERIFY(port->IsAccessable());

        // Held by this port, nobody else gets it.
        port->SetConnected(true);
        // A port stays accessible to itself while it holds the device, yet a second opener is shut
        // out until it disconnects.
        QVERIFY(port->IsAccessable());
        QSerialPort other(pty.Slave());
        QVERIFY(!other.open(QIODevice::ReadWrite));
        port->SetConnected(false);
        QVERIFY(other.open(QIODevice::ReadWrite));
        other.close();

        // With SetDontUseSetupAPI(true) the lookup by name still returns the same port object, and
        // its friendly name is just COM9.
        list.SetDontUseSetupAPI(true);
        QVERIFY(list.GetPortByName(QStringLiteral("COM9")) == port);
        QCOMPARE(port->FriendlyName(), QStringLiteral("COM9"));

        // Unlinked while held open: the refresh destroys the port and so
        // lets the device go.
        port->SetConnected(true);
        // The port is connected when its link goes; IsAvailable refreshes the list, which destroys
        // the port, so another opener gets the device and COM9 no longer resolves. The port
        // pointer is not used after this.
        QVERIFY(QFile::remove(link));
        QVERIFY(!list.IsAvailable(QStringLiteral("COM9")));
        QVERIFY(other.open(QIODevice::ReadWrite));
        QVERIFY_THROWS_EXCEPTION(ESerialPort, PortDevicePath(QStringLiteral("COM9")));
    }
};

QTEST_GUILESS_MAIN(TestLinuxPorts)
#include "tst_linuxports.moc"
