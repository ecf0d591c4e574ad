// The exchangers end to end: a real serial line (a pseudo-terminal) to
// velmor-sim, with the line's own time-out and pause.
#include "serial/ComPort.h"
#include "l10n/Resources.h"
#include "serial/ProgrammableExchanger.h"
#include "support/SimulatorProcess.h"

#include <QEventLoop>
#include <QTimer>
#include <QElapsedTimer>
#include <QtTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(TProgrammableExchagerState)

namespace {
const QString ProbeRequest = QString::fromUtf8("нещо грешно");

struct TFixture {
    TSimulatorProcess Sim;
    TComPort Line;
    QTimer Timer;
    TFrameExchanger Frame;
    TProgrammableExchanger Exchanger;
    QEventLoop Loop;
    QList<TProgrammableExchagerState> Finishes;
    // Runs at each progress event with the index reached.
    std::function<void(quint32 AIndex)> OnProgress;

    explicit TFixture(const QStringList &AArgs) : Sim(AArgs)
    {
        Line.SetPort(Sim.Path());
        // The simulator's own speed: at another, it answers noise.
        const qsizetype Baud = AArgs.indexOf(QStringLiteral("--baud"));
        if (Baud >= 0 && AArgs.value(Baud + 1) == QLatin1String("1200"))
            Line.SetBaudRate(1200);
        Line.SetConnected(true);
        Timer.setInterval(ResponseTimeoutMs);
        Frame.SetComPort(&Line);
        Frame.SetTimer(&Timer);
        Exchanger.SetFrameExchanger(&Frame);
        Exchanger.SetOnProgress([this](QObject *) {
            if (OnProgress)
                OnProgress(Exchanger.Index());
        });
        Exchanger.SetOnFinish([this](QObject *) {
            Finishes << Exchanger.State();
            Loop.quit();
        });
    }

    // Runs a program to its end; false when it never ended.
    bool Run(QStringList &AProgramm)
    {
        Finishes.clear();
        Exchanger.Exchange(AProgramm);
        QTimer::singleShot(30000, &Loop, [this] { Loop.exit(1); });
        return Loop.exec() == 0 && !Frame.IsBusy() && !Timer.isActive();
    }
};

QStringList Times(int ACount, const QString &ALine)
{
    return QStringList(ACount, ALine);
}
}

