#include "register/RegisterHistory.h"
#include "register/RegisterLocation.h"
#include "register/RegisterSchema.h"
#include "register/RegisterSql.h"
#include "register/RegisterStore.h"
#include "register/RegisterTestSupport.h"
#include "l10n/Resources.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

// This computer's register on SQLite: what goes in comes out, the schema
// migrates from its first version, and a database that cannot be used is
// reported and left as it was.
class TestRegisterStore : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;
    QString Path(const QString &AName) const { return FDir.filePath(AName); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        SelectLanguage(LanguageID[0]);
    }

    void eventsComeBackWithSnapshotsAndDevices()
    {
        auto Store = TRegisterStore::OpenLocal(Path(QStringLiteral("roundtrip/register.sqlite")));
        TRegisterEvent Upload = SampleEvent(QStringLiteral("TT-104"), At(1));
        // Values are bound, never pasted into the SQL.
        Upload.Message = QStringLiteral("it's \"done\"'); DROP TABLE events; --");
        TRegisterEvent Poll = SampleEvent(QStringLiteral("TT-104"), At(2), QStringLiteral("pv"), false);
        Poll.Readings = 120;
        Poll.Failures = 3;
        Store->AddEvent(Upload, true);
        Store->AddEvent(Poll, true);
        Store->AddEvent(Upload, true); // the same UUID again: nothing doubles

        const QList<TRegisterEvent> Events = Store->Events({});
        QCOMPARE(Events.size(), 2);
        QCOMPARE(Events.at(0).Uuid, Poll.Uuid); // newest first
        QCOMPARE(Events.at(0).Readings, std::optional<int>(120));
        QCOMPARE(Events.at(0).Failures, std::optional<int>(3));
        const TRegisterEvent &Back = Events.at(1);
        QCOMPARE(Back.Message, Upload.Message);
        QCOMPARE(Back.Time, Upload.Time);
        QCOMPARE(Back.Readings, std::nullopt);
        for (const auto &[Field, Expected] : {std::pair(Back.Tag, Upload.Tag), std::pair(Back.Kind, Upload.Kind),
                                              std::pair(Back.Technician, Upload.Technician),
                                              std::pair(Back.ComputerUser, Upload.ComputerUser),
                                              std::pair(Back.Program, Upload.Program), std::pair(Back.Port, Upload.Port),
                                              std::pair(Back.WorkFile, Upload.WorkFile)})
            QCOMPARE(Field, Expected);
        QCOMPARE(Back.Speed, 9600);
        QCOMPARE(Back.RequestCount, 42);
        QCOMPARE(Back.DurationMs, 1830);
        QCOMPARE(Store->Snapshot(Upload.Uuid, TSnapshotRole::AsFound), Upload.AsFound);
        QCOMPARE(Store->Snapshot(Upload.Uuid, TSnapshotRole::AsLeft), Upload.AsLeft);
        QCOMPARE(Store->Snapshot(Poll.Uuid, TSnapshotRole::AsLeft), QString());

        const QList<TRegisterDevice> Devices = Store->Devices();
        QCOMPARE(Devices.size(), 1);
        QCOMPARE(Devices.at(0).FirstSeen, At(1));
        QCOMPARE(Devices.at(0).LastSeen, At(2));
        QCOMPARE(Devices.at(0).EventCount, 2);
        QCOMPARE(Store->QueuedCount(), 2);
    }

    void filters_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QDateTime>("since");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QStringList>("expected"); // tag@day, newest first
        QTest::newRow("all") << QString() << QDateTime() << QString() << 0
                             << QStringList{u"PT-7@4"_s, u"TT-104@3"_s, u"TT-104@2"_s, u"TT-104@1"_s};
        QTest::newRow("one device") << "TT-104" << QDateTime() << QString() << 0
                                    << QStringList{u"TT-104@3"_s, u"TT-104@2"_s, u"TT-104@1"_s};
        QTest::newRow("since") << QString() << At(2) << QString() << 0 << QStringList{u"PT-7@4"_s, u"TT-104@3"_s, u"TT-104@2"_s};
        QTest::newRow("device since") << u"TT-104"_s << At(3) << QString() << 0 << QStringList{u"TT-104@3"_s};
        QTest::newRow("text in kind") << QString() << QDateTime() << u"DOWNLOAD"_s << 0 << QStringList{u"TT-104@2"_s};
        QTest::newRow("text is literal") << QString() << QDateTime() << u"%"_s << 0 << QStringList{u"PT-7@4"_s};
        QTest::newRow("limit") << QString() << QDateTime() << QString() << 2 << QStringList{u"PT-7@4"_s, u"TT-104@3"_s};
        QTest::newRow("unknown tag") << "XX" << QDateTime() << QString() << 0 << QStringList{};
    }
    void filters()
    {
        QFETCH(QString, tag);
        QFETCH(QDateTime, since);
        QFETCH(QString, text);
        QFETCH(int, limit);
        QFETCH(QStringList, expected);
        static auto Store = [this] {
            auto Opened = TRegisterStore::OpenLocal(Path(QStringLiteral("filters.sqlite")));
            Opened->AddEvent(SampleEvent(QStringLiteral("TT-104"), At(1)), false);
            Opened->AddEvent(SampleEvent(QStringLiteral("TT-104"), At(2), QStringLiteral("download")), false);
            Opened->AddEvent(SampleEvent(QStringLiteral("TT-104"), At(3)), false);
            TRegisterEvent Odd = SampleEvent(QStringLiteral("PT-7"), At(4));
            Odd.Message = QStringLiteral("output at 100% of range");
            Opened->AddEvent(Odd, false);
            return Opened;
        }();
        QStringList Found;
        for (const TRegisterEvent &Event : Store->Events({tag, since, text, limit}))
            Found.append(QStringLiteral("%1@%2").arg(Event.Tag).arg(Event.Time.date().day()));
        QCOMPARE(Found, expected);
    }

    void renameAndMerge()
    {
        auto Store = TRegisterStore::OpenLocal(Path(QStringLiteral("rename.sqlite")));
        Store->AddEvent(SampleEvent(QStringLiteral("TT104"), At(1)), false);
        Store->AddEvent(SampleEvent(QStringLiteral("TT104"), At(5)), false);
        Store->AddEvent(SampleEvent(QStringLiteral("TT-104"), At(3)), false);
        Store->SetDeviceNotes(QStringLiteral("TT104"), QStringLiteral("Boiler 2"), QStringLiteral("spare"));
        Store->RenameTag(QStringLiteral("TT104"), QStringLiteral("TT-104"));
        const QList<TRegisterDevice> Devices = Store->Devices();
        QCOMPARE(Devices.size(), 1);
        QCOMPARE(Devices.at(0).Tag, QStringLiteral("TT-104"));
        QCOMPARE(Devices.at(0).FirstSeen, At(1));
        QCOMPARE(Devices.at(0).LastSeen, At(5));
        QCOMPARE(Devices.at(0).EventCount, 3);
        QCOMPARE(Devices.at(0).Location, QStringLiteral("Boiler 2"));
        QCOMPARE(Store->Devices(QStringLiteral("boiler")).size(), 1);
        QCOMPARE(Store->Devices(QStringLiteral("TT104")).size(), 0);
    }

    // A loop check's runs are kept with their event, an open point without a
    // reading, and travel with it to the shared register with the ambient
    // conditions typed for them.
    void checksTravelWithTheirEvent()
    {
        auto Local = TRegisterStore::OpenLocal(Path(QStringLiteral("checks/local.sqlite")));
        auto Shared = TRegisterStore::OpenLocal(Path(QStringLiteral("checks/shared.sqlite")));
        TRegisterEvent Event = SampleEvent(QStringLiteral("TT-9"), At(0), QStringLiteral("loop-check"));
        Event.Checks = {{QStringLiteral("as-left"), 4, 20, QStringLiteral("mA"), 0.25,
                         {{0, 4, 4.001, QStringLiteral("pass")}, {100, 20, std::nullopt, QStringLiteral("open")}}},
                        {QStringLiteral("input"), 0, 400, QStringLiteral("°C"), 0.5,
                         {{25, 25, 25.4, QStringLiteral("pass")}}}};
        Event.Ambient = QStringLiteral("23 °C, 45 % RH; it's \"dry\"");
        Local->AddEvent(Event, true);
        QCOMPARE(PushQueued(*Local, *Shared), 1);
        for (TRegisterStore *Store : {Local.get(), Shared.get()}) {
            const std::optional<TRegisterEvent> Read = Store->Event(Event.Uuid);
            QVERIFY(Read);
            QCOMPARE(Read->Checks, Event.Checks);
            QCOMPARE(Read->AsLeft, Event.AsLeft);
            QCOMPARE(Read->Ambient, Event.Ambient);
        }
        QVERIFY(!Local->Event(QStringLiteral("no-such-event")));
        QVERIFY(Local->Checks(QStringLiteral("no-such-event")).isEmpty());
    }

    // A register of the first schema (before polling runs had their counts
    // and before the outbox) opens migrated: its events stay, and they are
    // queued so that the computer's past reaches a shared register too.
    void migratesFromTheFirstSchema()
    {
        const QString Name = Path(QStringLiteral("first.sqlite"));
        {
            QSqlDatabase Database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("first"));
            Database.setDatabaseName(Name);
            QVERIFY(Database.open());
            MigrateRegister(Database, Name, 1);
            QCOMPARE(RegisterVersion(Database, Name), 1);
            Run(Database, Name,
                QStringLiteral("INSERT INTO events (uuid, time, tag, kind, result, message, technician, computer_user,"
                               " program, port, speed, work_file, request_count, duration_ms)"
                               " VALUES ('u-1', '2025-05-01T08:00:00.000Z', 'TT-1', 'download', 'ok', '', 'Petar',"
                               " 'petar', 'velmor 2.5', 'COM1', 9600, '/p/TT-1.trs', 30, 900)"));
            Run(Database, Name,
                QStringLiteral("INSERT INTO devices (tag, first_seen, last_seen) VALUES"
                               " ('TT-1', '2025-05-01T08:00:00.000Z', '2025-05-01T08:00:00.000Z')"));
            Run(Database, Name, QStringLiteral("INSERT INTO snapshots VALUES ('u-1', 'as-left', 'Sensor = Pt100')"));
            Database.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("first"));

        auto Store = TRegisterStore::OpenLocal(Name);
        QCOMPARE(RegisterVersion(Store->Database(), Name), RegisterSchemaVersion);
        const QList<TRegisterEvent> Events = Store->Events({});
        QCOMPARE(Events.size(), 1);
        QCOMPARE(Events.at(0).Technician, QStringLiteral("Petar"));
        QCOMPARE(Events.at(0).Readings, std::nullopt);
        QCOMPARE(Events.at(0).Ambient, QString());
        QCOMPARE(Store->Snapshot(QStringLiteral("u-1"), TSnapshotRole::AsLeft), QStringLiteral("Sensor = Pt100"));
        QCOMPARE(Store->QueuedCount(), 1);
        QVERIFY(Store->Checks(QStringLiteral("u-1")).isEmpty());
        TRegisterEvent Poll = SampleEvent(QStringLiteral("TT-1"), At(1), QStringLiteral("pv"), false);
        Poll.Readings = 5;
        Store->AddEvent(Poll, true);
        QCOMPARE(Store->Events({}).at(0).Readings, std::optional<int>(5));
    }

    // A database it cannot use is reported with a message naming it and
    // why, and not one byte of it changes.
    void unusableDatabasesAreLeftAlone_data()
    {
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<QString>("expected"); // part of the message
        QTest::newRow("not a database") << QByteArray("garbage") << QStringLiteral("file is not a database");
        QTest::newRow("newer schema") << QByteArray("newer") << QStringLiteral("newer version");
        QTest::newRow("someone else's database") << QByteArray("foreign") << QStringLiteral("other tables");
        QTest::newRow("locked") << QByteArray("locked") << QStringLiteral("locked");
    }
    void unusableDatabasesAreLeftAlone()
    {
        QFETCH(QByteArray, kind);
        QFETCH(QString, expected);
        const QString Name = Path(QStringLiteral("unusable-%1.sqlite").arg(QLatin1StringView(kind)));
        std::unique_ptr<TRegisterStore> Locker;
        if (kind == "garbage") {
            QFile File(Name);
            QVERIFY(File.open(QIODevice::WriteOnly));
            File.write(QByteArray(8192, '\x5a'));
        } else if (kind == "foreign") {
            QSqlDatabase Database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("foreign"));
            Database.setDatabaseName(Name);
            QVERIFY(Database.open());
            Run(Database, Name, QStringLiteral("CREATE TABLE accounts (id INTEGER)"));
            Database.close();
        } else {
            Locker = TRegisterStore::OpenLocal(Name);
            Locker->AddEvent(SampleEvent(QStringLiteral("TT-1"), At(1)), false);
            if (kind == "newer")
                Run(Locker->Database(), Name, QStringLiteral("UPDATE register_meta SET value = '99'"));
            else
                // Another program holds the database for itself.
                for (const char *Statement : {"PRAGMA locking_mode=EXCLUSIVE", "BEGIN EXCLUSIVE"})
                    Run(Locker->Database(), Name, QLatin1StringView(Statement));
            if (kind == "newer")
                Locker.reset();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("foreign"));
        const QByteArray Before = FileBytes(Name);
        try {
            auto Store = TRegisterStore::OpenLocal(Name);
            Store->AddEvent(SampleEvent(QStringLiteral("TT-2"), At(2)), true);
            QFAIL("the register opened and took an event");
        } catch (const ERegister &Error) {
            QVERIFY2(Error.Message().contains(Name), qPrintable(Error.Message()));
            QVERIFY2(Error.Message().contains(expected), qPrintable(Error.Message()));
        }
        QCOMPARE(FileBytes(Name), Before);
        if (Locker) {
            // Once the other program lets go, everything is there.
            Locker.reset();
            QCOMPARE(TRegisterStore::OpenLocal(Name)->Events({}).size(), 1);
        }
    }

    void csvHasAHeadingAndOneEventALine()
    {
        TRegisterEvent Event = SampleEvent(QStringLiteral("TT-104"), At(1));
        // A message of two lines: a line break alone needs the quotes too.
        Event.Message = QStringLiteral("No answer\r\nRetry");
        Event.Pending = true;
        const QStringList Lines = RegisterEventsCsv({Event}).split(QLatin1Char('\n'));
        QVERIFY(Lines.at(0).startsWith(QStringLiteral("uuid,time,tag,kind,result,technician,")));
        QVERIFY(Lines.at(1).startsWith(Event.Uuid + QStringLiteral(",2026-04-01T10:00:00.000Z,TT-104,upload,ok,Ivana,")));
        QVERIFY(RegisterEventsCsv({Event}).contains(QStringLiteral(",\"No answer\r\nRetry\",yes\n")));
    }

    void postgresAddresses_data()
    {
        QTest::addColumn<QString>("uri");
        QTest::addColumn<QStringList>("parts"); // host, port, database, user, password, options
        QTest::newRow("full") << "postgresql://ivana:pw@db.plant:5433/register"
                              << QStringList{u"db.plant"_s, u"5433"_s, u"register"_s, u"ivana"_s, u"pw"_s, u"connect_timeout=5"_s};
        QTest::newRow("short scheme, no password") << "postgres://ivana@db.plant/register"
                                                   << QStringList{u"db.plant"_s, u"-1"_s, u"register"_s, u"ivana"_s, u""_s, u"connect_timeout=5"_s};
        QTest::newRow("socket folder") << "postgresql://velmor@%2Ftmp%2Fpg:6000/postgres"
                                       << QStringList{u"/tmp/pg"_s, u"6000"_s, u"postgres"_s, u"velmor"_s, u""_s, u"connect_timeout=5"_s};
        QTest::newRow("encoded password") << "postgresql://u:p%40ss%3Aw@h/d"
                                          << QStringList{u"h"_s, u"-1"_s, u"d"_s, u"u"_s, u"p@ss:w"_s, u"connect_timeout=5"_s};
        QTest::newRow("parameters") << "postgresql:///register?host=/run/pg&sslmode=require&connect_timeout=2"
                                    << QStringList{u"/run/pg"_s, u"-1"_s, u"register"_s, u""_s, u""_s, u"sslmode=require;connect_timeout=2"_s};
        QTest::newRow("IPv6") << u"postgresql://u@[::1]:5432/d"_s << QStringList{u"::1"_s, u"5432"_s, u"d"_s, u"u"_s, u""_s, u"connect_timeout=5"_s};
    }
    void postgresAddresses()
    {
        QFETCH(QString, uri);
        QFETCH(QStringList, parts);
        const TPostgresAddress Address = ParsePostgresUri(uri);
        QCOMPARE((QStringList{Address.Host, QString::number(Address.Port), Address.Database, Address.User,
                              Address.Password, Address.Options}),
                 parts);
    }

    void badAddressesAndPasswordsInMessages_data()
    {
        QTest::addColumn<QString>("uri");
        QTest::addColumn<QString>("redacted");
        QTest::newRow("not a URI") << "db.plant/register" << "db.plant/register";
        QTest::newRow("bad port") << "postgresql://u:topsecret@h:99999/d" << "postgresql://u:***@h:99999/d";
        QTest::newRow("password parameter") << "mysql://h/d?password=topsecret" << "mysql://h/d?password=***";
        // Not a URI as written (the "/" should be %2F), but the password is
        // still hidden: everything up to the last "@" is the user's part.
        QTest::newRow("unencoded / in the password") << "postgresql://user:top/secret@host:5432/db"
                                                     << "postgresql://user:***@host:5432/db";
    }
    void badAddressesAndPasswordsInMessages()
    {
        QFETCH(QString, uri);
        QFETCH(QString, redacted);
        QCOMPARE(RedactedUri(uri), redacted);
        try {
            ParsePostgresUri(uri);
            QFAIL("taken");
        } catch (const ERegister &Error) {
            QVERIFY2(Error.Message().contains(redacted), qPrintable(Error.Message()));
            QVERIFY(!Error.Message().contains(QStringLiteral("topsecret")));
        }
    }

    void theSharedRegisterIsChosen_data()
    {
        QTest::addColumn<QString>("commandLine");
        QTest::addColumn<QString>("environment");
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << "" << "" << "" << "";
        QTest::newRow("setting") << "" << "" << "postgresql://s/d" << "postgresql://s/d";
        QTest::newRow("environment over setting") << "" << "postgresql://e/d" << "postgresql://s/d" << "postgresql://e/d";
        QTest::newRow("command line first") << "postgresql://c/d" << "postgresql://e/d" << "postgresql://s/d"
                                            << "postgresql://c/d";
    }
    void theSharedRegisterIsChosen()
    {
        QFETCH(QString, commandLine);
        QFETCH(QString, environment);
        QFETCH(QString, setting);
        QFETCH(QString, expected);
        SetSharedRegisterUri(setting);
        qputenv("VELMOR_REGISTER", environment.toUtf8());
        QCOMPARE(SharedRegisterUri(commandLine), expected);
        qunsetenv("VELMOR_REGISTER");
        SetSharedRegisterUri(QString());
    }
};

QTEST_GUILESS_MAIN(TestRegisterStore)
#include "tst_registerstore.moc"
