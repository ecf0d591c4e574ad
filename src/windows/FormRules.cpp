/*
 * Pure functions turn configuration numbers and edit texts into what the configuration and output
 * calibration windows show, without touching a widget. Texts are parsed with TextToNumber, and
 * each function maps a text that is no number to its own fallback: 0 for the track bar functions,
 * false for the two tests.
 */
#include "windows/FormRules.h"

#include "base/Exception.h"
#include "base/MainTools.h"
#include "base/NumberText.h"
#include "model/Parameters.h"

#include <algorithm>
#include <cmath>

namespace {

// Values closer than this count as equal: the edits show at most four digits.
constexpr double Tolerance = 0.0001;

} // namespace

std::pair<QString, QString> FixedRangeTexts(const TAnalogSignal &ASignal, const QString &AMeasureUnit)
{
    // The sensor's range is held in Celsius; only the Fahrenheit texts are converted, and the unit
    // must match exactly.
    if (AMeasureUnit == QStringLiteral("°C"))
        return {NumberToText(ASignal.Min()), NumberToText(ASignal.Max())};
    if (AMeasureUnit == QStringLiteral("°F"))
        return {NumberToText(CelsiusToFahrenheit(ASignal.Min())), NumberToText(CelsiusToFahrenheit(ASignal.Max()))};
    throw Exception(QStringLiteral("Unsupported Measure Unit"));
}

TOutputCalibrationControls OutputCalibrationControls(TOutputCalibrationFormState AState)
{
    switch (AState) {
    case fsInitial:
        // Fields in struct order: the initial state allows the range edits and empties both the
        // set value and the read values; fsBurst and any other state leave only the up-down and
        // the track bar enabled.
        return {true, false, true, false, false, true};
    case fsNormal:
        return {true, true, false, true, true, false};
    case fsBurst:
    default:
        return {false, false, false, true, true, false};
    }
}

QString LoadedSetValue(double AValue, const QString &AValueText, double ALow, double AHigh)
{
    if (AValue < ALow)
        return NumberToText(ALow);
    if (AValue > AHigh)
        return NumberToText(AHigh);
    return AValueText;
}

int TrackBarPosition(const QString &ABareSetValue, double ALow, double AHigh)
{
    const double Value = TextToNumber(ABareSetValue).value_or(0);
    // With low 4 and high 20, a set value of 12 gives 8 / 16 * 100 = 50, and one of 4.5 gives
    // 3.125, rounded to 3. A value outside the range gives a position beyond 0 to 100, which the
    // clamp limits.
    const double Position = std::nearbyint((Value - ALow) / (AHigh - ALow) * 100);
    // Equal range ends with the value at them give 0 / 0, which is NaN; with the value elsewhere
    // the quotient is infinite and clamps to 0 or 100.
    if (std::isnan(Position))
        return 0;
    return int(std::clamp(Position, 0.0, 100.0));
}

QString TrackBarSetValue(int APosition, const QString &ABareLow, const QString &ABareHigh)
{
    const double Low = TextToNumber(ABareLow).value_or(0);
    const double High = TextToNumber(ABareHigh).value_or(0);
    // With low 4 and high 20, position 25 stands for 0.25 * 16 + 4 = 8.
    return NumberToText(APosition / 100.0 * (High - Low) + Low);
}

bool AtRangeEnd(const QString &ABareSetValue, double AnEnd)
{
    const std::optional<double> Value = TextToNumber(ABareSetValue);
    return Value && std::fabs(*Value - AnEnd) < Tolerance;
}

bool CalibrationState(const QString &ABareReadLow, const QString &ABareReadHigh, double ALow, double AHigh)
{
    const std::optional<double> ReadLow = TextToNumber(ABareReadLow);
    const std::optional<double> ReadHigh = TextToNumber(ABareReadHigh);
    if (!ReadLow || !ReadHigh)
        return false;
    // Both read values must lie within the tolerance of their range ends for the calibration to
    // count as changing nothing.
    const bool NothingToCorrect = std::fabs(*ReadLow - ALow) < Tolerance && std::fabs(*ReadHigh - AHigh) < Tolerance;
    // Equal read values leave no span to scale the control values by.
    return !NothingToCorrect && *ReadHigh > *ReadLow;
}
