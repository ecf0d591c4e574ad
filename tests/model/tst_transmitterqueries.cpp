// The request lines of every query kind and how TryLoad takes the answers.

#include "model/Configuration.h"
#include "base/NumberText.h"
#include "l10n/Resources.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Collects each line's text in query order, so a whole query compares as one list.
QStringList Lines(const TQuery &AQuery)
{
    QStringList lines;
    for (const TQueryLine &line : AQuery)
        lines << line.Line;
    return lines;
}

// Puts the answers in place of the requests, as the exchange does.
void Answer(TQuery &AQuery, const QStringList &AAnswers)
{
    // One answer per request line is required; each answer replaces the request at the same index,
    // leaving the Parameter pointers as they were.
    QCOMPARE(AQuery.size(), AAnswers.size());
    for (qsizetype i = 0; i < AQuery.size(); ++i)
        AQuery[i].Line = AAnswers[i];
}

// Turns on the four switches that each add a line or a value to the load or change query.
void SwitchAllOn(TConfiguration &AConfiguration)
{
    AConfiguration.AnalogOutputSelectionEnabled->SetYes();
    AConfiguration.AnalogInputSelectionEnabled->SetYes();
    AConfiguration.LinearAnalogInputEnabled->SetYes();
    AConfiguration.ManualModeEnabled->SetYes();
}

} // namespace

class TestTransmitterQueries : public QObject {
    Q_OBJECT
private slots:
    // The first language gives the English messages the tests compare against.
    void initTestCase() { SelectLanguage(LanguageID[0]); }

    void requestLines_data();
    void requestLines();
    void eachSwitchAlone_data();
    void eachSwitchAlone();
    void changeWithoutValueRaises();
    void outputSetLevel_data();
    void outputSetLevel();
    void outputSetLevelOfEverySetValue();
    void outputSetEqualRangeRaises();
    void outputSetBeyondNumbersRaises();
    void setDefaultsMarksErrorState();
    void acceptedAnswersEmptyTheLines();
    void rejectedAnswers();
    void changeQueryErrorsAskForCheck();
    void inputReadInChangeQueryReportedAsWriting();
    void unsetErrorStateEscapesAndClosesBracket();
    void insideBracketProcessesNothing();
    void messagesInSelectedLanguage();
    void processValueAnswers_data();
    void processValueAnswers();
};

using Prepare = void (TConfiguration::*)(TQuery &);
// Lets a data row carry a pointer to the TConfiguration member that fills a query, so one test
// body covers every query kind.
Q_DECLARE_METATYPE(Prepare)

