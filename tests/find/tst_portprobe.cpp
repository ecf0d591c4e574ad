// The port probe end to end: several simulated transmitters at once, each on
// a pseudo-terminal of its own and linked as a COM port, as a technician's
// machine has several adapters.
#include "serial/ComPort.h"
#include "support/PortFree.h"
#include "serial/PortLinks.h"
#include "find/PortProbe.h"
#include "l10n/Resources.h"
#include "support/Pty.h"
#include "support/SimulatorProcess.h"

#include <QtTest>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(TProbeOutcome)

namespace {

// The rows of one port, as "speed outcome".
using TRowsByPort = QMap<QString, QStringList>;

QString RowText(const TProbeRow &ARow)
{
    return QStringLiteral("%1 %2").arg(ARow.BaudRate).arg(ProbeOutcomeText(ARow.Outcome));
}

// A link comN to APath in the port links folder: the port list shows APath as COMN.
bool Link(const QString &APath, int ANumber)
{
    const QString link = PortLinkFolder() + QStringLiteral("/com%1").arg(ANumber);
    QFile::remove(link);
    return QDir().mkpath(PortLinkFolder()) && QFile::link(APath, link);
}

// Raw settings on the slave, held open as a device that stays connected:
// what the probe must leave as it found.
struct THeldPty {
    TPty Pty;
    int Held = -1;
    termios Before{};

    THeldPty()
    {
        Held = ::open(Pty.Slave().toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (Held < 0)
            return;
        tcgetattr(Held, &Before);
        cfmakeraw(&Before);
        tcsetattr(Held, TCSANOW, &Before);
        tcgetattr(Held, &Before);
    }
    ~THeldPty()
    {
        if (Held >= 0)
            ::close(Held);
    }
    bool AsFound() const
    {
        termios now{};
        return tcgetattr(Held, &now) == 0 && now.c_iflag == Before.c_iflag && now.c_cflag == Before.c_cflag
            && now.c_lflag == Before.c_lflag && now.c_oflag == Before.c_oflag
            && cfgetospeed(&now) == cfgetospeed(&Before) && now.c_cc[VMIN] == Before.c_cc[VMIN];
    }
};

} // namespace

class TestPortProbe : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { SelectLanguage(LanguageID[0]); }

    // Every kind of line at once: the table's rows per port, in speed order,
    // and the answer's input type.
    void scanOfEveryKindOfLine()
    {
        TSimulatorProcess at9600({u"--baud"_s, u"9600"_s, u"--as"_s, u"COM41"_s});
        TSimulatorProcess at1200({u"--baud"_s, u"1200"_s, u"--as"_s, u"COM42"_s});
        TSimulatorProcess echoing({u"--baud"_s, u"9600"_s, u"--echo"_s, u"--as"_s, u"COM43"_s});
        TSimulatorProcess silent({u"--baud"_s, u"9600"_s, u"--as"_s, u"COM44"_s});
        TSimulatorProcess garbling({u"--baud"_s, u"9600"_s, u"--as"_s, u"COM45"_s});
        for (TSimulatorProcess *sim : {&at9600, &at1200, &echoing, &silent, &garbling})
            QVERIFY(!sim->Path().isEmpty());
        QCOMPARE(silent.Command("silent always"), QByteArray("ok"));
        QCOMPARE(garbling.Command("garbage always"), QByteArray("ok"));
        QVERIFY(Link(QStringLiteral("/dev/velmor-unplugged-adapter"), 46));

        QList<TProbePort> ports;
        for (int number = 41; number <= 46; ++number)
            ports.append({QStringLiteral("COM%1").arg(number), QString()});
        TRowsByPort rows;
        QString inputType;
        bool done = false;
        TPortScan scan(
            ports,
            [&](const TProbeRow &ARow) {
                QVERIFY(!done);
                rows[ARow.Port.Name] << RowText(ARow);
                if (ARow.Answered())
                    inputType = ARow.Detail;
            },
            [&] { done = true; });
        scan.Start();
        QTRY_VERIFY_WITH_TIMEOUT(done, 60000);
        QVERIFY(!scan.Running());

        const TRowsByPort expected{
            {QStringLiteral("COM41"), {QStringLiteral("9600 answered")}},
            {QStringLiteral("COM42"), {QStringLiteral("9600 garbled"), QStringLiteral("1200 answered")}},
            {QStringLiteral("COM43"), {QStringLiteral("9600 answered with echo")}},
            {QStringLiteral("COM44"), {QStringLiteral("9600 silent"), QStringLiteral("1200 silent")}},
            {QStringLiteral("COM45"), {QStringLiteral("9600 garbled"), QStringLiteral("1200 garbled")}},
            {QStringLiteral("COM46"), {QStringLiteral("0 vanished")}},
        };
        QCOMPARE(rows, expected);
        QCOMPARE(inputType, QStringLiteral("pt100")); // by its symbol: no configuration names it here
        // Readings only: the echo probe and the input type, nothing written.
        for (TSimulatorProcess *sim : {&at9600, &at1200, &echoing, &silent, &garbling}) {
            const QStringList requests = WithoutRepeats(sim->Requests());
            for (const QString &request : requests)
                QVERIFY2(request == QStringLiteral("inp") || request == QStringLiteral("нещо грешно"),
                         qPrintable(requests.join(QLatin1Char('|'))));
        }
        for (int number = 41; number <= 45; ++number)
            QVERIFY2(PortFree(QStringLiteral("COM%1").arg(number)), qPrintable(QString::number(number)));
    }

