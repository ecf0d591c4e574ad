// The communication log as a table: what each record shows, the bound of
// 10,000 rows, pause, clear and saving; and the log and the connection state
// fed by real exchanges, over an in-memory line and against velmor-sim.

#include "log/CommunicationLog.h"
#include "operations/ConnectionState.h"
#include "model/Configuration.h"
#include "l10n/Resources.h"
#include "support/SimulatedLine.h"
#include "support/SimulatorProcess.h"
#include "operations/TransmitterOperations.h"

#include <QTemporaryDir>
#include <QtTest>

Q_DECLARE_METATYPE(TLineRecord)

using namespace Qt::StringLiterals;

namespace {

TLineRecord Line(TLineRecordKind AKind, const QByteArray &ABytes = {})
{
    TLineRecord record;
    record.Kind = AKind;
    record.Bytes = ABytes;
    record.Time = QDateTime(QDate(2026, 3, 4), QTime(9, 5, 7, 42));
    return record;
}

// A request numbered N, to tell the rows apart.
TLineRecord Numbered(int N)
{
    return Line(lrkSent, QByteArray::number(N) + "\r\n");
}

QStringList Row(const TCommunicationLog &ALog, int ARow)
{
    QStringList cells;
    for (int column = 0; column < ALog.columnCount(); ++column)
        cells << ALog.data(ALog.index(ARow, column)).toString();
    return cells;
}

// The rows' request texts, in order.
QStringList Texts(const TCommunicationLog &ALog)
{
    QStringList texts;
    for (int row = 0; row < ALog.rowCount(); ++row)
        texts << ALog.data(ALog.index(row, TCommunicationLog::lcText)).toString();
    return texts;
}

// The transmitter operations with the log and the connection state watching
// them, as the program wires them.
struct TWatched {
    TConfigurationModule Module;
    TTransmitterOperations Operations{*Configuration};
    TCommunicationLog Log;
    TConnectionState State;
    QList<TConnectionStateKind> States;

    TWatched()
    {
        Configuration->UpdateResources();
        QObject::connect(&Operations.Connection(), &TTransmitterConnection::LineRecord, &Log,
                         &TCommunicationLog::Add);
        State.Watch(Operations);
        QObject::connect(&State, &TConnectionState::Changed, &State, [this] {
            if (States.isEmpty() || States.last() != State.State())
                States << State.State();
        });
    }

    bool Run(TTransmitterCommand ACommand)
    {
        Operations.Give(ACommand);
        Operations.Start();
        return QTest::qWaitFor([this] { return !Operations.IsActive(); }, 4 * TSimulatorProcess::GiveUpMs);
    }

    // The notes of the rows that have one.
    QStringList Notes() const
    {
        QStringList notes;
        for (int row = 0; row < Log.rowCount(); ++row)
            if (const QString note = Log.data(Log.index(row, TCommunicationLog::lcNote)).toString(); !note.isEmpty())
                notes << note;
        return notes;
    }
};

} // namespace