void TestTransmitterQueries::requestLines_data()
{
    QTest::addColumn<Prepare>("prepare");
    QTest::addColumn<bool>("allOn");
    QTest::addColumn<QStringList>("lines");

    // With default switches the load query asks only by symbol, ending with the error state.
    const QStringList loadDefault{u"inp"_s, u"pnt"_s, u"unit"_s, u"i.cor"_s, u"grad"_s, u"f.b"_s, u"f.t"_s, u"o.lo"_s,
                                  u"o.hi"_s, u"o.er"_s, u"error"_s};
    QTest::newRow("load, defaults") << Prepare(&TConfiguration::PrepareLoadTransmitterConfigurationQuery) << false
                                    << loadDefault;
    // All switches on add out first, i.lo and i.hi after unit, and manual before error.
    QTest::newRow("load, all on")
        << Prepare(&TConfiguration::PrepareLoadTransmitterConfigurationQuery) << true
        << QStringList{u"out"_s, u"inp"_s, u"pnt"_s, u"unit"_s, u"i.lo"_s, u"i.hi"_s, u"i.cor"_s, u"grad"_s, u"f.b"_s,
                       u"f.t"_s, u"o.lo"_s, u"o.hi"_s, u"o.er"_s, u"manual"_s, u"error"_s};
    // The change query writes symbol and value, yet its last line is a bare error read.
    QTest::newRow("change, defaults")
        << Prepare(&TConfiguration::PrepareChangeTransmitterConfigurationQuery) << false
        << QStringList{u"inp pt100"_s, u"pnt 0"_s, u"unit c"_s, u"i.cor 0"_s, u"grad 0"_s, u"f.b 10"_s, u"f.t 30"_s,
                       u"o.lo 0"_s, u"o.hi 400"_s, u"o.er low"_s, u"error"_s};
    QTest::newRow("change, all on")
        << Prepare(&TConfiguration::PrepareChangeTransmitterConfigurationQuery) << true
        << QStringList{u"out i.4.20"_s, u"inp pt100"_s, u"pnt 0"_s, u"unit c"_s, u"i.lo 0"_s, u"i.hi 100"_s,
                       u"i.cor 0"_s, u"grad 0"_s, u"f.b 10"_s, u"f.t 30"_s, u"o.lo 0"_s, u"o.hi 400"_s, u"o.er low"_s,
                       u"error"_s};
    // Returning to automatic mode is a single line, manual no.
    QTest::newRow("auto mode") << Prepare(&TConfiguration::PrepareAutoModeTransmitterConfigurationQuery) << false
                               << QStringList{u"manual no"_s};
    QTest::newRow("output properties")
        << Prepare(&TConfiguration::PrepareLoadOutputPropertiesTramsmitterConfigurationQuery) << false
        << QStringList{u"min"_s, u"max"_s};
    QTest::newRow("pv") << Prepare(&TConfiguration::PreparePVQuery) << true << QStringList{u"p.v"_s};
    QTest::newRow("set defaults") << Prepare(&TConfiguration::PrepareSetDefaultTransmitterConfigurationQuery)
                                  << true << QStringList{u"error 0"_s};
    QTest::newRow("output set") << Prepare(&TConfiguration::PrepareOutputSetTramsmitterConfigurationQuery) << true
                                << QStringList{u"manual yes"_s, u"mc 0"_s};
    // The calibration values from AnalogOutputMin and AnalogOutputMax go out as numbers: 56789.50
    // is sent as 56789.5.
    QTest::newRow("output calibrate")
        << Prepare(&TConfiguration::PrepareOutputCalibrationTramsmitterConfigurationQuery) << false
        << QStringList{u"min 1234"_s, u"max 56789.5"_s};
    QTest::newRow("output minimum") << Prepare(&TConfiguration::PrepareOutputMinTramsmitterConfigurationQuery)
                                    << true << QStringList{u"min 1234"_s};
    QTest::newRow("output maximum") << Prepare(&TConfiguration::PrepareOutputMaxTramsmitterConfigurationQuery)
                                    << false << QStringList{u"max 56789.5"_s};
}

void TestTransmitterQueries::requestLines()
{
    QFETCH(Prepare, prepare);
    QFETCH(bool, allOn);
    QFETCH(QStringList, lines);

    TConfiguration configuration;
    if (allOn)
        SwitchAllOn(configuration);
    // The output calibration values, as the calibration window computes them.
    configuration.AnalogOutputMin->SetValue(QStringLiteral("1234"));
    configuration.AnalogOutputMax->SetValue(QStringLiteral("56789.50"));
    // The query starts with a stray line that no expected list holds, so every Prepare must clear
    // the query before filling it.
    TQuery query{{QStringLiteral("left over"), nullptr}};
    (configuration.*prepare)(query);
    QCOMPARE(Lines(query), lines);
    // Each line carries its Parameter, and its text opens with that parameter's symbol.
    for (const TQueryLine &line : query)
        QVERIFY(line.Line.startsWith(line.Parameter->Symbol()));
}

