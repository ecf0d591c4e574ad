// velmorctl records its transmitter commands in the device register: the
// built binary against velmor-sim over a pseudo-terminal, the register read
// back from this computer's register file.
#include "register/RegisterLocation.h"
#include "register/RegisterStore.h"
#include "register/RegisterTestSupport.h"
#include "l10n/Resources.h"
#include "support/SimulatorProcess.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

struct TResult {
    int Status = -1;
    QString Err;
};

// Runs the binary named by the VELMORCTL environment variable and waits up to one minute; the exit
// code counts only for a normal exit, and only standard error is kept, for the tests that check
// the reason a command gave.
TResult Velmorctl(const QStringList &AArgs)
{
    QProcess process;
    process.start(qEnvironmentVariable("VELMORCTL"), AArgs);
    TResult result;
    // On a timeout the result goes back with Status -1 and an empty Err, so checks on the error
    // text fail too.
    if (!process.waitForFinished(60000))
        return result;
    result.Status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.Err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

// Every event of this computer's register, oldest first.
QList<TRegisterEvent> Events()
{
    return RecordedEvents(LocalRegisterPath());
}

} // namespace

class TestVelmorctlRecording : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;
    // Path of "pump.trs" in FDir; eachCommandIsOneEvent expects each event's Tag to be "pump", the
    // file's base name.
    QString FFile;

    // A work file "pump.trs" naming the simulator's port, with a filter band
    // the simulator does not hold (it starts with 10).
    void WriteWorkFile()
    {
        // Rebuilding the file with velmorctl new for every test keeps one test's changes out of
        // the next; a download, for example, leaves Filter Band = 10 in the file (checked in
        // unusableRegisterLeavesTheResult).
        QCOMPARE(Velmorctl({u"new"_s, u"--force"_s, FFile}).Status, 0);
        QFile file(FFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray text = file.readAll();
        file.close();
        // The first line naming a parameter counts: these go first.
        text.prepend("Baud Rate = 9600 bps\r\nFilter Band = 20\r\n");
        // Truncate replaces the whole content; the QFile closes when it goes out of scope, so the
        // text is on disk before velmorctl reads it.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        SelectLanguage(LanguageID[0]);
        FFile = FDir.filePath(u"pump.trs"_s);
        SetRegisterTechnician(u"Ivana"_s);
        // Starts from no register at all; the tests still count only the events added after their
        // own "before" count, so they do not depend on one another's order.
        QFile::remove(LocalRegisterPath());
    }

    void eachCommandIsOneEvent_data()
    {
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("status");
        // A non-empty value must appear in the snapshot as a whole line ending in CRLF; an empty
        // value requires the snapshot itself to be empty.
        QTest::addColumn<QString>("asFound"); // a line the snapshot holds, empty for none
        QTest::addColumn<QString>("asLeft");
        QTest::addColumn<int>("readings"); // -1: no polling run

        QTest::newRow("download: as left what was read")
            << QStringList{u"download"_s} << u"download"_s << 0 << QString() << u"Filter Band = 10"_s << -1;
        QTest::newRow("upload: as left what was read back")
            << QStringList{u"upload"_s} << u"upload"_s << 0 << QString() << u"Filter Band = 20"_s << -1;
        QTest::newRow("defaults: as left what was read after them")
            << QStringList{u"defaults"_s} << u"defaults"_s << 0 << QString() << u"Filter Band = 10"_s << -1;
        QTest::newRow("output") << QStringList{u"output"_s, u"12"_s} << u"output"_s << 0 << QString() << QString()
                                << -1;
        QTest::newRow("auto") << QStringList{u"auto"_s} << u"auto"_s << 0 << QString() << QString() << -1;
        QTest::newRow("pv: one event for the whole run")
            << QStringList{u"pv"_s, u"--count"_s, u"3"_s} << u"pv"_s << 0 << QString() << QString() << 3;
        QTest::newRow("compare and write: as found before, as left read back")
            << QStringList{u"upload"_s, u"--only-changed"_s, u"--backup"_s, FDir.filePath(u"as-found"_s)}
            << u"compare-and-write"_s << 0 << u"Filter Band = 10"_s << u"Filter Band = 20"_s << -1;
        QTest::newRow("diff: as found only")
            << QStringList{u"diff"_s} << u"diff"_s << 1 << u"Filter Band = 10"_s << QString() << -1;
    }

    void eachCommandIsOneEvent()
    {
        QFETCH(QStringList, command);
        QFETCH(QString, kind);
        TSimulatorProcess sim;
        QVERIFY(!sim.Path().isEmpty());
        WriteWorkFile();
        // Events are oldest first, so mid(before) keeps just what this run appended, and exactly
        // one event is required.
        const qsizetype before = Events().size();
        // Puts the work file right after the subcommand: {"upload", "--only-changed", ...} becomes
        // {"upload", FFile, "--only-changed", ...}, and the port options go at the end.
        command.insert(1, FFile);
        const TResult result = Velmorctl(command + QStringList{u"--port"_s, sim.Path()});
        QFETCH(int, status);
        QCOMPARE(result.Status, status);
        const QList<TRegisterEvent> events = Events().mid(before);
        QCOMPARE(events.size(), 1);
        const TRegisterEvent &event = events.first();
        QCOMPARE(event.Kind, kind);
        QCOMPARE(event.Result, RegisterResultOk);
        QCOMPARE(event.Tag, u"pump"_s);
        QCOMPARE(event.WorkFile, FFile);
        QCOMPARE(event.Technician, u"Ivana"_s);
        QVERIFY(event.Program.startsWith(u"velmorctl "_s));
        QCOMPARE(event.Port, sim.Path());
        QCOMPARE(event.Speed, 9600);
        QVERIFY(event.RequestCount > 0);
        QVERIFY(event.Time.isValid());
        QFETCH(QString, asFound);
        QFETCH(QString, asLeft);
        QCOMPARE(event.AsFound.isEmpty(), asFound.isEmpty());
        // The CRLF makes this a whole-line match: "Filter Band = 10" would not match inside
        // "Filter Band = 100". The snapshot is printed if the check fails.
        QVERIFY2(event.AsFound.contains(asFound + u"\r\n"_s) || asFound.isEmpty(), qPrintable(event.AsFound));
        QCOMPARE(event.AsLeft.isEmpty(), asLeft.isEmpty());
        QVERIFY2(event.AsLeft.contains(asLeft + u"\r\n"_s) || asLeft.isEmpty(), qPrintable(event.AsLeft));
        QFETCH(int, readings);
        // Readings and Failures are optional: pv --count 3 must record 3 readings and 0 failures,
        // and every other command must leave both unset.
        QCOMPARE(event.Readings.value_or(-1), readings);
        QCOMPARE(event.Failures.value_or(-1), readings < 0 ? -1 : 0);
    }

    // A silent transmitter: the command fails, and the register says so
    // with the reason the command gave.
    void failedCommandIsRecorded()
    {
        TSimulatorProcess sim;
        QVERIFY(!sim.Path().isEmpty());
        WriteWorkFile();
        // The simulator answers "ok" when it accepts the command; from then on it does not reply.
        QCOMPARE(sim.Command("silent always"), QByteArray("ok"));
        const qsizetype before = Events().size();
        const TResult result = Velmorctl({u"download"_s, FFile, u"--port"_s, sim.Path()});
        QCOMPARE(result.Status, 1);
        const QList<TRegisterEvent> events = Events().mid(before);
        QCOMPARE(events.size(), 1);
        QCOMPARE(events.first().Kind, u"download"_s);
        QCOMPARE(events.first().Result, RegisterResultFailed);
        QVERIFY(!events.first().Message.isEmpty());
        // The register's message must appear in standard error, so the two cannot give different
        // reasons.
        QVERIFY2(result.Err.contains(events.first().Message), qPrintable(result.Err));
        QVERIFY(events.first().AsLeft.isEmpty());
    }

    void noRecordRecordsNothing()
    {
        TSimulatorProcess sim;
        QVERIFY(!sim.Path().isEmpty());
        WriteWorkFile();
        const qsizetype before = Events().size();
        QCOMPARE(Velmorctl({u"download"_s, FFile, u"--port"_s, sim.Path(), u"--no-record"_s}).Status, 0);
        // With --no-record the command still succeeds, and the register must not grow at all.
        QCOMPARE(Events().size(), before);
    }

    // A register that cannot be written: the command does its work and ends
    // as it would, the register is left as it is, and standard error says
    // why nothing was recorded.
    void unusableRegisterLeavesTheResult_data()
    {
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<QString>("expected");
        // "garbage" fills the register with 4096 'x' bytes; "newer" builds a real register and
        // then raises its meta value. expected is a fragment of the error text.
        QTest::newRow("not a database") << QByteArray("garbage") << u"file is not a database"_s;
        QTest::newRow("newer schema") << QByteArray("newer") << u"newer version"_s;
    }

    void unusableRegisterLeavesTheResult()
    {
        QFETCH(QByteArray, kind);
        TSimulatorProcess sim;
        QVERIFY(!sim.Path().isEmpty());
        WriteWorkFile();
        const QString name = LocalRegisterPath();
        const QString saved = name + u".saved"_s;
        // QFile::rename does not overwrite an existing file, so a leftover ".saved" is removed
        // first; the scope guard puts the real register back even when a QVERIFY returns early.
        QFile::remove(saved);
        QFile::rename(name, saved);
        const auto restore = qScopeGuard([&] {
            QFile::remove(name);
            QFile::rename(saved, name);
        });
        if (kind == "garbage") {
            QFile file(name);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(4096, 'x'));
        } else {
            const auto store = TRegisterStore::OpenLocal(name);
            store->AddEvent(SampleEvent(u"TT-1"_s, At(1)), false);
            // With no WHERE clause, every register_meta row gets '99'; the store goes out of scope
            // at the end of this block, before velmorctl runs.
            QVERIFY(QSqlQuery(u"UPDATE register_meta SET value = '99'"_s, store->Database()).isActive());
        }
        // A byte-for-byte copy taken before the run proves at the end that the register was not
        // touched.
        const QByteArray bytes = FileBytes(name);
        const TResult result = Velmorctl({u"download"_s, FFile, u"--port"_s, sim.Path()});
        // The exit code stays 0 despite the register, standard error names the path and the
        // reason, and the download still rewrote the work file's band to the device's 10.
        QCOMPARE(result.Status, 0);
        QVERIFY2(result.Err.contains(name), qPrintable(result.Err));
        QFETCH(QString, expected);
        QVERIFY2(result.Err.contains(expected), qPrintable(result.Err));
        QVERIFY(FileBytes(FFile).contains("Filter Band = 10\r\n"));
        QCOMPARE(FileBytes(name), bytes);
    }
};

QTEST_GUILESS_MAIN(TestVelmorctlRecording)
#include "tst_velmorctlrecording.moc"
