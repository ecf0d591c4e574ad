// The queries the program sends to the transmitter and how the answers go
// back into the configuration.

#include "model/Configuration.h"
#include "base/NumberText.h"
#include "l10n/Resources.h"
#include "model/TextTools.h"

#include <cmath>

// A read sends only the symbol, and a change sends the symbol, a space and the current value. The
// parameter pointer is what TryLoad later uses to find and store the answer.
void TConfiguration::AddQueryParameter(TQuery &AQuery, TParameter *AParameter, bool AnIsChange)
{
    QString line = AParameter->Symbol();
    if (AnIsChange)
        line += QLatin1Char(' ') + AParameter->Value();
    AQuery.append({line, AParameter});
}

// Rebuilds one existing line from its own parameter, which is how TryLoad puts a request back in
// place of an answer it did not accept.
void TConfiguration::SetQueryElement(TQuery &AQuery, qsizetype AnIndex, bool AnIsChange)
{
    TParameter *parameter = AQuery[AnIndex].Parameter;
    QString line = parameter->Symbol();
    if (AnIsChange)
        line += QLatin1Char(' ') + parameter->Value();
    AQuery[AnIndex].Line = line;
}

// The settings every configuration query reads or writes after the input's
// range, in the transmitter's order.
void TConfiguration::AddAdjustmentQueryParameters(TQuery &AQuery, bool AnIsChange)
{
    for (TParameter *parameter : std::initializer_list<TParameter *>{
             InputCorrection, Gradient, FilterBand, FilterDepth, OutputLowEq, OutputHighEq, OutputOnError})
        AddQueryParameter(AQuery, parameter, AnIsChange);
}

// With output selection, linear input and manual mode all off, this gives eleven read lines: input
// configuration, point position, measure unit, the seven adjustment settings and the error state,
// which always comes last.
void TConfiguration::PrepareLoadTransmitterConfigurationQuery(TQuery &AQuery)
{
    AQuery.clear();
    if (AnalogOutputSelectionEnabled->IsSetYes())
        AddQueryParameter(AQuery, AnalogOutputConfiguration, false);
    AddQueryParameter(AQuery, AnalogInputConfiguration, false);
    AddQueryParameter(AQuery, PointPosition, false);
    AddQueryParameter(AQuery, AnalogInputMeasureUnit, false);
    if (LinearAnalogInputEnabled->IsSetYes()) {
        AddQueryParameter(AQuery, InputLowEq, false);
        AddQueryParameter(AQuery, InputHighEq, false);
    }
    AddAdjustmentQueryParameters(AQuery, false);
    if (ManualModeEnabled->IsSetYes())
        AddQueryParameter(AQuery, ManualMode, false);
    AddQueryParameter(AQuery, ErrorState, false);
}

// Mirrors the load query with writes, except that the input configuration is written only when its
// selection is enabled and is read otherwise. Manual mode is not included, and the error state
// stays a read.
void TConfiguration::PrepareChangeTransmitterConfigurationQuery(TQuery &AQuery)
{
    AQuery.clear();
    if (AnalogOutputSelectionEnabled->IsSetYes())
        AddQueryParameter(AQuery, AnalogOutputConfiguration, true);
    AddQueryParameter(AQuery, AnalogInputConfiguration, AnalogInputSelectionEnabled->IsSetYes());
    AddQueryParameter(AQuery, PointPosition, true);
    AddQueryParameter(AQuery, AnalogInputMeasureUnit, true);
    if (LinearAnalogInputEnabled->IsSetYes()) {
        AddQueryParameter(AQuery, InputLowEq, true);
        AddQueryParameter(AQuery, InputHighEq, true);
    }
    AddAdjustmentQueryParameters(AQuery, true);
    AddQueryParameter(AQuery, ErrorState, false);
}

void TConfiguration::PrepareSetDefaultTransmitterConfigurationQuery(TQuery &AQuery)
{
    // Set before the line is built, because AddQueryParameter takes the value from the parameter
    // itself.
    ErrorState->SetNumber(0);
    AQuery.clear();
    AddQueryParameter(AQuery, ErrorState, true);
}

