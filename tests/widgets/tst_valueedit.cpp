// The number editing shared by the configuration and calibration windows:
// the unit behind a value, the key filter, digit stepping and range keeping.

#include "widgets/ValueEdit.h"

#include "base/Exception.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Registers TEditText with the meta-type system so the data tables below can hold it as a column
// and QFETCH can read it back. Without this, addColumn<TEditText> does not compile.
Q_DECLARE_METATYPE(TEditText)

namespace {

// Builds an edit state from its text, selection start and selection length. A length of 0, the
// default, is a bare caret with nothing selected.
TEditText Edit(const QString &AText, int ASelStart, int ASelLength = 0)
{
    return TEditText{AText, ASelStart, ASelLength};
}

// Caret just past the last character with no selection. For example, AtEnd("12") gives SelStart 2
// and SelLength 0, the state after typing.
TEditText AtEnd(const QString &AText)
{
    return Edit(AText, int(AText.size()));
}

} // namespace

// Each _data slot feeds the slot of the same name once per row. The slots are declared here and
// defined below the class.
class TestValueEdit : public QObject {
    Q_OBJECT
private slots:
    void measureUnit_data();
    void measureUnit();
    void noUnitStringYet();
    void unitChangeReplacesSuffix();
    void keyPress_data();
    void keyPress();
    void paste_data();
    void paste();
    void step_data();
    void step();
    void stepFollowsCaretAndSelection_data();
    void stepFollowsCaretAndSelection();
    void stepIntoExponentRaises();
    void digits_data();
    void digits();
    void keepInRange_data();
    void keepInRange();
};

// Rows give the unit, the text in the edit, the text after the suffix is removed and the text
// after it is appended. In "other unit stays", removing " °F" from "12.5 °C" finds nothing, and
// appending adds it after the °C. In "first occurrence", removal cuts at the first " mA", while
// appending leaves "4 mA mA" alone because it already holds the suffix.
void TestValueEdit::measureUnit_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("removed");
    QTest::addColumn<QString>("appended");

    QTest::newRow("bare number") << "°C" << "12.5" << "12.5" << "12.5 °C";
    QTest::newRow("with unit") << "°C" << "12.5 °C" << "12.5" << "12.5 °C";
    QTest::newRow("empty shows zero") << "°C" << "" << "" << "0 °C";
    QTest::newRow("other unit stays") << "°F" << "12.5 °C" << "12.5 °C" << "12.5 °C °F";
    QTest::newRow("first occurrence") << "mA" << "4 mA mA" << "4" << "4 mA mA";
    QTest::newRow("free unit") << "bar" << "-1.5 bar" << "-1.5" << "-1.5 bar";
    QTest::newRow("no unit: one blank") << "" << "7 " << "7" << "7 ";
}

// With no suffix string at all, both calls hand the text back unchanged. MeasureUnitString of an
// empty unit gives a single blank instead, as the last measureUnit row shows.
void TestValueEdit::noUnitStringYet()
{
    QCOMPARE(RemoveMeasureUnit(QStringLiteral("-200"), QString()), QStringLiteral("-200"));
    QCOMPARE(AppendMeasureUnit(QStringLiteral("-200"), QString()), QStringLiteral("-200"));
}

void TestValueEdit::measureUnit()
{
    QFETCH(QString, unit);
    QFETCH(QString, shown);
    QFETCH(QString, removed);
    QFETCH(QString, appended);
    const QString Suffix = MeasureUnitString(unit);
    QCOMPARE(Suffix, QLatin1Char(' ') + unit);
    QCOMPARE(RemoveMeasureUnit(shown, Suffix), removed);
    QCOMPARE(AppendMeasureUnit(shown, Suffix), appended);
    // Appending never doubles the unit, removing restores the bare number.
    QCOMPARE(AppendMeasureUnit(AppendMeasureUnit(removed, Suffix), Suffix), AppendMeasureUnit(removed, Suffix));
    // The round trip is skipped for an empty number, because appending to "" yields "0 °C" and
    // removing that gives "0", not "".
    if (!removed.isEmpty())
        QCOMPARE(RemoveMeasureUnit(AppendMeasureUnit(removed, Suffix), Suffix), removed);
}

