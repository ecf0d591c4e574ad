#include "operations/OutputCalibration.h"

#include "model/Configuration.h"
#include "base/Exception.h"
#include "base/NumberText.h"
#include "l10n/Resources.h"

namespace {

// The output's adjustment codes are 12-bit.
constexpr double OutputCodeMax = 4095;

void Clamp(TNumberParameter *ACode, bool &AChanged)
{
    const double value = ACode->Number();
    if (value < 0 || value > OutputCodeMax) {
        ACode->SetNumber(value < 0 ? 0 : OutputCodeMax);
        AChanged = true;
    }
}

} // namespace

bool CheckOutputCalibrationValues(TConfiguration &AConfiguration)
{
    bool changed = false;
    Clamp(AConfiguration.AnalogOutputMin, changed);
    Clamp(AConfiguration.AnalogOutputMax, changed);
    return !changed;
}

bool CalibrateOutputCodes(TConfiguration &AConfiguration)
{
    TConfiguration *c = &AConfiguration;
    if (!c->AnalogOutputReadValueLow->IsSetValue())
        throw Exception(MainForm_NotReadValueLow);
    if (!c->AnalogOutputReadValueHigh->IsSetValue())
        throw Exception(MainForm_NotReadValueHigh);
    const long double readLow = c->AnalogOutputReadValueLow->Number();
    const long double readHigh = c->AnalogOutputReadValueHigh->Number();
    if (readHigh < readLow)
        throw Exception(MainForm_LowHighStr);
    // Equal readings give no slope; nothing may be written then.
    if (readHigh == readLow)
        throw Exception(MainForm_EqualReadValuesStr);
    CheckOutputCalibrationValues(AConfiguration);
    const long double codeMin = c->AnalogOutputMin->Number();
    const long double codeMax = c->AnalogOutputMax->Number();
    const long double gain = (codeMax - codeMin) / (readHigh - readLow);
    const long double offset = codeMin - gain * readLow;
    // To the nearest whole code, a half to the even neighbour, judged on the
    // decimal values typed rather than on the arithmetic's binary noise.
    c->AnalogOutputMin->SetNumber(RoundHalfEven(double(c->AnalogOutputLow->Number() * gain + offset)));
    c->AnalogOutputMax->SetNumber(RoundHalfEven(double(c->AnalogOutputHigh->Number() * gain + offset)));
    return CheckOutputCalibrationValues(AConfiguration);
}
