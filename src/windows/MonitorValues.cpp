/*
 * Turns the work file's configuration into what the monitor window's two displays show.
 * ShowProcessValue puts the reading, or the pattern of its status, on the input display.
 * ShowExpectedOutput puts on the output display either an error level's saturation pattern or the
 * output scaled by ExpectedOutput, with its decimals from OutputDecimals. ExpectedOutputValue
 * gives the same number where one exists, and the caption helpers add or strip a unit placed after
 * a caption's first comma.
 */
#include "windows/MonitorValues.h"

#include "model/Configuration.h"
#include "windows/Display.h"

#include <algorithm>

// Both ends must fit a band, so the wider end decides: 4..20 mA gives 2 decimals, and 0..10 also
// gives 2, because 10 is above 9.
int OutputDecimals(double AnOutputLow, double AnOutputHigh)
{
    if (AnOutputLow >= -1 && AnOutputHigh <= 9)
        return 3;
    if (AnOutputLow >= -19 && AnOutputHigh <= 99)
        return 2;
    if (AnOutputLow >= -199 && AnOutputHigh <= 999)
        return 1;
    return 0;
}

double ExpectedOutput(double APV, double ALowEq, double AHighEq, double AnOutputLow, double AnOutputHigh)
{
    double ratio;
    // Equal bounds would divide by zero, so they pick a fixed ratio instead of the linear one.
    if (AHighEq == ALowEq)
        ratio = APV < ALowEq ? 0 : APV == ALowEq ? 0.5 : 1;
    else
        ratio = std::clamp((APV - ALowEq) / (AHighEq - ALowEq), 0.0, 1.0);
    return AnOutputLow + (AnOutputHigh - AnOutputLow) * ratio;
}

namespace {

// The expected output for the configuration's reading, which is a number.
double ExpectedOutputOfReading(const TConfiguration &AConfiguration)
{
    return ExpectedOutput(AConfiguration.ProcessValue->PV(), AConfiguration.OutputLowEq->Number(),
                          AConfiguration.OutputHighEq->Number(), AConfiguration.AnalogOutputLow->Number(),
                          AConfiguration.AnalogOutputHigh->Number());
}

} // namespace

void ShowProcessValue(TDisplay &ADisplay, const TPVParameter &AProcessValue)
{
    // Any state not listed falls through the switch to DisplayAnything below.
    switch (AProcessValue.State()) {
    case isOK:
        // A four-digit display has room for three decimals at most.
        ADisplay.DisplayValue(std::min(AProcessValue.PointPosition(), TDisplay::MaxPointPosition),
                              AProcessValue.PV());
        return;
    case isInit: ADisplay.DisplayInit(); return;
    case isSatLo: ADisplay.DisplaySatLow(); return;
    case isSatHi: ADisplay.DisplaySatHigh(); return;
    case isInputBreak: ADisplay.DisplayInputBreak(); return;
    case isNoise: ADisplay.DisplayNoise(); return;
    case isRefBreak: ADisplay.DisplayBreak(); return;
    }
    ADisplay.DisplayAnything();
}

bool IsManualOutputMode(const TConfiguration &AConfiguration)
{
    return AConfiguration.ManualModeEnabled->IsSetYes()
           && AConfiguration.ManualMode->Value() != QLatin1String("no");
}

void ShowExpectedOutput(TDisplay &ADisplay, const TConfiguration &AConfiguration)
{
    const double errorState = AConfiguration.ErrorState->Number();
    // Error state -1 is checked first, so it shows low saturation whatever OutputOnError says.
    if (errorState == -1) {
        ADisplay.DisplaySatLow();
        return;
    }
    const TPVParameter &processValue = *AConfiguration.ProcessValue;
    // Any other nonzero error state, or a reading that is not a number, shows the configured error
    // level: "low" gives low saturation, any other value gives high.
    if (errorState != 0 || processValue.State() != isOK) {
        if (AConfiguration.OutputOnError->Value() == QLatin1String("low"))
            ADisplay.DisplaySatLow();
        else
            ADisplay.DisplaySatHigh();
        return;
    }
    ADisplay.DisplayValue(
        OutputDecimals(AConfiguration.AnalogOutputLow->Number(), AConfiguration.AnalogOutputHigh->Number()),
        ExpectedOutputOfReading(AConfiguration));
}

std::optional<double> ExpectedOutputValue(const TConfiguration &AConfiguration)
{
    // These are the same conditions as in ShowExpectedOutput plus manual mode. Error state -1 is
    // nonzero too, so it also gives no value.
    if (IsManualOutputMode(AConfiguration) || AConfiguration.ErrorState->Number() != 0
        || AConfiguration.ProcessValue->State() != isOK)
        return std::nullopt;
    return ExpectedOutputOfReading(AConfiguration);
}

QString CaptionWithoutUnit(const QString &ACaption)
{
    // Example: "Pressure, bar" gives "Pressure", and CaptionWithUnit then makes it "Pressure, kPa"
    // for the unit "kPa".
    const qsizetype comma = ACaption.indexOf(QLatin1Char(','));
    return comma < 0 ? ACaption : ACaption.left(comma);
}

QString CaptionWithUnit(const QString &ACaption, const QString &AUnit)
{
    const QString caption = CaptionWithoutUnit(ACaption);
    return AUnit.isEmpty() ? caption : caption + QLatin1String(", ") + AUnit;
}
