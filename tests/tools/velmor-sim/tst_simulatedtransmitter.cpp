/*
 * Feeds requests straight into a SimulatedTransmitter and compares its answers, with no serial
 * line or process involved. In the data-driven slots, a _data slot lists the rows and its test
 * slot builds a fresh transmitter for each row. State therefore carries through the requests of
 * one row but never into the next. The slots cover settings and refusals, error codes, the
 * checksum fault, process-value formatting and faults, the init answers after power-up, drift over
 * simulated time, and whether refusals contain any symbol.
 */
#include "velmor-sim/SimulatedTransmitter.h"

#include <QtTest>

#include <functional>

// The simulated transmitter's answers, request by request, without any line.
class TestSimulatedTransmitter : public QObject {
    Q_OBJECT

    using Exchanges = QList<QPair<QByteArray, QByteArray>>;
    using Setup = std::function<void(SimulatedTransmitter &)>;

    // Runs the requests in order and compares every answer, so a row can
    // show that a refused write left the setting as it was.
    static void Check(SimulatedTransmitter &ATransmitter, const Exchanges &AExchanges)
    {
        // Order matters: a later read in the list sees what earlier writes did, e.g. a read after
        // a refused write shows the old value.
        for (const auto &[request, expected] : AExchanges)
            QCOMPARE(ATransmitter.Answer(request), expected);
    }

    // The process-value reads after power-up that answer "init".
    static void SkipInit(SimulatedTransmitter &ATransmitter)
    {
        // A default transmitter answers init for this many reads first. These reads are made
        // unchecked, so the test then sees real values.
        for (int i = 0; i < SimulatedTransmitter::DefaultInitReads; ++i)
            ATransmitter.Answer("p.v");
    }

private Q_SLOTS:
    void answers_data()
    {
        QTest::addColumn<Exchanges>("exchanges");
        // These are the answers given in place of a value: refused for a known symbol with an
        // unacceptable value, invalid for a request that is not recognised.
        const QByteArray refused = SimulatedTransmitter::InvalidValue;
        const QByteArray invalid = SimulatedTransmitter::InvalidCommand;

        // Each symbol read alone on a fresh transmitter answers the symbol, a space and its
        // factory value.
        QTest::newRow("factory settings")
            << Exchanges{{"out", "out i.4.20"}, {"inp", "inp pt100"}, {"pnt", "pnt 0"},   {"unit", "unit c"},
                         {"i.lo", "i.lo 0"},    {"i.hi", "i.hi 100"}, {"i.cor", "i.cor 0"}, {"grad", "grad 0"},
                         {"f.b", "f.b 10"},     {"f.t", "f.t 30"},    {"o.lo", "o.lo 0"},   {"o.hi", "o.hi 400"},
                         {"o.er", "o.er low"},  {"manual", "manual no"}, {"mc", "mc 0.0"}, {"min", "min 800"},
                         {"max", "max 4000"},   {"error", "error 0"}};
        // A write is answered with the request itself, and a later read returns the same text,
        // e.g. mc 6.2 both times.
        QTest::newRow("writes confirm and stay")
            << Exchanges{{"inp t.c.k", "inp t.c.k"}, {"inp", "inp t.c.k"},   {"out u.0.10", "out u.0.10"},
                         {"unit f", "unit f"},       {"o.er high", "o.er high"}, {"manual yes", "manual yes"},
                         {"mc 6.2", "mc 6.2"},       {"mc", "mc 6.2"},       {"min 820", "min 820"},
                         {"max 4095", "max 4095"},   {"min 0", "min 0"},     {"out", "out u.0.10"}};
        // Numbers are shown with the decimals pnt sets: with pnt 2, i.lo 12.5 reads 12.50 and 1e2
        // reads 100.00. After pnt 0 the stored 12.50 reads 13, and i.cor -0.2 reads 0 yet -0.200
        // after pnt 3, so only the display rounds. f.t 12.5 answers 12.5 even at pnt 3.
        QTest::newRow("numbers take the point position's decimals")
            << Exchanges{{"pnt 2", "pnt 2"},         {"i.lo 12.5", "i.lo 12.50"}, {"i.lo", "i.lo 12.50"},
                         {"i.hi -3", "i.hi -3.00"},  {"o.hi 1e2", "o.hi 100.00"}, {"pnt 0", "pnt 0"},
                         {"i.lo", "i.lo 13"},        {"i.cor -0.2", "i.cor 0"},   {"pnt 3", "pnt 3"},
                         {"i.cor", "i.cor -0.200"},  {"f.t 12.5", "f.t 12.5"}};
        // Refusals are case-sensitive and range-checked, e.g. mc 100.1 and mc -1, min 4096, a
        // fractional min, a comma or trailing letters, a trailing space, any error value but 0.
        // The reads in between show the factory values untouched.
        QTest::newRow("refused values change nothing")
            << Exchanges{{"inp T.C.K", refused}, {"inp xyz", refused},  {"inp", "inp pt100"},
                         {"out pt100", refused}, {"out", "out i.4.20"}, {"pnt 4", refused},
                         {"pnt", "pnt 0"},       {"unit F", refused},  {"o.er mid", refused},
                         {"manual on", refused}, {"mc 100.1", refused}, {"mc -1", refused},
                         {"mc", "mc 0.0"},       {"min 4096", refused}, {"max -1", refused},
                         {"min 812.5", refused}, {"min", "min 800"},   {"max", "max 4000"},
                         {"i.lo abc", refused},  {"i.lo 1,5", refused}, {"i.lo 1.5x", refused},
                         {"i.lo", "i.lo 0"},     {"grad x", refused},  {"grad", "grad 0"},
                         {"inp ", refused},      {"error 1", refused}, {"error x", refused}};
        // Upper case, a trailing dot, a leading space, the empty request and an argument to p.v
        // all count as unknown requests.
        QTest::newRow("unknown requests")
            << Exchanges{{"foo", invalid}, {"INP", invalid}, {"inp.", invalid}, {"reset", invalid},
                         {"", invalid},    {"p.v 3", invalid}, {" inp", invalid}};
        // The probe bytes count as an unknown request, and the transmitter keeps answering
        // normally after them.
        QTest::newRow("echo probe")
            << Exchanges{{QByteArray::fromHex("ede5f9ee20e3f0e5f8edee"), invalid}, {"inp", "inp pt100"}};
        // error 0 resets every earlier write, and the following p.v answers init again. grad 500
        // echoes 500.0 at pnt 1 and makes error read 1.
        QTest::newRow("error 0 restores the factory settings")
            << Exchanges{{"inp t.c.j", "inp t.c.j"}, {"pnt 1", "pnt 1"},    {"min 100", "min 100"},
                         {"manual yes", "manual yes"}, {"grad 500", "grad 500.0"}, {"error", "error 1"},
                         {"error 0", "error 0"},     {"inp", "inp pt100"}, {"pnt", "pnt 0"},
                         {"min", "min 800"},         {"manual", "manual no"}, {"grad", "grad 0"},
                         {"p.v", "p.v init"}};
    }