    // A port another program holds is reported busy and not disturbed.
    void busyPort()
    {
        TSimulatorProcess sim({u"--baud"_s, u"0"_s});
        QVERIFY(!sim.Path().isEmpty());
        TComPort other;
        other.SetPort(sim.Path());
        other.SetConnected(true);
        QList<TProbeRow> rows;
        bool done = false;
        TPortScan scan({{sim.Path(), QString()}}, [&](const TProbeRow &ARow) { rows << ARow; }, [&] { done = true; });
        scan.Start();
        QTRY_VERIFY_WITH_TIMEOUT(done, 30000);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].Outcome, TProbeOutcome::Busy);
        QCOMPARE(rows[0].BaudRate, 0);
        QVERIFY(other.Connected());
        QCOMPARE(sim.Requests(), QStringList());
    }

    // Cancel in the middle of the scan: every port is closed at once, with
    // the settings it had, and nothing more is reported.
    void cancelClosesEveryPort()
    {
        TSimulatorProcess silent({u"--baud"_s, u"9600"_s, u"--as"_s, u"COM47"_s});
        QVERIFY(!silent.Path().isEmpty());
        QCOMPARE(silent.Command("silent always"), QByteArray("ok"));
        THeldPty held;
        QVERIFY(held.Held >= 0);
        int rows = 0;
        bool done = false;
        TPortScan scan({{QStringLiteral("COM47"), QString()}, {held.Pty.Slave(), QString()}},
                       [&](const TProbeRow &) { ++rows; }, [&] { done = true; });
        scan.Start();
        QVERIFY(scan.Running());
        // The echo probe reached the line: the port is open and waits.
        QByteArray probe;
        QTRY_VERIFY_WITH_TIMEOUT((probe += held.Pty.Read(13 - probe.size(), 0)).size() == 13,
                                 TSimulatorProcess::GiveUpMs);
        scan.Cancel();
        QVERIFY(!scan.Running());
        QVERIFY(held.AsFound());
        QVERIFY(PortFree(QStringLiteral("COM47")));
        QVERIFY(PortFree(held.Pty.Slave()));
        // Longer than a probe's answer time-out: nothing follows the cancel.
        QTest::qWait(3 * ResponseTimeoutMs);
        QCOMPARE(rows, 0);
        QVERIFY(!done);
        QVERIFY(held.AsFound());
    }
};

QTEST_GUILESS_MAIN(TestPortProbe)
#include "tst_portprobe.moc"