void TestValueEdit::unitChangeReplacesSuffix()
{
    // The old unit is removed before the new one is built; in the other order
    // the edit would end up with both.
    const QString Old = MeasureUnitString(QStringLiteral("°C"));
    const QString New = MeasureUnitString(QStringLiteral("°F"));
    // Traced: "0.5 °C" minus " °C" is "0.5", and "0.5" plus " °F" is "0.5 °F".
    QCOMPARE(AppendMeasureUnit(RemoveMeasureUnit(QStringLiteral("0.5 °C"), Old), New), QStringLiteral("0.5 °F"));
}

// "accepted" says whether the key is passed on to the edit. A rejected key may still change the
// text itself: minus always returns false yet toggles the sign.
void TestValueEdit::keyPress_data()
{
    QTest::addColumn<TEditText>("before");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<TEditText>("after");
    QTest::addColumn<QString>("typed"); // what goes on to the edit when accepted

    // Character 8 is the backspace code. It is accepted with the text untouched, even at the digit
    // limit, so a full edit can always be shortened.
    const QString Backspace(QChar(8));
    QTest::newRow("backspace") << AtEnd(u"12"_s) << Backspace << true << AtEnd(u"12"_s) << Backspace;
    QTest::newRow("backspace at 4 digits") << AtEnd(u"1234"_s) << Backspace << true << AtEnd(u"1234"_s) << Backspace;

    // Minus toggles the sign at the front wherever the caret is. "12" with the caret at 2 becomes
    // "-12" with the caret at 3, still at the end.
    QTest::newRow("minus makes negative") << AtEnd(u"12"_s) << "-" << false << AtEnd(u"-12"_s) << "-";
    QTest::newRow("minus again makes positive") << AtEnd(u"-12"_s) << "-" << false << AtEnd(u"12"_s) << "-";
    // The added sign shifts the selection one place right: start 1 becomes 2, and the length of 2
    // is kept.
    QTest::newRow("minus keeps selection") << Edit(u"12.5"_s, 1, 2) << "-" << false << Edit(u"-12.5"_s, 2, 2) << "-";
    QTest::newRow("minus removed at caret 0") << Edit(u"-12"_s, 0) << "-" << false << Edit(u"12"_s, 0) << "-";
    // On an empty edit the sign alone is written, with the caret behind it at 1.
    QTest::newRow("minus on empty") << Edit(u""_s, 0) << "-" << false << Edit(u"-"_s, 1) << "-";

    // A point is accepted only directly after a digit and only when the text has no point yet.
    // Even a selected point is not replaced by a new one.
    QTest::newRow("point after digit") << AtEnd(u"12"_s) << "." << true << AtEnd(u"12"_s) << ".";
    QTest::newRow("point between digits") << Edit(u"12"_s, 1) << "." << true << Edit(u"12"_s, 1) << ".";
    QTest::newRow("point at start") << Edit(u"12"_s, 0) << "." << false << Edit(u"12"_s, 0) << ".";
    QTest::newRow("point after sign") << Edit(u"-12"_s, 1) << "." << false << Edit(u"-12"_s, 1) << ".";
    QTest::newRow("second point") << AtEnd(u"1.2"_s) << "." << false << AtEnd(u"1.2"_s) << ".";
    QTest::newRow("point over selected point") << Edit(u"1.2"_s, 1, 1) << "." << false << Edit(u"1.2"_s, 1, 1) << ".";
    // The comma key types the point, by the same rules.
    QTest::newRow("comma after digit") << AtEnd(u"12"_s) << "," << true << AtEnd(u"12"_s) << ".";
    QTest::newRow("comma between digits") << Edit(u"12"_s, 1) << "," << true << Edit(u"12"_s, 1) << ".";
    QTest::newRow("comma at start") << Edit(u"12"_s, 0) << "," << false << Edit(u"12"_s, 0) << ".";
    QTest::newRow("comma after sign") << Edit(u"-12"_s, 1) << "," << false << Edit(u"-12"_s, 1) << ".";
    QTest::newRow("comma after point") << AtEnd(u"1.2"_s) << "," << false << AtEnd(u"1.2"_s) << ".";
    QTest::newRow("point on empty") << Edit(u""_s, 0) << "." << false << Edit(u""_s, 0) << ".";

    // At most four digits are allowed; the sign and the point do not count. So "-1.23" takes a
    // fourth digit, while "1234" refuses a fifth even when the whole text is selected.
    QTest::newRow("digit") << AtEnd(u"12"_s) << "3" << true << AtEnd(u"12"_s) << "3";
    QTest::newRow("fourth digit") << AtEnd(u"-1.23"_s) << "4" << true << AtEnd(u"-1.23"_s) << "4";
    QTest::newRow("fifth digit") << AtEnd(u"1234"_s) << "5" << false << AtEnd(u"1234"_s) << "5";
    QTest::newRow("fifth digit over selection")
        << Edit(u"1234"_s, 0, 4) << "5" << false << Edit(u"1234"_s, 0, 4) << "5";
    // A digit cannot go in front of the sign. With the sign selected, the digit would replace it
    // and is accepted.
    QTest::newRow("digit before sign") << Edit(u"-12"_s, 0) << "3" << false << Edit(u"-12"_s, 0) << "3";
    QTest::newRow("digit over selected sign") << Edit(u"-12"_s, 0, 1) << "3" << true << Edit(u"-12"_s, 0, 1) << "3";

    // Six characters at most: a value from a work file may have them.
    QTest::newRow("minus beyond six characters") << AtEnd(u"12.345"_s) << "-" << false << AtEnd(u"12.345"_s) << "-";
    // Removing the sign from seven characters is still done, because it shortens the text. Adding
    // a sign to "12.345" would make seven characters and is refused.
    QTest::newRow("minus removed from seven") << AtEnd(u"-12.345"_s) << "-" << false << AtEnd(u"12.345"_s) << "-";

    // Letters, plus, blank and the exponent letter are all refused and leave the text as it was.
    QTest::newRow("letter") << AtEnd(u"12"_s) << "a" << false << AtEnd(u"12"_s) << "a";
    QTest::newRow("plus") << AtEnd(u"12"_s) << "+" << false << AtEnd(u"12"_s) << "+";
    QTest::newRow("blank") << AtEnd(u"12"_s) << " " << false << AtEnd(u"12"_s) << " ";
    QTest::newRow("exponent") << AtEnd(u"12"_s) << "E" << false << AtEnd(u"12"_s) << "E";
}

