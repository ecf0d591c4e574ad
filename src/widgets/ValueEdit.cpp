/*
 * Implements the number editing on TEditText values, with no widget involved: the unit string
 * behind a value, the key and paste filters, range limits and stepping by the last written digit.
 * StepNumber strips sign and point, lets IncrementDigit or DecrementDigit carry or borrow through
 * the bare digits while moving point and caret when a digit is added or dropped, and then puts
 * sign and point back.
 */
#include "widgets/ValueEdit.h"

#include "base/Exception.h"
#include "base/NumberText.h"

#include <QRegularExpression>
#include <algorithm>

namespace {

constexpr QChar Backspace(8);
constexpr int MaxDigits = 4;

bool IsDigit(QChar AChar)
{
    return AChar >= QLatin1Char('0') && AChar <= QLatin1Char('9');
}

[[noreturn]] void RaiseNotADigit(QChar AChar)
{
    throw Exception(QStringLiteral("%1 not a digit").arg(AChar));
}

bool AllZeros(const QString &ADigits)
{
    // True for an empty string too, which makes "1" count in ZerosThenOne.
    return std::all_of(ADigits.begin(), ADigits.end(), [](QChar c) { return c == QLatin1Char('0'); });
}

// "1", "01", "001", ...: the smallest step away from zero.
bool ZerosThenOne(const QString &ADigits)
{
    return ADigits.endsWith(QLatin1Char('1')) && AllZeros(ADigits.left(ADigits.size() - 1));
}

TEditText StepNumber(const TEditText &AnEdit, bool AnUp)
{
    QString s = AnEdit.Text.trimmed();
    // Text that is no number steps from 0: "abc" up gives "1".
    if (!TextToNumber(s))
        s.clear();
    if (s.isEmpty())
        s = QStringLiteral("0");
    int Caret = AnEdit.SelStart;

    // A trailing point counts as a written tenth: "4." up gives "4.1".
    if (s.endsWith(QLatin1Char('.')))
        s += QLatin1Char('0');
    bool Negative = false;
    if (s.startsWith(QLatin1Char('-')) || s.startsWith(QLatin1Char('+'))) {
        Negative = s.startsWith(QLatin1Char('-'));
        s.remove(0, 1);
    }
    // Point becomes the number of digits before the point; the caret stays a position in the whole
    // text, whose sign is put back at the end.
    int Point = int(s.indexOf(QLatin1Char('.')));
    if (Point >= 0)
        s.remove(Point, 1);
    QString d = s;
    const qsizetype Last = d.size() - 1;

    if (AnUp) {
        if (Negative && (ZerosThenOne(d) || AllZeros(d))) {
            // -0.01 up is 0.00; a negative zero goes one unit above zero.
            d[Last] = ZerosThenOne(d) ? QLatin1Char('0') : QLatin1Char('1');
            Negative = false;
            --Caret;
        } else if (Negative) {
            DecrementDigit(d, Point, Caret, Last);
        } else {
            IncrementDigit(d, Point, Caret, Last);
        }
    } else {
        if (AllZeros(d)) {
            // "0.0" down gives "-0.1", with the caret one right for the added sign.
            d[Last] = QLatin1Char('1');
            if (!Negative)
                ++Caret;
            Negative = true;
        } else if (Negative) {
            IncrementDigit(d, Point, Caret, Last);
        } else {
            DecrementDigit(d, Point, Caret, Last);
        }
    }

    TEditText Result;
    if (Negative)
        Result.Text += QLatin1Char('-');
    Result.Text += Point >= 0 ? d.left(Point) + QLatin1Char('.') + d.mid(Point) : d;
    const int Length = int(Result.Text.size());
    // A selection from the start covering the whole text selects the whole result, even when its
    // length changed: "9.9" fully selected, stepped up, gives "10.0" fully selected.
    if (AnEdit.SelLength > 0 && AnEdit.SelStart == 0 && AnEdit.SelLength >= AnEdit.Text.size()) {
        Result.SelLength = Length;
    } else {
        Result.SelStart = std::clamp(Caret, 0, Length);
        Result.SelLength = std::clamp(AnEdit.SelLength, 0, Length - Result.SelStart);
    }
    return Result;
}

} // namespace

QString MeasureUnitString(const QString &AUnit)
{
    return QLatin1Char(' ') + AUnit;
}

QString RemoveMeasureUnit(const QString &AText, const QString &AMeasureUnitString)
{
    // No unit string yet (before the first refresh): nothing to remove.
    const qsizetype At = AMeasureUnitString.isEmpty() ? -1 : AText.indexOf(AMeasureUnitString);
    // indexOf of an empty string would find it at 0 and cut the whole text, hence the guard.
    return At < 0 ? AText : AText.left(At);
}

QString AppendMeasureUnit(const QString &AText, const QString &AMeasureUnitString)
{
    if (AText.contains(AMeasureUnitString))
        return AText;
    return (AText.isEmpty() ? QStringLiteral("0") : AText) + AMeasureUnitString;
}

