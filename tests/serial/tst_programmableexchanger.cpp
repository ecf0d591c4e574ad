/*
 * Drives TProgrammableExchanger over a TFrameExchanger on a fake serial line, with TDevice
 * answering each write. A run first sends the echo probe, then each request line in order, writing
 * each answer back into the caller's list in place, reporting progress after each answered line
 * and one finish state at the end. Unanswered sends are repeated up to limits that TRepeatLimits
 * can change, and the probe is sent again only after a failed program. Misuse, line failures,
 * unsendable lines and destruction mid-run are checked to leave the exchanger free and quiet.
 * TFixture wires the parts together and waits on an event loop for the finish.
 */
#include "support/ExceptionText.h"
#include "serial/FakeSerialLine.h"
#include "serial/ProgrammableExchanger.h"
#include "l10n/Resources.h"

#include <QEventLoop>
#include <QTimer>
#include <QtTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(TProgrammableExchagerState)

namespace {
// The exact bytes the exchanger writes as its echo probe; TDevice and Sends compare writes against
// them.
const QByteArray Probe = QByteArray::fromHex("ede5f9ee20e3f0e5f8edee0d0a");

// A transmitter on the fake line: answers each request line with the line in
// capitals (bytes outside ASCII unchanged), "bogus" with "invalid command.",
// and the probe with "invalid command."; it stays silent for as many sends
// of a line (or of the probe) as the test asks.
struct TDevice {
    // Key is a request line without its line end; value is how many more sends of it go
    // unanswered.
    QHash<QByteArray, int> SilentSends;
    int SilentProbes = 0;

    void Attach(TFakeSerialLine &ALine)
    {
        ALine.OnWrite = [this, &ALine](const QByteArray &ABytes) {
            if (ABytes == Probe) {
                if (SilentProbes > 0)
                    --SilentProbes;
                else
                    ALine.Feed("invalid command.\r\n");
                return;
            }
            // Every write other than the probe ends with the two line-end bytes, so chopping two
            // gives the request; an empty line gives an empty request and an empty answer.
            const QByteArray Request = ABytes.chopped(2);
            if (SilentSends.value(Request) > 0) {
                --SilentSends[Request];
                return;
            }
            ALine.Feed((Request == "bogus" ? QByteArray("invalid command.") : Request.toUpper()) + "\r\n");
        };
    }
};

struct TFixture {
    TFakeSerialLine Line;
    QTimer Timer;
    TFrameExchanger Frame;
    TProgrammableExchanger Exchanger;
    TDevice Device;
    QList<quint32> Progress;
    QList<TProgrammableExchagerState> Finishes;
    QEventLoop Loop;

    // The limits go to the exchanger; with the default ones the probe gets three sends, the first
    // line three and each later line five, as program_data shows.
    explicit TFixture(const TRepeatLimits &ALimits = {}) : Exchanger(nullptr, ALimits)
    {
        Line.SetConnected(true);
        Timer.setInterval(5);
        Frame.SetComPort(&Line);
        Frame.SetTimer(&Timer);
        Exchanger.SetFrameExchanger(&Frame);
        // Progress fires while the run is still busy, and the Index at that moment is recorded;
        // program_data shows how skipped empty lines move it.
        Exchanger.SetOnProgress([this](QObject *Sender) {
            QCOMPARE(Sender, &Exchanger);
            QVERIFY(Exchanger.IsBusy());
            Progress << Exchanger.Index();
        });
        // Each finish is recorded and ends the loop that Wait is running.
        Exchanger.SetOnFinish([this](QObject *Sender) {
            QCOMPARE(Sender, &Exchanger);
            Finishes << Exchanger.State();
            Loop.quit();
        });
        Device.Attach(Line);
    }

    // Starts a program and lets the event loop run until it has ended.
    bool Run(QStringList &AProgramm)
    {
        // Records and the fake line's write log are cleared so each run's checks see only its own
        // traffic; Exchange changes the program list in place.
        Progress.clear();
        Finishes.clear();
        Line.Writes.clear();
        Exchanger.Exchange(AProgramm);
        return Wait();
    }