void TConfiguration::PrepareOutputSetTramsmitterConfigurationQuery(TQuery &AQuery)
{
    // As with the error state, the value goes into the parameter first so that the change line
    // carries it.
    ManualMode->SetValue(QStringLiteral("yes"));
    // Percent with one decimal, a half going to the even neighbour; tenths
    // of a percent worked out in one step, so that binary noise does not
    // decide a half.
    double tenths = 0;
    // A given percent is used directly; otherwise it is the set value's position between the
    // output's low and high ends.
    if (OutputPercent) {
        tenths = RoundHalfEven(*OutputPercent * 10);
    } else {
        const double low = AnalogOutputLow->Number();
        const double high = AnalogOutputHigh->Number();
        if (high == low)
            throw Exception(QStringLiteral("Division by zero"));
        // With low 4, high 20 and set value 12 this gives (8 / 16) * 1000 = 500 tenths, so 50.0
        // percent; 2.5 tenths rounds to 2, giving 0.2 percent.
        tenths = RoundHalfEven((AnalogOutputSetValue->Number() - low) / (high - low) * 1000);
    }
    ManualControl->SetNumber(tenths / 10);
    AQuery.clear();
    AddQueryParameter(AQuery, ManualMode, true);
    AddQueryParameter(AQuery, ManualControl, true);
}

void TConfiguration::PrepareAutoModeTransmitterConfigurationQuery(TQuery &AQuery)
{
    ManualMode->SetValue(QStringLiteral("no"));
    AQuery.clear();
    AddQueryParameter(AQuery, ManualMode, true);
}

void TConfiguration::PrepareLoadOutputPropertiesTramsmitterConfigurationQuery(TQuery &AQuery)
{
    AQuery.clear();
    // Reads both output ends, which the calibration, min and max queries below write back from the
    // same parameters.
    AddQueryParameter(AQuery, AnalogOutputMin, false);
    AddQueryParameter(AQuery, AnalogOutputMax, false);
}

void TConfiguration::PrepareOutputCalibrationTramsmitterConfigurationQuery(TQuery &AQuery)
{
    AQuery.clear();
    AddQueryParameter(AQuery, AnalogOutputMin, true);
    AddQueryParameter(AQuery, AnalogOutputMax, true);
}

void TConfiguration::PrepareOutputMinTramsmitterConfigurationQuery(TQuery &AQuery)
{
    AQuery.clear();
    AddQueryParameter(AQuery, AnalogOutputMin, true);
}

void TConfiguration::PrepareOutputMaxTramsmitterConfigurationQuery(TQuery &AQuery)
{
    AQuery.clear();
    AddQueryParameter(AQuery, AnalogOutputMax, true);
}

// A single read line for the process value.
void TConfiguration::PreparePVQuery(TQuery &AQuery)
{
    AQuery.clear();
    AddQueryParameter(AQuery, ProcessValue, false);
}

// Reads each line as the transmitter's answer and stores the value found after its parameter's
// symbol. It returns an empty text when every non-empty answer was accepted, else one message per
// failed line.
QString TConfiguration::TryLoad(TQuery &AQuery, bool AnIsChange)
{
    QString result;
    const auto addEntry = [&result](const QString &AEntry) {
        if (!result.isEmpty())
            result += QLatin1String("\r\n");
        // Entries are separated by CR LF, and each ends with a period.
        result += AEntry + QLatin1Char('.');
    };

    {
        TUpdateBracket bracket(*this);
        for (qsizetype i = 0; i < AQuery.size(); ++i) {
            const QString answer = AQuery[i].Line;
            // An empty line has no answer to take and is left as it is.
            if (answer.isEmpty())
                continue;
            TParameter *parameter = AQuery[i].Parameter;
            // The symbol may appear anywhere in the answer; whatever follows it, trimmed, is the
            // value.
            const qsizetype at = answer.indexOf(parameter->Symbol());
            if (at >= 0) {
                try {
                    parameter->SetValue(TrimBlanks(answer.mid(at + parameter->Symbol().size())));
                    // An accepted line is emptied, so a rerun of the same query skips it.
                    AQuery[i].Line.clear();
                    continue;
                } catch (const Exception &e) {
                    addEntry(e.Message());
                }
            } else if (AnIsChange) {
                // For a change the message shows the value sent beside the answer received; both
                // are shortened by QuotedValue.
                addEntry(FormatText(ConfigurationUnit_TryLoad_m2, {parameter->Name(), QuotedValue(parameter->Value()),
                                                                   QuotedValue(TrimBlanks(answer))}));
            } else {
                addEntry(
                    FormatText(ConfigurationUnit_TryLoad_m1, {parameter->Name(), QuotedValue(TrimBlanks(answer))}));
            }
            // The error state is only ever read back, also in a change.
            SetQueryElement(AQuery, i, AnIsChange && parameter != ErrorState);
        }
        // The closing note is added only for a change, once after all entries, and still inside
        // the bracket.
        if (!result.isEmpty() && AnIsChange)
            result += QLatin1String("\r\n\r\n") + ConfigurationUnit_TryLoad_m3;
    }
    return result;
}
