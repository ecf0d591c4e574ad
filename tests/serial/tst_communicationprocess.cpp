// The communication process over an in-memory line: runs of a query, the
// rejected runs that start it again, its one finish and its last message.

#include "serial/CommunicationProcess.h"
#include "model/Configuration.h"
#include "serial/FakeSerialLine.h"
#include "l10n/Resources.h"

#include <QtTest>

#include <deque>
#include <map>
#include <optional>

namespace {

// This is the exact byte sequence the process writes as its probe. OnWrite compares whole writes
// with it, so a probe is recognised only when it arrives in a single WriteStr call.
const QByteArray Probe = QByteArray::fromHex("ede5f9ee20e3f0e5f8edee0d0a");

// A transmitter behind the fake line: answers the probe as a real one does
// and every request line with the next of its scripted answers (without
// CR LF), or with "<line> ok"-style confirmations from Reply; an empty
// optional stays silent.
struct TScriptedDevice {
    // Keyed by the request line without CR LF. Each matching request pops the front answer, and
    // once a line's queue is empty, Reply answers instead.
    std::map<QByteArray, std::deque<std::optional<QByteArray>>> Script;
    std::function<QByteArray(const QByteArray &ALine)> Reply;
    // When set, probes get no answer at all, so the process never gets past its probe.
    bool SilentProbe = false;
    QList<QByteArray> Requests; // request lines without CR LF, probe excluded
    int Probes = 0;

    void Attach(TFakeSerialLine &ALine)
    {
        // Runs inside WriteStr, so any answer reaches the line before the write returns.
        ALine.OnWrite = [this, &ALine](const QByteArray &ABytes) {
            if (ABytes == Probe) {
                ++Probes;
                if (!SilentProbe)
                    ALine.Feed("invalid command.\r\n");
                return;
            }
            // Every non-probe write is taken to end in CR LF, and chopped(2) drops those two
            // bytes: "p.v\r\n" becomes "p.v".
            const QByteArray line = ABytes.chopped(2);
            Requests << line;
            std::optional<QByteArray> answer;
            auto scripted = Script.find(line);
            // A scripted std::nullopt is used up like an answer but leaves the request unanswered,
            // so each one costs exactly one send.
            if (scripted != Script.end() && !scripted->second.empty()) {
                answer = scripted->second.front();
                scripted->second.pop_front();
            } else if (Reply) {
                answer = Reply(line);
            }
            // Feed passes the bytes to Received at once, while the process only sees them when the
            // posted rx event is delivered by the event loop.
            if (answer)
                ALine.Feed(*answer + "\r\n");
        };
    }
};

// Confirms a writing with the line itself, answers a reading with the
// symbol and a fixed value.
QByteArray Confirm(const QByteArray &ALine)
{
    // A line with a space is a write such as "manual no", and returning it unchanged is the answer
    // these tests treat as accepted.
    if (ALine.contains(' '))
        return ALine;
    // values.at throws std::out_of_range for a read missing here, so every read a query sends
    // needs an entry.
    static const std::map<QByteArray, QByteArray> values{
        {"out", "i.4.20"}, {"inp", "t.c.k"}, {"pnt", "1"},   {"unit", "c"},   {"i.lo", "0"},     {"i.hi", "100"},
        {"i.cor", "0.5"},  {"grad", "0"},    {"f.b", "10"},  {"f.t", "30"},   {"o.lo", "0"},     {"o.hi", "1000"},
        {"o.er", "high"},  {"manual", "no"}, {"error", "0"}, {"min", "800"}, {"max", "4000"},   {"p.v", "21.5"}};
    // For example, "i.cor" yields "i.cor 0.5", which loadFillsTheConfiguration expects to find in
    // InputCorrection.
    return ALine + ' ' + values.at(ALine);
}

// Members are built in declaration order, so everything Process's constructor takes by reference
// or address already exists when it runs.
struct TFixture {
    TConfigurationModule Module;
    TFakeSerialLine Line;
    QTimer Timer;
    TScriptedDevice Device;
    TTransmitterConfiguration Process;
    // Holds one success flag per finish callback. Tests compare the whole list so that a second
    // finish shows up.
    QList<bool> Finishes;
    // Counts query builds reported through OnQuerySize. A rejected run that starts again builds
    // another query.
    int QuerySizes = 0;