    void answers()
    {
        QFETCH(Exchanges, exchanges);
        // A fresh transmitter per row keeps rows from sharing settings.
        SimulatedTransmitter transmitter;
        Check(transmitter, exchanges);
    }

    // grad, f.t and f.b are kept as written; "error" tells which is out of
    // the range the device works in, the lowest code first.
    void errorCodes_data()
    {
        QTest::addColumn<QList<QByteArray>>("writes");
        QTest::addColumn<QByteArray>("error");

        // The range ends are accepted: grad 100, f.t 60 and f.b 0 give error 0.
        QTest::newRow("all inside") << QList<QByteArray>{"grad 100", "f.t 60", "f.b 0"} << QByteArray("error 0");
        QTest::newRow("gradient above") << QList<QByteArray>{"grad 100.5"} << QByteArray("error 1");
        QTest::newRow("gradient below") << QList<QByteArray>{"grad -0.5"} << QByteArray("error 1");
        QTest::newRow("depth above") << QList<QByteArray>{"f.t 61"} << QByteArray("error 2");
        QTest::newRow("depth below") << QList<QByteArray>{"f.t -1"} << QByteArray("error 2");
        QTest::newRow("band above") << QList<QByteArray>{"f.b 101"} << QByteArray("error 3");
        QTest::newRow("band below") << QList<QByteArray>{"f.b -1"} << QByteArray("error 3");
        // With several values out of range, the lowest code is reported: depth's 2 before band's
        // 3, and gradient's 1 before both.
        QTest::newRow("band and depth") << QList<QByteArray>{"f.b 200", "f.t 200"} << QByteArray("error 2");
        QTest::newRow("all three") << QList<QByteArray>{"f.b 200", "f.t 200", "grad 200"} << QByteArray("error 1");
        // The code follows the current values, so putting f.t back inside clears it.
        QTest::newRow("back inside") << QList<QByteArray>{"f.t 200", "f.t 20"} << QByteArray("error 0");
    }

