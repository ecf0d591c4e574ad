/*
 * Tests a port list that builds numbered port objects from two replaceable tables: device paths,
 * and descriptions looked up for those paths. init hands a fake set of tables to a new list. Every
 * test but the name check first sets which port numbers are present with Plug, then calls Update,
 * a lookup or an entry builder. The checks cover name parsing, numeric order, keeping the same
 * port object across updates, plain names when descriptions are off or fail, and which lookups
 * refresh the list and which leave it alone.
 */
#include "serial/SerialPortList.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// A platform that reports whatever the test sets.
class TFakeTables : public TPortTables {
public:
    // Port number to device path, returned unchanged by DevicePaths.
    TPortTable Paths;
    // Descriptions per port number; Descriptions reads only the numbers it is asked about.
    TPortTable Texts;
    // When set, Descriptions throws instead of answering, so a test can check that ports are still
    // listed by name alone.
    bool FailDescriptions = false;

    TPortTable DevicePaths() override { return Paths; }
    // Builds a table keyed by each number in APaths, taking the text from Texts, or a
    // default-constructed value where Texts has no entry for that number.
    TPortTable Descriptions(const TPortTable &APaths) override
    {
        if (FailDescriptions)
            throw Exception(QStringLiteral("device database unreadable"));
        TPortTable table;
        for (auto it = APaths.cbegin(); it != APaths.cend(); ++it)
            table.insert(it.key(), Texts.value(it.key()));
        return table;
    }

    // Ports present: number -> "/dev/fake<n>", described as "Adapter <n>".
    void Plug(const QList<int> &ANumbers, const QString &ATextPrefix = QStringLiteral("Adapter"))
    {
        // Both tables are cleared first, so each Plug replaces the set of present ports instead of
        // adding to it, and any number left out counts as unplugged.
        Paths.clear();
        Texts.clear();
        for (int n : ANumbers) {
            // Example: Plug({10, 2}) stores /dev/fake10 and /dev/fake2 with the texts "Adapter 10"
            // and "Adapter 2" under keys 10 and 2.
            Paths.insert(n, QStringLiteral("/dev/fake%1").arg(n));
            Texts.insert(n, QStringLiteral("%1 %2").arg(ATextPrefix).arg(n));
        }
    }
};

class TestSerialPortList : public QObject {
    Q_OBJECT

    TFakeTables *FTables = nullptr;
    // Owns the list, and the list owns the tables, so FTables stays valid only while FList lives.
    std::unique_ptr<TSerialPortList> FList;

    // Collects port numbers in the list's own item order, so comparing the result with a sorted
    // list checks the ordering.
    static QList<int> Numbers(const TSerialPortList &AList)
    {
        QList<int> numbers;
        for (int i = 0; i < AList.Count(); ++i)
            numbers << AList.Items(i)->PortNumber();
        return numbers;
    }

private Q_SLOTS:
    void init()
    {
        // Each test function gets fresh tables and a fresh list, so no port objects carry over
        // from one test to the next. The raw pointer is taken before the unique_ptr is moved away.
        auto tables = std::make_unique<TFakeTables>();
        FTables = tables.get();
        FList = std::make_unique<TSerialPortList>(std::move(tables));
    }