    TFixture()
        : Process(*Configuration, &Line, &Timer, nullptr,
                  [this](QObject *Sender, bool ASuccess) {
                      // The sender passed to the finish callback must be the process itself.
                      QCOMPARE(Sender, &Process);
                      Finishes << ASuccess;
                  })
    {
        Line.SetConnected(true);
        // A 20 ms interval keeps runs that wait on silence short, and Run waits three intervals
        // after a finish to catch a stray second one.
        Timer.setInterval(20);
        Process.SetOnQuerySize([this](QObject *) { ++QuerySizes; });
        Device.Attach(Line);
        // Requests that are not scripted get Confirm answers, so a run succeeds unless a test
        // scripts a rejection or silence.
        Device.Reply = Confirm;
    }

    // Starts a kind and waits for its finish.
    bool Run(TTransmitterConfigurationState AKind)
    {
        const qsizetype before = Finishes.size();
        // The count passed here is the number of attempts: in these tests a rejected or unanswered
        // line, or the probe, is sent at most three times.
        Process.StartProcess(AKind, 3);
        // qWaitFor spins the event loop, which delivers the posted rx events and timer ticks the
        // process needs in order to move on.
        if (!QTest::qWaitFor([&] { return Finishes.size() > before; }, 5000))
            return false;
        // One finish per start, nothing after it.
        QTest::qWait(3 * Timer.interval());
        // True only when exactly one new finish arrived and it reported success.
        return Finishes.size() == before + 1 && Finishes.last();
    }
};

} // namespace

class TestCommunicationProcess : public QObject {
    Q_OBJECT
private slots:
    // Fixes the language so the compared message texts stay the same from run to run.
    void initTestCase() { SelectLanguage(LanguageID[0]); }

    void pvAnsweredAtOnce();
    void loadFillsTheConfiguration();
    void rejectedThenAccepted();
    void rejectedInEveryRun();
    void noAnswerAtAll();
    void illegalStarts();
    void secondStartSendsNoProbe();
    void probeAgainAfterFailure();
    void lineLostMidQuery();
    void lineFailsInALaterRun();
    void errorWhileRebuildingEndsTheProcess();
};

void TestCommunicationProcess::pvAnsweredAtOnce()
{
    TFixture f;
    // One probe, then the single p.v request; the answered 21.5 ends up in ProcessValue.
    QVERIFY(f.Run(lcsPV));
    QCOMPARE(f.Device.Probes, 1);
    QCOMPARE(f.Device.Requests, QList<QByteArray>{"p.v"});
    QCOMPARE(f.Process.LastMessage(), QString());
    QCOMPARE(Configuration->ProcessValue->PV(), 21.5);
}

void TestCommunicationProcess::loadFillsTheConfiguration()
{
    TFixture f;
    qsizetype querySize = -1;
    // Replaces the fixture's counter, so QuerySizes is not counted in this test.
    f.Process.SetOnQuerySize([&](QObject *) { querySize = f.Process.Query().size(); });
    QList<quint32> progress;
    f.Process.ProgrammableExchanger()->SetOnProgress(
        [&](QObject *) { progress << f.Process.ProgrammableExchanger()->Index(); });
    QVERIFY(f.Run(lcsLoadConfiguration));
    // The load query has 11 lines. Progress fires once per line, and its last index equals that
    // count.
    QCOMPARE(querySize, 11);
    QCOMPARE(progress.size(), 11);
    QCOMPARE(progress.last(), 11u);
    QCOMPARE(Configuration->AnalogInputConfiguration->Value(), QStringLiteral("t.c.k"));
    QCOMPARE(Configuration->InputCorrection->Number(), 0.5);
    QCOMPARE(Configuration->OutputHighEq->Number(), 1000.0);
    for (const TQueryLine &line : f.Process.Query())
        QVERIFY(line.Line.isEmpty());
}