    bool Wait()
    {
        // When Exchange ends or throws without going busy, the loop is skipped.
        if (Exchanger.IsBusy()) {
            // A run not finished within 10 s makes exec return 1 and Wait return false; OnFinish's
            // quit makes it return 0.
            QTimer::singleShot(10000, &Loop, [this] { Loop.exit(1); });
            if (Loop.exec() != 0)
                return false;
        }
        // A finished run must also leave the frame exchanger idle and its timer stopped.
        return !Exchanger.IsBusy() && !Frame.IsBusy() && !Timer.isActive();
    }
};

QList<QByteArray> Sends(const QList<QByteArray> &ALines)
{
    QList<QByteArray> Bytes;
    for (const QByteArray &Line : ALines)
        Bytes << (Line == "probe" ? Probe : Line + "\r\n");
    return Bytes;
}

QList<QByteArray> Times(int ACount, const QByteArray &ALine)
{
    return QList<QByteArray>(ACount, ALine);
}
}

class TestProgrammableExchanger : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { SelectLanguage(LanguageID[0]); }

    void program_data()
    {
        QTest::addColumn<QStringList>("program");
        QTest::addColumn<QList<int>>("silentSends"); // per line
        QTest::addColumn<int>("silentProbes");
        QTest::addColumn<bool>("echo");
        QTest::addColumn<QList<QByteArray>>("sent");
        QTest::addColumn<QList<quint32>>("progress");
        QTest::addColumn<TProgrammableExchagerState>("state");
        QTest::addColumn<QStringList>("result");

        // Progress reads 1, 2, 3: at each report Index already points past the answered line.
        QTest::newRow("three lines answered at once")
            << QStringList{u"inp"_s, u"grad"_s, u"unit"_s} << QList<int>{0, 0, 0} << 0 << false
            << QList<QByteArray>{"probe", "inp", "grad", "unit"} << QList<quint32>{1, 2, 3} << pesSuccess
            << QStringList{u"INP"_s, u"GRAD"_s, u"UNIT"_s};
        // The fake line echoes each write, the probe detects it, and answers still pair up with
        // requests one to one.
        QTest::newRow("line echoes")
            << QStringList{u"inp"_s, u"grad"_s} << QList<int>{0, 0} << 0 << true
            << QList<QByteArray>{"probe", "inp", "grad"} << QList<quint32>{1, 2} << pesSuccess
            << QStringList{u"INP"_s, u"GRAD"_s};
        // The empty line is not sent and stays empty; progress fires only for sent lines, and
        // after inp it already reads 2 because the skip happens before the report.
        QTest::newRow("empty line skipped and kept")
            << QStringList{u"inp"_s, u""_s, u"unit"_s} << QList<int>{0, 0, 0} << 0 << false
            << QList<QByteArray>{"probe", "inp", "unit"} << QList<quint32>{2, 3} << pesSuccess
            << QStringList{u"INP"_s, u""_s, u"UNIT"_s};
        // Both trailing empty lines are skipped before the single report, so it reads 3.
        QTest::newRow("empty lines at the end")
            << QStringList{u"inp"_s, u""_s, u""_s} << QList<int>{0, 0, 0} << 0 << false
            << QList<QByteArray>{"probe", "inp"} << QList<quint32>{3} << pesSuccess
            << QStringList{u"INP"_s, u""_s, u""_s};
        // Only a first line is sent when empty: it goes out as a bare line end and its empty
        // answer is kept.
        QTest::newRow("empty first line is sent")
            << QStringList{u""_s, u"grad"_s} << QList<int>{0, 0} << 0 << false
            << QList<QByteArray>{"probe", "", "grad"} << QList<quint32>{1, 2} << pesSuccess
            << QStringList{u""_s, u"GRAD"_s};
        // A refusal is an answer like any other: it replaces the line and the run succeeds.
        QTest::newRow("invalid command. is an answer")
            << QStringList{u"bogus"_s, u"inp"_s} << QList<int>{0, 0} << 0 << false
            << QList<QByteArray>{"probe", "bogus", "inp"} << QList<quint32>{1, 2} << pesSuccess
            << QStringList{u"invalid command."_s, u"INP"_s};
        // The request is written in the single-byte encoding the row names, and the device's
        // unchanged bytes read back as the same text.
        QTest::newRow("Windows-1251 both ways")
            << QStringList{QString::fromUtf8("ден 5")} << QList<int>{0} << 0 << false
            << QList<QByteArray>{"probe", "\xE4\xE5\xED 5"} << QList<quint32>{1} << pesSuccess
            << QStringList{QString::fromUtf8("ден 5")};
        // Two silent sends, then an answer on the third; the first line gets three sends in all.
        QTest::newRow("first line answered on the third send")
            << QStringList{u"inp"_s, u"grad"_s} << QList<int>{2, 0} << 0 << false
            << QList<QByteArray>{"probe", "inp", "inp", "inp", "grad"} << QList<quint32>{1, 2} << pesSuccess
            << QStringList{u"INP"_s, u"GRAD"_s};
        // Three silent sends exhaust the first line: no progress, pesFail, and the list is left as
        // it was.
        QTest::newRow("first line silent: three sends")
            << QStringList{u"inp"_s, u"grad"_s} << QList<int>{3, 0} << 0 << false
            << QList<QByteArray>{"probe", "inp", "inp", "inp"} << QList<quint32>{} << pesFail
            << QStringList{u"inp"_s, u"grad"_s};
        // Four silences each on grad and unit, each answered on its fifth send: the send count
        // starts over for every line.
        QTest::newRow("later lines answered on the fifth send, counted afresh")
            << QStringList{u"inp"_s, u"grad"_s, u"unit"_s} << QList<int>{0, 4, 4} << 0 << false
            << QList<QByteArray>{"probe", "inp"} + Times(5, "grad") + Times(5, "unit") << QList<quint32>{1, 2, 3}
            << pesSuccess << QStringList{u"INP"_s, u"GRAD"_s, u"UNIT"_s};
        // After five unanswered grad sends the run fails; inp keeps its answer, grad and unit keep
        // their request text, and Index stays at 1.
        QTest::newRow("later line silent: five sends")
            << QStringList{u"inp"_s, u"grad"_s, u"unit"_s} << QList<int>{0, 5, 0} << 0 << false
            << QList<QByteArray>{"probe", "inp"} + Times(5, "grad") << QList<quint32>{1} << pesFail
            << QStringList{u"INP"_s, u"grad"_s, u"unit"_s};
        // Probe silences are counted like the first line's, so the probe is answered on its third
        // send.
        QTest::newRow("probe answered on the third send")
            << QStringList{u"inp"_s} << QList<int>{0} << 2 << false
            << QList<QByteArray>{"probe", "probe", "probe", "inp"} << QList<quint32>{1} << pesSuccess
            << QStringList{u"INP"_s};
        // Three silent probes end the run before any request is sent; Index is not checked for
        // this row.
        QTest::newRow("probe unanswered three times")
            << QStringList{u"inp"_s} << QList<int>{0} << 3 << false
            << QList<QByteArray>{"probe", "probe", "probe"} << QList<quint32>{} << pesFail << QStringList{u"inp"_s};
    }

    void program()
    {
        QFETCH(QStringList, program);
        QFETCH(QList<int>, silentSends);
        QFETCH(int, silentProbes);
        QFETCH(bool, echo);
        QFETCH(QList<QByteArray>, sent);
        QFETCH(QList<quint32>, progress);
        QFETCH(TProgrammableExchagerState, state);
        QFETCH(QStringList, result);

        TFixture F;
        for (int I = 0; I < program.size(); ++I)
            F.Device.SilentSends[program[I].toUtf8()] += silentSends[I];
        F.Device.SilentProbes = silentProbes;
        F.Line.Echo = echo;
        QVERIFY(F.Run(program));

        QCOMPARE(F.Line.Writes, Sends(sent));
        QCOMPARE(F.Progress, progress);
        QCOMPARE(F.Finishes, QList<TProgrammableExchagerState>{state});
        QCOMPARE(F.Exchanger.State(), state);
        QCOMPARE(program, result);
        // The probe detects the echo, so HardwareEcho follows the fake line's Echo.
        QCOMPARE(F.Frame.HardwareEcho(), echo);
        // When a request failed, Index is the failing line, which equals the number of lines
        // answered before it because these rows hold no empty lines.
        if (state == pesFail && silentProbes < 3)
            QCOMPARE(F.Exchanger.Index(), quint32(progress.size()));
        // Silences and refusals are not line failures: no error text and LineFailed stays false.
        QVERIFY(F.Exchanger.LastError().isEmpty());
        QVERIFY(!F.Exchanger.LineFailed());
    }

    // The echo is probed on the first program and on the first after a
    // failed one, not between programs that succeed.
    void probeOncePerSuccess()
    {
        TFixture F;
        QStringList First{u"inp"_s};
        QVERIFY(F.Run(First));
        QCOMPARE(F.Line.Writes, Sends({"probe", "inp"}));

        QStringList Second{u"grad"_s};
        // After a success the next program goes straight to its request without a probe.
        QVERIFY(F.Run(Second));
        QCOMPARE(F.Line.Writes, Sends({"grad"}));

        // Three silences exhaust unit as a first line, so this program fails; Run still returns
        // true because Wait only checks that the run ended.
        F.Device.SilentSends["unit"] = 3;
        QStringList Third{u"unit"_s};
        QVERIFY(F.Run(Third));
        QCOMPARE(F.Finishes, QList<TProgrammableExchagerState>{pesFail});

        QStringList Fourth{u"unit"_s};
        // After that failure the probe goes out again before unit, which now answers.
        QVERIFY(F.Run(Fourth));
        QCOMPARE(F.Line.Writes, Sends({"probe", "unit"}));
        QCOMPARE(F.Finishes, QList<TProgrammableExchagerState>{pesSuccess});
    }

    void repeatLimitsHandedIn()
    {
        // With these limits the probe is sent once, the first line twice and a later line once, as
        // the writes below show.
        TFixture F(TRepeatLimits{0, 1, 0});
        F.Device.SilentProbes = 1;
        QStringList Program{u"inp"_s};
        QVERIFY(F.Run(Program));
        // The one silent probe ends this run without a request.
        QCOMPARE(F.Line.Writes, Sends({"probe"}));

        F.Device.SilentSends["inp"] = 1;
        F.Device.SilentSends["grad"] = 1;
        Program = QStringList{u"inp"_s, u"grad"_s};
        QVERIFY(F.Run(Program));
        // The failed run makes this one probe again; inp is answered on its repeat, grad gets no
        // repeat and fails the run.
        QCOMPARE(F.Line.Writes, Sends({"probe", "inp", "inp", "grad"}));
        QCOMPARE(F.Finishes, QList<TProgrammableExchagerState>{pesFail});
        QCOMPARE(Program, (QStringList{u"INP"_s, u"grad"_s}));
    }

    void misuse()
    {
        TFixture F;
        QStringList Empty;
        // An empty program is refused before anything starts, and the state stays idle.
        QCOMPARE(ExceptionText([&] { F.Exchanger.Exchange(Empty); }), QStringLiteral("The program has no lines"));
        QCOMPARE(F.Exchanger.State(), pesIdle);

        TProgrammableExchanger Unattached;
        QStringList Lines{u"inp"_s};
        // Without a frame exchanger the exchange is refused the same way.
        QCOMPARE(ExceptionText([&] { Unattached.Exchange(Lines); }), QStringLiteral("FrameExchanger is not assigned"));
        QCOMPARE(Unattached.State(), pesIdle);

        QStringList Program{u"inp"_s, u"grad"_s};
        F.Exchanger.Exchange(Program);
        QVERIFY(F.Exchanger.IsBusy());
        // While busy, starting another program or changing the frame exchanger or either callback
        // raises, and the running program carries on untouched, as Other and the writes show.
        const QString NotFree = QStringLiteral("Object is not free");
        QStringList Other{u"unit"_s};
        QCOMPARE(ExceptionText([&] { F.Exchanger.Exchange(Other); }), NotFree);
        QCOMPARE(ExceptionText([&] { F.Exchanger.SetFrameExchanger(nullptr); }), NotFree);
        QCOMPARE(ExceptionText([&] { F.Exchanger.SetOnProgress(nullptr); }), NotFree);
        QCOMPARE(ExceptionText([&] { F.Exchanger.SetOnFinish(nullptr); }), NotFree);
        QVERIFY(F.Wait());
        QCOMPARE(F.Finishes, QList<TProgrammableExchagerState>{pesSuccess});
        QCOMPARE(Program, (QStringList{u"INP"_s, u"GRAD"_s}));
        QCOMPARE(Other, QStringList{u"unit"_s});
        QCOMPARE(F.Line.Writes, Sends({"probe", "inp", "grad"}));
    }

    // A line that fails while the program runs ends it as a failure, with the
    // reason kept and the frame exchanger free with its timer off.
    void lineFailsWhileRunning_data()
    {
        QTest::addColumn<QByteArray>("at"); // the write during which the line fails
        QTest::addColumn<bool>("lost");     // the device vanishes, or that write fails
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QStringList>("result");
        QTest::newRow("write fails") << QByteArray("grad\r\n") << false << "write refused"
                                     << QStringList{u"INP"_s, u"GRAD"_s, u"unit"_s};
        QTest::newRow("device vanishes") << QByteArray("grad\r\n") << true << "no longer available"
                                         << QStringList{u"INP"_s, u"grad"_s, u"unit"_s};
        QTest::newRow("probe write fails") << Probe << false << "write refused"
                                           << QStringList{u"inp"_s, u"grad"_s, u"unit"_s};
    }

    void lineFailsWhileRunning()
    {
        QFETCH(QByteArray, at);
        QFETCH(bool, lost);
        QFETCH(QString, reason);
        QFETCH(QStringList, result);

        TFixture F;
        // The device's handler is kept so the wrapper can pass writes on to it and so it can be
        // restored later.
        const auto Answer = F.Line.OnWrite;
        F.Line.OnWrite = [&](const QByteArray &ABytes) {
            if (ABytes == at) {
                if (lost) {
                    // Losing the device during grad's write leaves grad unanswered.
                    F.Line.Lose();
                    return;
                }
                // Armed during grad's write, the failure still lets grad be answered, as the
                // expected GRAD shows, while unit stays as it was.
                F.Line.FailingWrites = 1;
            }
            Answer(ABytes);
        };
        // The probe is the first write, so its failure has to be armed before the run rather than
        // inside the handler.
        if (at == Probe)
            F.Line.FailingWrites = 1;
        QStringList Program{u"inp"_s, u"grad"_s, u"unit"_s};
        QVERIFY(F.Run(Program));
        QCOMPARE(F.Finishes, QList<TProgrammableExchagerState>{pesFail});
        // LastError carries the line's reason and LineFailed marks the failure as the line's.
        QVERIFY2(F.Exchanger.LastError().contains(reason), qPrintable(F.Exchanger.LastError()));
        QVERIFY(F.Exchanger.LineFailed());
        QCOMPARE(Program, result);

        // The next program starts over with the probe once the line is back.
        F.Line.OnWrite = Answer;
        // A lost device has to be reconnected before the next run.
        if (lost)
            F.Line.SetConnected(true);
        QStringList Next{u"inp"_s};
        QVERIFY(F.Run(Next));
        // The failed run forces a new probe, and a success clears LastError and LineFailed.
        QCOMPARE(F.Line.Writes, Sends({"probe", "inp"}));
        QCOMPARE(F.Finishes, QList<TProgrammableExchagerState>{pesSuccess});
        QVERIFY(F.Exchanger.LastError().isEmpty());
        QVERIFY(!F.Exchanger.LineFailed());
    }

    // A line that is not open raises as the program starts and leaves the
    // exchanger free.
    void lineClosedAtStart()
    {
        TFixture F;
        F.Line.SetConnected(false);
        QStringList Program{u"inp"_s};
        // Exchange raises EComPort at once; the state becomes pesFail with LineFailed, but
        // OnFinish is never called and the frame exchanger and timer stay free.
        QVERIFY_THROWS_EXCEPTION(EComPort, F.Exchanger.Exchange(Program));
        QCOMPARE(F.Exchanger.State(), pesFail);
        QVERIFY(F.Exchanger.LineFailed());
        QVERIFY(F.Finishes.isEmpty());
        QVERIFY(!F.Frame.IsBusy());
        QVERIFY(!F.Timer.isActive());
        // Once reconnected, the same program runs normally.
        F.Line.SetConnected(true);
        QVERIFY(F.Run(Program));
        QCOMPARE(F.Finishes, QList<TProgrammableExchagerState>{pesSuccess});
    }

    // A request that cannot be sent ends the program with the reason; the
    // line itself is fine.
    void unsendableLine()
    {
        TFixture F;
        // The second line holds a character the exchanger cannot write, so it fails the run
        // without touching the line.
        QStringList Program{u"inp"_s, QString::fromUtf8("i.lo \u4e2d")};
        QVERIFY(F.Run(Program));
        QCOMPARE(F.Finishes, QList<TProgrammableExchagerState>{pesFail});
        QVERIFY2(F.Exchanger.LastError().contains(u"cannot be sent"_s), qPrintable(F.Exchanger.LastError()));
        // The failure is not the line's, and nothing for the second line is written.
        QVERIFY(!F.Exchanger.LineFailed());
        QCOMPARE(F.Line.Writes, Sends({"probe", "inp"}));
    }

    // Destroyed mid-program: nothing is fired, and the answer that still
    // arrives reaches no one.
    void destructionFiresNothing()
    {
        // No TDevice is attached here, so the only answer is the one fed by hand after
        // destruction.
        TFakeSerialLine Line;
        Line.SetConnected(true);
        QTimer Timer;
        Timer.setInterval(5);
        TFrameExchanger Frame;
        Frame.SetComPort(&Line);
        Frame.SetTimer(&Timer);
        int Fired = 0;
        QStringList Program{u"inp"_s};
        {
            TProgrammableExchanger Exchanger;
            Exchanger.SetFrameExchanger(&Frame);
            Exchanger.SetOnFinish([&](QObject *) { ++Fired; });
            Exchanger.SetOnProgress([&](QObject *) { ++Fired; });
            Exchanger.Exchange(Program);
            // Waiting for the first write, the probe, makes sure the exchanger is mid-run when the
            // scope ends.
            QVERIFY(QTest::qWaitFor([&] { return !Line.Writes.isEmpty(); }, 5000));
        }
        // Feed and Deliver push the reply to the frame exchanger, which finishes its echo probe on
        // its own.
        Line.Feed("invalid command.\r\n");
        TFakeSerialLine::Deliver();
        // The frame exchanger still reaches fesHardwareEchoDeterminated, yet neither callback runs
        // and inp is never sent.
        QCOMPARE(Frame.State(), fesHardwareEchoDeterminated);
        QCOMPARE(Fired, 0);
        QCOMPARE(Line.Writes.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestProgrammableExchanger)
#include "tst_programmableexchanger.moc"
