#include "support/PostgresServer.h"
#include "register/RegisterHistory.h"
#include "register/RegisterLocation.h"
#include "register/RegisterRecorder.h"
#include "register/RegisterSchema.h"
#include "register/RegisterSql.h"
#include "register/RegisterStore.h"
#include "register/RegisterTestSupport.h"
#include "l10n/Resources.h"
#include "support/SimulatorProcess.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <thread>

// The recorder and the plant's shared register on a real PostgreSQL server
// that the test starts itself: the offline queue, pushes cut off by a server
// that goes away, each event exactly once.
class TestRegisterRecorder : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;
    TPostgresServer FServer;
    bool FServerRuns = false;
    QString FServerProblem;

    QString Path(const QString &AName) const { return FDir.filePath(AName); }

    // Events in the shared register, counted there.
    int SharedCount()
    {
        auto Shared = TRegisterStore::OpenShared(FServer.Uri());
        QSqlQuery Query = Run(Shared->Database(), Shared->Name(), QStringLiteral("SELECT COUNT(*) FROM events"));
        return Query.next() ? Query.value(0).toInt() : -1;
    }
    void ClearShared()
    {
        auto Shared = TRegisterStore::OpenShared(FServer.Uri());
        for (const char *Table : {"check_points", "checks", "snapshots", "events", "devices"})
            Run(Shared->Database(), Shared->Name(), QStringLiteral("DELETE FROM %1").arg(QLatin1StringView(Table)));
    }
    static void Queue(const QString &APath, int ACount)
    {
        auto Local = TRegisterStore::OpenLocal(APath);
        for (int Index = 0; Index < ACount; ++Index)
            Local->AddEvent(SampleEvent(QStringLiteral("TT-%1").arg(Index % 40), At(1 + Index % 28)), true);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        SelectLanguage(LanguageID[0]);
        if (TPostgresServer::BinaryFolder().isEmpty()) {
            FServerProblem = QStringLiteral("PostgreSQL's server programs (initdb, pg_ctl) are not installed"
                                            " (Debian package postgresql, scripts/deps.sh)");
            return;
        }
        QString Why;
        FServerRuns = FServer.Start(Why);
        // Installed but not startable is a fault, not a reason to skip.
        QVERIFY2(FServerRuns, qPrintable(Why));
    }

    void init()
    {
        if (QByteArray(QTest::currentTestFunction()).startsWith("local"))
            return;
        if (!FServerRuns)
            QSKIP(qPrintable(FServerProblem));
        ClearShared();
    }

    // Recording on this computer alone, from the GUI thread's point of view.
    void localRecordingIsCommitted()
    {
        const QString Name = Path(QStringLiteral("local.sqlite"));
        TRegisterRecorder Recorder(Name, QString());
        QSignalSpy Recorded(&Recorder, &TRegisterRecorder::Recorded);
        QSignalSpy Problems(&Recorder, &TRegisterRecorder::Problem);
        TRegisterEvent Event = SampleEvent(QStringLiteral("TT-104"), QDateTime());
        Event.Uuid.clear();
        const QString Uuid = Recorder.Record(Event);
        QVERIFY(!Uuid.isEmpty());
        Recorder.WaitForIdle();
        QVERIFY(Recorded.wait() || Recorded.size() == 1);
        QCOMPARE(Recorded.at(0).at(0).toString(), Uuid);
        QCOMPARE(Problems.size(), 0);
        const QList<TRegisterEvent> Events = TRegisterStore::OpenLocal(Name)->Events({});
        QCOMPARE(Events.size(), 1);
        QCOMPARE(Events.at(0).Uuid, Uuid);
        QVERIFY(Events.at(0).Time.isValid());
    }

    // A register that cannot be written: the operation goes on, the recorder
    // says why, nothing is overwritten.
    void localRegisterThatCannotBeWritten()
    {
        const QString Name = Path(QStringLiteral("broken.sqlite"));
        {
            QFile File(Name);
            QVERIFY(File.open(QIODevice::WriteOnly));
            File.write(QByteArray(4096, 'x'));
        }
        TRegisterRecorder Recorder(Name, QString());
        QSignalSpy Problems(&Recorder, &TRegisterRecorder::Problem);
        Recorder.Record(SampleEvent(QStringLiteral("TT-104"), At(1)));
        Recorder.WaitForIdle();
        QVERIFY(Problems.size() == 1 || Problems.wait());
        QVERIFY(Problems.at(0).at(0).toString().contains(Name));
        QCOMPARE(FileBytes(Name), QByteArray(4096, 'x'));
    }

    void createsItsTablesOnAnEmptyDatabase()
    {
        auto Shared = TRegisterStore::OpenShared(FServer.Uri());
        QCOMPARE(RegisterVersion(Shared->Database(), Shared->Name()), RegisterSchemaVersion);
        QVERIFY(!Shared->Name().contains(TPostgresServer::Password()));
        QVERIFY(Shared->Name().contains(QStringLiteral("velmor:***@")));
        // A second computer opening it finds it ready.
        QCOMPARE(RegisterVersion(TRegisterStore::OpenShared(FServer.Uri())->Database(), Shared->Name()),
                 RegisterSchemaVersion);
    }

    // A loop check reaches the server with its runs, an open point, and its
    // ambient conditions as typed.
    void loopCheckArrivesWhole()
    {
        auto Local = TRegisterStore::OpenLocal(Path(QStringLiteral("loop-check.sqlite")));
        auto Shared = TRegisterStore::OpenShared(FServer.Uri());
        TRegisterEvent Event = SampleEvent(QStringLiteral("TT-9"), At(1), QStringLiteral("loop-check"));
        Event.Checks = {{QStringLiteral("as-found"), 4, 20, QStringLiteral("mA"), 0.25,
                         {{0, 4, 4.001, QStringLiteral("pass")}, {100, 20, std::nullopt, QStringLiteral("open")}}}};
        Event.Ambient = QStringLiteral("23 °C, 45 % RH; it's \"dry\"");
        Local->AddEvent(Event, true);
        QCOMPARE(PushQueued(*Local, *Shared), 1);
        const std::optional<TRegisterEvent> Read = Shared->Event(Event.Uuid);
        QVERIFY(Read);
        QCOMPARE(Read->Checks, Event.Checks);
        QCOMPARE(Read->Ambient, Event.Ambient);
    }

    // A text holding a NUL character (a transmitter's garbled answer quoted in
    // a failure message) cannot go to PostgreSQL as it is: it arrives with
    // the character replaced, and the events after it arrive too.
    void textWithNulReachesTheServer()
    {
        auto Local = TRegisterStore::OpenLocal(Path(QStringLiteral("nul.sqlite")));
        auto Shared = TRegisterStore::OpenShared(FServer.Uri());
        TRegisterEvent Garbled = SampleEvent(QStringLiteral("TT-0"), At(1));
        Garbled.Message = QStringLiteral("Wrong answer \"p.v 1") + QChar(0) + QStringLiteral("2\"");
        Garbled.AsFound = QStringLiteral("Gradient = 1") + QChar(0) + QStringLiteral("\r\n");
        Local->AddEvent(Garbled, true);
        const TRegisterEvent Good = SampleEvent(QStringLiteral("TT-1"), At(2));
        Local->AddEvent(Good, true);
        QCOMPARE(PushQueued(*Local, *Shared), 2);
        QCOMPARE(Local->QueuedCount(), 0);
        const std::optional<TRegisterEvent> Read = Shared->Event(Garbled.Uuid);
        QVERIFY(Read);
        QCOMPARE(Read->Message, QStringLiteral("Wrong answer \"p.v 1") + QChar(QChar::ReplacementCharacter)
                                    + QStringLiteral("2\""));
        QCOMPARE(Shared->Snapshot(Garbled.Uuid, TSnapshotRole::AsFound),
                 QStringLiteral("Gradient = 1") + QChar(QChar::ReplacementCharacter) + QStringLiteral("\r\n"));
        QVERIFY(Shared->Event(Good.Uuid));
    }

    void passwordFromPgpass()
    {
        const QString PasswordFile = Path(QStringLiteral("pgpass"));
        QFile File(PasswordFile);
        QVERIFY(File.open(QIODevice::WriteOnly));
        File.write(QStringLiteral("*:*:*:velmor:%1\n").arg(TPostgresServer::Password()).toUtf8());
        File.close();
        File.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        qputenv("PGPASSFILE", QFile::encodeName(PasswordFile));
        auto Shared = TRegisterStore::OpenShared(FServer.Uri(false));
        qunsetenv("PGPASSFILE");
        QVERIFY(Shared->IsShared());
    }

    // Recorded while the server is down; the server comes back; after
    // Synchronize every event is there exactly once.
    void offlineQueueIsPushedExactlyOnce()
    {
        const QString Name = Path(QStringLiteral("offline.sqlite"));
        QVERIFY(FServer.Stop());
        {
            TRegisterRecorder Recorder(Name, FServer.Uri());
            QSignalSpy Problems(&Recorder, &TRegisterRecorder::Problem);
            for (int Day = 1; Day <= 3; ++Day)
                Recorder.Record(SampleEvent(QStringLiteral("TT-104"), At(Day)));
            Recorder.WaitForIdle();
            QCoreApplication::processEvents();
            QVERIFY(!Problems.isEmpty());
            for (const QList<QVariant> &Problem : Problems) {
                QVERIFY(!Problem.at(0).toString().contains(TPostgresServer::Password()));
                QVERIFY(Problem.at(0).toString().contains(QStringLiteral("cannot be reached")));
            }
            // Offline, the history shows this computer's events, marked.
            TRegisterView View(Name, FServer.Uri());
            QCOMPARE(View.Problems().size(), 1);
            const QList<TRegisterEvent> Events = View.Events({});
            QCOMPARE(Events.size(), 3);
            QVERIFY(Events.at(0).Pending && Events.at(2).Pending);

            QString Why;
            QVERIFY2(FServer.Start(Why), qPrintable(Why));
            QSignalSpy Pushed(&Recorder, &TRegisterRecorder::Pushed);
            Recorder.Synchronize();
            Recorder.WaitForIdle();
            QVERIFY(Pushed.size() == 1 || Pushed.wait());
            QCOMPARE(Pushed.at(0).at(0).toInt(), 3);
            Recorder.Synchronize();
            Recorder.Record(SampleEvent(QStringLiteral("TT-105"), At(4)));
            Recorder.WaitForIdle();
        }
        QCOMPARE(SharedCount(), 4);
        QCOMPARE(TRegisterStore::OpenLocal(Name)->QueuedCount(), 0);
        TRegisterView View(Name, FServer.Uri());
        QCOMPARE(View.Problems(), QStringList());
        QCOMPARE(View.Events({}).size(), 4);
        QCOMPARE(View.Devices().size(), 2);
        QVERIFY(!View.Events({}).at(0).Pending);
    }

    // The local dequeue after the server's commit is lost (the program was
    // killed in between): the next push sends the batch again and the server
    // keeps one of each.
    void repeatedPushDoublesNothing()
    {
        const QString Name = Path(QStringLiteral("repeat.sqlite"));
        Queue(Name, 120);
        auto Local = TRegisterStore::OpenLocal(Name);
        auto Shared = TRegisterStore::OpenShared(FServer.Uri());
        QCOMPARE(PushQueued(*Local, *Shared, 50), 120);
        Run(Local->Database(), Name, QStringLiteral("INSERT INTO outbox SELECT uuid FROM events"));
        QCOMPARE(PushQueued(*Local, *Shared, 50), 120);
        QCOMPARE(SharedCount(), 120);
        QCOMPARE(Local->QueuedCount(), 0);
        const QList<TRegisterDevice> Devices = Shared->Devices(QStringLiteral("TT-1"));
        QVERIFY(!Devices.isEmpty());
        QCOMPARE(Devices.at(0).Tag, QStringLiteral("TT-1"));
        QCOMPARE(Devices.at(0).EventCount, 3);
    }

    // The server stops (as a crash) while a push runs on another thread:
    // the push fails, and the next one completes the register, once each.
    void serverGoesAwayMidPush()
    {
        const QString Name = Path(QStringLiteral("midpush.sqlite"));
        constexpr int Count = 3000;
        Queue(Name, Count);
        QString Failure;
        int PushedBefore = 0;
        std::thread Pusher([&] {
            try {
                auto Local = TRegisterStore::OpenLocal(Name);
                auto Shared = TRegisterStore::OpenShared(FServer.Uri());
                PushedBefore = PushQueued(*Local, *Shared, 25);
            } catch (const ERegister &Error) {
                Failure = Error.Message();
            }
        });
        // Once the first batches are in, the server goes.
        for (int Tries = 0; Tries < 2000 && SharedCount() == 0; ++Tries)
            QTest::qWait(5);
        QVERIFY(FServer.Stop(QStringLiteral("immediate")));
        Pusher.join();
        QVERIFY(!Failure.contains(TPostgresServer::Password()));
        QString Why;
        QVERIFY2(FServer.Start(Why), qPrintable(Why));
        auto Local = TRegisterStore::OpenLocal(Name);
        const int Remaining = Local->QueuedCount();
        if (Failure.isEmpty())
            QCOMPARE(PushedBefore, Count); // the push was quicker than the stop
        auto Shared = TRegisterStore::OpenShared(FServer.Uri());
        QCOMPARE(PushQueued(*Local, *Shared), Remaining);
        QCOMPARE(SharedCount(), Count);
        QCOMPARE(Local->QueuedCount(), 0);
    }

    // A second computer sees the first one's history through velmorctl.
    void historyShowsEveryComputersEvents()
    {
        TRegisterEvent Elsewhere = SampleEvent(QStringLiteral("TT-104"), At(1));
        Elsewhere.ComputerUser = QStringLiteral("laptop-2");
        Elsewhere.Technician = QStringLiteral("Georgi");
        TRegisterStore::OpenShared(FServer.Uri())->AddPushedEvents({Elsewhere});
        QProcess Velmorctl;
        Velmorctl.start(QStringLiteral(VELMORCTL_PATH),
                        {QStringLiteral("history"), QStringLiteral("TT-104"), QStringLiteral("--csv"),
                         QStringLiteral("--register"), FServer.Uri()});
        QVERIFY(Velmorctl.waitForFinished(60000));
        const QString Errors = QString::fromUtf8(Velmorctl.readAllStandardError());
        QCOMPARE(Errors, QString());
        QCOMPARE(Velmorctl.exitCode(), 0);
        const QStringList Lines = QString::fromUtf8(Velmorctl.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(Lines.size(), 2);
        QVERIFY(Lines.at(1).startsWith(Elsewhere.Uuid + QLatin1Char(',')));
        QVERIFY(Lines.at(1).contains(QStringLiteral(",Georgi,laptop-2,")));
    }

    // velmorctl opens the register for a transmitter command: what earlier
    // runs left queued reaches the shared register with the new event.
    void velmorctlPushesTheQueueFirst()
    {
        QFile::remove(LocalRegisterPath());
        Queue(LocalRegisterPath(), 3);
        TSimulatorProcess Simulator;
        QVERIFY(!Simulator.Path().isEmpty());
        const QString File = Path(QStringLiteral("TT-104.trs"));
        QProcess Velmorctl;
        QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
        Environment.insert(QStringLiteral("VELMOR_REGISTER"), FServer.Uri());
        Velmorctl.setProcessEnvironment(Environment);
        Velmorctl.start(QStringLiteral(VELMORCTL_PATH), {QStringLiteral("download"), File, QStringLiteral("--port"),
                                                         Simulator.Path(), QStringLiteral("--baud"), QStringLiteral("9600")});
        QVERIFY(Velmorctl.waitForFinished(60000));
        QCOMPARE(QString::fromUtf8(Velmorctl.readAllStandardError()), QString());
        QCOMPARE(Velmorctl.exitCode(), 0);
        QCOMPARE(SharedCount(), 4);
        QCOMPARE(TRegisterStore::OpenLocal(LocalRegisterPath())->QueuedCount(), 0);
        const QList<TRegisterEvent> Newest = TRegisterStore::OpenShared(FServer.Uri())->Events({QStringLiteral("TT-104"), {}, {}, 1});
        QCOMPARE(Newest.size(), 1);
        QCOMPARE(Newest.first().Kind, QStringLiteral("download"));
    }

    void cleanupTestCase()
    {
        if (FServerRuns)
            QVERIFY(FServer.Stop());
    }
};

QTEST_GUILESS_MAIN(TestRegisterRecorder)
#include "tst_registerrecorder.moc"
