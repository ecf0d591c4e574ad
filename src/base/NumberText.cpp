/*
 * Converts doubles to and from the program's number text, and rounds a half to even. All three
 * work through std::to_chars and std::from_chars on byte buffers, so the C locale never enters.
 * NumberToText splits the scientific form into a digit string and a decimal exponent, then lays
 * them out in fixed or exponent form. TextToNumber checks the grammar by hand before from_chars
 * converts.
 */
#include "base/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace {

// Fifteen significant digits means that to_chars writes one digit before the point and fourteen
// after it.
constexpr int SignificantDigits = 15;
// Decimal exponents (of d.ddd x 10^e) written without the exponent form.
constexpr int LowestFixedExponent = -4;
// Exponents up to 14 stay in fixed form, so a 15-digit integer part prints whole and 1e15 takes
// the exponent form.
constexpr int HighestFixedExponent = SignificantDigits - 1;

} // namespace

QString NumberToText(double AValue)
{
    if (std::isnan(AValue))
        return QStringLiteral("NAN");
    if (std::isinf(AValue))
        return AValue > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (AValue == 0)
        return QStringLiteral("0"); // also for -0

    // to_chars rounds correctly and ignores the C locale: "-d.dddddddddddddde+XX".
    char buffer[32];
    const auto result = std::to_chars(std::begin(buffer), std::end(buffer), AValue,
                                      std::chars_format::scientific, SignificantDigits - 1);
    const QByteArray scientific(buffer, int(result.ptr - buffer));
    const bool negative = scientific.startsWith('-');
    const int mark = scientific.indexOf('e');
    QByteArray digits = scientific.mid(negative ? 1 : 0, mark - (negative ? 1 : 0));
    digits.remove(1, 1); // the decimal point after the first digit
    // For 1234.5 the scientific text 1.23450000000000e+03 gives the digits 123450000000000,
    // trimmed below to 12345, and the exponent 3.
    const int exponent = std::atoi(scientific.constData() + mark + 1);
    while (digits.size() > 1 && digits.endsWith('0'))
        digits.chop(1);

    QByteArray text;
    if (negative)
        text += '-';
    // 0.00025 has exponent -4 and prints as 0.00025. 1e15 has exponent 15 and prints as 1E15.
    // -2.5e-7 prints as -2.5E-7.
    if (exponent < LowestFixedExponent || exponent > HighestFixedExponent) {
        text += digits.left(1);
        if (digits.size() > 1)
            text += '.' + digits.mid(1);
        text += 'E' + QByteArray::number(exponent);
    } else if (exponent < 0) {
        // Exponent -3 puts two zeros between the point and the digits, so 25 becomes 0.0025.
        text += "0." + QByteArray(-exponent - 1, '0') + digits;
    } else {
        const int integerDigits = exponent + 1;
        // For 1234.5, integerDigits is 4 against 5 digits, so the point goes after 1234. 1200 has
        // the digits 12 and exponent 3, so it gets two zeros appended and no point.
        if (digits.size() <= integerDigits) {
            text += digits + QByteArray(integerDigits - digits.size(), '0');
        } else {
            text += digits.left(integerDigits) + '.' + digits.mid(integerDigits);
        }
    }
    return QString::fromLatin1(text);
}

double RoundHalfEven(double AValue)
{
    constexpr int JudgedDigits = 12;
    // From 10^11 on the judged digits hold no fraction any more.
    if (!std::isfinite(AValue) || std::abs(AValue) >= 1e11)
        return std::nearbyint(AValue);
    char buffer[32];
    // Writing the value with 12 significant digits and parsing it back drops the noise.
    // 2.5000000000000022 becomes 2.50000000000e+00, then 2.5, which rounds to 2, while 3.5 rounds
    // to 4.
    const auto written = std::to_chars(std::begin(buffer), std::end(buffer), AValue, std::chars_format::scientific,
                                       JudgedDigits - 1);
    double judged = AValue;
    std::from_chars(buffer, written.ptr, judged);
    // nearbyint rounds a half to the even neighbour in the default mode.
    return std::nearbyint(judged);
}

std::optional<double> TextToNumber(const QString &AText)
{
    qsizetype begin = 0;
    qsizetype end = AText.size();
    // Only spaces count as blanks, so a tab anywhere makes the text no number.
    while (begin < end && AText.at(begin) == QLatin1Char(' '))
        ++begin;
    while (end > begin && AText.at(end - 1) == QLatin1Char(' '))
        --end;

    // Check the grammar ourselves: from_chars would also take "inf", "nan"
    // and hexadecimal forms, which are no number text.
    QByteArray text;
    text.reserve(end - begin);
    qsizetype i = begin;
    auto isDigit = [&AText](qsizetype at) { return AText.at(at) >= QLatin1Char('0') && AText.at(at) <= QLatin1Char('9'); };
    bool negative = false;
    // The sign is kept apart and applied after conversion, since from_chars takes no leading sign
    // of its own. "-0" thus gives negative zero.
    if (i < end && (AText.at(i) == QLatin1Char('+') || AText.at(i) == QLatin1Char('-')))
        negative = AText.at(i++) == QLatin1Char('-');
    int mantissaDigits = 0;
    for (; i < end && isDigit(i); ++i, ++mantissaDigits)
        text += char(AText.at(i).unicode());
    if (i < end && AText.at(i) == QLatin1Char('.')) {
        text += '.';
        for (++i; i < end && isDigit(i); ++i, ++mantissaDigits)
            text += char(AText.at(i).unicode());
    }
    // Digits are needed on at least one side of the point. ".5" and "5." pass this check, but ".",
    // "-" and an empty text give no number.
    if (mantissaDigits == 0)
        return std::nullopt;
    if (i < end && (AText.at(i) == QLatin1Char('e') || AText.at(i) == QLatin1Char('E'))) {
        text += 'e';
        ++i;
        if (i < end && (AText.at(i) == QLatin1Char('+') || AText.at(i) == QLatin1Char('-')))
            text += char(AText.at(i++).unicode());
        int exponentDigits = 0;
        for (; i < end && isDigit(i); ++i, ++exponentDigits)
            text += char(AText.at(i).unicode());
        // An exponent mark without digits, as in "1E" or "1e+", gives no number.
        if (exponentDigits == 0)
            return std::nullopt;
    }
    if (i != end)
        return std::nullopt;

    double value = 0;
    const auto result = std::from_chars(text.constData(), text.constData() + text.size(), value);
    // from_chars reports out of range for values beyond double, so "1E400" gives no number.
    if (result.ec != std::errc() || result.ptr != text.constData() + text.size())
        return std::nullopt;
    return negative ? -value : value;
}
