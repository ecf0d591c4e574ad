/*
 * Tests a frame exchanger that writes a request line with CR LF after a pause, then gathers the
 * answer up to CR LF, first skipping the request's echo when it believes the hardware echoes. Each
 * test builds a TFixture that wires a TFakeSerialLine and a QTimer into the exchanger and records
 * the state at every OnFinish. The fake line's Feed, FeedDriver and static Deliver let a test
 * choose when arriving bytes reach the exchanger. Most tests pair a _data method with QFETCH
 * columns. They cover the echo probe, time-outs, stale bytes, misuse, line failures, the power-up
 * wait, tap records and detaching on destruction.
 */
#include "support/ExceptionText.h"
#include "serial/FakeSerialLine.h"
#include "serial/FrameExchanger.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

// Lets the state enum serve as a QTest data column and be compared inside QList values.
Q_DECLARE_METATYPE(TFrameExchagerState)

namespace {
// The bytes DetermineHardwareEcho writes, as probe() checks against the line's writes.
const QByteArray Probe = QByteArray::fromHex("ede5f9ee20e3f0e5f8edee0d0a");
// The device's reply to the probe; in probe_data only this text with its CR LF, arriving in one
// event, determines the echo.
const QByteArray ProbeReply = "invalid command.\r\n";

// The chunks as a line that echoes delivers them: the echo with the first.
QList<QByteArray> Echoed(const QByteArray &ASent, QList<QByteArray> AChunks)
{
    // With no chunks the echo still arrives, as a chunk of its own: Echoed("inp\r\n", {}) gives
    // {"inp\r\n"}.
    if (AChunks.isEmpty())
        AChunks.append(QByteArray());
    // Echoed("inp\r\n", {"", "123\r\n"}) gives {"inp\r\n", "123\r\n"}, so the echo and the answer
    // come in separate events.
    AChunks.first().prepend(ASent);
    return AChunks;
}

// One frame exchanger on a fake line with a short time-out. Exchange() and
// Probe() let the event loop run through the pause until the bytes are
// written; a test that wants no time-out delivers the line's events itself
// before the event loop can run the timer.
struct TFixture {
    TFakeSerialLine Line;
    QTimer Timer;
    TFrameExchanger Exchanger;
    QList<TFrameExchagerState> Finishes; // state seen by each OnFinish
    QList<QByteArray> FinishOutputs;    // OutputLine seen by OnFinish when completed
    QElapsedTimer Clock;                 // from the start of the last exchange
    qint64 PauseMs = -1;                 // from that start to its write

    TFixture()
    {
        // Exchange and the probe raise on a line that is not open, as notReady and lineFailure
        // show, so the fixture opens it first.
        Line.SetConnected(true);
        // A 10 ms interval keeps the time-out rows short.
        Timer.setInterval(10);
        Exchanger.SetComPort(&Line);
        Exchanger.SetTimer(&Timer);
        // Records only OutputLine for completed exchanges, since OutputLine raises "Object is not
        // completed" in any other state.
        Exchanger.SetOnFinish([this](QObject *Sender) {
            QCOMPARE(Sender, &Exchanger);
            Finishes << Exchanger.State();
            if (Exchanger.State() == fesCompleted)
                FinishOutputs << Exchanger.OutputLine();
        });
    }

    void Exchange(const QByteArray &ALine)
    {
        // ALine is captured by reference, which holds because Start calls the lambda before
        // returning.
        Start([&] { Exchanger.Exchange(ALine); });
    }

    void Probe()
    {
        Start([&] { Exchanger.DetermineHardwareEcho(); });
    }

    void Start(const std::function<void()> &AStart)
    {
        // Counting writes beforehand lets a second exchange on the same fixture detect its own new
        // write.
        const qsizetype Before = Line.Writes.size();
        Clock.start();
        AStart();
        // The exchanger is busy at once, although its write waits for the pause.
        QVERIFY(Exchanger.IsBusy());
        QVERIFY(!Timer.isActive()); // the time-out runs from the write on
        // Fails when the exchanger became free without writing, as after a line failure.
        QVERIFY(WaitWritten(Before));
    }