    void errorCodes()
    {
        QFETCH(QList<QByteArray>, writes);
        QFETCH(QByteArray, error);
        SimulatedTransmitter transmitter;
        for (const QByteArray &write : writes) {
            const QByteArray answer = transmitter.Answer(write);
            // Each write must be accepted, that is answered with SymbolOf's symbol and a space, or
            // the row would test a refusal instead.
            QVERIFY2(answer.startsWith(QByteArray(SimulatedTransmitter::SymbolOf(write) + ' ')), answer.constData());
        }
        QCOMPARE(transmitter.Answer("error"), error);
    }

    void checksumErrorLastsUntilFactorySettings()
    {
        SimulatedTransmitter transmitter;
        transmitter.SetChecksumError(true);
        // While the fault is set, error reads -1 whatever was written, even after grad 500, which
        // alone gives error 1; writes still go through. error 0 clears the fault together with the
        // settings, so grad reads 0 again.
        Check(transmitter, {{"error", "error -1"}, {"grad 500", "grad 500"}, {"error", "error -1"},
                            {"inp t.c.k", "inp t.c.k"}, {"error", "error -1"}, {"error 0", "error 0"},
                            {"error", "error 0"}, {"grad", "grad 0"}});
        // The flag itself is cleared, not just the answer.
        QVERIFY(!transmitter.ChecksumError());
    }

    void processValue_data()
    {
        QTest::addColumn<QList<QByteArray>>("writes");
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<QByteArray>("answer");

        // Builds a row's setup from a percentage of the input range. The value is captured by
        // copy, so the setup outlives this slot.
        const auto input = [](double APercent) {
            return Setup([APercent](SimulatedTransmitter &t) { t.SetInput(APercent); });
        };
        const auto fault = [](SimulatedTransmitter::SensorFault AFault, double APercent) {
            return Setup([AFault, APercent](SimulatedTransmitter &t) {
                t.SetSensorFault(AFault);
                t.SetInput(APercent);
            });
        };
        using F = SimulatedTransmitter::SensorFault;
        // pt100 spans -200..850 °C: half way is 325.
        QTest::newRow("sensor, whole degrees") << QList<QByteArray>{} << input(50) << QByteArray("p.v 325");
        QTest::newRow("sensor, one decimal") << QList<QByteArray>{"pnt 1"} << input(50) << QByteArray("p.v 325.0");
        // 325 °C is 617 °F: 325 × 9/5 + 32 = 617, shown with pnt 1's one decimal.
        QTest::newRow("sensor, fahrenheit") << QList<QByteArray>{"unit f", "pnt 1"} << input(50)
                                            << QByteArray("p.v 617.0");
        // At 0 % pt100 reads -200; the correction of -1.25 gives -201.25, shown with two decimals.
        QTest::newRow("sensor, corrected") << QList<QByteArray>{"i.cor -1.25", "pnt 2"} << input(0)
                                           << QByteArray("p.v -201.25");
        QTest::newRow("other sensor") << QList<QByteArray>{"inp t.c.k"} << input(100) << QByteArray("p.v 1300");
        // A linear input maps the percentage onto i.lo..i.hi: 4 + 0.25 × (20 − 4) = 8, shown as
        // 8.00.
        QTest::newRow("linear input") << QList<QByteArray>{"inp i.4.20", "i.lo 4", "i.hi 20", "pnt 2"} << input(25)
                                      << QByteArray("p.v 8.00");
        // i.lo above i.hi gives a falling scale: 100 + 0.10 × (0 − 100) = 90.
        QTest::newRow("linear, falling range") << QList<QByteArray>{"inp u", "i.lo 100", "i.hi 0"} << input(10)
                                               << QByteArray("p.v 90");
        // Just below 0 % gives sat.lo and just above 100 % gives sat.hi, while exactly 100 % still
        // gives a value, 850.
        QTest::newRow("below range") << QList<QByteArray>{} << input(-0.1) << QByteArray("p.v sat.lo");
        QTest::newRow("above range") << QList<QByteArray>{"inp i.4.20"} << input(100.1) << QByteArray("p.v sat.hi");
        QTest::newRow("range ends are inside") << QList<QByteArray>{} << input(100) << QByteArray("p.v 850");
        // A fault replaces the value whatever the input. A reference break wins even at 150 %,
        // where saturation would otherwise answer.
        QTest::newRow("input break") << QList<QByteArray>{} << fault(F::InputBreak, 50) << QByteArray("p.v inp.br");
        QTest::newRow("noise") << QList<QByteArray>{} << fault(F::Noise, 50) << QByteArray("p.v noise");
        QTest::newRow("reference break over saturation") << QList<QByteArray>{} << fault(F::ReferenceBreak, 150)
                                                         << QByteArray("p.v break");
        QTest::newRow("fault off again") << QList<QByteArray>{} << fault(F::None, 50) << QByteArray("p.v 325");
        // error 0 starts the init reads again, so p.v answers init despite SkipInit.
        QTest::newRow("init after error 0") << QList<QByteArray>{"error 0"} << input(50) << QByteArray("p.v init");
        QTest::newRow("init on command") << QList<QByteArray>{}
                                         << Setup([](SimulatedTransmitter &t) {
                                                t.SetInput(50);
                                                // One init read set after SkipInit makes the next
                                                // p.v answer init.
                                                t.SetInitReads(1);
                                            })
                                         << QByteArray("p.v init");
    }

