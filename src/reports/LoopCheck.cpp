/*
 * Computes and judges loop checks and input checks. A TLoopCheckRun builds one open point per per
 * cent, with its expected value taken from the output range. A TInputCheck adds up to five points,
 * each expecting its applied input. SetReading fills a point in, and each verdict then runs from
 * Error through ErrorPercent to Judge, with binary noise cut off at nine decimals before every
 * comparison. OverallVerdict combines the point verdicts, and ParseReading and ParseTolerance turn
 * typed text into numbers or raise.
 */
#include "reports/LoopCheck.h"

#include "base/Exception.h"
#include "base/NumberText.h"
#include "l10n/Resources.h"
#include "model/TextTools.h"

#include <cmath>

// Matches exactly, so another spelling or letter case of a known symbol raises as well.
TOutputRange OutputRangeOf(const QString &AOutputSymbol)
{
    if (AOutputSymbol == QLatin1String("i.4.20"))
        return {4, 20, QStringLiteral("mA")};
    if (AOutputSymbol == QLatin1String("i.0.20"))
        return {0, 20, QStringLiteral("mA")};
    if (AOutputSymbol == QLatin1String("u.0.10"))
        return {0, 10, QStringLiteral("V")};
    throw Exception(QStringLiteral("Unknown output type %1").arg(AOutputSymbol));
}

// Linear in the per cent: on 4 to 20 mA, 25 % gives 4 + 16 * 25 / 100 = 8 mA. Per cents outside 0
// to 100 land outside the range.
double ExpectedValue(double ALow, double AHigh, double APercent)
{
    return ALow + (AHigh - ALow) * APercent / 100;
}

namespace {

// AValue rounded half to even at ADecimals decimals.
double Rounded(double AValue, int ADecimals)
{
    // Scales to whole units, rounds there and scales back: at 0 decimals, 12.5 becomes 12 and 13.5
    // becomes 14.
    const double scale = std::pow(10.0, ADecimals);
    return RoundHalfEven(AValue * scale) / scale;
}

// Readings and points are decimal numbers; their differences carry binary
// noise far below the ninth decimal (11.9996 - 12 is -0.000400000000000844),
// which must decide neither a verdict nor a half shown rounded to even.
double WithoutNoise(double AValue)
{
    return Rounded(AValue, 9);
}

} // namespace

TVerdict Judge(double AnErrorPercent, double ATolerance)
{
    // Only the size of the error counts. With a tolerance of 0.25, errors of -0.25 and 0.25 both
    // pass.
    return WithoutNoise(std::abs(AnErrorPercent)) <= ATolerance ? TVerdict::Pass : TVerdict::Fail;
}

QString FixedText(double AValue, int ADecimals)
{
    // Rounding here, before QString::number, makes halves go to even instead of following the
    // formatter's own rounding.
    const double rounded = Rounded(AValue, ADecimals);
    // No "-0.000" for a value that rounds to zero.
    return QString::number(rounded == 0 ? 0.0 : rounded, 'f', ADecimals);
}

std::optional<double> TCheckPoint::Error() const
{
    if (!Reading)
        return std::nullopt;
    // Positive when the reading lies above the expected value.
    return WithoutNoise(*Reading - Expected);
}

std::optional<double> TCheckPoint::ErrorPercent(double ASpan) const
{
    const std::optional<double> error = Error();
    // A zero span (Low equal to High) gives no per cent, so the point stays Open instead of
    // dividing by zero.
    if (!error || ASpan == 0)
        return std::nullopt;
    // For example, an error of -0.004 mA on a 16 mA span is -0.025 %.
    return WithoutNoise(*error / ASpan * 100);
}

TVerdict TCheckPoint::Verdict(double ASpan, double ATolerance) const
{
    const std::optional<double> percent = ErrorPercent(ASpan);
    return percent ? Judge(*percent, ATolerance) : TVerdict::Open;
}