void TestCommunicationProcess::rejectedThenAccepted()
{
    TFixture f;
    // The first grad answer is rejected; its queue is then empty, so Confirm answers grad in the
    // second run.
    f.Device.Script["grad"] = {QByteArray("grad x")};
    QVERIFY(f.Run(lcsLoadConfiguration));
    QCOMPARE(f.QuerySizes, 2); // built afresh for the second run
    // The whole query runs again, not only the rejected line: inp is sent twice as well, while the
    // probe is not repeated.
    QCOMPARE(f.Device.Requests.count("grad"), 2);
    QCOMPARE(f.Device.Requests.count("inp"), 2);
    QCOMPARE(f.Device.Probes, 1);
    QCOMPARE(f.Process.LastMessage(), QString());
}

void TestCommunicationProcess::rejectedInEveryRun()
{
    TFixture f;
    // One wrong answer per run, three runs in all; the final message quotes the last answer.
    f.Device.Script["mc 50"] = {QByteArray("mc ?"), QByteArray("what"), QByteArray("3rd")};
    Configuration->AnalogOutputSetValue->SetNumber(12);
    f.Process.StartProcess(lcsOutputSet, 3);
    QVERIFY(QTest::qWaitFor([&] { return !f.Finishes.isEmpty(); }, 5000));
    // 60 ms is three 20 ms timer intervals, the same grace Run allows for a stray second finish.
    QTest::qWait(60);
    QCOMPARE(f.Finishes, QList<bool>{false});
    QCOMPARE(f.Device.Requests.count("mc 50"), 3);
    // Rejections are answers from the device, so LineFailed stays false even though the message
    // reports the failure.
    QVERIFY(!f.Process.LineFailed());
    QCOMPARE(f.Process.LastMessage(),
             QStringLiteral("Attempting writing Manual Control = 50, the transmitter answered \"3rd\".\r\n\r\n"
                            "Download the configuration from transmitter for checking!"));
}

void TestCommunicationProcess::noAnswerAtAll()
{
    TFixture f;
    f.Device.SilentProbe = true;
    f.Process.StartProcess(lcsPV, 3);
    QVERIFY(QTest::qWaitFor([&] { return !f.Finishes.isEmpty(); }, 5000));
    QTest::qWait(60);
    QCOMPARE(f.Finishes, QList<bool>{false});
    // With the probe unanswered, no request line is sent: the probe alone is tried three times and
    // the query is built once.
    QCOMPARE(f.Device.Probes, 3);
    QVERIFY(f.Device.Requests.isEmpty());
    QCOMPARE(f.QuerySizes, 1);
    QCOMPARE(f.Process.LastMessage(), QString());
    QVERIFY(!f.Process.LineFailed());
}

void TestCommunicationProcess::illegalStarts()
{
    TFixture f;
    // A count of 0 raises as well; the two caught cases below check the texts for an unknown kind
    // and a negative count.
    QVERIFY_THROWS_EXCEPTION(Exception, f.Process.StartProcess(lcsPV, 0));
    try {
        f.Process.StartProcess(lcsUnknown, 3);
        QFAIL("an unknown kind started");
    } catch (const Exception &E) {
        QCOMPARE(E.Message(), QStringLiteral("The Object is in Unknown State"));
    }
    try {
        f.Process.StartProcess(lcsPV, -1);
        QFAIL("a negative count started");
    } catch (const Exception &E) {
        QCOMPARE(E.Message(), QStringLiteral("TProgramableCommunicationProcess.Start - Illegal value"));
    }
    // A refused start writes nothing and never finishes.
    QVERIFY(f.Line.Writes.isEmpty());
    QVERIFY(f.Finishes.isEmpty());
}

void TestCommunicationProcess::secondStartSendsNoProbe()
{
    TFixture f;
    QVERIFY(f.Run(lcsPV));
    QVERIFY(f.Run(lcsAutoMode));
    QVERIFY(f.Run(lcsPV));
    // The probe goes out only before the first successful run; later starts go straight to their
    // requests.
    QCOMPARE(f.Device.Probes, 1);
    QCOMPARE(f.Device.Requests, (QList<QByteArray>{"p.v", "manual no", "p.v"}));
}

