#include "register/RegisterSql.h"
#include "register/RegisterStore.h"
#include "l10n/Resources.h"

#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

// A process recording into the register is killed (SIGKILL) again and again
// at whatever point it has reached: the database stays intact and every
// event it reported committed is there. It records straight into the store,
// or runs transmitter commands whose events the recorder's thread writes.
class TestRegisterKill : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void killedWhileRecording_data()
    {
        QTest::addColumn<QStringList>("mode");
        QTest::addColumn<QList<int>>("kills");
        QTest::addColumn<QString>("asLeftEnd");
        // Kill after a varying number of commits, so that the kill falls at
        // different places of a transaction.
        QTest::newRow("straight into the store")
            << QStringList() << QList<int>{1, 2, 3, 5, 8, 13, 1, 21, 4, 34, 2, 7} << QStringLiteral("Low Range = 0\r\n");
        QTest::newRow("transmitter commands through the recorder")
            << QStringList{QStringLiteral("operations")} << QList<int>{1, 2, 3, 1, 5, 2, 4, 1, 3, 2, 1, 6}
            << QStringLiteral("\r\n");
    }

    void killedWhileRecording()
    {
        QFETCH(QStringList, mode);
        QFETCH(QList<int>, kills);
        SelectLanguage(LanguageID[0]);
        QTemporaryDir Dir;
        QVERIFY(Dir.isValid());
        const QString Name = Dir.filePath(QStringLiteral("register.sqlite"));
        QSet<QString> Committed;
        for (const int After : std::as_const(kills)) {
            QProcess Recorder;
            Recorder.start(QStringLiteral(RECORD_LOOP_PATH), QStringList{Name} + mode);
            QVERIFY2(Recorder.waitForStarted(), qPrintable(Recorder.errorString()));
            int Seen = 0;
            while (Seen < After) {
                if (!Recorder.canReadLine() && !Recorder.waitForReadyRead(30000))
                    QFAIL(qPrintable(QStringLiteral("the recorder stopped: ") +
                                     QString::fromLocal8Bit(Recorder.readAllStandardError())));
                while (Recorder.canReadLine()) {
                    Committed.insert(QString::fromLatin1(Recorder.readLine().trimmed()));
                    ++Seen;
                }
            }
            ::kill(pid_t(Recorder.processId()), SIGKILL);
            QVERIFY(Recorder.waitForFinished());
            // What it printed before it died was committed too.
            for (const QByteArray &Line : Recorder.readAllStandardOutput().split('\n'))
                if (!Line.trimmed().isEmpty())
                    Committed.insert(QString::fromLatin1(Line.trimmed()));
        }

        auto Store = TRegisterStore::OpenLocal(Name);
        QSqlQuery Check = Run(Store->Database(), Name, QStringLiteral("PRAGMA integrity_check"));
        QVERIFY(Check.next());
        QCOMPARE(Check.value(0).toString(), QStringLiteral("ok"));
        QSet<QString> Stored;
        for (const TRegisterEvent &Event : Store->Events({}))
            Stored.insert(Event.Uuid);
        QVERIFY(Committed.size() >= kills.size());
        QVERIFY2(Stored.contains(Committed), "a committed event is missing");
        // Every stored event is whole: its snapshots and its place in the queue.
        QCOMPARE(Store->QueuedCount(), Stored.size());
        QFETCH(QString, asLeftEnd);
        for (const QString &Uuid : std::as_const(Committed))
            QVERIFY(Store->Snapshot(Uuid, TSnapshotRole::AsLeft).endsWith(asLeftEnd));
    }
};

QTEST_GUILESS_MAIN(TestRegisterKill)
#include "tst_registerkill.moc"