TVerdict OverallVerdict(const QList<TVerdict> &AVerdicts)
{
    // Fail outranks Open and Open outranks Pass, so {Pass, Open, Fail} gives Fail.
    if (AVerdicts.isEmpty())
        return TVerdict::Open;
    if (AVerdicts.contains(TVerdict::Fail))
        return TVerdict::Fail;
    return AVerdicts.contains(TVerdict::Open) ? TVerdict::Open : TVerdict::Pass;
}

TLoopCheckRun::TLoopCheckRun(TRunKind AKind, const TOutputRange &ARange, double ATolerance,
                             const QList<double> &APercents)
    : FKind(AKind), FRange(ARange), FTolerance(ATolerance), FPercents(APercents)
{
    // Points follow the per cents in order. A repeated per cent, such as 75 going up and down,
    // gets a point of its own with the same expected value.
    for (double percent : APercents)
        FPoints.append({ExpectedValue(ARange.Low, ARange.High, percent), std::nullopt});
}

TVerdict OverallVerdict(const QList<TCheckPoint> &APoints, double ASpan, double ATolerance)
{
    QList<TVerdict> verdicts;
    for (const TCheckPoint &point : APoints)
        verdicts.append(point.Verdict(ASpan, ATolerance));
    return OverallVerdict(verdicts);
}

TVerdict TLoopCheckRun::Overall() const
{
    return OverallVerdict(FPoints, Span(), FTolerance);
}

void TLoopCheckRun::SetReading(qsizetype AnIndex, std::optional<double> AReading)
{
    // AnIndex must lie below Count(); nullopt reopens the point.
    FPoints[AnIndex].Reading = AReading;
}

QStringList TLoopCheckRun::RequestLines(qsizetype AnIndex) const
{
    // The transmitter takes the per cent with one decimal, a half going to
    // the even neighbour, as Set Output sends it.
    return {QStringLiteral("manual yes"),
            QStringLiteral("mc ") + NumberToText(RoundHalfEven(Percent(AnIndex) * 10) / 10)};
}

QList<double> DefaultLoopCheckPercents()
{
    // Nine points, each inner per cent visited once rising and once falling.
    return {0, 25, 50, 75, 100, 75, 50, 25, 0};
}

QString AutomaticModeLine()
{
    return QStringLiteral("manual no");
}

TInputCheck::TInputCheck(double ARangeLow, double ARangeHigh, const QString &AUnit, double ATolerance)
    : FLow(ARangeLow), FHigh(ARangeHigh), FUnit(AUnit), FTolerance(ATolerance)
{
}

void TInputCheck::AddPoint(double AnApplied)
{
    // A sixth point raises and leaves the table unchanged.
    if (FPoints.size() >= MaxInputPoints)
        throw Exception(FormatText(Report_InputPointsStr, {QString::number(MaxInputPoints)}));
    FPoints.append({AnApplied, std::nullopt});
}

void TInputCheck::SetReading(qsizetype AnIndex, std::optional<double> AProcessValue)
{
    FPoints[AnIndex].Reading = AProcessValue;
}

TVerdict TInputCheck::Overall() const
{
    return OverallVerdict(FPoints, Span(), FTolerance);
}

std::optional<double> ParseReading(const QString &AText)
{
    // Whitespace alone counts as empty and leaves the point open.
    if (AText.trimmed().isEmpty())
        return std::nullopt;
    const std::optional<double> number = TextToNumber(AText);
    if (!number || !std::isfinite(*number))
        throw Exception(FormatText(Report_ReadingNotANumberStr, {QuotedValue(AText)}));
    return number;
}

double ParseTolerance(const QString &AText)
{
    const std::optional<double> tolerance = TextToNumber(AText.trimmed());
    // The negated comparison also refuses NaN, along with zero and negatives.
    if (!tolerance || !(*tolerance > 0) || !std::isfinite(*tolerance))
        throw Exception(FormatText(LoopCheck_BadToleranceStr, {QuotedValue(AText)}));
    return *tolerance;
}