// Each switch on with every other off, for both queries it shapes: a switch
// that acted on another's parameter would show here.
void TestTransmitterQueries::eachSwitchAlone_data()
{
    QTest::addColumn<Prepare>("prepare");
    QTest::addColumn<QString>("switchName");
    QTest::addColumn<QStringList>("lines");

    const Prepare load = &TConfiguration::PrepareLoadTransmitterConfigurationQuery;
    const Prepare change = &TConfiguration::PrepareChangeTransmitterConfigurationQuery;
    const QStringList loadHead{u"inp"_s, u"pnt"_s, u"unit"_s};
    const QStringList loadTail{u"i.cor"_s, u"grad"_s, u"f.b"_s, u"f.t"_s, u"o.lo"_s, u"o.hi"_s, u"o.er"_s};
    const QStringList changeHead{u"inp"_s, u"pnt 0"_s, u"unit c"_s};
    const QStringList changeTail{u"i.cor 0"_s, u"grad 0"_s, u"f.b 10"_s, u"f.t 30"_s, u"o.lo 0"_s, u"o.hi 400"_s,
                                 u"o.er low"_s, u"error"_s};

    // Error is always the last load line; only output selection, linear input and manual mode add
    // lines to the load query.
    QTest::newRow("load, none") << load << QString() << loadHead + loadTail + QStringList{u"error"_s};
    QTest::newRow("load, output selection") << load << "Analog Output Selection Enabled"
                                            << QStringList{u"out"_s} + loadHead + loadTail + QStringList{u"error"_s};
    QTest::newRow("load, input selection") << load << "Analog Input Selection Enabled"
                                           << loadHead + loadTail + QStringList{u"error"_s};
    QTest::newRow("load, linear input")
        << load << "Linear Analog Input Enabled"
        << loadHead + QStringList{u"i.lo"_s, u"i.hi"_s} + loadTail + QStringList{u"error"_s};
    QTest::newRow("load, manual mode") << load << "Manual Mode Enabled"
                                       << loadHead + loadTail + QStringList{u"manual"_s, u"error"_s};
    QTest::newRow("change, none") << change << QString() << changeHead + changeTail;
    QTest::newRow("change, output selection") << change << "Analog Output Selection Enabled"
                                              << QStringList{u"out i.4.20"_s} + changeHead + changeTail;
    // Input selection adds no line to the change query either: it only gives inp its value, pt100.
    QTest::newRow("change, input selection") << change << "Analog Input Selection Enabled"
                                             << QStringList{u"inp pt100"_s, u"pnt 0"_s, u"unit c"_s} + changeTail;
    QTest::newRow("change, linear input") << change << "Linear Analog Input Enabled"
                                          << changeHead + QStringList{u"i.lo 0"_s, u"i.hi 100"_s} + changeTail;
    // Manual mode adds manual to the load query but nothing to the change query.
    QTest::newRow("change, manual mode") << change << "Manual Mode Enabled" << changeHead + changeTail;
}

void TestTransmitterQueries::eachSwitchAlone()
{
    QFETCH(Prepare, prepare);
    QFETCH(QString, switchName);
    QFETCH(QStringList, lines);

    TConfiguration configuration;
    const QList<TStringParameter *> switches{configuration.AnalogOutputSelectionEnabled,
                                             configuration.AnalogInputSelectionEnabled,
                                             configuration.LinearAnalogInputEnabled,
                                             configuration.ManualModeEnabled};
    for (TStringParameter *parameter : switches) {
        // Every switch is cleared first, then only the one whose Name matches in the selected
        // language is set; the empty name of the none rows matches no switch.
        parameter->ClearValue();
        if (parameter->Name() == switchName)
            parameter->SetYes();
    }
    TQuery query;
    (configuration.*prepare)(query);
    QCOMPARE(Lines(query), lines);
}

void TestTransmitterQueries::changeWithoutValueRaises()
{
    TConfiguration configuration;
    configuration.InputCorrection->ClearValue();
    TQuery query;
    // An option without a value stops the change query with EParameterValueIsNotSet.
    QVERIFY_THROWS_EXCEPTION(EParameterValueIsNotSet,
                             configuration.PrepareChangeTransmitterConfigurationQuery(query));
    // The lines before the parameter without a value stay.
    QCOMPARE(Lines(query), (QStringList{u"inp pt100"_s, u"pnt 0"_s, u"unit c"_s}));
}

