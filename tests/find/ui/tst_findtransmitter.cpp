// The Find Transmitter window against several simulated transmitters at once,
// each linked as a COM port: the table's outcomes, the offer of the one port
// that answered, the choice among several, and a stop in the middle.
#include "find/ui/FindTransmitterForm.h"
#include "support/PortFree.h"
#include "serial/PortLinks.h"
#include "windows/ShellFixture.h"
#include "support/SimulatorProcess.h"
#include "model/TextTools.h"

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// A link comN to APath in the port links folder: the port list shows APath as COMN.
bool Link(const QString &APath, int ANumber)
{
    const QString link = PortLinkFolder() + QStringLiteral("/com%1").arg(ANumber);
    QFile::remove(link);
    return QDir().mkpath(PortLinkFolder()) && QFile::link(APath, link);
}

QList<TProbePort> Ports(int AFirst, int ALast)
{
    QList<TProbePort> ports;
    for (int number = AFirst; number <= ALast; ++number)
        ports.append({QStringLiteral("COM%1").arg(number), QStringLiteral("adapter %1").arg(number)});
    return ports;
}

// The table as "port speed outcome" lines, per port in arrival order.
QMap<QString, QStringList> TableRows(const QTableWidget &ATable)
{
    QMap<QString, QStringList> rows;
    for (int row = 0; row < ATable.rowCount(); ++row)
        rows[ATable.item(row, 0)->text()] << ATable.item(row, 2)->text() + u' ' + ATable.item(row, 3)->text();
    return rows;
}

// The window on the main window, as the program opens it, taking the port
// it is given into the work file.
struct TFindFixture : TShellFixture {
    TFindTransmitterForm Window;

    explicit TFindFixture(const QList<TProbePort> &APorts)
        : Window([APorts] { return APorts; },
                 [this](const QString &APort, int ABaudRate) { Form->UsePort(APort, ABaudRate); }, Form.get())
    {
    }

    QTableWidget *Table() const { return Window.findChild<QTableWidget *>(u"FindTransmitterTable"_s); }
    QPushButton *Button(const QString &AName) const { return Window.findChild<QPushButton *>(AName); }
    QString State() const { return Window.findChild<QLabel *>(u"FindTransmitterState"_s)->text(); }
    // The search has ended and its end has been taken (the offer asked).
    bool WaitEnd() const
    {
        return QTest::qWaitFor([this] { return !Window.Searching() && State() != FindTransmitter_ProbingStr; }, 60000);
    }
};

} // namespace