void TestValueEdit::keyPress()
{
    QFETCH(TEditText, before);
    QFETCH(QString, key);
    QFETCH(bool, accepted);
    QFETCH(TEditText, after);
    QFETCH(QString, typed);
    TEditText Edit = before;
    QChar Key = key.at(0);
    // Key is checked after the call because the comma rows expect it to come back as a point.
    QCOMPARE(DigitalEditKeyPress(Edit, Key), accepted);
    // The rewritten key matters only when it is passed on, so it is checked only for accepted
    // rows.
    if (accepted)
        QCOMPARE(QString(Key), typed);
    QCOMPARE(Edit.Text, after.Text);
    QCOMPARE(Edit.SelStart, after.SelStart);
    QCOMPARE(Edit.SelLength, after.SelLength);
}

// A paste goes in whole by the typing rules, or not at all.
void TestValueEdit::paste_data()
{
    // After an accepted paste, the caret sits behind the inserted text. For example, "0" pasted
    // into "12" at 1 gives "102" with the caret at 2.
    QTest::addColumn<TEditText>("before");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<TEditText>("after");

    QTest::newRow("number into empty") << Edit(u""_s, 0) << "-12.5" << true << AtEnd(u"-12.5"_s);
    QTest::newRow("over the selection") << Edit(u"1234"_s, 0, 4) << "5678" << true << AtEnd(u"5678"_s);
    QTest::newRow("between digits") << Edit(u"12"_s, 1) << "0" << true << Edit(u"102"_s, 2);
    QTest::newRow("sign in front") << Edit(u"12"_s, 0) << "-" << true << Edit(u"-12"_s, 1);
    // A leading blank and the unit behind the number are dropped before the typing rules apply,
    // leaving "12.5".
    QTest::newRow("a copied value's unit dropped") << Edit(u""_s, 0) << " 12.5 °C" << true << AtEnd(u"12.5"_s);
    QTest::newRow("comma for the point") << Edit(u""_s, 0) << "3,5" << true << AtEnd(u"3.5"_s);

    // A refused paste leaves text, caret and selection exactly as before, even when its first
    // characters alone would have been accepted.
    QTest::newRow("letter behind digits") << Edit(u""_s, 0) << "12345x" << false << Edit(u""_s, 0);
    QTest::newRow("letter") << AtEnd(u"12"_s) << "x" << false << AtEnd(u"12"_s);
    QTest::newRow("fifth digit") << AtEnd(u"12"_s) << "345" << false << AtEnd(u"12"_s);
    QTest::newRow("five digits over a selection") << Edit(u"1"_s, 0, 1) << "12345" << false << Edit(u"1"_s, 0, 1);
    // The paste rules match the key rules: the sign and the point do not count as digits, so
    // "-1.234" passes with four digits in six characters.
    QTest::newRow("sixth character") << AtEnd(u"-1.23"_s) << "4" << true << AtEnd(u"-1.234"_s);
    QTest::newRow("second point") << AtEnd(u"1.2"_s) << ".5" << false << AtEnd(u"1.2"_s);
    QTest::newRow("sign behind digits") << AtEnd(u"12"_s) << "-3" << false << AtEnd(u"12"_s);
    QTest::newRow("point first") << Edit(u""_s, 0) << ".5" << false << Edit(u""_s, 0);
    QTest::newRow("exponent") << Edit(u""_s, 0) << "1e3" << false << Edit(u""_s, 0);
    QTest::newRow("nothing") << AtEnd(u"12"_s) << "" << false << AtEnd(u"12"_s);
    QTest::newRow("blanks") << AtEnd(u"12"_s) << "  " << false << AtEnd(u"12"_s);
}

