// The Configuration menu's submenus on their own: the port menu lists the
// ports present with the current one checked, the profiles menu applies and
// checks profiles.

#include "model/Configuration.h"
#include "shell/PortMenu.h"
#include "serial/PortTables.h"
#include "shell/ProfilesMenu.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <memory>

namespace {

// Ports present: number -> "/dev/fake<n>", described as "Adapter <n>".
class TFakeTables : public TPortTables {
public:
    // Each number goes into both tables under the same key, so a port's path and its description
    // match by number. For example, 3 gives "/dev/fake3" and "Adapter 3".
    explicit TFakeTables(const QList<int> &ANumbers)
    {
        for (int Number : ANumbers) {
            FPaths.insert(Number, QStringLiteral("/dev/fake%1").arg(Number));
            FTexts.insert(Number, QStringLiteral("Adapter %1").arg(Number));
        }
    }
    TPortTable DevicePaths() override { return FPaths; }
    // The table passed in is ignored: the descriptions come from the fixed table filled by the
    // constructor.
    TPortTable Descriptions(const TPortTable &) override { return FTexts; }

private:
    TPortTable FPaths;
    TPortTable FTexts;
};

} // namespace

class TConfigurationMenusTest : public QObject {
    Q_OBJECT

private slots:
    void portMenu_data()
    {
        QTest::addColumn<QList<int>>("ports");
        QTest::addColumn<QString>("current");
        QTest::addColumn<int>("checked");
        // "checked" is the index of the menu item that should carry the check mark, and -1 means
        // none. With ports 1, 3 and 33 and current "COM3", only index 1 is checked. "COM33" stays
        // unchecked, so the current name must match exactly, not just as a prefix.
        QTest::newRow("no port present") << QList<int>{} << "COM3" << -1;
        QTest::newRow("the current one checked") << QList<int>{1, 3, 33} << "COM3" << 1;
        QTest::newRow("no current port") << QList<int>{1, 3} << "" << -1;
        QTest::newRow("the current port is not present") << QList<int>{1, 3} << "COM7" << -1;
    }

    void portMenu()
    {
        QFETCH(QList<int>, ports);
        QFETCH(QString, current);
        QFETCH(int, checked);
        // The port list reads the fake tables, so the entries depend only on the row's numbers.
        TSerialPortList List(std::make_unique<TFakeTables>(ports));
        TPortEntries Entries;
        List.GetAvailablePorts(Entries);
        QMenu Menu;
        QString Chosen;
        const auto Choose = [&Chosen](const QString &APortName) { Chosen = APortName; };
        // Filled twice: the second filling replaces the first.
        FillPortMenu(&Menu, Entries, current, Choose);
        // If the second fill added items instead of replacing them, the count check below would
        // find twice as many actions.
        FillPortMenu(&Menu, Entries, current, Choose);
        QCOMPARE(Menu.actions().size(), ports.size());
        for (qsizetype Index = 0; Index < ports.size(); ++Index) {
            QAction *Item = Menu.actions().at(Index);
            // Menu items keep the order and the text of the port entries.
            QCOMPARE(Item->text(), Entries.at(Index).Text);
            QVERIFY(Item->isCheckable());
            QCOMPARE(Item->isChecked(), Index == checked);
            Item->trigger();
            // Triggering an item passes the port name to the callback. That name is "COM" followed
            // by the port number, not the device path.
            QCOMPARE(Chosen, QStringLiteral("COM%1").arg(ports.at(Index)));
        }
    }

    void profilesMenu()
    {
        // The configuration module is created before the menu and lives for the whole test, so
        // triggering a profile has a configuration to apply to.
        const TConfigurationModule Module;
        QMenu Menu;
        CreateProfilesMenu(&Menu);
        QStringList Captions;
        for (const QAction *Item : Menu.actions())
            Captions << Item->text();
        // The six profiles come in this order, each caption carrying an accelerator.
        QCOMPARE(Captions, (QStringList{QStringLiteral("&A"), QStringLiteral("&B"), QStringLiteral("&C"),
                                        QStringLiteral("&J"), QStringLiteral("&Y"), QStringLiteral("&Z")}));
        // Index 3 is "&J". After it is applied, the check pass must mark that item alone.
        Menu.actions().at(3)->trigger();
        ProfilesMenuCheck(&Menu);
        for (qsizetype Index = 0; Index < Menu.actions().size(); ++Index)
            QVERIFY2(Menu.actions().at(Index)->isChecked() == (Index == 3), qPrintable(Captions.at(Index)));
        // A menu whose profiles were freed applies and checks nothing.
        DestroyProfilesMenu(&Menu);
        // Freeing the profiles leaves the menu items in place. The assertions below show that they
        // stop applying and checking anything.
        QCOMPARE(Menu.actions().size(), 6);
        ProfilesMenuCheck(&Menu);
        QVERIFY(!Menu.actions().at(3)->isChecked());
        Menu.actions().at(0)->trigger();
        ProfilesMenuCheck(&Menu);
        QVERIFY(!Menu.actions().at(0)->isChecked());
    }
};

QTEST_MAIN(TConfigurationMenusTest)
#include "tst_configurationmenus.moc"
