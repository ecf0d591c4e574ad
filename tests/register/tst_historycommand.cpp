/*
 * Checks the velmorctl history command by running it as a separate process against this computer's
 * local register. initTestCase writes four sample events, one a day from the 1st to the 4th, into
 * a freshly emptied register. The listing, CSV, export, refusal and unreachable-register tests
 * only read that register. readOnlyRegister works on a copy, while corruptRegister overwrites the
 * register itself. QtTest runs the slots in declaration order, so the corruption comes last, and
 * the next run's initTestCase deletes the spoiled files.
 */
#include "register/RegisterLocation.h"
#include "register/RegisterStore.h"
#include "register/RegisterTestSupport.h"
#include "l10n/Resources.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QProcess>
#include <QtTest>

#include <unistd.h>

using namespace Qt::StringLiterals;

// velmorctl history run as a user runs it, on this computer's register.
class TestHistoryCommand : public QObject {
    Q_OBJECT

    struct TRun {
        // The exit code. It is -1 when the process did not finish within a minute, with the reason
        // in Errors, and -2 when it crashed.
        int Status;
        QString Out;
        QString Errors;
    };
    // Every run is prefixed with the history subcommand. Stdout and stderr are decoded as UTF-8
    // only after the process has exited.
    static TRun Velmorctl(const QStringList &AArgs)
    {
        QProcess Process;
        Process.start(QStringLiteral(VELMORCTL_PATH), QStringList{QStringLiteral("history")} + AArgs);
        if (!Process.waitForFinished(60000))
            return {-1, {}, Process.errorString()};
        return {Process.exitStatus() == QProcess::NormalExit ? Process.exitCode() : -2,
                QString::fromUtf8(Process.readAllStandardOutput()), QString::fromUtf8(Process.readAllStandardError())};
    }

    // Index 0 holds day 1, so FUuids.at(3) is the failed TT-104 upload of day 4, the newest event.
    QStringList FUuids; // by day

private Q_SLOTS:
    // The events are day 1 TT-104 upload ok, day 2 TT-104 download ok, day 3 PT-7 upload ok and
    // day 4 TT-104 upload failed, each at 10:00 UTC. The -wal and -shm files are deleted along
    // with the register so that no journal of an earlier run is applied to the new file.
    void initTestCase()
    {
        SelectLanguage(LanguageID[0]);
        // A register of an earlier run (which the last test spoils) goes first.
        for (const QLatin1StringView Suffix : {QLatin1StringView(""), QLatin1StringView("-wal"), QLatin1StringView("-shm")})
            QFile::remove(LocalRegisterPath() + Suffix);
        auto Store = TRegisterStore::OpenLocal(LocalRegisterPath());
        for (int Day = 1; Day <= 4; ++Day) {
            TRegisterEvent Event = SampleEvent(Day == 3 ? QStringLiteral("PT-7") : QStringLiteral("TT-104"), At(Day),
                                               Day == 2 ? QStringLiteral("download") : QStringLiteral("upload"));
            if (Day == 4) {
                Event.Result = RegisterResultFailed;
                Event.Message = QStringLiteral("No answer, line lost");
            }
            Store->AddEvent(Event, true);
            FUuids.append(Event.Uuid);
        }
    }

    void lists_data()
    {
        QTest::addColumn<QStringList>("args");
        // Each row is the tag, kind and result taken from one table line, in the order they are
        // printed.
        QTest::addColumn<QStringList>("rows"); // "tag kind result" of each line after the heading
        QTest::newRow("all, newest first") << QStringList{}
                                           << QStringList{u"TT-104 upload failed"_s, u"PT-7 upload ok"_s,
                                                          u"TT-104 download ok"_s, u"TT-104 upload ok"_s};
        QTest::newRow("one device") << QStringList{u"PT-7"_s} << QStringList{u"PT-7 upload ok"_s};
        // A bare date keeps events from that day's midnight on, here days 3 and 4.
        QTest::newRow("since a date") << QStringList{u"--since"_s, u"2026-04-03"_s}
                                      << QStringList{u"TT-104 upload failed"_s, u"PT-7 upload ok"_s};
        // A bound equal to an event's time includes that event, so day 2 stays. The tag then drops
        // PT-7.
        QTest::newRow("device since a time") << QStringList{u"TT-104"_s, u"--since"_s, u"2026-04-02T10:00:00Z"_s}
                                             << QStringList{u"TT-104 upload failed"_s, u"TT-104 download ok"_s};
        // One second past day 2's event excludes it.
        QTest::newRow("since a second after an event") << QStringList{u"--since"_s, u"2026-04-02T10:00:01Z"_s}
                                                       << QStringList{u"TT-104 upload failed"_s, u"PT-7 upload ok"_s};
        // Even with no matching event the heading is printed, which lists() requires.
        QTest::newRow("no such device") << QStringList{u"XX-1"_s} << QStringList{};
    }
    void lists()
    {
        QFETCH(QStringList, args);
        QFETCH(QStringList, rows);
        const TRun Run = Velmorctl(args);
        QCOMPARE(Run.Errors, QString());
        QCOMPARE(Run.Status, 0);
        // After simplified(), field 0 is the date, 1 the time, 2 to 4 the tag, kind and result,
        // and 5 the technician. For the day-4 event that gives "TT-104 upload failed".
        QStringList Lines = Run.Out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY(!Lines.isEmpty());
        QCOMPARE(Lines.takeFirst().simplified(), QStringLiteral("time tag kind result technician"));
        QStringList Found;
        for (const QString &Line : Lines) {
            const QStringList Fields = Line.simplified().split(QLatin1Char(' '));
            QCOMPARE(Fields.value(5), QStringLiteral("Ivana")); // after the date and the time
            Found.append(Fields.mid(2, 3).join(QLatin1Char(' ')));
        }
        QCOMPARE(Found, rows);
    }