void TestTransmitterQueries::outputSetLevel_data()
{
    QTest::addColumn<double>("setValue");
    QTest::addColumn<std::optional<double>>("percent");
    QTest::addColumn<QStringList>("lines");
    const std::optional<double> none;
    // The level is the set value's share of the output range in per cent, rounded to tenths: (12 -
    // 4) / (20 - 4) * 100 = 50.
    QTest::newRow("middle") << 12.0 << none << QStringList{u"manual yes"_s, u"mc 50"_s};
    // (5 - 4) / 16 * 100 = 6.25 lies halfway, and halves go to the even tenth, giving 6.2.
    QTest::newRow("half tenth to even") << 5.0 << none << QStringList{u"manual yes"_s, u"mc 6.2"_s};
    // In doubles (4.04 - 4) / 16 * 100 lands just above 0.25, yet the expected 0.2 shows the tie
    // is judged on the decimal value.
    QTest::newRow("half tenth to even, not binary noise") << 4.04 << none << QStringList{u"manual yes"_s, u"mc 0.2"_s};
    QTest::newRow("low end") << 4.0 << none << QStringList{u"manual yes"_s, u"mc 0"_s};
    QTest::newRow("high end") << 20.0 << none << QStringList{u"manual yes"_s, u"mc 100"_s};
    // A check's point drives to its per cent whatever the set value says.
    QTest::newRow("per cent given") << 12.0 << std::optional(75.0) << QStringList{u"manual yes"_s, u"mc 75"_s};
    // A given per cent is rounded the same way: 37.25 goes to 37.2.
    QTest::newRow("per cent given, half tenth to even")
        << 12.0 << std::optional(37.25) << QStringList{u"manual yes"_s, u"mc 37.2"_s};
}

void TestTransmitterQueries::outputSetLevel()
{
    QFETCH(double, setValue);
    QFETCH(std::optional<double>, percent);
    QFETCH(QStringList, lines);
    TConfiguration configuration;
    configuration.AnalogOutputLow->SetNumber(4);
    configuration.AnalogOutputHigh->SetNumber(20);
    configuration.AnalogOutputSetValue->SetNumber(setValue);
    // An empty OutputPercent lets the level come from the set value.
    configuration.OutputPercent = percent;
    TQuery query;
    configuration.PrepareOutputSetTramsmitterConfigurationQuery(query);
    QCOMPARE(Lines(query), lines);
}

// Every set value of 4..20 mA in steps of 0.001 against the level worked out
// in whole numbers: k thousandths above 4 mA are k/16 tenths of a percent.
void TestTransmitterQueries::outputSetLevelOfEverySetValue()
{
    TConfiguration configuration;
    configuration.AnalogOutputLow->SetNumber(4);
    configuration.AnalogOutputHigh->SetNumber(20);
    TQuery query;
    // 16001 set values from 4.000 to 20.000 mA, each passed as the text NumberToText gives.
    for (int k = 0; k <= 16000; ++k) {
        const QString setValue = NumberToText(4 + k / 1000.0);
        configuration.AnalogOutputSetValue->SetValue(setValue);
        configuration.PrepareOutputSetTramsmitterConfigurationQuery(query);
        // Rounds k / 16 half to even in integers: k = 40 gives 2 rest 8, 2 is even, so 0.2; k = 24
        // gives 1 rest 8, 1 is odd, so 2, again 0.2.
        int tenths = k / 16;
        const int rest = k % 16;
        if (rest > 8 || (rest == 8 && tenths % 2 == 1))
            ++tenths;
        const QString expected = QStringLiteral("mc ") + NumberToText(tenths / 10.0);
        // Stops at the first mismatch and names the set value, the line produced and the one
        // expected.
        if (query.last().Line != expected)
            QFAIL(qPrintable(QStringLiteral("%1 mA: %2, not %3").arg(setValue, query.last().Line, expected)));
    }
}

// A level that overflows never reaches the query as "mc INF".
void TestTransmitterQueries::outputSetBeyondNumbersRaises()
{
    TConfiguration configuration;
    configuration.AnalogOutputLow->SetNumber(4);
    configuration.AnalogOutputHigh->SetNumber(20);
    // (1e308 - 4) / 16 * 100 exceeds the largest double, so the preparation throws
    // EParameterValueOutOfRange instead of producing a line.
    configuration.AnalogOutputSetValue->SetValue(QStringLiteral("1e308"));
    TQuery query;
    QVERIFY_THROWS_EXCEPTION(EParameterValueOutOfRange,
                             configuration.PrepareOutputSetTramsmitterConfigurationQuery(query));
    QVERIFY(query.isEmpty());
}

