/*
 * Checks the loop-check arithmetic and the sequence that drives a run on the line, mostly as Qt
 * data-driven pairs where each _data slot lays out rows and its partner fetches one row at a time.
 * A TLoopCheckRun is built from OutputRangeOf, a tolerance in % of span and a list of percents;
 * readings are set per point, and each TCheckPoint gives its error in the unit and, given the
 * run's Span, in % of span, which are compared as text through FixedText with ValueDecimals or
 * PercentDecimals. Verdict judges one point and Overall the run, and TInputCheck does the same for
 * points added one by one. TLoopCheckSequence wraps a run and is driven as Start, Sent, Read and
 * Stop, then Restored, handing out the lines to send as it goes.
 */
#include "base/Exception.h"
#include "reports/LoopCheck.h"
#include "reports/LoopCheckSequence.h"
#include "l10n/Resources.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// The arithmetic of loop and input checks: expected values per output type,
// errors in the unit and in % of span, the verdict at the tolerance's edge,
// the program's decimal rules and the lines that drive the output.
class TestLoopCheck : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The language is chosen once for every slot, and typedReadings relies on it because it looks
    // for the English words "output unit" in the refusal's message.
    void initTestCase() { SelectLanguage(QStringLiteral("english")); }

    void expectedValues_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<double>("percent");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("unit");
        // Expected value is the range's low end plus the percent of its span: on a 16 mA span, 25
        // % gives 4 + 4 = 8 mA.
        QTest::newRow("4-20 mA at 0 %") << "i.4.20" << 0.0 << "4.000" << "mA";
        QTest::newRow("4-20 mA at 25 %") << "i.4.20" << 25.0 << "8.000" << "mA";
        QTest::newRow("4-20 mA at 50 %") << "i.4.20" << 50.0 << "12.000" << "mA";
        QTest::newRow("4-20 mA at 100 %") << "i.4.20" << 100.0 << "20.000" << "mA";
        // 4 + 0.333 × 16 = 4 + 5.328 = 9.328 mA, which is exactly three decimals with nothing to
        // round.
        QTest::newRow("4-20 mA at 33.3 %") << "i.4.20" << 33.3 << "9.328" << "mA";
        QTest::newRow("0-20 mA at 0 %") << "i.0.20" << 0.0 << "0.000" << "mA";
        QTest::newRow("0-20 mA at 75 %") << "i.0.20" << 75.0 << "15.000" << "mA";
        // On the 10 V span, 25 % is 2.5 V.
        QTest::newRow("0-10 V at 25 %") << "u.0.10" << 25.0 << "2.500" << "V";
        QTest::newRow("0-10 V at 100 %") << "u.0.10" << 100.0 << "10.000" << "V";
    }
    void expectedValues()
    {
        QFETCH(QString, type);
        QFETCH(double, percent);
        QFETCH(QString, expected);
        QFETCH(QString, unit);
        // The unit comes from the range alone; the tolerance of 0.25 given to the run plays no
        // part in the expected value.
        const TOutputRange range = OutputRangeOf(type);
        QCOMPARE(range.Unit, unit);
        const TLoopCheckRun run(TRunKind::AsFound, range, 0.25, {percent});
        QCOMPARE(FixedText(run.Point(0).Expected, ValueDecimals), expected);
    }

    // A name that is not one of the output types is refused with an Exception, not mapped to some
    // default range.
    void unknownOutputTypeRaises() { QVERIFY_THROWS_EXCEPTION(Exception, OutputRangeOf(QStringLiteral("pt100"))); }

    void errorsAndVerdicts_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<double>("percent");
        QTest::addColumn<double>("reading");
        QTest::addColumn<double>("tolerance");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("errorPercent");
        QTest::addColumn<int>("verdict");
        // Verdicts go through the data table as ints, and the check casts the run's verdict the
        // same way.
        const int pass = int(TVerdict::Pass);
        const int fail = int(TVerdict::Fail);
        // 0.04 mA is 0.25 % of a 16 mA span: exactly at the tolerance passes,
        // whichever way, though 12 - 11.96 is a hair above 0.04 in binary.
        QTest::newRow("4-20 high at the edge") << "i.4.20" << 50.0 << 12.04 << 0.25 << "0.040" << "0.250" << pass;
        QTest::newRow("4-20 low at the edge") << "i.4.20" << 50.0 << 11.96 << 0.25 << "-0.040" << "-0.250" << pass;
        // The error shows as 0.040 in the unit, yet 0.0401 / 16 × 100 = 0.250625 % of span fails
        // the 0.25 % tolerance.
        QTest::newRow("4-20 just beyond") << "i.4.20" << 50.0 << 12.0401 << 0.25 << "0.040" << "0.251" << fail;
        QTest::newRow("4-20 exact") << "i.4.20" << 100.0 << 20.0 << 0.25 << "0.000" << "0.000" << pass;
        // At 0 %, 3.9 mA is 0.1 mA low: −0.1 / 16 × 100 = −0.625 % of span.
        QTest::newRow("4-20 at 0 % low") << "i.4.20" << 0.0 << 3.9 << 0.25 << "-0.100" << "-0.625" << fail;
        // The 0-20 mA span is 20 mA, so 0.05 mA is 0.25 %, right at the edge.
        QTest::newRow("0-20 edge at 0 %") << "i.0.20" << 0.0 << 0.05 << 0.25 << "0.050" << "0.250" << pass;
        // 25 % of 20 mA is 5 mA; 0.1 mA is 0.5 % of span, which passes only because this row's
        // tolerance is 0.5.
        QTest::newRow("0-20 wider tolerance") << "i.0.20" << 25.0 << 5.1 << 0.5 << "0.100" << "0.500" << pass;
        QTest::newRow("0-10 V edge") << "u.0.10" << 50.0 << 5.025 << 0.25 << "0.025" << "0.250" << pass;
        // 0.0251 / 10 × 100 = 0.251 %, just past the edge, while the error in volts still shows
        // 0.025.
        QTest::newRow("0-10 V beyond") << "u.0.10" << 50.0 << 5.0251 << 0.25 << "0.025" << "0.251" << fail;
        // Half to even where the error is shown: 0.0125 mA and 0.0135 mA.
        QTest::newRow("half to even down") << "i.4.20" << 25.0 << 8.0125 << 1.0 << "0.012" << "0.078" << pass;
        // In % of span the same errors are 0.078125 and 0.084375; the next row's −0.0004 mA is
        // −0.0025 %, which shows as −0.002, again to the even neighbour.
        QTest::newRow("half to even up") << "i.4.20" << 25.0 << 8.0135 << 1.0 << "0.014" << "0.084" << pass;
        // A tiny negative error shows as zero, not "-0.000".
        QTest::newRow("no negative zero") << "i.4.20" << 50.0 << 11.9996 << 0.25 << "0.000" << "-0.002" << pass;
    }
    void errorsAndVerdicts()
    {
        QFETCH(QString, type);
        QFETCH(double, percent);
        QFETCH(double, reading);
        QFETCH(double, tolerance);
        QFETCH(QString, error);
        QFETCH(QString, errorPercent);
        QFETCH(int, verdict);
        // A single-point as-left run, so point 0 is the only one and the tolerance comes from the
        // row.
        TLoopCheckRun run(TRunKind::AsLeft, OutputRangeOf(type), tolerance, {percent});
        run.SetReading(0, reading);
        const TCheckPoint &point = run.Point(0);
        // Error is dereferenced without a check, which holds only because a reading was just set;
        // a point without a reading has no error.
        QCOMPARE(FixedText(*point.Error(), ValueDecimals), error);
        // ErrorPercent needs the span passed in: 16 mA for the 4-20 rows, 20 mA and 10 V for the
        // others.
        QCOMPARE(FixedText(*point.ErrorPercent(run.Span()), PercentDecimals), errorPercent);
        QCOMPARE(int(run.Verdict(0)), verdict);
    }

    void runVerdicts_data()
    {
        QTest::addColumn<QList<double>>("readings"); // NaN: no reading typed
        QTest::addColumn<int>("overall");
        const double none = qQNaN();
        // Nine NaNs for the nine default points: with nothing typed, every point and the run stay
        // open.
        QTest::newRow("all open") << QList<double>{none, none, none, none, none, none, none, none, none}
                                  << int(TVerdict::Open);
        QTest::newRow("all good") << QList<double>{4, 8, 12, 16, 20, 16, 12, 8, 4} << int(TVerdict::Pass);
        // Eight good points and one untyped point leave the run open, not passed.
        QTest::newRow("one open") << QList<double>{4, 8, 12, 16, 20, 16, 12, 8, none} << int(TVerdict::Open);
        // A failing point decides the run even while another is still open: 0.5 mA at 50 % is
        // 3.125 % of span.
        QTest::newRow("one bad, one open") << QList<double>{4, 8, 12.5, 16, 20, 16, 12, 8, none}
                                           << int(TVerdict::Fail);
        // The fourth and sixth points are both at 75 %, once going up and once going down; 16.05
        // on the way down is 0.3125 % off and fails alone.
        QTest::newRow("hysteresis on the way down") << QList<double>{4, 8, 12, 16, 20, 16.05, 12, 8, 4}
                                                    << int(TVerdict::Fail);
    }
    void runVerdicts()
    {
        QFETCH(QList<double>, readings);
        QFETCH(int, overall);
        TLoopCheckRun run(TRunKind::AsFound, OutputRangeOf(QStringLiteral("i.4.20")), 0.25,
                          DefaultLoopCheckPercents());
        // The data rows must give one reading per default point, or the loop below would set the
        // wrong points.
        QCOMPARE(run.Count(), readings.size());
        // NaN marks an untyped point in the table; it is turned into an empty reading here.
        for (qsizetype i = 0; i < readings.size(); ++i)
            run.SetReading(i, qIsNaN(readings.at(i)) ? std::nullopt : std::optional<double>(readings.at(i)));
        QCOMPARE(int(run.Overall()), overall);
        // Clearing a reading opens its point again.
        run.SetReading(0, std::nullopt);
        QCOMPARE(run.Verdict(0), TVerdict::Open);
    }

    void defaultPointsGoUpAndDown()
    {
        // Each percent is visited going up and then coming back down, so an output that lags in
        // one direction shows at the same percent twice.
        QCOMPARE(DefaultLoopCheckPercents(), (QList<double>{0, 25, 50, 75, 100, 75, 50, 25, 0}));
    }

    void requestLines_data()
    {
        QTest::addColumn<double>("percent");
        QTest::addColumn<QString>("control");
        // Whole percents are sent without a decimal: "mc 0", not "mc 0.0".
        QTest::newRow("0 %") << 0.0 << "mc 0";
        QTest::newRow("25 %") << 25.0 << "mc 25";
        QTest::newRow("100 %") << 100.0 << "mc 100";
        // One decimal, a half to the even neighbour, as Set Output sends it.
        QTest::newRow("33.25 % down") << 33.25 << "mc 33.2";
        // 33.35 goes up to 33.4, while 33.25 above goes down to 33.2.
        QTest::newRow("33.35 % up") << 33.35 << "mc 33.4";
        QTest::newRow("12.34 %") << 12.34 << "mc 12.3";
    }
    void requestLines()
    {
        QFETCH(double, percent);
        QFETCH(QString, control);
        // The range is volts, but the request carries only the percent, so the lines are the same
        // for any output type.
        const TLoopCheckRun run(TRunKind::AsFound, OutputRangeOf(QStringLiteral("u.0.10")), 0.25, {percent});
        // Every point's request first puts the transmitter into manual mode, then sets the output.
        QCOMPARE(run.RequestLines(0), (QStringList{QStringLiteral("manual yes"), control}));
        // The line that gives the output back to automatic mode is the same for every run.
        QCOMPARE(AutomaticModeLine(), QStringLiteral("manual no"));
    }

    void typedReadings_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<double>("value"); // NaN: the point stays open
        QTest::newRow("decimal") << "12.04" << true << 12.04;
        QTest::newRow("blanks around") << " 4 " << true << 4.0;
        QTest::newRow("negative") << "-0.5" << true << -0.5;
        // An empty or blank field is accepted and gives no value, leaving the point open rather
        // than recording a zero.
        QTest::newRow("empty") << "" << true << qQNaN();
        QTest::newRow("blank") << "   " << true << qQNaN();
        // Only a dot is taken as the decimal separator; a comma is refused.
        QTest::newRow("comma") << "12,04" << false << 0.0;
        QTest::newRow("unit typed") << "12 mA" << false << 0.0;
        QTest::newRow("word") << "abc" << false << 0.0;
        // A number that overflows a double is refused, not taken as infinity.
        QTest::newRow("too large") << "1e400" << false << 0.0;
    }
    void typedReadings()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        QFETCH(bool, valid);
        // Refused texts must throw an Exception; reaching QFAIL means the text was taken as a
        // reading.
        if (!valid) {
            try {
                ParseReading(text);
                QFAIL("accepted");
            } catch (const Exception &e) {
                // The reason names what was typed and what is wanted.
                QVERIFY2(e.Message().contains(text) && e.Message().contains(QLatin1String("output unit")),
                         qPrintable(e.Message()));
            }
            return;
        }
        // For accepted texts the NaN in the table means an empty result, any other value must
        // match exactly.
        const std::optional<double> reading = ParseReading(text);
        QCOMPARE(reading.has_value(), !qIsNaN(value));
        if (reading)
            QCOMPARE(*reading, value);
    }

    void inputCheck()
    {
        // A Pt100 converted over 0 … 400 °C: 1 °C is 0.25 % of span.
        TInputCheck check(0, 400, QStringLiteral("°C"), 0.25);
        // Five points are added, filling the check: the next AddPoint throws and the count then
        // equals TInputCheck::MaxInputPoints.
        for (double applied : {0.0, 100.0, 200.0, 300.0, 400.0})
            check.AddPoint(applied);
        QVERIFY_THROWS_EXCEPTION(Exception, check.AddPoint(50));
        QCOMPARE(check.Count(), TInputCheck::MaxInputPoints);
        // 1.0 °C at 0 °C is 1 / 400 × 100 = 0.25 % of span, exactly at the tolerance, and passes.
        check.SetReading(0, 1.0);
        // 98.9 at 100 °C is 1.1 °C low: −1.1 / 400 × 100 = −0.275 %, beyond the tolerance.
        check.SetReading(1, 98.9);
        check.SetReading(2, 200);
        QCOMPARE(check.Verdict(0), TVerdict::Pass);
        QCOMPARE(FixedText(*check.Point(1).ErrorPercent(check.Span()), PercentDecimals), QStringLiteral("-0.275"));
        QCOMPARE(check.Verdict(1), TVerdict::Fail);
        // Points 3 and 4 got no reading and stay open; the one failing point still makes the whole
        // check fail.
        QCOMPARE(check.Verdict(3), TVerdict::Open);
        QCOMPARE(check.Overall(), TVerdict::Fail);
    }

    // A run on the line as the window goes through it: each step of the
    // script is an event (start, sent, a reading "=TEXT", stop, restored),
    // and every line the sequence hands out is collected.
    void sequence_data()
    {
        QTest::addColumn<QStringList>("percents");
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("forced");
        QTest::addColumn<QString>("verdicts"); // per point: P pass, F fail, O open
        const QStringList threePoints{QStringLiteral("0"), QStringLiteral("50"), QStringLiteral("100")};
        // The percents are the three points 0, 50 and 100 of a 4-20 mA run; each Read hands out
        // the next point's request, and the last one hands out the return to automatic mode.
        QTest::newRow("whole run") << threePoints
                                   << QStringList{u"start"_s, u"sent"_s, u"=4.01"_s, u"sent"_s, u"=12.1"_s, u"sent"_s, u"=20"_s, u"restored"_s}
                                   << QStringList{u"manual yes"_s, u"mc 0"_s, u"manual yes"_s, u"mc 50"_s, u"manual yes"_s,
                                                  u"mc 100"_s, u"manual no"_s}
                                   << false << "PFP";
        // The bare "=" reads an empty text: the point stays open and the sequence still moves on
        // to the next one.
        QTest::newRow("empty reading leaves the point open")
            << threePoints << QStringList{u"start"_s, u"sent"_s, u"=4"_s, u"sent"_s, u"="_s, u"sent"_s, u"=20"_s, u"restored"_s}
            << QStringList{u"manual yes"_s, u"mc 0"_s, u"manual yes"_s, u"mc 50"_s, u"manual yes"_s, u"mc 100"_s, u"manual no"_s}
            << false << "POP";
        // Stopping while a reading is awaited sends the return to automatic mode, but the output
        // stays forced because Restored never came.
        QTest::newRow("cancel while reading") << threePoints << QStringList{u"start"_s, u"sent"_s, u"=4"_s, u"sent"_s, u"stop"_s}
                                              << QStringList{u"manual yes"_s, u"mc 0"_s, u"manual yes"_s, u"mc 50"_s,
                                                             u"manual no"_s}
                                              << true << "POO";
        // A request that failed may still have reached the transmitter.
        QTest::newRow("failed request") << threePoints << QStringList{u"start"_s, u"stop"_s, u"restored"_s}
                                        << QStringList{u"manual yes"_s, u"mc 0"_s, u"manual no"_s} << false << u"OOO"_s;
        // Stop before Start sends nothing, since manual mode was never asked for.
        QTest::newRow("closed before starting") << threePoints << QStringList{u"stop"_s} << QStringList{} << false
                                                << "OOO";
        // "start 2" begins at the third point (100 %), so only its request goes out; 20.1 mA is
        // 0.625 % off and fails.
        QTest::newRow("restart at a point") << threePoints
                                            << QStringList{u"start 2"_s, u"sent"_s, u"=20.1"_s, u"restored"_s}
                                            << QStringList{u"manual yes"_s, u"mc 100"_s, u"manual no"_s} << false << u"OOF"_s;
    }
    void sequence()
    {
        QFETCH(QStringList, percents);
        QFETCH(QStringList, script);
        QFETCH(QStringList, lines);
        QFETCH(bool, forced);
        QFETCH(QString, verdicts);
        QList<double> points;
        for (const QString &percent : percents)
            points.append(percent.toDouble());
        TLoopCheckRun run(TRunKind::AsFound, OutputRangeOf(QStringLiteral("i.4.20")), 0.25, points);
        TLoopCheckSequence sequence(run);
        QStringList sent;
        for (const QString &step : script) {
            // "start" alone begins at point 0; "start N" takes the number after the blank at index
            // 5.
            if (step.startsWith(QLatin1String("start")))
                sent += sequence.Start(step.size() > 6 ? step.mid(6).toInt() : 0);
            else if (step == QLatin1String("sent"))
                sequence.Sent();
            else if (step.startsWith(QLatin1Char('=')))
                sent += sequence.Read(step.mid(1));
            else if (step == QLatin1String("stop"))
                sent += sequence.Stop();
            else if (step == QLatin1String("restored"))
                sequence.Restored();
            // The status bar's warning stands from the first line of manual
            // mode on until the automatic mode was taken.
            QCOMPARE(sequence.OutputForced(), sent.contains(QLatin1String("manual yes"))
                                                  && sequence.State() != TLoopCheckSequence::TState::Idle);
        }
        // The lines are compared only after the whole script, in the order they were handed out.
        QCOMPARE(sent, lines);
        QCOMPARE(sequence.OutputForced(), forced);
        QString shown;
        for (qsizetype i = 0; i < run.Count(); ++i)
            shown += QLatin1Char("OPF"[int(run.Verdict(i))]);
        QCOMPARE(shown, verdicts);
    }

    void sequenceRefusesABadReading()
    {
        TLoopCheckRun run(TRunKind::AsLeft, OutputRangeOf(QStringLiteral("u.0.10")), 0.25, {0, 100});
        TLoopCheckSequence sequence(run);
        // Read is refused before Start, when no point is awaiting a reading.
        QVERIFY_THROWS_EXCEPTION(Exception, sequence.Read(QStringLiteral("1")));
        sequence.Start();
        sequence.Sent();
        // Refused at the field: the point stays where it is, nothing is sent.
        QVERIFY_THROWS_EXCEPTION(Exception, sequence.Read(QStringLiteral("0,1")));
        QCOMPARE(sequence.Current(), 0);
        QCOMPARE(sequence.State(), TLoopCheckSequence::TState::Reading);
        // 0.01 V at 0 % is 0.1 % of the 10 V span; once accepted, Read hands out the request for
        // the point at 100 %.
        QCOMPARE(sequence.Read(QStringLiteral("0.01")), (QStringList{QStringLiteral("manual yes"),
                                                                      QStringLiteral("mc 100")}));
        QVERIFY_THROWS_EXCEPTION(Exception, sequence.Start(1)); // a point is on its way
        // Starting at index 2 is refused as well, on a run that has only the points 0 and 1.
        QVERIFY_THROWS_EXCEPTION(Exception, sequence.Start(2));
    }
};

// No GUI application object is made; nothing here needs one.
QTEST_GUILESS_MAIN(TestLoopCheck)
#include "tst_loopcheck.moc"