    void csvAndExportCarryTheUuids()
    {
        const TRun Run = Velmorctl({QStringLiteral("--csv")});
        QCOMPARE(Run.Status, 0);
        const QStringList Lines = Run.Out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // One heading and four events.
        QCOMPARE(Lines.size(), 5);
        QVERIFY(Lines.at(0).startsWith(QStringLiteral("uuid,time,tag,kind,result,technician")));
        // The first data row is the newest event, with its time in ISO form including
        // milliseconds.
        QVERIFY(Lines.at(1).startsWith(FUuids.at(3) + QStringLiteral(",2026-04-04T10:00:00.000Z,TT-104,upload,failed,")));
        // A message containing a comma must be quoted so that the columns stay aligned.
        QVERIFY(Lines.at(1).contains(QStringLiteral(",\"No answer, line lost\",")));

        const QString File = QDir::temp().filePath(QStringLiteral("history.csv"));
        // Export writes to the file and nothing to stdout. With the TT-104 filter three events
        // remain, and the newest is still day 4, so the first two lines match the unfiltered CSV.
        const TRun Export = Velmorctl({QStringLiteral("TT-104"), QStringLiteral("--export"), File});
        QCOMPARE(Export.Errors, QString());
        QCOMPARE(Export.Status, 0);
        QCOMPARE(Export.Out, QString());
        const QStringList Exported = QString::fromUtf8(FileBytes(File)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(Exported.size(), 4);
        QCOMPARE(Exported.at(0), Lines.at(0));
        QCOMPARE(Exported.at(1), Lines.at(1));
    }

    void refusals_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        // Bad arguments exit with status 2, and the message must appear on stderr.
        QTest::newRow("bad date") << QStringList{u"--since"_s, u"yesterday"_s} << 2 << u"'yesterday' is not a date"_s;
        QTest::newRow("hour 25") << QStringList{u"--since"_s, u"2026-04-02T25:00:00"_s} << 2
                                 << u"'2026-04-02T25:00:00' is not a date"_s;
        QTest::newRow("99:99:99") << QStringList{u"--since"_s, u"2026-04-02T99:99:99"_s} << 2
                                  << u"'2026-04-02T99:99:99' is not a date"_s;
        QTest::newRow("date with trailing text") << QStringList{u"--since"_s, u"2026-04-02x"_s} << 2
                                                 << u"'2026-04-02x' is not a date"_s;
        QTest::newRow("missing value") << QStringList{u"--export"_s} << 2 << u"--export needs a value"_s;
        QTest::newRow("unknown option") << QStringList{u"--all"_s} << 2 << u"unknown option '--all'"_s;
        QTest::newRow("two tags") << QStringList{u"TT-1"_s, u"TT-2"_s} << 2 << u"only one tag"_s;
        QTest::newRow("export into a folder") << QStringList{u"--export"_s, u"/"_s} << 2 << u"cannot be written"_s;
        // Status 0 here: the message is still required, but the command does not fail.
        QTest::newRow("not a shared register") << QStringList{u"--register"_s, u"db.plant/x"_s} << 0
                                               << "db.plant/x is not a PostgreSQL address";
    }
    void refusals()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, error);
        const TRun Run = Velmorctl(args);
        QVERIFY2(Run.Errors.contains(error), qPrintable(Run.Errors));
        QCOMPARE(Run.Status, status);
    }

    // A shared register that cannot be reached: this computer's events,
    // those not yet pushed marked, and a word why.
    void unreachableSharedRegister()
    {
        // The password must appear masked in the message, never in clear.
        const TRun Run = Velmorctl({QStringLiteral("--register"),
                                    QStringLiteral("postgresql://velmor:topsecret@%2Fnonexistent:5432/register")});
        QCOMPARE(Run.Status, 0);
        QVERIFY2(Run.Errors.contains(QStringLiteral("cannot be reached")), qPrintable(Run.Errors));
        QVERIFY(!Run.Errors.contains(QStringLiteral("topsecret")));
        QVERIFY(Run.Errors.contains(QStringLiteral("velmor:***@")));
        const QStringList Lines = Run.Out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // The heading, four events and a footnote. The asterisk after the technician marks events
        // recorded locally that have not yet been pushed.
        QCOMPARE(Lines.size(), 6);
        QVERIFY(Lines.at(1).endsWith(QStringLiteral("Ivana *")));
        QVERIFY(Lines.at(5).startsWith(QStringLiteral("* recorded on this computer")));
    }

    // A register the user may read but not write: history lists it or
    // says clearly why not, recording says why it cannot, and the file stays
    // as it was. As root (who may write anything) both run as nobody.
    void readOnlyRegister()
    {
        // Serves as HOME for the child processes. It is opened for traversal by others so that the
        // nobody user can reach the register under it.
        QTemporaryDir Home(QStringLiteral("/tmp/velmor-ro-XXXXXX"));
        QVERIFY(Home.isValid());
        QFile::setPermissions(Home.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                                               QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup);
        const QString Folder = Home.filePath(QStringLiteral(".local/share/Velmor/Velmor"));
        QVERIFY(QDir().mkpath(Folder));
        const QString Path = Folder + QStringLiteral("/register.sqlite");
        QVERIFY(QFile::copy(LocalRegisterPath(), Path));
        const QFile::Permissions ReadOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
        // Walks up from the file to just below Home: register.sqlite, Velmor, Velmor, share and
        // .local. Each becomes read-only, and directories keep execute permission so they can
        // still be traversed.
        for (QString Step = Path; Step != Home.path(); Step = QFileInfo(Step).absolutePath())
            QFile::setPermissions(Step, ReadOnly | (QFileInfo(Step).isDir() ? QFile::ExeOwner | QFile::ExeGroup |
                                                                                  QFile::ExeOther
                                                                            : QFile::Permissions()));
        // Kept so the test can prove that neither tool changed the file.
        const QByteArray Before = FileBytes(Path);
        const auto AsUser = [&](const QString &AProgram, const QStringList &AArgs) {
            QProcess Process;
            QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
            Environment.insert(QStringLiteral("HOME"), Home.path());
            // Without XDG_DATA_HOME the data folder is looked up under the substituted HOME.
            Environment.remove(QStringLiteral("XDG_DATA_HOME"));
            Process.setProcessEnvironment(Environment);
            // Root ignores file permissions, so the tool is switched to uid and gid 65534 with no
            // supplementary groups.
            if (geteuid() == 0)
                Process.start(QStringLiteral("setpriv"), QStringList{QStringLiteral("--reuid=65534"),
                                                                    QStringLiteral("--regid=65534"),
                                                                    QStringLiteral("--clear-groups"), AProgram} +
                                                             AArgs);
            else
                Process.start(AProgram, AArgs);
            Process.waitForFinished(60000);
            return TRun{Process.exitCode(), QString::fromUtf8(Process.readAllStandardOutput()),
                        QString::fromUtf8(Process.readAllStandardError())};
        };
        const TRun History = AsUser(QStringLiteral(VELMORCTL_PATH), {QStringLiteral("history")});
        // Newline count 5 means the heading plus the four events.
        if (History.Status == 0)
            QCOMPARE(History.Out.count(QLatin1Char('\n')), 5);
        else
            QVERIFY2(History.Status == 2 && History.Errors.contains(Path), qPrintable(History.Errors));
        // The loop must fail before recording: status 1 from its exception handler, and no UUID
        // printed.
        const TRun Recording = AsUser(QStringLiteral(RECORD_LOOP_PATH), {Path});
        QCOMPARE(Recording.Status, 1);
        QVERIFY2(Recording.Errors.contains(Path) && Recording.Errors.contains(QStringLiteral("cannot be used")),
                 qPrintable(Recording.Errors));
        QCOMPARE(Recording.Out, QString());
        QCOMPARE(FileBytes(Path), Before);
    }

    // A register it cannot read: a clear message, exit status 2, the file as it was.
    void corruptRegister()
    {
        // Overwriting the first 100 bytes destroys the database header. Because this is the last
        // test, earlier tests still see an intact register.
        const QString Path = LocalRegisterPath();
        QFile File(Path);
        QVERIFY(File.open(QIODevice::ReadWrite));
        QVERIFY(File.seek(0));
        File.write(QByteArray(100, 'x'));
        File.close();
        const QByteArray Broken = FileBytes(Path);
        const TRun Run = Velmorctl({});
        QCOMPARE(Run.Status, 2);
        QVERIFY2(Run.Errors.contains(Path) && Run.Errors.contains(QStringLiteral("cannot be used")),
                 qPrintable(Run.Errors));
        // Reading a broken register must not rewrite or repair it.
        QCOMPARE(FileBytes(Path), Broken);
    }
};

// Runs the tests under a QCoreApplication, so no GUI is needed.
QTEST_GUILESS_MAIN(TestHistoryCommand)
#include "tst_historycommand.moc"