void TestTransmitterQueries::outputSetEqualRangeRaises()
{
    TConfiguration configuration;
    configuration.AnalogOutputLow->SetNumber(4);
    // Low equal to high leaves the range zero wide, and the preparation throws.
    configuration.AnalogOutputHigh->SetNumber(4);
    TQuery query{{QStringLiteral("untouched"), nullptr}};
    QVERIFY_THROWS_EXCEPTION(Exception, configuration.PrepareOutputSetTramsmitterConfigurationQuery(query));
    // After the throw ManualMode reads yes and the query still holds its old line, so the query is
    // not cleared before the range check fails.
    QCOMPARE(configuration.ManualMode->Value(), QStringLiteral("yes"));
    QCOMPARE(Lines(query), QStringList{u"untouched"_s});
}

void TestTransmitterQueries::setDefaultsMarksErrorState()
{
    TConfiguration configuration;
    // Preparing the reset both writes error 0 and gives ErrorState a value, here from none.
    configuration.ErrorState->ClearValue();
    TQuery query;
    configuration.PrepareSetDefaultTransmitterConfigurationQuery(query);
    QCOMPARE(Lines(query), QStringList{u"error 0"_s});
    QVERIFY(configuration.ErrorState->IsSetValue());
}

void TestTransmitterQueries::acceptedAnswersEmptyTheLines()
{
    TConfiguration configuration;
    SwitchAllOn(configuration);
    int modifiedEvents = 0;
    // Counts modified-change notifications: a whole load should raise exactly one.
    configuration.SetOnModifiedChange([&](TConfiguration *) { ++modifiedEvents; });
    TQuery query;
    configuration.PrepareLoadTransmitterConfigurationQuery(query);
    // The answers show what TryLoad accepts: blanks and a tab around a value, text before the
    // symbol, and a negative error state.
    Answer(query, {u"out i.0.20"_s, u"inp t.c.k"_s, u"pnt 2"_s, u"unit f"_s, u"i.lo 12.50"_s, u"i.hi  99.00 \t"_s,
                   u"i.cor -1.5"_s, u"noise before grad 2"_s, u"f.b 5"_s, u"f.t 20"_s, u"o.lo 0"_s, u"o.hi 1000"_s,
                   u"o.er high"_s, u"manual yes"_s, u"error -1"_s});
    // An empty message means every answer was taken; each taken line is emptied.
    QCOMPARE(configuration.TryLoad(query, false), QString());
    QCOMPARE(Lines(query), QStringList(15, QString()));
    QCOMPARE(modifiedEvents, 1);
    QCOMPARE(configuration.AnalogInputConfiguration->Value(), QStringLiteral("t.c.k"));
    QCOMPARE(configuration.InputLowEq->Number(), 12.5);
    QCOMPARE(configuration.InputHighEq->Number(), 99.0);
    QCOMPARE(configuration.Gradient->Number(), 2.0);
    QCOMPARE(configuration.ErrorState->Number(), -1.0);
    // Error state -1 maps to its own briefing text.
    QCOMPARE(configuration.ErrorState->Briefing(), ConfigurationUnit_ErrorCode_bM1);
}

