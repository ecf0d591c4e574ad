/*
 * Pins number text down. NumberToText keeps 15 significant digits, using fixed point from 0.0001
 * up to 15 integer digits and an E exponent outside that range. TextToNumber gives a value only
 * for plain decimal text. RoundHalfEven rounds ties to even despite binary noise.
 */
#include "base/NumberText.h"

#include <QtTest>
#include <cmath>
#include <limits>

// Number text is what the transmitter and the work file read; a wrong digit
// or exponent spelling changes a configuration silently.
class TestNumberText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void format_data()
    {
        QTest::addColumn<double>("number");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << "0";
        // Negative zero is written as plain 0, without a sign.
        QTest::newRow("negative zero") << -0.0 << "0";
        QTest::newRow("fraction") << 12.5 << "12.5";
        QTest::newRow("whole") << 100.0 << "100";
        QTest::newRow("negative whole") << -7.0 << "-7";
        QTest::newRow("negative fraction") << -12.5 << "-12.5";
        // Rounding to 15 significant digits hides the binary noise in 0.30000000000000004.
        QTest::newRow("0.1+0.2") << 0.1 + 0.2 << "0.3";
        QTest::newRow("1/3") << 1.0 / 3 << "0.333333333333333";
        QTest::newRow("2/3 rounds") << 2.0 / 3 << "0.666666666666667";
        QTest::newRow("-1/3") << -1.0 / 3 << "-0.333333333333333";
        QTest::newRow("15 integer digits") << 999999999999999.0 << "999999999999999";
        QTest::newRow("1e14") << 1e14 << "100000000000000";
        // With 16 integer digits the text switches to a mantissa and an E exponent, with no plus
        // sign and no leading zeros in the exponent.
        QTest::newRow("16 integer digits") << 1e15 << "1E15";
        // Rounding comes first: 999999999999999.9 becomes 1000000000000000 at 15 digits, which has
        // 16 integer digits and so takes the exponent form.
        QTest::newRow("rounds up to 16 digits") << 999999999999999.9 << "1E15";
        QTest::newRow("long mantissa") << 1234567890123456.0 << "1.23456789012346E15";
        QTest::newRow("large negative") << -2.5e20 << "-2.5E20";
        QTest::newRow("smallest fixed") << 0.0001 << "0.0001";
        QTest::newRow("small fixed digits") << 0.00012345 << "0.00012345";
        // With 16 nines this rounds to 0.0001 and so stays fixed, while the next row's 15 nines
        // all fit and keep it below the fixed range.
        QTest::newRow("rounds up to fixed") << 0.00009999999999999999 << "0.0001";
        QTest::newRow("15 digits below fixed") << 0.0000999999999999999 << "9.99999999999999E-5";
        QTest::newRow("below fixed") << 0.00001 << "1E-5";
        QTest::newRow("tiny") << 1.5e-7 << "1.5E-7";
        QTest::newRow("tiny negative") << -2.5e-7 << "-2.5E-7";
        QTest::newRow("very tiny") << 1e-300 << "1E-300";
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << "INF";
        QTest::newRow("negative infinity") << -std::numeric_limits<double>::infinity() << "-INF";
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << "NAN";
    }

    void format()
    {
        QFETCH(double, number);
        QFETCH(QString, text);
        QCOMPARE(NumberToText(number), text);
    }

    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("number");
        QTest::newRow("whole") << "4" << 4.0;
        // Blanks around the number are dropped. A plus sign, an exponent of either case with its
        // own sign, and a missing integer or fraction part are all allowed.
        QTest::newRow("blanks around") << "  4  " << 4.0;
        QTest::newRow("plus") << "+4" << 4.0;
        QTest::newRow("minus fraction") << "-4.5" << -4.5;
        QTest::newRow("trailing zero") << "12.50" << 12.5;
        QTest::newRow("exponent") << "1e2" << 100.0;
        QTest::newRow("capital exponent") << "1E2" << 100.0;
        QTest::newRow("negative exponent") << "1.5e-3" << 0.0015;
        QTest::newRow("signed exponent") << "2E+3" << 2000.0;
        QTest::newRow("no integer digits") << ".5" << 0.5;
        QTest::newRow("no fraction digits") << "5." << 5.0;
        QTest::newRow("written form") << "1.23456789012346E15" << 1.23456789012346e15;
    }

    void parse()
    {
        QFETCH(QString, text);
        QFETCH(double, number);
        const std::optional<double> parsed = TextToNumber(text);
        QVERIFY(parsed.has_value());
        QCOMPARE(*parsed, number);
    }

    void reject_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("blanks") << "   ";
        // Only the point is a decimal separator, and the whole text must be the number: commas,
        // inner blanks, trailing letters, a second point or a second sign all fail.
        QTest::newRow("comma") << "1,5";
        QTest::newRow("trailing letters") << "12abc";
        QTest::newRow("hexadecimal") << "0x10";
        QTest::newRow("word") << "abc";
        QTest::newRow("exponent without digits") << "1e";
        QTest::newRow("exponent alone") << "e5";
        QTest::newRow("sign alone") << "-";
        QTest::newRow("point alone") << ".";
        QTest::newRow("two points") << "1.2.3";
        QTest::newRow("two signs") << "+-1";
        QTest::newRow("inner blank") << "1 000";
        // inf and nan are refused, and so is text beyond double's range, where conversion would
        // overflow to infinity.
        QTest::newRow("infinity") << "inf";
        QTest::newRow("not a number") << "nan";
        QTest::newRow("beyond double") << "1e999";
        QTest::newRow("status word") << "ok";
    }

    void reject()
    {
        QFETCH(QString, text);
        QVERIFY(!TextToNumber(text).has_value());
    }

    void roundHalfEven_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("rounded");
        // Exact halves go to the even neighbour, for negative numbers too, so 0.5 gives 0.
        QTest::newRow("half down to even") << 2.5 << 2.0;
        QTest::newRow("half up to even") << 1.5 << 2.0;
        QTest::newRow("negative half") << -2.5 << -2.0;
        QTest::newRow("zero half") << 0.5 << 0.0;
        // Values a few units of the last place from a half count as the half itself:
        // 3.4999999999999996 rounds as 3.5 to 4, while 2.50000001 lies clearly above and gives 3.
        QTest::newRow("half with noise above") << 2.5000000000000022 << 2.0;
        QTest::newRow("half with noise below") << 3.4999999999999996 << 4.0;
        QTest::newRow("above the half") << 2.50000001 << 3.0;
        QTest::newRow("below the half") << 2.49999999 << 2.0;
        QTest::newRow("large whole number") << 123456789012345.0 << 123456789012345.0;
        // The tie rule still holds at 100000000000.5, where a double keeps the half exactly.
        QTest::newRow("large half") << 100000000000.5 << 100000000000.0;
    }

    void roundHalfEven()
    {
        QFETCH(double, value);
        QFETCH(double, rounded);
        QCOMPARE(RoundHalfEven(value), rounded);
    }

    // Whatever the process locale says, "." stays the separator both ways.
    void ignoresLocale()
    {
        const QLocale previous;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // Both Qt's default locale and the C library locale are switched, since either could turn
        // the separator into a comma; afterwards the C locale goes back to C and Qt's to the saved
        // one.
        std::setlocale(LC_ALL, "de_DE.UTF-8");
        QCOMPARE(NumberToText(12.5), QStringLiteral("12.5"));
        QCOMPARE(TextToNumber(QStringLiteral("12.5")), std::optional<double>(12.5));
        QVERIFY(!TextToNumber(QStringLiteral("12,5")).has_value());
        std::setlocale(LC_ALL, "C");
        QLocale::setDefault(previous);
    }
};

QTEST_GUILESS_MAIN(TestNumberText)
#include "tst_numbertext.moc"
