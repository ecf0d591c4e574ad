#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The arithmetic of a loop check (the output driven to points of its range,
// read on a reference meter) and of an input check (a known input applied,
// the process value read), and the state of their point tables. Numbers are
// shown with "." and rounded half to even, as everywhere in the program.

// The range of an output type in its own unit.
struct TOutputRange {
    double Low = 0;
    double High = 0;
    QString Unit;
};

// The range of the output type whose symbol is given ("i.4.20", "i.0.20",
// "u.0.10"); another symbol raises.
TOutputRange OutputRangeOf(const QString &AOutputSymbol);

// The value the output should show at APercent of its range.
double ExpectedValue(double ALow, double AHigh, double APercent);

enum class TVerdict { Open, Pass, Fail };

// An error of AnErrorPercent (% of span) against a tolerance of ATolerance
// (% of span): an error exactly at the tolerance passes. Binary noise below
// the ninth decimal does not decide (12 - 11.96 is 0.0400000000000009).
// Errors below are given without that noise.
TVerdict Judge(double AnErrorPercent, double ATolerance);

// AValue with ADecimals decimals, rounded half to even, "." as separator.
QString FixedText(double AValue, int ADecimals);

// Decimals shown for values in a unit and for per cent of span.
inline constexpr int ValueDecimals = 3;
inline constexpr int PercentDecimals = 3;

// One point of a check: where it should be and what was read; without a
// reading the point is open.
struct TCheckPoint {
    double Expected = 0;
    std::optional<double> Reading;

    std::optional<double> Error() const;
    // The error in % of ASpan.
    std::optional<double> ErrorPercent(double ASpan) const;
    TVerdict Verdict(double ASpan, double ATolerance) const;
};

// The verdict of a set of points: a failed point fails the whole, an open one
// leaves it open, otherwise it passes. No points at all is open.
TVerdict OverallVerdict(const QList<TVerdict> &AVerdicts);
// The same for points judged against ATolerance in % of ASpan.
TVerdict OverallVerdict(const QList<TCheckPoint> &APoints, double ASpan, double ATolerance);

enum class TRunKind { AsFound, AsLeft };

// A loop check run: the output driven to per cents of its range, each read on
// a reference meter.
class TLoopCheckRun {
public:
    TLoopCheckRun(TRunKind AKind, const TOutputRange &ARange, double ATolerance, const QList<double> &APercents);

    TRunKind Kind() const { return FKind; }
    const TOutputRange &Range() const { return FRange; }
    double Span() const { return FRange.High - FRange.Low; }
    double Tolerance() const { return FTolerance; }

    qsizetype Count() const { return FPercents.size(); }
    double Percent(qsizetype AnIndex) const { return FPercents.at(AnIndex); }
    const TCheckPoint &Point(qsizetype AnIndex) const { return FPoints.at(AnIndex); }
    TVerdict Verdict(qsizetype AnIndex) const { return Point(AnIndex).Verdict(Span(), FTolerance); }
    TVerdict Overall() const;

    // A reading in the output unit, or none to open the point again.
    void SetReading(qsizetype AnIndex, std::optional<double> AReading);

    // The lines that drive the output to point AnIndex: the ones Set Output
    // sends (manual mode, then the per cent with one decimal).
    QStringList RequestLines(qsizetype AnIndex) const;

private:
    TRunKind FKind;
    TOutputRange FRange;
    double FTolerance;
    QList<double> FPercents;
    QList<TCheckPoint> FPoints;
};

// The default points: 0 to 100 % of the range in steps of 25 going up, and
// back down to 0.
QList<double> DefaultLoopCheckPercents();

// The line that returns the output to automatic mode.
QString AutomaticModeLine();

// The tolerance typed in % of span; raises unless it is a number above zero.
double ParseTolerance(const QString &AText);

// An input check: at up to MaxInputPoints points a known input is applied and
// the process value read; errors in the input unit and in % of the span the
// transmitter converts (its values at minimum and maximum output).
class TInputCheck {
public:
    static constexpr int MaxInputPoints = 5;

    TInputCheck(double ARangeLow, double ARangeHigh, const QString &AUnit, double ATolerance);

    double Span() const { return FHigh - FLow; }
    double Low() const { return FLow; }
    double High() const { return FHigh; }
    const QString &Unit() const { return FUnit; }
    double Tolerance() const { return FTolerance; }

    qsizetype Count() const { return FPoints.size(); }
    // Adds a point at the applied input; raises beyond MaxInputPoints.
    void AddPoint(double AnApplied);
    const TCheckPoint &Point(qsizetype AnIndex) const { return FPoints.at(AnIndex); }
    void SetReading(qsizetype AnIndex, std::optional<double> AProcessValue);
    TVerdict Verdict(qsizetype AnIndex) const { return Point(AnIndex).Verdict(Span(), FTolerance); }
    TVerdict Overall() const;

private:
    double FLow;
    double FHigh;
    QString FUnit;
    double FTolerance;
    QList<TCheckPoint> FPoints;
};

// A typed reading: a number in number text ("." separator), or none for an
// empty field. Anything else raises with the reason, in the selected language.
std::optional<double> ParseReading(const QString &AText);