class TestCommunicationLog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { SelectLanguage(QStringLiteral("english")); }

    void cells_data()
    {
        QTest::addColumn<TLineRecord>("record");
        QTest::addColumn<QStringList>("cells");
        const QString time = QStringLiteral("09:05:07.042");
        TLineRecord repeated = Line(lrkSent, "inp\r\n");
        repeated.Repeated = true;
        TLineRecord probe = Line(lrkSent, HardwareEchoProbe);
        probe.Probe = true;
        TLineRecord echo = Line(lrkEcho);
        echo.Echo = true;
        TLineRecord failed = Line(lrkLineFailed);
        failed.Error = QStringLiteral("The port is gone");
        QTest::newRow("request") << Line(lrkSent, "inp\r\n")
                                 << QStringList{time, QStringLiteral("Sent"), QStringLiteral("inp<CR><LF>"),
                                                QString(), QStringLiteral("69 6E 70 0D 0A")};
        QTest::newRow("repeated") << repeated
                                  << QStringList{time, QStringLiteral("Sent"), QStringLiteral("inp<CR><LF>"),
                                                 QStringLiteral("Repeated after a time-out"),
                                                 QStringLiteral("69 6E 70 0D 0A")};
        QTest::newRow("probe, Windows-1251") << probe
                                             << QStringList{time, QStringLiteral("Sent"),
                                                            QString::fromUtf8("нещо грешно<CR><LF>"),
                                                            QStringLiteral("Echo probe"),
                                                            QStringLiteral("ED E5 F9 EE 20 E3 F0 E5 F8 ED EE 0D 0A")};
        QTest::newRow("noise") << Line(lrkReceived, "\x1b\xff\x00"_ba)
                               << QStringList{time, QStringLiteral("Received"), QString::fromUtf8("<1B>я<00>"),
                                              QString(), QStringLiteral("1B FF 00")};
        QTest::newRow("echo") << echo
                              << QStringList{time, QString(), QString(), QStringLiteral("The line echoes what is sent"),
                                             QString()};
        QTest::newRow("time-out") << Line(lrkTimerFired)
                                  << QStringList{time, QString(), QString(),
                                                 QStringLiteral("Time-out: no answer in time"), QString()};
        QTest::newRow("line failed") << failed
                                     << QStringList{time, QString(), QString(),
                                                    QStringLiteral("Line failed: The port is gone"), QString()};
        // A line far longer than the transmitter ever sends keeps its start.
        const QByteArray longAnswer = QByteArray(TCommunicationLog::MaxKeptBytes - 2, 'a') + "\r\n" + QByteArray(1000, 'b');
        QTest::newRow("over-long answer, cut")
            << Line(lrkReceived, longAnswer)
            << QStringList{time, QStringLiteral("Received"),
                           QString(TCommunicationLog::MaxKeptBytes - 2, QLatin1Char('a')) + QStringLiteral("<CR><LF>"),
                           QStringLiteral("1000 more bytes not kept"),
                           QString::fromLatin1(longAnswer.left(TCommunicationLog::MaxKeptBytes).toHex(' ').toUpper())};
        TLineRecord repeatedLong = Line(lrkSent, QByteArray(TCommunicationLog::MaxKeptBytes + 1, 'c'));
        repeatedLong.Repeated = true;
        QTest::newRow("over-long request, repeated")
            << repeatedLong
            << QStringList{time, QStringLiteral("Sent"), QString(TCommunicationLog::MaxKeptBytes, QLatin1Char('c')),
                           QStringLiteral("Repeated after a time-out; 1 more bytes not kept"),
                           QString::fromLatin1(QByteArray(TCommunicationLog::MaxKeptBytes, 'c').toHex(' ').toUpper())};
    }

    // A record's bytes may share a far larger buffer (the line's input
    // buffer); the log keeps a small copy of its own, and cuts what a line
    // should never hold, so ten thousand rows stay a few megabytes.
    void keepsRecordsSmall()
    {
        QByteArray buffer;
        buffer.reserve(64 * 1024);
        buffer.append("p.v 12.5\r\n");
        TCommunicationLog log;
        log.Add(Line(lrkReceived, buffer));
        log.Add(Line(lrkReceived, QByteArray(100 * 1024, 'x')));
        TLineRecord failed = Line(lrkLineFailed);
        failed.Error = QString(100 * 1024, QLatin1Char('e'));
        log.Add(failed);
        QCOMPARE(log.Record(0).Bytes, QByteArray("p.v 12.5\r\n"));
        QVERIFY2(log.Record(0).Bytes.capacity() <= 64, qPrintable(QString::number(log.Record(0).Bytes.capacity())));
        QCOMPARE(log.CutBytes(0), 0);
        QCOMPARE(log.Record(1).Bytes.size(), TCommunicationLog::MaxKeptBytes);
        QVERIFY(log.Record(1).Bytes.capacity() <= 2 * TCommunicationLog::MaxKeptBytes);
        QCOMPARE(log.CutBytes(1), 100 * 1024 - TCommunicationLog::MaxKeptBytes);
        QCOMPARE(log.Record(2).Error.size(), TCommunicationLog::MaxKeptBytes);
        QVERIFY(log.Record(2).Error.capacity() <= 2 * TCommunicationLog::MaxKeptBytes);
    }

    void cells()
    {
        QFETCH(TLineRecord, record);
        QFETCH(QStringList, cells);
        TCommunicationLog log;
        log.Add(record);
        QCOMPARE(log.rowCount(), 1);
        QCOMPARE(Row(log, 0), cells);
        cells[0] = QStringLiteral("2026-03-04 09:05:07.042");
        QCOMPARE(log.Text(), cells.join(QLatin1Char('\t')) + QLatin1Char('\n'));
    }

    // A completed answer's bytes were kept as they came: it adds no row.
    void answeredAddsNoRow()
    {
        TCommunicationLog log;
        log.Add(Line(lrkAnswered, "1"));
        QCOMPARE(log.rowCount(), 0);
    }

    // The log keeps the last 10,000: the oldest go, the order stays.
    void bound()
    {
        TCommunicationLog log;
        QCOMPARE(log.Capacity(), 10000);
        QSignalSpy removed(&log, &QAbstractItemModel::rowsRemoved);
        for (int n = 0; n < 10250; ++n)
            log.Add(Numbered(n));
        QCOMPARE(log.rowCount(), 10000);
        QCOMPARE(removed.count(), 250);
        QCOMPARE(log.Record(0).Bytes, QByteArray("250\r\n"));
        QCOMPARE(log.Record(9999).Bytes, QByteArray("10249\r\n"));
    }

    // Paused, the rows stand still and the new ones wait (as many as the
    // log keeps); resumed, they follow in order. Clear empties both.
    void pauseAndClear()
    {
        TCommunicationLog log(5);
        log.Add(Numbered(0));
        log.SetPaused(true);
        for (int n = 1; n <= 7; ++n)
            log.Add(Numbered(n));
        QCOMPARE(Texts(log), QStringList{QStringLiteral("0<CR><LF>")});
        QCOMPARE(log.HeldBack(), 5);
        log.SetPaused(false);
        QCOMPARE(log.HeldBack(), 0);
        QCOMPARE(Texts(log), (QStringList{QStringLiteral("3<CR><LF>"), QStringLiteral("4<CR><LF>"),
                                          QStringLiteral("5<CR><LF>"), QStringLiteral("6<CR><LF>"),
                                          QStringLiteral("7<CR><LF>")}));
        log.SetPaused(true);
        log.Add(Numbered(8));
        log.Clear();
        QCOMPARE(log.rowCount(), 0);
        QCOMPARE(log.HeldBack(), 0);
        QVERIFY(log.Paused());
    }

    // Saved whole as text; a place that cannot be written gives a message
    // naming it and the reason, and neither the log nor a file there suffers.
    void save()
    {
        QTemporaryDir dir;
        TCommunicationLog log;
        log.Add(Line(lrkSent, "inp\r\n"));
        log.Add(Line(lrkReceived, "1\r\n"));
        const QString fileName = dir.filePath(QStringLiteral("log.txt"));
        log.SaveToFile(fileName);
        QFile saved(fileName);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(saved.readAll()), log.Text());

        const QString missingFolder = dir.filePath(QStringLiteral("missing/log.txt"));
        for (const QString &place : {missingFolder, dir.path()}) {
            try {
                log.SaveToFile(place);
                QFAIL("saved to a place that cannot be written");
            } catch (const Exception &E) {
                QVERIFY2(E.Message().startsWith(QStringLiteral("The communication log could not be saved in ") + place),
                         qPrintable(E.Message()));
            }
            QCOMPARE(log.rowCount(), 2);
        }
    }

    // A real exchange over the in-memory line: the request and its answer in
    // the log, the state talking and then idle with the answer's time; a
    // transmitter that stays silent: time-outs, repetitions, failed.
    void overFakeLine()
    {
        TSimulatedLine line; // outlives the operations, which close it
        TWatched w;
        Configuration->ComPort->SetValue(QStringLiteral("COM1"));
        Configuration->BaudRate->SetValue(QStringLiteral("9600 bps"));
        w.Operations.Connection().SetLine(&line.Line);
        w.Operations.Connection().AnswerTimer()->setInterval(40);

        QCOMPARE(w.State.State(), csIdle);
        QCOMPARE(w.State.LastAnswerText(), QStringLiteral("No answer yet"));
        QVERIFY(w.Run(tcLoad));
        QCOMPARE(w.States, (QList<TConnectionStateKind>{csTalking, csIdle}));
        QVERIFY(w.State.LastAnswer().isValid());
        QCOMPARE(w.State.StateText(), QStringLiteral("Idle"));
        QVERIFY(w.State.LastAnswerText().startsWith(QStringLiteral("Last answer ")));
        QVERIFY(w.Log.rowCount() >= 4); // probe, its answer, a request, its answer
        QCOMPARE(w.Log.data(w.Log.index(0, TCommunicationLog::lcNote)).toString(), QStringLiteral("Echo probe"));
        QVERIFY(w.Notes().contains(QStringLiteral("The line does not echo")));

        const QDateTime answered = w.State.LastAnswer();
        line.Silent = true;
        w.States.clear();
        const int before = w.Log.rowCount();
        QVERIFY(w.Run(tcLoad));
        QCOMPARE(w.States.last(), csFailed);
        QCOMPARE(w.State.StateText(), QStringLiteral("Last exchange failed"));
        QCOMPARE(w.State.LastAnswer(), answered);
        QVERIFY(w.Log.rowCount() > before);
        // After a time-out the request (here the echo probe) goes again, marked.
        const QStringList notes = w.Notes();
        const qsizetype timeout = notes.indexOf(QStringLiteral("Time-out: no answer in time"));
        QVERIFY(timeout >= 0);
        QCOMPARE(notes.value(timeout + 1), QStringLiteral("Echo probe; Repeated after a time-out"));

        // It answers again: talking, then idle, with a newer answer.
        line.Silent = false;
        w.States.clear();
        QVERIFY(w.Run(tcLoad));
        QCOMPARE(w.States.last(), csIdle);
        QVERIFY(w.States.contains(csTalking));
        QVERIFY(w.State.LastAnswer() >= answered);
    }

    // The same against velmor-sim over a pseudo-terminal: answered, then
    // silent, then failed.
    void againstSimulator()
    {
        TSimulatorProcess sim;
        QVERIFY(!sim.Path().isEmpty());
        TWatched w;
        w.Operations.Connection().SetOpener([&sim](TSerialLine &ALine) {
            ALine.SetPort(sim.Path());
            ALine.SetConnected(true);
        });
        QVERIFY(w.Run(tcLoad));
        QCOMPARE(w.State.State(), csIdle);
        QVERIFY(w.State.LastAnswer().isValid());
        QVERIFY(Texts(w.Log).contains(QStringLiteral("inp<CR><LF>")));

        QCOMPARE(sim.Command("silent always"), QByteArray("ok"));
        const QDateTime answered = w.State.LastAnswer();
        QVERIFY(w.Run(tcLoad));
        QCOMPARE(w.State.State(), csFailed);
        QCOMPARE(w.State.LastAnswer(), answered);
        QVERIFY(w.Notes().contains(QStringLiteral("Time-out: no answer in time")));
    }
};

QTEST_GUILESS_MAIN(TestCommunicationLog)
#include "tst_communicationlog.moc"