void TestTransmitterQueries::rejectedAnswers()
{
    TConfiguration configuration;
    TQuery query;
    configuration.PrepareLoadTransmitterConfigurationQuery(query);
    // The value is the text after the first occurrence of the symbol.
    QStringList answers{u"xyz"_s, u"pnt 0"_s, u"unit c"_s, u"i.cor 1 i.cor 2"_s, u"grad x"_s, u"f.b 10"_s, u"f.t 30"_s,
                        u"o.lo 0"_s, u"o.hi 400"_s, u"o.er low"_s, u"error 0"_s};
    Answer(query, answers);
    // Kept to show that a rejected answer leaves the previous value in place.
    const double gradient = configuration.Gradient->Number();
    const QString message = configuration.TryLoad(query, false);
    // Problems are joined by CR LF: an answer without the symbol is reported as a failed read, an
    // unusable value as out of range.
    QCOMPARE(message, QStringLiteral("Attempting reading Input Type, the transmitter answered \"xyz\".\r\n"
                                     "1 i.cor 2 is out of range for parameter Input Correction.\r\n"
                                     "x is out of range for parameter Gradient."));
    // Rejected lines are rebuilt as bare requests, ready to send again; taken lines are emptied.
    QCOMPARE(Lines(query), (QStringList{u"inp"_s, u""_s, u""_s, u"i.cor"_s, u"grad"_s, u""_s, u""_s, u""_s, u""_s,
                                        u""_s, u""_s}));
    QCOMPARE(configuration.Gradient->Number(), gradient);
}

void TestTransmitterQueries::changeQueryErrorsAskForCheck()
{
    TConfiguration configuration;
    // A value for ErrorState lets the message show Error State = 0.
    configuration.ErrorState->SetNumber(0);
    TQuery query;
    configuration.PrepareChangeTransmitterConfigurationQuery(query);
    QStringList answers(query.size());
    for (qsizetype i = 0; i < query.size(); ++i)
        answers[i] = query[i].Line == QLatin1String("error") ? QStringLiteral(" ERR ") : query[i].Line;
    // Index 3 is i.cor 0 with the default switches; its answer is made nonsense.
    answers[3] = QStringLiteral("  nonsense  ");
    Answer(query, answers);
    // With the second argument true, failures read as failed writings with the values sent,
    // answers appear trimmed, and a blank line and a request to download for checking close the
    // message.
    const QString message = configuration.TryLoad(query, true);
    QCOMPARE(message,
             QStringLiteral("Attempting writing Input Correction = 0, the transmitter answered \"nonsense\".\r\n"
                            "Attempting writing Error State = 0, the transmitter answered \"ERR\".\r\n\r\n"
                            "Download the configuration from transmitter for checking!"));
    // Rebuilt as requests: writings, except the error state, always read.
    QCOMPARE(query[3].Line, QStringLiteral("i.cor 0"));
    QCOMPARE(query.last().Line, QStringLiteral("error"));
}

void TestTransmitterQueries::inputReadInChangeQueryReportedAsWriting()
{
    TConfiguration configuration;
    // Input selection off, so the change query only reads inp.
    configuration.AnalogInputSelectionEnabled->ClearValue();
    TQuery query;
    configuration.PrepareChangeTransmitterConfigurationQuery(query);
    QCOMPARE(query[0].Line, QStringLiteral("inp"));
    // Only the first line gets an answer; the emptied lines bring no message.
    for (TQueryLine &line : query)
        line.Line.clear();
    query[0].Line = QStringLiteral("what?");
    // Although the change query only read the input type, the failure is reported as writing Input
    // Type = pt100, and the line is rebuilt with that value.
    QCOMPARE(configuration.TryLoad(query, true),
             QStringLiteral("Attempting writing Input Type = pt100, the transmitter answered \"what?\".\r\n\r\n"
                            "Download the configuration from transmitter for checking!"));
    QCOMPARE(query[0].Line, QStringLiteral("inp pt100"));
}

void TestTransmitterQueries::unsetErrorStateEscapesAndClosesBracket()
{
    TConfiguration configuration;
    // With ErrorState empty, an ERR answer makes TryLoad throw EParameterValueIsNotSet; the state
    // is Normal afterwards, so the bracket TryLoad opened is closed on the way out.
    configuration.ErrorState->ClearValue();
    TQuery query;
    configuration.PrepareLoadTransmitterConfigurationQuery(query);
    for (TQueryLine &line : query)
        line.Line.clear();
    query.last().Line = QStringLiteral("ERR");
    QVERIFY_THROWS_EXCEPTION(EParameterValueIsNotSet, configuration.TryLoad(query, true));
    QCOMPARE(configuration.State(), csNormal);
}