void TestValueEdit::paste()
{
    QFETCH(TEditText, before);
    QFETCH(QString, pasted);
    QFETCH(bool, accepted);
    QFETCH(TEditText, after);
    TEditText Edit = before;
    QCOMPARE(DigitalEditPaste(Edit, pasted), accepted);
    QCOMPARE(Edit.Text, after.Text);
    QCOMPARE(Edit.SelStart, after.SelStart);
    QCOMPARE(Edit.SelLength, after.SelLength);
}

// Up is NextNumber and down is PrevNumber, both with the caret at the end. The last digit moves by
// one and the count of decimals is kept. A carry can add a digit ("9.99" to "10.00"), and a
// leading zero is dropped ("10.0" to "9.9") except for the one before the point ("1.0" to "0.9").
void TestValueEdit::step_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("up");
    QTest::addColumn<QString>("down");

    QTest::newRow("whole") << "4" << "5" << "3";
    QTest::newRow("decimals kept") << "4.00" << "4.01" << "3.99";
    QTest::newRow("carry out of first digit") << "9.99" << "10.00" << "9.98";
    QTest::newRow("leading zero dropped") << "10.0" << "10.1" << "9.9";
    QTest::newRow("never .9") << "1.0" << "1.1" << "0.9";
    QTest::newRow("ten") << "10" << "11" << "9";
    QTest::newRow("one") << "1" << "2" << "0";
    QTest::newRow("zero") << "0" << "1" << "-1";
    QTest::newRow("zero with decimal") << "0.0" << "0.1" << "-0.1";
    QTest::newRow("negative one") << "-1.0" << "-0.9" << "-1.1";
    // At zero the sign goes: "-0.01" stepped up is "0.00", and "-0.00" stepped up is "0.01".
    QTest::newRow("negative smallest step") << "-0.01" << "0.00" << "-0.02";
    QTest::newRow("negative zero") << "-0.00" << "0.01" << "-0.01";
    QTest::newRow("negative whole one") << "-1" << "0" << "-2";
    QTest::newRow("negative carry") << "-9.9" << "-9.8" << "-10.0";
    QTest::newRow("negative leading zero dropped") << "-10" << "-9" << "-11";
    QTest::newRow("negative below one") << "-0.5" << "-0.4" << "-0.6";
    QTest::newRow("trailing point") << "5." << "5.1" << "4.9";
    QTest::newRow("no integer digit") << ".5" << ".6" << ".4";
    // Empty or unreadable text counts as zero, so the steps give "1" and "-1". Blanks and a plus
    // sign are dropped from the result.
    QTest::newRow("empty is zero") << "" << "1" << "-1";
    QTest::newRow("not a number is zero") << "abc" << "1" << "-1";
    QTest::newRow("blanks around") << " 7 " << "8" << "6";
    QTest::newRow("plus sign") << "+3" << "4" << "2";
    QTest::newRow("fine adjustment top") << "4095" << "4096" << "4094";
    // The last digit of an exponent is stepped like any other, as long as no carry reaches the
    // letter.
    QTest::newRow("exponent last digit") << "1E15" << "1E16" << "1E14";
}

