/*
 * Compares the global Configuration with a fixed preset and writes the preset into it. Both
 * directions walk the same seven rows from SwitchRows, each pairing one switch parameter of
 * Configuration with the TSwitch that the subclass's Content gives for it, so testing and applying
 * follow one order. After the switches come the baud rate, which every preset names, and the input
 * type, which only a preset with a non-null InputType touches. A subclass only chooses which
 * constant content it returns.
 */
#include "model/Profiles.h"

#include "model/Configuration.h"

#include <array>
#include <utility>

namespace {

using TSwitchRow = std::pair<TStringParameter *, TConfigurationProfile::TSwitch>;

// The switches a profile governs, in the order they are tested and applied.
std::array<TSwitchRow, 7> SwitchRows(const TConfigurationProfile::TContent &AContent)
{
    // Row order follows the field order of TContent, and each call reads the parameter pointers
    // from Configuration afresh.
    return {{{Configuration->AnalogOutputSelectionEnabled, AContent.AnalogOutputSelection},
             {Configuration->AnalogInputSelectionEnabled, AContent.AnalogInputSelection},
             {Configuration->LinearAnalogInputEnabled, AContent.LinearAnalogInput},
             {Configuration->ManualModeEnabled, AContent.ManualMode},
             {Configuration->CalibrationEnabled, AContent.Calibration},
             {Configuration->FineAdjustmentEnabled, AContent.FineAdjustment},
             {Configuration->SuppressInDataAcquisition, AContent.SuppressInDataAcquisition}}};
}

using P = TConfigurationProfile;
// A, B and Z have the same content; they are separate menu entries.
constexpr P::TContent ContentABZ{P::swOff, P::swOn, P::swOn, P::swOn, P::swAny, P::swAny, P::swOn, "9600 bps", nullptr};
// C conforms with output selection off, input selection on, linear input and manual mode off,
// suppression on and 1200 bps, whatever calibration and fine adjustment are; applying it clears
// those two as well.
constexpr P::TContent ContentC{P::swOff, P::swOn, P::swOff, P::swOff, P::swCleared, P::swCleared, P::swOn, "1200 bps", nullptr};
// The only preset with an input type: J differs from C just in input selection, tested off here,
// and in requiring that input type.
constexpr P::TContent ContentJ{P::swOff, P::swOff, P::swOff, P::swOff, P::swCleared, P::swCleared, P::swOn, "1200 bps", "pt100"};
// Y tests calibration and fine adjustment off, where A, B and Z leave them untouched.
constexpr P::TContent ContentY{P::swOn, P::swOn, P::swOn, P::swOn, P::swOff, P::swOff, P::swOn, "9600 bps", nullptr};

} // namespace

bool TConfigurationProfile::IsConformed() const
{
    const TContent &content = Content();
    for (const auto &[parameter, setting] : SwitchRows(content)) {
        // Only swOn and swOff are tested; swAny and swCleared pass whatever the switch holds.
        if (setting == swOn && !parameter->IsSetYes())
            return false;
        if (setting == swOff && parameter->IsSetYes())
            return false;
    }
    // A baud rate that has no value fails as a mismatch, even before it is compared.
    if (!Configuration->BaudRate->IsSetValue() || Configuration->BaudRate->Value() != QLatin1String(content.BaudRate))
        return false;
    // Read without testing for a value first: no input type at all raises.
    return !content.InputType || Configuration->AnalogInputConfiguration->Value() == QLatin1String(content.InputType);
}

void TConfigurationProfile::SetConfiguration() const
{
    const TContent &content = Content();
    // The bracket lives until the function returns, so the baud rate and input type are set inside
    // it too.
    TUpdateBracket bracket(*Configuration);
    // Both swOff and swCleared end up cleared; only swAny leaves the switch as it was.
    for (const auto &[parameter, setting] : SwitchRows(content)) {
        if (setting == swOn)
            parameter->SetYes();
        else if (setting != swAny)
            parameter->ClearValue();
    }
    Configuration->BaudRate->SetValue(QLatin1String(content.BaudRate));
    if (content.InputType)
        Configuration->AnalogInputConfiguration->SetValue(QLatin1String(content.InputType));
}

// The references point at namespace-scope constants, so they stay valid as long as the program
// runs.
const P::TContent &TConfigurationProfileA::Content() const { return ContentABZ; }
const P::TContent &TConfigurationProfileB::Content() const { return ContentABZ; }
const P::TContent &TConfigurationProfileC::Content() const { return ContentC; }
const P::TContent &TConfigurationProfileJ::Content() const { return ContentJ; }
const P::TContent &TConfigurationProfileY::Content() const { return ContentY; }
const P::TContent &TConfigurationProfileZ::Content() const { return ContentABZ; }
