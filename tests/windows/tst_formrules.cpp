// The window rules that need no widgets: the sensor range in the chosen unit,
// the track bar's scale and the read values that allow a calibration.

#include "windows/FormRules.h"

#include "model/Configuration.h"
#include "base/Exception.h"

#include <QTest>

// Each test slot with a _data twin runs once per table row.
class TestFormRules : public QObject {
    Q_OBJECT
private slots:
    void fixedRangeTexts_data();
    void fixedRangeTexts();
    void unsupportedUnit();
    void trackBarPosition_data();
    void trackBarPosition();
    void trackBarSetValue_data();
    void trackBarSetValue();
    void loadedSetValue();
    void atRangeEnd();
};

// Columns are an index into AnalogInputs, the unit, and the expected range ends as text. The °F
// ends convert the °C ones: -200·9/5 + 32 = -328 and 850·9/5 + 32 = 1562.
void TestFormRules::fixedRangeTexts_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("low");
    QTest::addColumn<QString>("high");

    QTest::newRow("Pt100 °C") << 0 << "°C" << "-200" << "850";
    QTest::newRow("Pt100 °F") << 0 << "°F" << "-328" << "1562";
    QTest::newRow("Pt1000 °F") << 1 << "°F" << "-148" << "1112";
    QTest::newRow("T/C T °F") << 11 << "°F" << "-40" << "752";
    QTest::newRow("T/C E °F") << 5 << "°F" << "-4" << "1112";
}

void TestFormRules::fixedRangeTexts()
{
    QFETCH(int, signal);
    QFETCH(QString, unit);
    // FixedRangeTexts returns the low and high texts as a pair.
    const auto [Low, High] = FixedRangeTexts(*AnalogInputs.at(signal), unit);
    QTEST(Low, "low");
    QTEST(High, "high");
}

void TestFormRules::unsupportedUnit()
{
    try {
        // A unit other than those in the table above ("K" here) raises Exception with this
        // message.
        FixedRangeTexts(*AnalogInputs.at(0), QStringLiteral("K"));
        QFAIL("no error");
    } catch (const Exception &Error) {
        QCOMPARE(Error.Message(), QStringLiteral("Unsupported Measure Unit"));
    }
}

void TestFormRules::trackBarPosition_data()
{
    QTest::addColumn<QString>("setValue");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<int>("position");

    // The position is a percentage of low..high: (12 - 4) / (20 - 4) = 0.5 gives 50. Halves round
    // to even (12.5 gives 12, 37.5 gives 38), values outside the range are held at 0 or 100, and
    // "x" counts as 0: (0 + 10) / 20 gives 50.
    QTest::newRow("middle") << "12" << 4.0 << 20.0 << 50;
    QTest::newRow("low end") << "4" << 4.0 << 20.0 << 0;
    QTest::newRow("high end") << "20" << 4.0 << 20.0 << 100;
    QTest::newRow("half rounds to even, down") << "0.125" << 0.0 << 1.0 << 12;
    QTest::newRow("half rounds to even, up") << "0.375" << 0.0 << 1.0 << 38;
    QTest::newRow("below the range") << "-5" << 0.0 << 10.0 << 0;
    QTest::newRow("above the range") << "15" << 0.0 << 10.0 << 100;
    QTest::newRow("not a number counts as 0") << "x" << -10.0 << 10.0 << 50;
}

void TestFormRules::trackBarPosition()
{
    QFETCH(QString, setValue);
    QFETCH(double, low);
    QFETCH(double, high);
    QTEST(TrackBarPosition(setValue, low, high), "position");
}

void TestFormRules::trackBarSetValue_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("low");
    QTest::addColumn<QString>("high");
    QTest::addColumn<QString>("setValue");

    // The inverse of TrackBarPosition: 4 + 25 % of 16 = 8, and 4 + 10 % of 16 = 5.6. A low end
    // that is no number counts as 0, so 50 % of 0..10 is 5.
    QTest::newRow("quarter of 4/20") << 25 << "4" << "20" << "8";
    QTest::newRow("tenth of 4/20") << 10 << "4" << "20" << "5.6";
    QTest::newRow("top of 0/10") << 100 << "0" << "10" << "10";
    QTest::newRow("low not a number") << 50 << "x" << "10" << "5";
}

void TestFormRules::trackBarSetValue()
{
    QFETCH(int, position);
    QFETCH(QString, low);
    QFETCH(QString, high);
    QTEST(TrackBarSetValue(position, low, high), "setValue");
}

void TestFormRules::loadedSetValue()
{
    // Inside 4..20 the loaded text is kept as written, "12.0" included. Outside, the nearer end is
    // returned as a number: 2 gives "4", and 25 against a high end of 20.5 gives "20.5".
    QCOMPARE(LoadedSetValue(12, QStringLiteral("12.0"), 4, 20), QStringLiteral("12.0"));
    QCOMPARE(LoadedSetValue(2, QStringLiteral("2"), 4, 20), QStringLiteral("4"));
    QCOMPARE(LoadedSetValue(25, QStringLiteral("25"), 4, 20.5), QStringLiteral("20.5"));
}

void TestFormRules::atRangeEnd()
{
    // 4.00005 counts as the end 4 but 4.0002 does not, so the tolerance lies between those two
    // offsets. Empty text is not taken as 0 here, unlike the "x" that TrackBarPosition reads as 0.
    QVERIFY(AtRangeEnd(QStringLiteral("4.00005"), 4));
    QVERIFY(AtRangeEnd(QStringLiteral("20"), 20));
    QVERIFY(!AtRangeEnd(QStringLiteral("4.0002"), 4));
    QVERIFY(!AtRangeEnd(QString(), 0));
}

// These rules need no widgets, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestFormRules)
#include "tst_formrules.moc"
