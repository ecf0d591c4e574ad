// velmorctl find, run as a user runs it, against simulated transmitters
// linked as COM ports.
#include "serial/PortLinks.h"
#include "support/SimulatorProcess.h"

#include <QtTest>

#include <csignal>

using namespace Qt::StringLiterals;

namespace {

// Status stays -1 when the tool did not finish within 60 s or crashed, so both show up as the same
// failure.
struct TResult {
    int Status = -1;
    QStringList Lines;
    QString Err;
};

// Runs the tool named by the VELMORCTL environment variable with find and the given arguments.
// Output is split into lines with empty ones dropped, so a trailing newline adds no line.
TResult Find(const QStringList &AArgs)
{
    QProcess process;
    process.start(qEnvironmentVariable("VELMORCTL"), QStringList{QStringLiteral("find")} + AArgs);
    TResult result;
    if (!process.waitForFinished(60000))
        return result;
    result.Status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.Lines = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    result.Err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

} // namespace

class TestFindCommand : public QObject {
    Q_OBJECT

    TSimulatorProcess FAt1200{{u"--baud"_s, u"1200"_s, u"--as"_s, u"COM51"_s}};
    // Told in initTestCase to stay silent, so every speed probed on COM52 ends as silent.
    TSimulatorProcess FSilent{{u"--baud"_s, u"9600"_s, u"--as"_s, u"COM52"_s}};

private slots:
    void initTestCase()
    {
        QVERIFY(!FAt1200.Path().isEmpty());
        QVERIFY(!FSilent.Path().isEmpty());
        // The simulator replies ok when it accepts the command.
        QCOMPARE(FSilent.Command("silent always"), QByteArray("ok"));
        const QString unplugged = PortLinkFolder() + QStringLiteral("/com53");
        // Removed first because QFile::link fails when the link already exists, for example after
        // an earlier run. The link points at a device that does not exist, so COM53 is listed but
        // cannot be opened.
        QFile::remove(unplugged);
        QVERIFY(QFile::link(QStringLiteral("/dev/velmor-unplugged-adapter"), unplugged));
    }

    // The table, and the exit status: 0 when a transmitter answered.
    void table_data()
    {
        // Probed at 9600, the 1200 bit/s simulator gives garbled output; it answers at 1200. The
        // lower-case com51 given to --port is accepted. Status is 1 when no port answers.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("found at 1200 bit/s")
            << QStringList{u"--csv"_s, u"--port"_s, u"com51"_s} << 0
            << QStringList{u"port,description,speed,outcome,detail"_s, u"COM51,com51,9600,garbled,the speed is probably wrong"_s,
                           u"COM51,com51,1200,answered,Pt 100 Ohm @ 0 °C"_s};
        QTest::newRow("none answers")
            << QStringList{u"--csv"_s, u"--port"_s, u"COM52"_s, u"--port"_s, u"COM53"_s} << 1
            << QStringList{u"port,description,speed,outcome,detail"_s, u"COM52,COM52,9600,silent,"_s,
                           u"COM52,COM52,1200,silent,"_s};
    }

    void table()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QStringList, lines);
        const TResult result = Find(args);
        QCOMPARE(result.Status, status);
        // Ports are probed at once: their rows interleave, each port's in speed order.
        QStringList rows = result.Lines;
        // COM53 rows are taken out before comparing because their place among the interleaved rows
        // is not fixed. When COM53 was asked for, exactly one such row must exist, with speed -
        // and outcome vanished.
        const QStringList vanished = rows.filter(QStringLiteral("COM53,"));
        for (const QString &row : vanished)
            rows.removeOne(row);
        QCOMPARE(rows, lines);
        if (args.contains(QStringLiteral("COM53"))) {
            QCOMPARE(vanished.size(), 1);
            QVERIFY2(vanished[0].startsWith(QStringLiteral("COM53,COM53,-,vanished,")), qPrintable(vanished[0]));
        }
    }

    // Every port present, as the port list shows it, in a table for people.
    void everyPortPresent()
    {
        // Without --port, every listed port is probed and the table for people is printed. The
        // regular expression escapes the simulator's device path and expects it to be followed by
        // the COM name, the speed and answered. COM52 shows up once per speed, hence two lines.
        const TResult result = Find({});
        QCOMPARE(result.Status, 0);
        const QRegularExpression answered(QStringLiteral("^%1 \\(COM51\\) +1200  answered +Pt 100")
                                              .arg(QRegularExpression::escape(FAt1200.Path())));
        QVERIFY2(result.Lines.filter(answered).size() == 1, qPrintable(result.Lines.join(QLatin1Char('\n'))));
        QCOMPARE(result.Lines.filter(QStringLiteral("(COM52)")).size(), 2);
    }

    // A port another program holds: busy, with that program named.
    void busyPortNamesItsHolder()
    {
        QFile file(QStringLiteral("busy.trs"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Baud Rate = 1200 bps\r\n");
        file.close();
        QProcess pv;
        // pv on the same port holds it open. The first output pv writes means it is polling, and
        // only then does find run.
        pv.start(qEnvironmentVariable("VELMORCTL"), {u"pv"_s, u"busy.trs"_s, u"--port"_s, u"COM51"_s});
        QVERIFY(pv.waitForReadyRead(TSimulatorProcess::GiveUpMs)); // polling: the port is held
        const qint64 holder = pv.processId();
        const TResult result = Find({u"--csv"_s, u"--port"_s, u"COM51"_s});
        // Terminated only after find returned, so the port was held for the whole scan. find must
        // end with status 1 and a single busy row that names pv's process id.
        pv.terminate();
        QVERIFY(pv.waitForFinished(TSimulatorProcess::GiveUpMs));
        QCOMPARE(result.Status, 1);
        QCOMPARE(result.Lines.size(), 2);
        QVERIFY2(result.Lines[1].startsWith(QStringLiteral("COM51,COM51,-,busy,")), qPrintable(result.Lines[1]));
        QVERIFY2(result.Lines[1].contains(QStringLiteral("velmorctl (process %1)").arg(holder)),
                 qPrintable(result.Lines[1]));
    }

    // Ctrl+C ends the scan at once, ports closed, with exit status 1.
    void interrupted()
    {
        // The request count is taken before starting, so the wait below only sees requests from
        // this run of find.
        const qsizetype before = FSilent.Requests().size();
        QProcess find;
        find.start(qEnvironmentVariable("VELMORCTL"), {u"find"_s, u"--port"_s, u"COM52"_s});
        QVERIFY(find.waitForStarted());
        // The echo probe reached the silent transmitter: the scan runs.
        QTRY_VERIFY_WITH_TIMEOUT(FSilent.Requests().size() > before, TSimulatorProcess::GiveUpMs);
        // SIGINT is sent only once the scan has reached the silent simulator. A normal exit with
        // code 1 shows the tool handled the signal instead of being killed by it.
        QCOMPARE(::kill(pid_t(find.processId()), SIGINT), 0);
        QVERIFY(find.waitForFinished(TSimulatorProcess::GiveUpMs));
        QCOMPARE(find.exitStatus(), QProcess::NormalExit);
        QCOMPARE(find.exitCode(), 1);
        QVERIFY(find.readAllStandardError().contains("Interrupted"));
    }

    void usage()
    {
        // An unknown option is a usage error: status 2, with the option named on standard error.
        const TResult result = Find({u"--bogus"_s});
        QCOMPARE(result.Status, 2);
        QVERIFY(result.Err.contains(QLatin1String("--bogus")));
    }
};

QTEST_GUILESS_MAIN(TestFindCommand)
#include "tst_findcommand.moc"