void TestCommunicationProcess::probeAgainAfterFailure()
{
    TFixture f;
    // Three silent answers use up all three sends of the first line.
    f.Device.Script["p.v"] = {std::nullopt, std::nullopt, std::nullopt};
    f.Process.StartProcess(lcsPV, 3);
    QVERIFY(QTest::qWaitFor([&] { return !f.Finishes.isEmpty(); }, 5000));
    QCOMPARE(f.Finishes, QList<bool>{false});
    QCOMPARE(f.Device.Requests.count("p.v"), 3); // the first line, sent three times
    QVERIFY(f.Run(lcsPV));
    // After a failed run the next start probes again, which makes two probes in total.
    QCOMPARE(f.Device.Probes, 2);
}

void TestCommunicationProcess::lineLostMidQuery()
{
    TFixture f;
    // unit is left unanswered so that the process is still waiting on it when the line is lost.
    f.Device.Script["unit"] = {std::nullopt};
    f.Process.StartProcess(lcsLoadConfiguration, 3);
    QVERIFY(QTest::qWaitFor([&] { return f.Device.Requests.contains("unit"); }, 5000));
    f.Line.Lose();
    QVERIFY(QTest::qWaitFor([&] { return !f.Finishes.isEmpty(); }, 5000));
    QTest::qWait(60);
    QCOMPARE(f.Finishes, QList<bool>{false});
    QVERIFY(f.Process.LastMessage().contains(QLatin1String("no longer available")));
    QVERIFY(f.Process.LineFailed());
    // After the loss the frame exchanger is idle and the timer is stopped, so nothing fires later.
    QVERIFY(!f.Process.FrameExchanger()->IsBusy());
    QVERIFY(!f.Timer.isActive());

    // Starting on the lost line raises with the same reason; once the line is
    // back, a success clears the failure.
    QVERIFY_THROWS_EXCEPTION(EComPort, f.Process.StartProcess(lcsPV, 3));
    QVERIFY(f.Process.LineFailed());
    QVERIFY(f.Process.LastMessage().contains(QLatin1String("no longer available")));
    // Reopens the fake: Open sets FOpen again after Lose cleared it.
    f.Line.SetConnected(true);
    QVERIFY(f.Run(lcsPV));
    QVERIFY(!f.Process.LineFailed());
    QVERIFY(f.Process.LastMessage().isEmpty());
}

// A write refused while a rejected query runs again: the line failed, not
// the answers.
void TestCommunicationProcess::lineFailsInALaterRun()
{
    TFixture f;
    f.Device.Script["grad"] = {QByteArray("grad x")};
    f.Device.Reply = [&](const QByteArray &ALine) {
        if (ALine == "error")
            f.Line.FailingWrites = 1; // the next write: the second run's first line
        return Confirm(ALine);
    };
    f.Process.StartProcess(lcsLoadConfiguration, 3);
    QVERIFY(QTest::qWaitFor([&] { return !f.Finishes.isEmpty(); }, 5000));
    QTest::qWait(60);
    QCOMPARE(f.Finishes, QList<bool>{false});
    // The second run's query was built before its first write was refused.
    QCOMPARE(f.QuerySizes, 2);
    QVERIFY(f.Process.LineFailed());
    // The text of the thrown EComPort becomes the last message, instead of any rejection text.
    QCOMPARE(f.Process.LastMessage(), QStringLiteral("write refused"));
}

void TestCommunicationProcess::errorWhileRebuildingEndsTheProcess()
{
    TFixture f;
    // The first run is rejected; rebuilding the change query then needs a
    // value that was cleared meanwhile.
    f.Device.Script["i.cor 0"] = {QByteArray("nonsense")};
    f.Device.Reply = [&](const QByteArray &ALine) {
        if (ALine == "error")
            Configuration->InputCorrection->ClearValue();
        return Confirm(ALine);
    };
    f.Process.StartProcess(lcsChangeConfiguration, 3);
    QVERIFY(QTest::qWaitFor([&] { return !f.Finishes.isEmpty(); }, 5000));
    QTest::qWait(60);
    QCOMPARE(f.Finishes, QList<bool>{false});
    // The rebuild's error ends the process with one failed finish carrying the error's text, and
    // it is not counted as a line failure.
    QCOMPARE(f.Process.LastMessage(), QStringLiteral("No value has been set for parameter Input Correction"));
    QVERIFY(!f.Process.LineFailed());
}

QTEST_GUILESS_MAIN(TestCommunicationProcess)
#include "tst_communicationprocess.moc"