void TestValueEdit::step()
{
    QFETCH(QString, text);
    QFETCH(QString, up);
    QFETCH(QString, down);
    // Both directions start from the same text, so each row checks up and down independently.
    QCOMPARE(NextNumber(AtEnd(text)).Text, up);
    QCOMPARE(PrevNumber(AtEnd(text)).Text, down);
}

// The caret and selection keep their place relative to the digits. A sign added or removed shifts
// them by one, and a whole selection grows with the text, from 0,4 to 0,5.
void TestValueEdit::stepFollowsCaretAndSelection_data()
{
    QTest::addColumn<TEditText>("before");
    QTest::addColumn<bool>("up");
    QTest::addColumn<TEditText>("after");

    QTest::newRow("caret at end stays at end") << AtEnd(u"9.99"_s) << true << AtEnd(u"10.00"_s);
    QTest::newRow("caret in the middle keeps its place") << Edit(u"4.00"_s, 2) << true << Edit(u"4.01"_s, 2);
    QTest::newRow("sign added moves caret") << Edit(u"0.0"_s, 1) << false << Edit(u"-0.1"_s, 2);
    QTest::newRow("sign removed moves caret") << Edit(u"-0.01"_s, 3) << true << Edit(u"0.00"_s, 2);
    QTest::newRow("leading digit dropped moves caret") << AtEnd(u"10.0"_s) << false << AtEnd(u"9.9"_s);
    QTest::newRow("selection length kept") << Edit(u"12.34"_s, 1, 2) << true << Edit(u"12.35"_s, 1, 2);
    QTest::newRow("whole selection stays whole") << Edit(u"9.99"_s, 0, 4) << true << Edit(u"10.00"_s, 0, 5);
    QTest::newRow("caret at start") << Edit(u"-1"_s, 0) << true << Edit(u"0"_s, 0);
}

void TestValueEdit::stepFollowsCaretAndSelection()
{
    QFETCH(TEditText, before);
    QFETCH(bool, up);
    QFETCH(TEditText, after);
    // The result comes back as a new value, and only its text and selection are compared.
    const TEditText Result = up ? NextNumber(before) : PrevNumber(before);
    QCOMPARE(Result.Text, after.Text);
    QCOMPARE(Result.SelStart, after.SelStart);
    QCOMPARE(Result.SelLength, after.SelLength);
}

void TestValueEdit::stepIntoExponentRaises()
{
    // The configuration writes very large or small numbers with an exponent;
    // a carry cannot go through its letter.
    try {
        // Raising the last 9 carries into the E, and the Exception names the character it could
        // not step.
        NextNumber(AtEnd(QStringLiteral("1E9")));
        // Reached only if no exception was thrown.
        QFAIL("no error");
    } catch (const Exception &Error) {
        QCOMPARE(Error.Message(), QStringLiteral("E not a digit"));
    }
    try {
        // Lowering the last 0 borrows into the exponent's minus sign.
        PrevNumber(AtEnd(QStringLiteral("2E-0")));
        QFAIL("no error");
    } catch (const Exception &Error) {
        QCOMPARE(Error.Message(), QStringLiteral("- not a digit"));
    }
}