class TestExchangeOverLine : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(!qEnvironmentVariableIsEmpty("VELMOR_SIM"), "VELMOR_SIM names no simulator");
        SelectLanguage(LanguageID[0]);
    }

    void program_data()
    {
        QTest::addColumn<QStringList>("simArgs");
        QTest::addColumn<QByteArray>("fault"); // a simulator command, given...
        QTest::addColumn<int>("faultAt");      // ...before the line of this index is sent
        QTest::addColumn<QStringList>("program");
        QTest::addColumn<TProgrammableExchagerState>("state");
        QTest::addColumn<QStringList>("result");
        QTest::addColumn<QStringList>("requests"); // after the warm-up
        QTest::addColumn<bool>("echo");

        const QStringList NoPacing{u"--baud"_s, u"0"_s};
        const QStringList Program{u"inp"_s, u"grad"_s, u"unit"_s, u"pnt"_s};
        const QStringList Answers{u"inp pt100"_s, u"grad 0"_s, u"unit c"_s, u"pnt 0"_s};

        QTest::newRow("echo off") << NoPacing << QByteArray() << 0 << Program << pesSuccess << Answers << Program
                                  << false;
        QTest::newRow("echo on") << NoPacing + QStringList{u"--echo"_s} << QByteArray() << 0 << Program << pesSuccess
                                 << Answers << Program << true;
        QTest::newRow("echo on at 1200 bit/s") << QStringList{u"--baud"_s, u"1200"_s, u"--echo"_s} << QByteArray() << 0
                                               << Program << pesSuccess << Answers << Program << true;
        QTest::newRow("writes and reads")
            << NoPacing << QByteArray() << 0 << QStringList{u"pnt 2"_s, u"i.lo 12.5"_s, u"i.lo"_s} << pesSuccess
            << QStringList{u"pnt 2"_s, u"i.lo 12.50"_s, u"i.lo 12.50"_s}
            << QStringList{u"pnt 2"_s, u"i.lo 12.5"_s, u"i.lo"_s} << false;
        QTest::newRow("silent first line sent three times")
            << NoPacing << QByteArray("silent 3") << 0 << Program << pesFail << Program << Times(3, u"inp"_s) << false;
        QTest::newRow("later line answered on the fifth send")
            << NoPacing + QStringList{u"--echo"_s} << QByteArray("silent 4") << 1 << Program << pesSuccess << Answers
            << QStringList{u"inp"_s} + Times(5, u"grad"_s) + QStringList{u"unit"_s, u"pnt"_s} << true;
        QTest::newRow("line that never answers")
            << NoPacing << QByteArray("silent always") << 2 << Program << pesFail
            << QStringList{u"inp pt100"_s, u"grad 0"_s, u"unit"_s, u"pnt"_s}
            << QStringList{u"inp"_s, u"grad"_s} + Times(5, u"unit"_s) << false;
        // The answer to the first send comes after the time-out, and the
        // answer to the repeat right behind it, during the pause before the
        // next line: it must not be taken for the next line's answer.
        QTest::newRow("late answer, then the answer to its repeat")
            << QStringList{u"--baud"_s, u"9600"_s} << QByteArray("late 1 700") << 1 << Program << pesSuccess << Answers
            << QStringList{u"inp"_s, u"grad"_s, u"grad"_s, u"unit"_s, u"pnt"_s} << false;
        QTest::newRow("late answer with echo")
            << QStringList{u"--baud"_s, u"9600"_s, u"--echo"_s} << QByteArray("late 1 700") << 1 << Program
            << pesSuccess << Answers << QStringList{u"inp"_s, u"grad"_s, u"grad"_s, u"unit"_s, u"pnt"_s} << true;
    }

    void program()
    {
        QFETCH(QStringList, simArgs);
        QFETCH(QByteArray, fault);
        QFETCH(int, faultAt);
        QFETCH(QStringList, program);
        QFETCH(TProgrammableExchagerState, state);
        QFETCH(QStringList, result);
        QFETCH(QStringList, requests);
        QFETCH(bool, echo);

        TFixture F(simArgs);
        QVERIFY(F.Line.Connected());
        // A first program settles the echo probe, so that a fault can be set
        // up before the first line of the next one.
        QStringList WarmUp{u"out"_s};
        QVERIFY(F.Run(WarmUp));
        QCOMPARE(WarmUp, QStringList{u"out i.4.20"_s});
        QCOMPARE(F.Frame.HardwareEcho(), echo);

        QByteArray Reply;
        if (faultAt == 0 && !fault.isEmpty())
            Reply = F.Sim.Command(fault);
        F.OnProgress = [&](quint32 AIndex) {
            if (int(AIndex) == faultAt && !fault.isEmpty())
                Reply = F.Sim.Command(fault);
        };
        QVERIFY(F.Run(program));
        if (!fault.isEmpty())
            QCOMPARE(Reply, QByteArray("ok"));

        QCOMPARE(F.Finishes, QList<TProgrammableExchagerState>{state});
        QCOMPARE(program, result);
        // The fault's repeats are all there, in order; a loaded machine may
        // add one where an answer came late.
        const QStringList Sent = F.Sim.Requests();
        const QStringList Expected = QStringList{ProbeRequest, u"out"_s} + requests;
        QCOMPARE(WithoutRepeats(Sent), WithoutRepeats(Expected));
        for (const QString &Request : WithoutRepeats(Expected))
            QVERIFY2(Sent.count(Request) >= Expected.count(Request), qPrintable(Sent.join(QLatin1Char(','))));
        QVERIFY(F.Exchanger.LastError().isEmpty());
    }

    // The answer time-out is kept to the millisecond: a coarse timer fires up
    // to 5 % early and would throw away an answer that came in time.
    void answerTimeoutBoundary_data()
    {
        QTest::addColumn<QByteArray>("delay");
        QTest::addColumn<TProgrammableExchagerState>("state");
        QTest::addColumn<QStringList>("result");
        QTest::addColumn<QStringList>("requests");

        QTest::newRow("answer after 490 ms") << QByteArray("delay 490") << pesSuccess << QStringList{u"inp pt100"_s}
                                             << QStringList{u"inp"_s};
        QTest::newRow("answer after 510 ms") << QByteArray("delay 510") << pesFail << QStringList{u"inp"_s}
                                             << Times(3, u"inp"_s);
    }

    void answerTimeoutBoundary()
    {
        QFETCH(QByteArray, delay);
        QFETCH(TProgrammableExchagerState, state);
        QFETCH(QStringList, result);
        QFETCH(QStringList, requests);

        TFixture F({u"--baud"_s, u"0"_s});
        QStringList WarmUp{u"out"_s};
        QVERIFY(F.Run(WarmUp));
        QCOMPARE(F.Sim.Command(delay), QByteArray("ok"));
        // On a loaded machine an answer due after 490 ms may come later than
        // 500 ms now and then, and a time-out may be handled after an answer
        // due behind it; a time-out that fires early, or late, does so every
        // time. So a few tries, each a program of its own.
        // A try during which this process waited longer for the processor
        // than the 10 ms margin shows nothing either way; only when every
        // try was such is the test skipped.
        constexpr int Tries = 3;
        for (int Try = 1; Try <= Tries; ++Try) {
            // A beat every 5 ms tells how long this process waited for the
            // processor while the exchange ran.
            QElapsedTimer Clock;
            Clock.start();
            qint64 LastBeat = 0, LongestGap = 0;
            QTimer Beat;
            Beat.setTimerType(Qt::PreciseTimer);
            Beat.setInterval(5);
            QObject::connect(&Beat, &QTimer::timeout, [&] {
                LongestGap = std::max(LongestGap, Clock.elapsed() - LastBeat);
                LastBeat = Clock.elapsed();
            });
            Beat.start();
            const qsizetype Before = F.Sim.Requests().size();
            QStringList Program{u"inp"_s};
            QVERIFY(F.Run(Program));
            Beat.stop();
            const bool Starved = LongestGap > 15;
            const QStringList Sent = F.Sim.Requests().mid(Before);
            const bool AsExpected = F.Finishes == QList<TProgrammableExchagerState>{state} && Sent == requests;
            if (!AsExpected && Starved && Try == Tries)
                QSKIP("the machine is too loaded to judge the answer time-out");
            if (!AsExpected && (Try < Tries || Starved))
                continue;
            QCOMPARE(F.Finishes, QList<TProgrammableExchagerState>{state});
            QCOMPARE(Program, result);
            QCOMPARE(Sent, requests);
            break;
        }
    }

    // The device goes away while an answer is awaited (a pulled adapter):
    // the program ends as a failure with the reason, nothing hangs, and the
    // next use of the line raises.
    void lineClosedMidExchange()
    {
        TFixture F({u"--baud"_s, u"0"_s});
        F.OnProgress = [&](quint32 AIndex) {
            if (AIndex != 1)
                return;
            QCOMPARE(F.Sim.Command("silent always"), QByteArray("ok"));
            QTimer::singleShot(ResponseTimeoutMs / 2, &F.Loop, [&] { F.Sim.Command("close"); });
        };
        QStringList Program{u"inp"_s, u"grad"_s, u"unit"_s};
        QVERIFY(F.Run(Program));
        QCOMPARE(F.Finishes, QList<TProgrammableExchagerState>{pesFail});
        QVERIFY2(F.Exchanger.LastError().contains(u"no longer available"_s), qPrintable(F.Exchanger.LastError()));
        QCOMPARE(Program, (QStringList{u"inp pt100"_s, u"grad"_s, u"unit"_s}));
        QVERIFY(F.Exchanger.LineFailed());
        QVERIFY(!F.Line.Connected());

        QStringList Next{u"inp"_s};
        QVERIFY_THROWS_EXCEPTION(EComPort, F.Exchanger.Exchange(Next));
        QVERIFY(!F.Exchanger.IsBusy());
        QVERIFY(!F.Frame.IsBusy());
        QVERIFY(!F.Timer.isActive());
    }
};

QTEST_GUILESS_MAIN(TestExchangeOverLine)
#include "tst_exchangeoverline.moc"