void TestTransmitterQueries::insideBracketProcessesNothing()
{
    TConfiguration configuration;
    TQuery query;
    configuration.PreparePVQuery(query);
    query[0].Line = QStringLiteral("p.v 12.3");
    // Inside the caller's bracket TryLoad throws and leaves both the answer line and ProcessValue
    // untouched; once the bracket closes, the same query loads.
    configuration.UpdateBegin();
    QVERIFY_THROWS_EXCEPTION(Exception, configuration.TryLoad(query, false));
    configuration.UpdateEnd();
    QCOMPARE(query[0].Line, QStringLiteral("p.v 12.3"));
    QVERIFY(!configuration.ProcessValue->IsSetValue());
    QCOMPARE(configuration.TryLoad(query, false), QString());
    QCOMPARE(configuration.ProcessValue->PV(), 12.3);
    // 12.3 has one digit after the point, so point position 1.
    QCOMPARE(configuration.ProcessValue->PointPosition(), 1);
}

void TestTransmitterQueries::messagesInSelectedLanguage()
{
    TConfiguration configuration;
    TQuery query;
    configuration.PreparePVQuery(query);
    query[0].Line = QStringLiteral("no");
    // The message takes the language selected when TryLoad runs; switching back keeps later tests
    // in English.
    SelectLanguage(LanguageID[1]);
    const QString message = configuration.TryLoad(query, false);
    SelectLanguage(LanguageID[0]);
    QCOMPARE(message, QStringLiteral("При опит за четене на Process Value трансмитера отговори \"no\"."));
}

void TestTransmitterQueries::processValueAnswers_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("error"); // empty: accepted
    QTest::addColumn<QString>("valueText");
    QTest::addColumn<int>("pointPosition");
    QTest::newRow("two decimals") << "p.v 23.45" << "" << "23.45" << 2;
    // Blanks and a tab are trimmed; the value is stored as -0.5, yet the point position keeps the
    // two decimals as sent.
    QTest::newRow("blanks and control characters") << "  p.v   -0.50 \t" << "" << "-0.5" << 2;
    // sat.hi and inp.br are taken as values whose state is not isOK; -1 marks rows with no point
    // position to compare.
    QTest::newRow("saturated") << "p.v sat.hi" << "" << "sat.hi" << -1;
    QTest::newRow("input break") << "p.v inp.br" << "" << "inp.br" << -1;
    // ok is no reading and is rejected; the symbol is matched case-sensitively; an empty value
    // yields a message that starts with the empty text.
    QTest::newRow("ok is no answer") << "p.v ok" << "ok is out of range for parameter Process Value." << "" << -1;
    QTest::newRow("symbol in other case") << "P.V 12" << "Attempting reading Process Value, the transmitter answered \"P.V 12\"."
                                          << "" << -1;
    QTest::newRow("empty value") << "p.v" << " is out of range for parameter Process Value." << "" << -1;
}

void TestTransmitterQueries::processValueAnswers()
{
    QFETCH(QString, answer);
    QFETCH(QString, error);
    QFETCH(QString, valueText);
    QFETCH(int, pointPosition);
    TConfiguration configuration;
    TQuery query;
    configuration.PreparePVQuery(query);
    query[0].Line = answer;
    QCOMPARE(configuration.TryLoad(query, false), error);
    // A rejected line goes back to the bare request p.v; an accepted one is emptied.
    QCOMPARE(query[0].Line, error.isEmpty() ? QString() : QStringLiteral("p.v"));
    QCOMPARE(configuration.ProcessValue->IsSetValue(), error.isEmpty());
    if (!error.isEmpty())
        return;
    QCOMPARE(configuration.ProcessValue->Value(), valueText);
    if (pointPosition >= 0)
        QCOMPARE(configuration.ProcessValue->PointPosition(), pointPosition);
    else
        QVERIFY(configuration.ProcessValue->State() != isOK);
}

QTEST_GUILESS_MAIN(TestTransmitterQueries)
#include "tst_transmitterqueries.moc"