// Digits are held without sign or point. Point is the count of digits before the point, or -1 for
// none, and the caret counts the point too. In "carry out, point moves", "9.99" becomes "10.00",
// so point goes from 1 to 2 and the caret from 4 to 5.
void TestValueEdit::digits_data()
{
    QTest::addColumn<QString>("digits");
    QTest::addColumn<int>("point");
    QTest::addColumn<int>("caret");
    QTest::addColumn<bool>("increment");
    QTest::addColumn<QString>("resultDigits");
    QTest::addColumn<int>("resultPoint");
    QTest::addColumn<int>("resultCaret");

    QTest::newRow("raise") << "123" << -1 << 3 << true << "124" << -1 << 3;
    QTest::newRow("carry") << "199" << 1 << 4 << true << "200" << 1 << 4;
    QTest::newRow("carry out, point moves") << "999" << 1 << 4 << true << "1000" << 2 << 5;
    QTest::newRow("carry out, no point") << "99" << -1 << 2 << true << "100" << -1 << 3;
    QTest::newRow("lower") << "124" << -1 << 3 << false << "123" << -1 << 3;
    QTest::newRow("borrow") << "200" << 1 << 4 << false << "199" << 1 << 4;
    // "10.0" lowered becomes "9.9": the leading zero is dropped, so both point and caret move back
    // by one.
    QTest::newRow("first to zero, dropped") << "100" << 2 << 4 << false << "99" << 1 << 3;
    // "1.0" lowered keeps its zero, because a point needs a digit before it.
    QTest::newRow("first to zero, kept before point") << "10" << 1 << 3 << false << "09" << 1 << 3;
    QTest::newRow("first to zero, dropped without point") << "10" << -1 << 2 << false << "9" << -1 << 1;
    QTest::newRow("single digit to zero kept") << "1" << -1 << 1 << false << "0" << -1 << 1;
}

void TestValueEdit::digits()
{
    QFETCH(QString, digits);
    QFETCH(int, point);
    QFETCH(int, caret);
    QFETCH(bool, increment);
    if (increment)
        IncrementDigit(digits, point, caret, digits.size() - 1);
    else
        DecrementDigit(digits, point, caret, digits.size() - 1);
    // QTEST compares each updated value with the row's column of that name.
    QTEST(digits, "resultDigits");
    QTEST(point, "resultPoint");
    QTEST(caret, "resultCaret");
}

// Out-of-range text is replaced by the nearest limit in its shortest form, so "20.01" becomes
// "20". Empty or unreadable text gets the low limit. Values at a limit stay as written, for
// example "20.00".
void TestValueEdit::keepInRange_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<QString>("replacement"); // empty: the text stays

    QTest::newRow("inside") << "12" << 4.0 << 20.0 << "";
    QTest::newRow("at low") << "4" << 4.0 << 20.0 << "";
    QTest::newRow("at high") << "20.00" << 4.0 << 20.0 << "";
    QTest::newRow("above") << "20.01" << 4.0 << 20.0 << "20";
    QTest::newRow("below") << "3.99" << 4.0 << 20.0 << "4";
    QTest::newRow("empty") << "" << 4.0 << 20.0 << "4";
    QTest::newRow("not a number") << "x" << 4.0 << 20.0 << "4";
    QTest::newRow("fractional limits") << "1" << 0.5 << 10.25 << "";
    QTest::newRow("fractional low") << "0" << 0.5 << 10.25 << "0.5";
    // The top of the control value range: "4096" is cut back to "4095".
    QTest::newRow("control value top") << "4096" << 0.0 << 4095.0 << "4095";
    QTest::newRow("control value bottom") << "-1" << 0.0 << 4095.0 << "0";
}

void TestValueEdit::keepInRange()
{
    QFETCH(QString, text);
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(QString, replacement);
    // An empty optional means the text may stay. value_or turns it into the empty string those
    // rows expect.
    QCOMPARE(KeepInRange(text, low, high).value_or(QString()), replacement);
}

// No widget is created, so the tests run without a GUI application.
QTEST_GUILESS_MAIN(TestValueEdit)
#include "tst_valueedit.moc"