bool DigitalEditKeyPress(TEditText &AnEdit, QChar &AKey)
{
    if (AKey == QLatin1Char(','))
        AKey = QLatin1Char('.');
    const bool Signed = AnEdit.Text.startsWith(QLatin1Char('-'));
    if (AKey == Backspace)
        return true;
    const int Length = int(AnEdit.Text.size());
    if (AKey == QLatin1Char('-')) {
        if (Signed) {
            // "-12" with the caret at 3 becomes "12" with the caret at 2. Adding a sign is refused
            // at six characters, and the selection is shortened to fit the new text.
            AnEdit.Text.remove(0, 1);
            AnEdit.SelStart = std::max(0, AnEdit.SelStart - 1);
        } else if (Length < DigitalEditMaxLength) {
            AnEdit.Text.prepend(QLatin1Char('-'));
            ++AnEdit.SelStart;
        }
        AnEdit.SelLength = std::min(AnEdit.SelLength, int(AnEdit.Text.size()) - AnEdit.SelStart);
        return false;
    }
    // Nothing goes in front of the sign, nor beyond the length.
    if (Signed && AnEdit.SelStart == 0 && AnEdit.SelLength == 0)
        return false;
    // Selected characters count as replaced: six characters with two selected leave room for one
    // more.
    if (Length - AnEdit.SelLength >= DigitalEditMaxLength)
        return false;
    if (AKey == QLatin1Char('.'))
        return !AnEdit.Text.contains(QLatin1Char('.')) && AnEdit.SelStart > 0 && !(Signed && AnEdit.SelStart == 1);
    if (IsDigit(AKey))
        return std::count_if(AnEdit.Text.begin(), AnEdit.Text.end(), IsDigit) < MaxDigits;
    return false;
}

bool DigitalEditPaste(TEditText &AnEdit, const QString &APasted)
{
    // The number of a copied value, without the unit behind it.
    QString Number = APasted.trimmed();
    // indexOf gives -1 when there is no blank, and left(-1) keeps the whole string: "12,5 °C"
    // gives "12,5", then "12.5".
    Number = Number.left(Number.indexOf(QRegularExpression(QStringLiteral("\\s"))));
    Number.replace(QLatin1Char(','), QLatin1Char('.'));
    if (Number.isEmpty())
        return false;
    const QString Text = AnEdit.Text.left(AnEdit.SelStart) + Number + AnEdit.Text.mid(AnEdit.SelStart + AnEdit.SelLength);
    // An optional minus, then digits with at most one point after at least one digit: "-1.5" and
    // "12." pass, ".5" and "+1" do not.
    static const QRegularExpression Typable(QStringLiteral("^-?(\\d+\\.?)?\\d*$"));
    if (!Typable.match(Text).hasMatch() || Text.size() > DigitalEditMaxLength
        || std::count_if(Text.begin(), Text.end(), IsDigit) > MaxDigits)
        return false;
    AnEdit = {Text, int(AnEdit.SelStart + Number.size()), 0};
    return true;
}

TEditText NextNumber(const TEditText &AnEdit)
{
    return StepNumber(AnEdit, true);
}

TEditText PrevNumber(const TEditText &AnEdit)
{
    return StepNumber(AnEdit, false);
}

void IncrementDigit(QString &ADigits, int &APointPosition, int &ACaret, qsizetype AnIndex)
{
    for (;; --AnIndex) {
        const QChar Digit = ADigits.at(AnIndex);
        if (!IsDigit(Digit))
            RaiseNotADigit(Digit);
        if (Digit != QLatin1Char('9')) {
            ADigits[AnIndex] = QChar(Digit.unicode() + 1);
            return;
        }
        ADigits[AnIndex] = QLatin1Char('0');
        if (AnIndex == 0) {
            // A carry out of the first digit: "99" becomes "100", and point and caret move one
            // right for the added digit.
            ADigits.prepend(QLatin1Char('1'));
            if (APointPosition >= 0)
                ++APointPosition;
            ++ACaret;
            return;
        }
    }
}

void DecrementDigit(QString &ADigits, int &APointPosition, int &ACaret, qsizetype AnIndex)
{
    // Zero itself is stepped down by the callers (to -1 of the last digit);
    // here some digit up to AnIndex is not 0, so the borrow ends in front.
    for (;; --AnIndex) {
        const QChar Digit = ADigits.at(AnIndex);
        if (!IsDigit(Digit))
            RaiseNotADigit(Digit);
        if (Digit != QLatin1Char('0')) {
            ADigits[AnIndex] = QChar(Digit.unicode() - 1);
            break;
        }
        if (AnIndex == 0)
            return;
        ADigits[AnIndex] = QLatin1Char('9');
    }
    // After a borrow into the first digit, "10" down gives "9" with the caret one left, but "1.0"
    // gives "0.9", as a lone 0 stays before the point.
    const bool FirstLoweredToZero = AnIndex == 0 && ADigits.at(0) == QLatin1Char('0');
    const bool AnotherLeadingDigit = APointPosition >= 0 ? APointPosition > 1 : ADigits.size() > 1;
    if (FirstLoweredToZero && AnotherLeadingDigit) {
        ADigits.remove(0, 1);
        if (APointPosition >= 0)
            --APointPosition;
        --ACaret;
    }
}

std::optional<QString> KeepInRange(const QString &ABareText, double ALow, double AHigh)
{
    const std::optional<double> Value = TextToNumber(ABareText);
    // With 0 ... 100: "abc" and "-5" give the text of 0, "150" that of 100, "50" none.
    if (!Value || *Value < ALow)
        return NumberToText(ALow);
    if (*Value > AHigh)
        return NumberToText(AHigh);
    return std::nullopt;
}