    bool WaitWritten(qsizetype ABefore)
    {
        // qWaitFor runs the event loop so the delayed write can happen; it also stops early once
        // the exchanger is free.
        if (!QTest::qWaitFor([&] { return Line.Writes.size() > ABefore || !Exchanger.IsBusy(); }, 5000))
            return false;
        // Taken when the wait ends, so exchange() can compare it with RequestPauseMs.
        PauseMs = Clock.elapsed();
        // True only if a write happened; freeing alone gives false.
        return Line.Writes.size() > ABefore;
    }

    // Feeds each chunk as one arrival and delivers the line's event for it.
    void Arrive(const QList<QByteArray> &AChunks)
    {
        // Delivering after each chunk makes every chunk a separate arrival, as in "answer over two
        // events".
        for (const QByteArray &Chunk : AChunks) {
            Line.Feed(Chunk);
            TFakeSerialLine::Deliver();
        }
    }

    // Lets the event loop run until the exchanger is free again.
    bool WaitFree()
    {
        // Already free, for example when Arrive completed the exchange, so no time-out is awaited.
        if (!Exchanger.IsBusy())
            return true;
        // Waits for one time-out; the exchanger must be free after it, which is how the fesTimeout
        // rows end.
        QSignalSpy Spy(&Timer, &QTimer::timeout);
        return Spy.wait(5000) && !Exchanger.IsBusy();
    }

    // Runs the timer once while the exchanger stands where it is.
    void StrayTimer()
    {
        QSignalSpy Spy(&Timer, &QTimer::timeout);
        // Starts the timer although the exchanger is free; the caller then checks that the
        // exchanger stops it again.
        Timer.start();
        QVERIFY(Spy.wait(5000));
    }
};
}