    void processValue()
    {
        QFETCH(QList<QByteArray>, writes);
        QFETCH(Setup, setup);
        QFETCH(QByteArray, answer);
        SimulatedTransmitter transmitter;
        // The power-up init reads are passed first, so a row sees init only when it brings init
        // back.
        SkipInit(transmitter);
        for (const QByteArray &write : writes)
            QVERIFY(!transmitter.Answer(write).startsWith("invalid"));
        setup(transmitter);
        QCOMPARE(transmitter.Answer("p.v"), answer);
    }

    void processValueInitialisesAfterPowerUp()
    {
        // Built with 3 init reads: init comes exactly three times, even ahead of a sensor fault,
        // and only the fourth read shows noise.
        SimulatedTransmitter transmitter(3);
        transmitter.SetInput(50);
        transmitter.SetSensorFault(SimulatedTransmitter::SensorFault::Noise);
        Check(transmitter, {{"p.v", "p.v init"}, {"p.v", "p.v init"}, {"p.v", "p.v init"}, {"p.v", "p.v noise"}});
    }

    // Left alone, the input drifts but stays well inside the range; the
    // decimals follow the point position.
    void driftStaysInsideTheRange()
    {
        // With no init reads, the very first p.v already answers a value.
        SimulatedTransmitter transmitter(0);
        transmitter.Answer("pnt 1");
        QSet<QByteArray> seen;
        // There are 121 samples over two minutes of simulated clock, in steps of 997 ms, which
        // fall off whole seconds.
        for (qint64 ms = 0; ms < 120000; ms += 997) {
            transmitter.SetClock(ms);
            const QByteArray answer = transmitter.Answer("p.v");
            QVERIFY2(answer.startsWith("p.v "), answer.constData());
            const QByteArray text = answer.mid(4);
            // pnt 1 leaves one digit after the dot, e.g. for 325.0 the size 5 minus the dot's
            // index 3 gives 2.
            QCOMPARE(text.size() - text.indexOf('.'), 2);
            bool ok = false;
            const double value = text.toDouble(&ok);
            // The value must stay in the middle half of pt100's -200..850 span, that is above 62.5
            // and below 587.5.
            QVERIFY2(ok && value > -200 + 0.25 * 1050 && value < -200 + 0.75 * 1050, answer.constData());
            seen.insert(text);
        }
        // More than ten distinct texts show that the value moves with the clock.
        QVERIFY(seen.size() > 10);
    }

    // The program matches an answer by the symbol it contains: the answers
    // that carry no value must contain none of them.
    void refusalsContainNoSymbol()
    {
        // A symbol inside a refusal text would let the program take the refusal for an answer to
        // that symbol.
        for (const QByteArray &symbol : SimulatedTransmitter::Symbols()) {
            QVERIFY2(!SimulatedTransmitter::InvalidValue.contains(symbol), symbol.constData());
            QVERIFY2(!SimulatedTransmitter::InvalidCommand.contains(symbol), symbol.constData());
        }
        // The 18 settings of the factory row plus p.v make 19 symbols.
        QCOMPARE(SimulatedTransmitter::Symbols().size(), 19);
    }
};

// Runs the test without a GUI application object.
QTEST_GUILESS_MAIN(TestSimulatedTransmitter)
#include "tst_simulatedtransmitter.moc"