class TestFindTransmitter : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { CreateFlags(); }

    // One transmitter at 1200 bit/s among a silent line, an adapter that only
    // echoes, a line that garbles and an adapter that was pulled: the table
    // in the selected language, the offer of the one that answered, taken.
    void oneAnswersAndIsOffered_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << QStringLiteral("english");
        QTest::newRow("Bulgarian") << QStringLiteral("bulgarian");
    }

    void oneAnswersAndIsOffered()
    {
        QFETCH(QString, language);
        TSimulatorProcess at1200({u"--baud"_s, u"1200"_s, u"--as"_s, u"COM61"_s});
        TSimulatorProcess echoing({u"--baud"_s, u"9600"_s, u"--echo"_s, u"--as"_s, u"COM62"_s});
        TSimulatorProcess silent({u"--baud"_s, u"9600"_s, u"--as"_s, u"COM63"_s});
        TSimulatorProcess garbling({u"--baud"_s, u"9600"_s, u"--as"_s, u"COM64"_s});
        for (TSimulatorProcess *sim : {&at1200, &echoing, &silent, &garbling})
            QVERIFY(!sim->Path().isEmpty());
        QCOMPARE(echoing.Command("silent always"), QByteArray("ok"));
        QCOMPARE(silent.Command("silent always"), QByteArray("ok"));
        QCOMPARE(garbling.Command("garbage always"), QByteArray("ok"));
        QVERIFY(Link(u"/dev/velmor-pulled-adapter"_s, 65));

        TFindFixture f(Ports(61, 65));
        SelectLanguage(language);
        f.Form->UpdateResources();
        f.Window.UpdateResources();
        f.Dialogs->Answers = {TShellDialogs::daYes};
        f.Window.show();
        f.Window.Search();
        QVERIFY(f.Window.Searching());
        QCOMPARE(f.Button(u"FindTransmitterStopClose"_s)->text().remove(u'&'),
                 QString(FindTransmitter_StopButtonStr).remove(u'&'));
        QVERIFY(f.WaitEnd());

        const auto row = [](int ASpeed, const QString &AOutcome) -> QString {
            return (ASpeed ? FormatText(FindTransmitter_SpeedStr, {QString::number(ASpeed)}) : u"–"_s) + u' '
                   + AOutcome;
        };
        const QMap<QString, QStringList> expected{
            {u"COM61"_s, {row(9600, FindTransmitter_GarbledStr), row(1200, FindTransmitter_AnsweredStr)}},
            {u"COM62"_s, {row(9600, FindTransmitter_EchoOnlyStr), row(1200, FindTransmitter_EchoOnlyStr)}},
            {u"COM63"_s, {row(9600, FindTransmitter_SilentStr), row(1200, FindTransmitter_SilentStr)}},
            {u"COM64"_s, {row(9600, FindTransmitter_GarbledStr), row(1200, FindTransmitter_GarbledStr)}},
            {u"COM65"_s, {row(0, FindTransmitter_VanishedStr)}},
        };
        QCOMPARE(TableRows(*f.Table()), expected);

        QCOMPARE(f.Dialogs->Questions, QStringList{FormatText(FindTransmitter_UseQuestionStr, {u"COM61"_s, u"1200"_s})});
        QCOMPARE(Configuration->ComPort->Value(), u"COM61"_s);
        QCOMPARE(Configuration->BaudRate->Value(), u"1200 bps"_s);
        QVERIFY(Configuration->Modified());
        QCOMPARE(f.State(), FormatText(FindTransmitter_UsedStr, {u"COM61"_s, u"1200"_s}));
        QCOMPARE(f.Button(u"FindTransmitterStopClose"_s)->text().remove(u'&'),
                 QString(FindTransmitter_CloseButtonStr).remove(u'&'));
        for (int number = 61; number <= 64; ++number)
            QVERIFY2(PortFree(QStringLiteral("COM%1").arg(number)), qPrintable(QString::number(number)));
        // Readings only: nothing was written into any transmitter.
        for (TSimulatorProcess *sim : {&at1200, &echoing, &silent, &garbling})
            for (const QString &request : WithoutRepeats(sim->Requests()))
                QVERIFY2(request == u"inp"_s || request == u"нещо грешно"_s, qPrintable(request));
    }

    // The offer declined, and with several transmitters none is offered:
    // the person picks a row and takes it.
    void severalAnswerAndOneIsPicked()
    {
        TSimulatorProcess first({u"--baud"_s, u"9600"_s, u"--as"_s, u"COM66"_s});
        TSimulatorProcess second({u"--baud"_s, u"1200"_s, u"--as"_s, u"COM67"_s});
        QVERIFY(!first.Path().isEmpty());
        QVERIFY(!second.Path().isEmpty());
        TFindFixture f(Ports(66, 67));
        f.Window.show();
        f.Window.Search();
        QVERIFY(f.WaitEnd());
        QVERIFY(f.Dialogs->Questions.isEmpty());
        QCOMPARE(f.State(), FindTransmitter_SeveralAnsweredStr);
        QVERIFY(!Configuration->Modified());

        QPushButton *use = f.Button(u"FindTransmitterUse"_s);
        int answered = -1;
        for (int row = 0; row < f.Table()->rowCount(); ++row) {
            f.Table()->selectRow(row);
            const bool isAnswer = f.Table()->item(row, 3)->text() == FindTransmitter_AnsweredStr;
            QCOMPARE(use->isEnabled(), isAnswer);
            if (isAnswer && f.Table()->item(row, 0)->text() == u"COM67"_s)
                answered = row;
        }
        QVERIFY(answered >= 0);
        f.Table()->selectRow(answered);
        use->click();
        QCOMPARE(Configuration->ComPort->Value(), u"COM67"_s);
        QCOMPARE(Configuration->BaudRate->Value(), u"1200 bps"_s);
        QVERIFY(Configuration->Modified());
    }

    // Stop in the middle: every port is closed at once, nothing more comes,
    // nothing is offered; closing the window during a search stops it too.
    void stopClosesEveryPort()
    {
        TSimulatorProcess silent({u"--baud"_s, u"9600"_s, u"--as"_s, u"COM68"_s});
        TSimulatorProcess answering({u"--baud"_s, u"1200"_s, u"--as"_s, u"COM69"_s});
        QVERIFY(!silent.Path().isEmpty());
        QVERIFY(!answering.Path().isEmpty());
        QCOMPARE(silent.Command("silent always"), QByteArray("ok"));
        TFindFixture f(Ports(68, 69));
        f.Window.show();
        f.Window.Search();
        // The probes are out on both lines.
        QVERIFY(QTest::qWaitFor([&] { return !silent.Requests().isEmpty() && !answering.Requests().isEmpty(); },
                                TSimulatorProcess::GiveUpMs));
        QVERIFY(f.Window.Searching());
        f.Button(u"FindTransmitterStopClose"_s)->click();
        QVERIFY(!f.Window.Searching());
        QCOMPARE(f.State(), FindTransmitter_StoppedStr);
        QVERIFY(PortFree(u"COM68"_s));
        QVERIFY(PortFree(u"COM69"_s));
        const int rows = f.Table()->rowCount();
        QTest::qWait(3 * ResponseTimeoutMs);
        QCOMPARE(f.Table()->rowCount(), rows);
        QVERIFY(f.Dialogs->Questions.isEmpty());

        f.Window.Search();
        QVERIFY(f.Window.Searching());
        f.Window.close();
        QVERIFY(!f.Window.Searching());
        QVERIFY(PortFree(u"COM68"_s));
        QVERIFY(PortFree(u"COM69"_s));
    }
};

QTEST_MAIN(TestFindTransmitter)
#include "tst_findtransmitter.moc"