class TestFrameExchanger : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void exchange_data()
    {
        QTest::addColumn<bool>("hardwareEcho"); // what the exchanger believes
        QTest::addColumn<bool>("lineEchoes");   // what the line does
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<TFrameExchagerState>("state");
        QTest::addColumn<QByteArray>("output");

        // hardwareEcho false with lineEchoes false is the plain case: the first CR LF ends the
        // answer and is stripped.
        QTest::newRow("answer") << false << false << QList<QByteArray>{"123\r\n"} << fesCompleted << QByteArray("123");
        QTest::newRow("empty answer") << false << false << QList<QByteArray>{"\r\n"} << fesCompleted << QByteArray();
        QTest::newRow("bytes after the answer are left")
            << false << false << QList<QByteArray>{"12\r\n34\r\n"} << fesCompleted << QByteArray("12");
        // A bare LF inside the answer is kept, so "1\n" then "2\r\n" gives "1\n2".
        QTest::newRow("answer over two events")
            << false << false << QList<QByteArray>{"1\n", "2\r\n"} << fesCompleted << QByteArray("1\n2");
        QTest::newRow("CR and LF in two events")
            << false << false << QList<QByteArray>{"12\r", "\n"} << fesCompleted << QByteArray("12");
        // Only CR LF ends an answer; a bare LF never does, so the row ends by time-out.
        QTest::newRow("LF without CR never completes")
            << false << false << QList<QByteArray>{"123\n"} << fesTimeout << QByteArray();
        QTest::newRow("no answer") << false << false << QList<QByteArray>{} << fesTimeout << QByteArray();
        QTest::newRow("echo and answer in one event")
            << true << true << QList<QByteArray>{"123\r\n"} << fesCompleted << QByteArray("123");
        QTest::newRow("echo, then the answer in a later event")
            << true << true << QList<QByteArray>{"", "123\r\n"} << fesCompleted << QByteArray("123");
        // The echo "inp\r\n" is awaited first; "123\r\n" before it is dropped and the next line,
        // "456", is the answer.
        QTest::newRow("echo waited for, bytes before it dropped")
            << true << false << QList<QByteArray>{"123\r\ninp\r\n", "456\r\n"} << fesCompleted << QByteArray("456");
        // "inp\n" lacks the CR, so it does not count as the echo, and "123\r\n" is then not taken
        // as the answer.
        QTest::newRow("echo without its CR LF is not the echo")
            << true << false << QList<QByteArray>{"inp\n123\r\n"} << fesTimeout << QByteArray();
        QTest::newRow("echo expected but absent")
            << true << false << QList<QByteArray>{"123\r\n"} << fesTimeout << QByteArray();
        // An exchanger that expects no echo takes the line's echo "inp\r\n" as the answer, giving
        // "inp".
        QTest::newRow("echo unexpected: the echo is the answer")
            << false << true << QList<QByteArray>{"123\r\n"} << fesCompleted << QByteArray("inp");
    }

    void exchange()
    {
        QFETCH(bool, hardwareEcho);
        QFETCH(bool, lineEchoes);
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(TFrameExchagerState, state);
        QFETCH(QByteArray, output);

        TFixture F;
        // Sets HardwareEcho to true with a probe on an echoing line, then clears what the probe
        // left and stops the line echoing, so lineEchoes alone decides the echo.
        if (hardwareEcho) {
            F.Line.Echo = true;
            F.Probe();
            F.Arrive({ProbeReply});
            QVERIFY(F.Exchanger.HardwareEcho());
            F.Finishes.clear();
            F.Line.Writes.clear();
            F.Line.Echo = false;
        }
        F.Exchange("inp");
        // The write comes no sooner than RequestPauseMs after the call; on failure the measured
        // pause is printed.
        QVERIFY2(F.PauseMs >= RequestPauseMs, QByteArray::number(F.PauseMs).constData());
        // After the write the exchanger waits for the echo when it believes in one, else directly
        // for the answer.
        QCOMPARE(F.Exchanger.State(), hardwareEcho ? fesEcho : fesAnswer);
        QVERIFY(F.Timer.isActive());
        // The request is written with CR LF appended, while InputLine holds it without them.
        QCOMPARE(F.Line.Writes, QList<QByteArray>{"inp\r\n"});
        QCOMPARE(F.Exchanger.InputLine(), QByteArray("inp"));
        // An echo arrives with the first chunk, in the same event.
        if (lineEchoes)
            chunks = Echoed("inp\r\n", chunks);
        F.Arrive(chunks);
        // Returns at once for completed rows and waits for the time-out for the others.
        QVERIFY(F.WaitFree());

        QCOMPARE(F.Exchanger.State(), state);
        // Exactly one OnFinish per exchange, whatever the outcome.
        QCOMPARE(F.Finishes, QList<TFrameExchagerState>{state});
        QVERIFY(!F.Timer.isActive());
        if (state == fesCompleted) {
            QCOMPARE(F.Exchanger.OutputLine(), output);
            QCOMPARE(F.FinishOutputs, QList<QByteArray>{output});
        }
    }

    // Whatever arrived before the request was written belongs to an earlier
    // one: bytes already taken in, bytes the driver still holds, and bytes
    // that arrive during the pause before the write.
    void earlierBytesAreNeverTheAnswer_data()
    {
        QTest::addColumn<QByteArray>("buffered");
        QTest::addColumn<QByteArray>("inDriver");
        QTest::addColumn<QByteArray>("duringPause");

        QTest::newRow("in the buffer") << QByteArray("old\r\n") << QByteArray() << QByteArray();
        QTest::newRow("in the driver") << QByteArray() << QByteArray("old\r\n") << QByteArray();
        QTest::newRow("during the pause") << QByteArray() << QByteArray() << QByteArray("late\r\n");
        QTest::newRow("everywhere") << QByteArray("a\r\n") << QByteArray("b\r\n") << QByteArray("c\r\n");
    }

    void earlierBytesAreNeverTheAnswer()
    {
        QFETCH(QByteArray, buffered);
        QFETCH(QByteArray, inDriver);
        QFETCH(QByteArray, duringPause);

        TFixture F;
        // Feed places bytes in the line's buffer and FeedDriver places them as not yet read,
        // before any request exists.
        F.Line.Feed(buffered);
        F.Line.FeedDriver(inDriver);
        // Called directly instead of through Start, so bytes can be fed during the pause before
        // the write.
        F.Exchanger.Exchange("inp");
        F.Line.Feed(duringPause);
        F.Line.FeedDriver(duringPause);
        // No write has happened yet on this fixture, hence 0.
        QVERIFY(F.WaitWritten(0));
        // Whatever the line still holds is handed over now; the exchanger must stay busy and treat
        // none of it as the answer.
        F.Line.Flush();
        TFakeSerialLine::Deliver();
        QVERIFY(F.Exchanger.IsBusy());
        F.Arrive({"new\r\n"});
        QCOMPARE(F.Exchanger.State(), fesCompleted);
        QCOMPARE(F.Exchanger.OutputLine(), QByteArray("new"));
    }

    // Bytes that arrive while the exchanger is free are dropped and do not
    // turn up in the next exchange's answer either.
    void bytesWhileFreeAreDropped()
    {
        TFixture F;
        F.Exchange("inp");
        F.Arrive({"1\r\n"});
        // Arrives while the exchanger is free; the finish count of 1 shows it caused no second
        // OnFinish.
        F.Arrive({"junk\r\n"});
        QCOMPARE(F.Exchanger.State(), fesCompleted);
        QCOMPARE(F.Exchanger.OutputLine(), QByteArray("1"));
        QCOMPARE(F.Finishes.size(), 1);
        F.Exchange("grad");
        F.Arrive({"2\r\n"});
        // "2" rather than "junk" shows the free-time bytes did not carry over into the next
        // exchange.
        QCOMPARE(F.Exchanger.OutputLine(), QByteArray("2"));
    }

    void probe_data()
    {
        QTest::addColumn<bool>("echoBefore"); // HardwareEcho from an earlier probe
        QTest::addColumn<bool>("lineEchoes");
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<TFrameExchagerState>("state");
        QTest::addColumn<bool>("hardwareEcho");

        // echoBefore true with a plain reply shows a successful probe turns an earlier true into
        // false.
        QTest::newRow("no echo") << true << false << QList<QByteArray>{ProbeReply} << fesHardwareEchoDeterminated << false;
        QTest::newRow("echo") << false << true << QList<QByteArray>{ProbeReply} << fesHardwareEchoDeterminated << true;
        // The other line is skipped and the reply in a later event still determines the echo.
        QTest::newRow("reply after other lines")
            << false << false << QList<QByteArray>{"x\r\n", "invalid command.\r\n"} << fesHardwareEchoDeterminated << false;
        QTest::newRow("reply over two events")
            << false << false << QList<QByteArray>{"invalid\n", " command.\r\n"} << fesHardwareEchoTimeout << false;
        // A probe that times out leaves HardwareEcho as an earlier probe set it.
        QTest::newRow("other reply keeps the old value")
            << true << false << QList<QByteArray>{"error\r\n"} << fesHardwareEchoTimeout << true;
        QTest::newRow("reply without CR")
            << false << true << QList<QByteArray>{"invalid command.\n"} << fesHardwareEchoTimeout << false;
        QTest::newRow("silence") << false << false << QList<QByteArray>{} << fesHardwareEchoTimeout << false;
    }

    void probe()
    {
        QFETCH(bool, echoBefore);
        QFETCH(bool, lineEchoes);
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(TFrameExchagerState, state);
        QFETCH(bool, hardwareEcho);

        TFixture F;
        if (echoBefore) {
            F.Line.Echo = true;
            F.Probe();
            F.Arrive({ProbeReply});
            QVERIFY(F.Exchanger.HardwareEcho());
            F.Line.Writes.clear();
            F.Finishes.clear();
            F.Line.Echo = false;
        }
        // Fed but not delivered until after the write.
        F.Line.Feed(ProbeReply); // stale: must not end the new probe
        F.Probe();
        // The probe waits in fesHardwareEcho after writing Probe exactly once.
        QCOMPARE(F.Exchanger.State(), fesHardwareEcho);
        QCOMPARE(F.Line.Writes, QList<QByteArray>{Probe});
        // Hands over the stale reply; the state checks below show it did not end the probe.
        TFakeSerialLine::Deliver();
        if (lineEchoes)
            chunks = Echoed(Probe, chunks);
        F.Arrive(chunks);
        QVERIFY(F.WaitFree());

        QCOMPARE(F.Exchanger.State(), state);
        QCOMPARE(F.Exchanger.HardwareEcho(), hardwareEcho);
        QCOMPARE(F.Finishes, QList<TFrameExchagerState>{state});
        QVERIFY(!F.Timer.isActive());
    }

    // A timer event that comes while the exchanger is free.
    void timerWhileFree_data()
    {
        QTest::addColumn<QByteArray>("setup"); // how the free state is reached
        QTest::addColumn<TFrameExchagerState>("before");
        QTest::addColumn<TFrameExchagerState>("after");
        QTest::addColumn<int>("finishes");

        // finishes counts the OnFinish calls caused by the stray timer alone.
        QTest::newRow("idle") << QByteArray("") << fesIdle << fesIdle << 0;
        QTest::newRow("completed") << QByteArray("answer") << fesCompleted << fesCompleted << 0;
        QTest::newRow("timed out") << QByteArray("silence") << fesTimeout << fesTimeout << 0;
        QTest::newRow("probe timed out") << QByteArray("probe silence") << fesHardwareEchoTimeout
                                         << fesHardwareEchoTimeout << 0;
        QTest::newRow("probe answered") << QByteArray("probe") << fesHardwareEchoDeterminated << fesTimeout << 1;
    }

    void timerWhileFree()
    {
        QFETCH(QByteArray, setup);
        QFETCH(TFrameExchagerState, before);
        QFETCH(TFrameExchagerState, after);
        QFETCH(int, finishes);

        TFixture F;
        if (setup == "answer" || setup == "silence")
            F.Exchange("inp");
        if (setup.startsWith("probe"))
            F.Probe();
        if (setup == "answer")
            F.Arrive({"1\r\n"});
        if (setup == "probe")
            F.Arrive({ProbeReply});
        QVERIFY(F.WaitFree());
        QCOMPARE(F.Exchanger.State(), before);
        // Cleared so only the stray timer's finishes are counted.
        F.Finishes.clear();

        F.StrayTimer();
        QCOMPARE(F.Exchanger.State(), after);
        QCOMPARE(F.Finishes.size(), finishes);
        QVERIFY(!F.Timer.isActive());
        if (before == fesCompleted)
            QCOMPARE(F.Exchanger.OutputLine(), QByteArray("1"));
    }

    void misuse()
    {
        TFixture F;
        const QString NotCompleted = QStringLiteral("Object is not completed");
        // OutputLine raises before any exchange has run.
        QCOMPARE(ExceptionText([&] { (void)F.Exchanger.OutputLine(); }), NotCompleted);

        // Called directly so the first loop pass runs during the pause, before the write.
        F.Exchanger.Exchange("inp");
        const QString NotFree = QStringLiteral("Object is not free");
        // During the pause and after the write alike.
        for (int Written = 0; Written < 2; ++Written) {
            if (Written)
                QVERIFY(F.WaitWritten(0));
            QCOMPARE(ExceptionText([&] { F.Exchanger.Exchange("grad"); }), NotFree);
            QCOMPARE(ExceptionText([&] { F.Exchanger.DetermineHardwareEcho(); }), NotFree);
            // Every setter raises while busy, null or not.
            QCOMPARE(ExceptionText([&] { F.Exchanger.SetTimer(nullptr); }), NotFree);
            QCOMPARE(ExceptionText([&] { F.Exchanger.SetOnFinish(nullptr); }), NotFree);
            QCOMPARE(ExceptionText([&] { F.Exchanger.SetComPort(nullptr); }), NotFree);
            QCOMPARE(ExceptionText([&] { (void)F.Exchanger.OutputLine(); }), NotCompleted);
        }
        // The running exchange went on untouched.
        QCOMPARE(F.Exchanger.State(), fesAnswer);
        QCOMPARE(F.Line.Writes, QList<QByteArray>{"inp\r\n"});
        QVERIFY(F.Timer.isActive());
        F.Arrive({"1\r\n"});
        QCOMPARE(F.Exchanger.OutputLine(), QByteArray("1"));
        QCOMPARE(F.Finishes.size(), 1);
        // Once used, the line stays attached.
        QCOMPARE(ExceptionText([&] { F.Exchanger.SetComPort(nullptr); }), NotFree);
    }

    void notReady_data()
    {
        QTest::addColumn<bool>("port");
        QTest::addColumn<bool>("timer");
        QTest::addColumn<QString>("message");

        QTest::newRow("no port") << false << true << "ComPort is not assigned";
        QTest::newRow("no timer") << true << false << "Timer is not assigned";
        // With both missing the port message comes first, so the port is checked before the timer.
        QTest::newRow("neither") << false << false << "ComPort is not assigned";
    }

    void notReady()
    {
        QFETCH(bool, port);
        QFETCH(bool, timer);
        QFETCH(QString, message);

        TFakeSerialLine Line;
        Line.SetConnected(true);
        QTimer Timer;
        TFrameExchanger Exchanger;
        if (port)
            Exchanger.SetComPort(&Line);
        if (timer)
            Exchanger.SetTimer(&Timer);
        QCOMPARE(ExceptionText([&] { Exchanger.Exchange("inp"); }), message);
        // A refused start leaves the exchanger idle, and the check below shows nothing was
        // written.
        QCOMPARE(Exchanger.State(), fesIdle);
        QCOMPARE(ExceptionText([&] { Exchanger.DetermineHardwareEcho(); }), message);
        QCOMPARE(Exchanger.State(), fesIdle);
        QVERIFY(Line.Writes.isEmpty());
    }

    // A line that is not open raises to the caller; a write that fails after
    // the pause ends the exchange with the line's reason. Either way the
    // exchanger is left free with its timer off, ready for the next try.
    void lineFailure_data()
    {
        QTest::addColumn<bool>("probe");
        QTest::addColumn<QByteArray>("failure"); // lost before the start, during the pause, or the write fails
        QTest::addColumn<TFrameExchagerState>("state");
        QTest::addColumn<QString>("reason");

        // The reason text comes from the fake line's error when it is lost.
        const QString Lost = QStringLiteral("The serial port COM1 is no longer available.");
        for (const bool Probe : {false, true}) {
            // Failures end a request in fesTimeout and a probe in fesHardwareEchoTimeout.
            const TFrameExchagerState State = Probe ? fesHardwareEchoTimeout : fesTimeout;
            const char *Kind = Probe ? "probe" : "request";
            QTest::addRow("%s: line lost before", Kind) << Probe << QByteArray("lost") << State << Lost;
            QTest::addRow("%s: line lost during the pause", Kind) << Probe << QByteArray("pause") << State << Lost;
            QTest::addRow("%s: write fails", Kind) << Probe << QByteArray("write") << State << "write refused";
        }
    }

    void lineFailure()
    {
        QFETCH(bool, probe);
        QFETCH(QByteArray, failure);
        QFETCH(TFrameExchagerState, state);
        QFETCH(QString, reason);

        TFixture F;
        const auto Start = [&] {
            if (probe)
                F.Exchanger.DetermineHardwareEcho();
            else
                F.Exchanger.Exchange("inp");
        };
        if (failure == "lost") {
            F.Line.Lose();
            QCOMPARE(ExceptionText(Start), reason);
            QVERIFY(F.Finishes.isEmpty());
        } else {
            // One failing write refuses the request's only write; the pause case needs none, since
            // the line is lost before writing.
            F.Line.FailingWrites = failure == "write" ? 1 : 0;
            Start();
            // Lost after the start but before the pause ends, so the write never happens.
            if (failure == "pause")
                F.Line.Lose();
            // Waits for freedom instead of a write, because no write succeeds in these rows.
            QVERIFY(QTest::qWaitFor([&] { return !F.Exchanger.IsBusy(); }, 5000));
            QCOMPARE(F.Finishes, QList<TFrameExchagerState>{state});
            QCOMPARE(F.Exchanger.LineError(), reason);
        }
        QCOMPARE(F.Exchanger.State(), state);
        QVERIFY(!F.Timer.isActive());
        // A refused or skipped write leaves no entry in Writes.
        QVERIFY(F.Line.Writes.isEmpty());

        F.Finishes.clear();
        // Only a lost line needs reopening; a refused write left it connected.
        if (!F.Line.Connected())
            F.Line.SetConnected(true);
        probe ? F.Probe() : F.Exchange("inp");
        // A new start clears the previous LineError.
        QVERIFY(F.Exchanger.LineError().isEmpty());
        F.Arrive({probe ? ProbeReply : QByteArray("1\r\n")});
        QCOMPARE(F.Exchanger.State(), probe ? fesHardwareEchoDeterminated : fesCompleted);
    }

    // The first write after the line opens waits until the transmitter has
    // had its power-up time, the probe too, which has no pause of its own.
    void powerUpBeforeTheFirstWrite_data()
    {
        QTest::addColumn<bool>("probe");
        QTest::newRow("probe") << true;
        QTest::newRow("request") << false;
    }

    void powerUpBeforeTheFirstWrite()
    {
        QFETCH(bool, probe);
        TFixture F;
        // Closing and reopening the line restarts its power-up time, measured from the reopening.
        F.Line.SetConnected(false);
        QElapsedTimer Opened;
        F.Line.SetConnected(true);
        Opened.start();
        // Probe and Exchange return only after the write, so Waited covers the whole wait before
        // it.
        probe ? F.Probe() : F.Exchange("inp");
        const qint64 Waited = Opened.elapsed();
        QVERIFY2(Waited >= PowerUpMs, QByteArray::number(Waited).constData());
    }

    // The device vanishes while an answer is awaited: the exchange ends by
    // its time-out and the next one raises.
    void lineLostWhileWaiting()
    {
        TFixture F;
        F.Exchange("inp");
        // Fed but never delivered before the loss, so the exchanger does not take it as the
        // answer.
        F.Line.Feed("1\r\n");
        F.Line.Lose();
        TFakeSerialLine::Deliver();
        QVERIFY(F.WaitFree());
        QCOMPARE(F.Finishes, QList<TFrameExchagerState>{fesTimeout});
        // Once the line is lost, starting again raises EComPort and leaves the exchanger free with
        // the timer off.
        QVERIFY_THROWS_EXCEPTION(EComPort, F.Exchanger.Exchange("inp"));
        QVERIFY(!F.Exchanger.IsBusy());
        QVERIFY(!F.Timer.isActive());
    }

    void trace()
    {
        TFixture F;
        QStringList Console;
        // TraceLine formats each record; records it renders as empty are left out of Console.
        F.Exchanger.SetTap([&](const TLineRecord &ARecord) {
            if (const QString Line = TraceLine(ARecord); !Line.isEmpty())
                Console << Line;
        });
        F.Probe();
        F.Arrive({ProbeReply});
        F.Exchange("inp");
        F.Arrive({"1\r\n"});
        // This exchange gets no answer, so it ends with the time-out line at the end of Messages.
        F.Exchange("inp");
        QVERIFY(F.WaitFree());

        const QStringList Messages{
            QString::fromUtf8("TFrameExchanger.DetermineHardwareEcho Send: нещо грешно\r\n"),
            QStringLiteral("TFrameExchanger.ComPortRxFlag Receive: invalid command.\r\n"),
            QStringLiteral("TFrameExchanger.ComPortRxFlag HardwareEcho: no"),
            QStringLiteral("TFrameExchanger.Exchange Send: inp\r\n"),
            QStringLiteral("TFrameExchanger.ComPortRxFlag Receive: 1\r\n"),
            QStringLiteral("TFrameExchanger.Exchange Send: inp\r\n"),
            QStringLiteral("TFrameExchanger.TimerTimer"),
        };
        QCOMPARE(Console.size(), Messages.size());
        // Each console line opens with a number and " : ", which is stripped before comparing.
        const QRegularExpression Tick(QStringLiteral("^\\d+ : "));
        for (int I = 0; I < Messages.size(); ++I) {
            const QRegularExpressionMatch Match = Tick.match(Console[I]);
            QVERIFY2(Match.hasMatch(), qPrintable(Console[I]));
            QCOMPARE(Console[I].mid(Match.capturedLength()), Messages[I]);
        }
    }

    // What the log reads: a line sent again after its time-out is marked as
    // a repetition, noise without a line end is recorded when the time runs
    // out, and a completed answer is recorded with its text.
    void records()
    {
        TFixture F;
        QList<TLineRecord> Records;
        F.Exchanger.SetTap([&](const TLineRecord &ARecord) { Records << ARecord; });
        F.Exchange("inp");
        // Noise without a line end is fed but not delivered; the expected list records it after
        // the time-out record.
        F.Line.Feed("\x1b\xff");
        QVERIFY(F.WaitFree());
        // The same line sent again after a time-out is marked repeated; the third send follows a
        // completed exchange and is not.
        F.Exchange("inp");
        F.Arrive({"1\r\n"});
        F.Exchange("inp");
        F.Arrive({"2\r\n"});

        QStringList Seen;
        for (const TLineRecord &Record : std::as_const(Records)) {
            QVERIFY(Record.Time.isValid());
            Seen << QStringLiteral("%1 %2%3").arg(Record.Kind).arg(QString::fromLatin1(Record.Bytes.toHex()),
                                                               Record.Repeated ? QStringLiteral(" repeated") : QString());
        }
        // Sent is the hex of the written request, including its CR LF.
        const QString Sent = QString::number(lrkSent) + QStringLiteral(" 696e700d0a");
        // Each Answered record holds the answer without CR LF, so it is its Received record minus
        // the last two bytes.
        QCOMPARE(Seen, (QStringList{Sent, QStringLiteral("%1 ").arg(lrkTimerFired),
                                    QStringLiteral("%1 1bff").arg(lrkReceived), Sent + QStringLiteral(" repeated"),
                                    QStringLiteral("%1 310d0a").arg(lrkReceived), QStringLiteral("%1 31").arg(lrkAnswered),
                                    Sent, QStringLiteral("%1 320d0a").arg(lrkReceived),
                                    QStringLiteral("%1 32").arg(lrkAnswered)}));
    }

    // Once destroyed, even during the pause, the exchanger writes nothing and
    // no longer listens to the line or the timer.
    void destructionDetaches()
    {
        TFakeSerialLine Line;
        Line.SetConnected(true);
        QTimer Timer;
        Timer.setInterval(1);
        int Finishes = 0;
        {
            TFrameExchanger Exchanger;
            Exchanger.SetComPort(&Line);
            Exchanger.SetTimer(&Timer);
            Exchanger.SetOnFinish([&](QObject *) { ++Finishes; });
            Exchanger.Exchange("inp");
            // Fed during the pause while the exchanger still exists, and never delivered to it.
            Line.Feed("1");
        }
        Line.Feed("\r\n");
        TFakeSerialLine::Deliver();
        // 3 is the "1" fed before destruction plus the CR LF fed after it; nothing read any of
        // them.
        QCOMPARE(Line.InputCount(), 3); // nobody took the bytes
        QSignalSpy Spy(&Timer, &QTimer::timeout);
        Timer.start();
        QVERIFY(Spy.wait(5000));
        // Twice the pause gives a pending write time to happen, were one still due.
        QTest::qWait(2 * RequestPauseMs);
        QCOMPARE(Finishes, 0);
        QVERIFY(Line.Writes.isEmpty());
    }
};

// A GUI-less main still runs the event loop that QTimer, qWaitFor and QSignalSpy need.
QTEST_GUILESS_MAIN(TestFrameExchanger)
#include "tst_frameexchanger.moc"