    void checkPortName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("number"); // 0: invalid
        QTest::newRow("COM3") << "COM3" << 3;
        QTest::newRow("COM10") << "COM10" << 10;
        QTest::newRow("COM256") << "COM256" << 256;
        // A leading zero is accepted and read as 7.
        QTest::newRow("leading zero") << "COM07" << 7;
        QTest::newRow("lower case") << "com3" << 0;
        QTest::newRow("mixed case") << "Com3" << 0;
        QTest::newRow("no number") << "COM" << 0;
        QTest::newRow("trailing letter") << "COM1x" << 0;
        QTest::newRow("negative") << "COM-1" << 0;
        QTest::newRow("plus sign") << "COM+1" << 0;
        QTest::newRow("zero") << "COM0" << 0;
        QTest::newRow("space inside") << "COM 1" << 0;
        QTest::newRow("leading space") << " COM1" << 0;
        QTest::newRow("trailing space") << "COM1 " << 0;
        // A number too large for an int is refused instead of being wrapped.
        QTest::newRow("overflow") << "COM99999999999" << 0;
        QTest::newRow("path") << "/dev/ttyS0" << 0;
        QTest::newRow("empty") << "" << 0;
    }
    void checkPortName()
    {
        QFETCH(QString, name);
        QFETCH(int, number);
        // Valid rows compare the number returned. Invalid rows must throw ESerialPort with the
        // name quoted in the message, and reaching QFAIL means nothing was thrown.
        if (number > 0) {
            QCOMPARE(TSerialPort::CheckPortName(name), number);
            return;
        }
        try {
            TSerialPort::CheckPortName(name);
            QFAIL("an invalid name passed");
        } catch (const ESerialPort &e) {
            QCOMPARE(e.Message(), QStringLiteral("\"%1\" is not valid port name").arg(name));
        }
    }

    void numericOrderAfterMerges()
    {
        // The first Update creates COM10 and the second adds 2 and 1. The list must insert them in
        // numeric order, not append them.
        FTables->Plug({10});
        FList->Update();
        FTables->Plug({10, 2, 1});
        FList->Update();
        // Starts with a stale entry to show that GetPortsFriendly replaces the contents. With
        // false, ports are listed whether or not they can be opened, unlike the true call in
        // unopenablePortIsNotAccessible.
        TPortEntries entries{{QStringLiteral("stale"), nullptr}};
        FList->GetPortsFriendly(entries, false);
        QStringList texts;
        for (const TPortEntry &e : entries) {
            texts << e.Text;
            QCOMPARE(e.Text, e.Port->FriendlyName());
        }
        // Numeric order puts COM10 last, where text order would put it before COM2.
        QCOMPARE(texts, (QStringList{u"Adapter 1 (COM1)"_s, u"Adapter 2 (COM2)"_s, u"Adapter 10 (COM10)"_s}));
        QCOMPARE(entries.at(2).Port->DevicePath(), QStringLiteral("/dev/fake10"));
    }

    void mergeKeepsSurvivors_data()
    {
        QTest::addColumn<QList<int>>("before");
        QTest::addColumn<QList<int>>("after");
        QTest::newRow("one unplugged in the middle") << QList<int>{1, 3, 5} << QList<int>{1, 5};
        QTest::newRow("two neighbours unplugged") << QList<int>{1, 2, 3, 4} << QList<int>{1, 4};
        QTest::newRow("first unplugged, one plugged") << QList<int>{1, 2} << QList<int>{2, 7};
        QTest::newRow("new one in between") << QList<int>{3, 9} << QList<int>{3, 4, 9};
        QTest::newRow("all unplugged") << QList<int>{1, 2} << QList<int>{};
        QTest::newRow("none before") << QList<int>{} << QList<int>{4, 1};
    }
    void mergeKeepsSurvivors()
    {
        QFETCH(QList<int>, before);
        QFETCH(QList<int>, after);
        FTables->Plug(before);
        FList->Update();
        // Remembers the object for each number before the second update, so surviving ports can be
        // compared by pointer.
        QHash<int, TSerialPort *> objects;
        for (int i = 0; i < FList->Count(); ++i)
            objects.insert(FList->Items(i)->PortNumber(), FList->Items(i));

        // A new description prefix checks that surviving ports take the new text instead of
        // keeping the old one.
        FTables->Plug(after, QStringLiteral("Renamed"));
        FList->Update();
        QList<int> expected = after;
        // after may be unsorted, as in the "none before" row, yet the list must come out sorted.
        std::sort(expected.begin(), expected.end());
        QCOMPARE(Numbers(*FList), expected);
        for (int i = 0; i < FList->Count(); ++i) {
            TSerialPort *port = FList->Items(i);
            // Only numbers present both before and after must keep their object; newly plugged
            // ports are new objects.
            if (before.contains(port->PortNumber()))
                QCOMPARE(port, objects.value(port->PortNumber()));
            QCOMPARE(port->PortName(), TSerialPort::FormatPortName(port->PortNumber()));
            QCOMPARE(port->PortDescription(), QStringLiteral("Renamed %1").arg(port->PortNumber()));
        }
    }

    void dosNamesDropDescriptions()
    {
        FTables->Plug({1, 10});
        // With SetupAPI use off, entries show bare port names and ports carry no description.
        FList->SetDontUseSetupAPI(true);
        TPortEntries entries;
        FList->GetAvailablePorts(entries);
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries.at(0).Text, QStringLiteral("COM1"));
        QCOMPARE(entries.at(1).Text, QStringLiteral("COM10"));
        QVERIFY(entries.at(0).Port->PortDescription().isEmpty());

        // Keeps the COM10 object to show that turning descriptions back on updates the existing
        // port instead of replacing it.
        TSerialPort *kept = entries.at(1).Port;
        FList->SetDontUseSetupAPI(false);
        // No Update call: GetAvailablePorts refreshes from the tables itself.
        FList->GetAvailablePorts(entries);
        QCOMPARE(entries.at(1).Text, QStringLiteral("Adapter 10 (COM10)"));
        QCOMPARE(entries.at(1).Port, kept);
    }

    void failingDescriptionsStillListPorts()
    {
        FTables->Plug({4, 2});
        // Descriptions throws, yet both ports are listed by name, in numeric order although they
        // were plugged as 4, 2.
        FTables->FailDescriptions = true;
        TPortEntries entries;
        FList->GetAvailablePorts(entries);
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries.at(0).Text, QStringLiteral("COM2"));
        QCOMPARE(entries.at(1).Text, QStringLiteral("COM4"));
    }

    void lookupByName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("present");
        QTest::addColumn<bool>("valid");
        QTest::newRow("present") << "COM3" << true << true;
        QTest::newRow("absent") << "COM4" << false << true;
        QTest::newRow("lower case") << "com3" << false << false;
        QTest::newRow("no number") << "COM" << false << false;
        QTest::newRow("path") << "/dev/fake3" << false << false;
    }
    void lookupByName()
    {
        QFETCH(QString, name);
        QFETCH(bool, present);
        QFETCH(bool, valid);
        FTables->Plug({1, 3});
        // IsAvailable answers false for an invalid name. GetPortByName throws for it, and returns
        // null for a valid name that is absent.
        QCOMPARE(FList->IsAvailable(name), present);
        if (!valid) {
            QVERIFY_THROWS_EXCEPTION(ESerialPort, FList->GetPortByName(name));
            return;
        }
        TSerialPort *port = FList->GetPortByName(name);
        QCOMPARE(port != nullptr, present);
        if (present)
            QCOMPARE(port->PortName(), name);
    }

    void lookupRefreshesTheList()
    {
        // No Update call here: IsAvailable refreshes the list, so unplugging COM1 also empties it.
        FTables->Plug({1});
        QVERIFY(FList->IsAvailable(QStringLiteral("COM1")));
        FTables->Plug({});
        QVERIFY(!FList->IsAvailable(QStringLiteral("COM1")));
        QCOMPARE(FList->Count(), 0);
    }

    void portDevicePath_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("result"); // empty: raises
        QTest::addColumn<QString>("error");
        QTest::newRow("present") << "COM3" << "/dev/fake3" << "";
        // A device path given directly is returned unchanged.
        QTest::newRow("path as given") << "/dev/ttyUSB9" << "/dev/ttyUSB9" << "";
        QTest::newRow("absent") << "COM4" << "" << "COM4 is not present";
        // Unlike CheckPortName, this lookup accepts any letter case.
        QTest::newRow("any letter case") << "com3" << "/dev/fake3" << "";
        QTest::newRow("bad name") << "COM3x" << "" << "\"COM3x\" is not valid port name";
        QTest::newRow("empty") << "" << "" << "\"\" is not valid port name";
    }
    void portDevicePath()
    {
        QFETCH(QString, name);
        QFETCH(QString, result);
        QFETCH(QString, error);
        FTables->Plug({1, 3});
        // A row with an expected error must throw that message. A row that returns must have no
        // error text.
        try {
            QCOMPARE(FList->PortDevicePath(name), result);
            QVERIFY(error.isEmpty());
        } catch (const ESerialPort &e) {
            QCOMPARE(e.Message(), error);
        }
        // The lookup leaves the list alone: objects held by a menu stay valid.
        QCOMPARE(FList->Count(), 0);
    }

    void unopenablePortIsNotAccessible()
    {
        // COM2 is found, but it reports that it cannot be opened, so opening throws and the
        // message uses its friendly name.
        FTables->Plug({2});
        TSerialPort *port = FList->GetPortByName(QStringLiteral("COM2"));
        QVERIFY(port);
        QVERIFY(!port->IsAccessable());
        QVERIFY(!port->Connected());
        // QVERIFY_THROWS_EXCEPTION checks only the type, so a second attempt catches the exception
        // to check its message.
        QVERIFY_THROWS_EXCEPTION(ESerialPort, port->SetConnected(true));
        try {
            port->SetConnected(true);
        } catch (const ESerialPort &e) {
            QCOMPARE(e.Message(), QStringLiteral("Adapter 2 (COM2) is not accessible"));
        }
        TPortEntries entries;
        // With true, a port that cannot be opened is left out, so the result is empty.
        FList->GetPortsFriendly(entries, true);
        QVERIFY(entries.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSerialPortList)
#include "tst_serialportlist.moc"
