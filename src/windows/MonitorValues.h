#pragma once

#include <QString>

#include <optional>

class TConfiguration;
class TDisplay;
class TPVParameter;

// What the monitor window's two displays show, apart from the window.

// Decimals of the output display for an output range: 3 within -1..9, 2
// within -19..99, 1 within -199..999, else 0.
int OutputDecimals(double AnOutputLow, double AnOutputHigh);

// The output the transmitter should produce for APV: the conversion range
// ALowEq..AHighEq mapped linearly onto AnOutputLow..AnOutputHigh and
// saturated at both ends. With equal bounds the output is the low end, the
// middle or the high end as APV is below, at or above them.
double ExpectedOutput(double APV, double ALowEq, double AHighEq, double AnOutputLow, double AnOutputHigh);

// The input display for the reading in AProcessValue (which has a value): the
// number, or the pattern of its status word.
void ShowProcessValue(TDisplay &ADisplay, const TPVParameter &AProcessValue);

// Whether the transmitter's output is in manual mode: manual mode permitted,
// and the transmitter's manual switch not "no" (raises when it has no value).
bool IsManualOutputMode(const TConfiguration &AConfiguration);

// The output display in automatic mode for the reading in the configuration:
// the saturation pattern of the error level after a transmitter error or a
// reading that is not a number, else the expected output value.
void ShowExpectedOutput(TDisplay &ADisplay, const TConfiguration &AConfiguration);

// The output the transmitter should produce for the reading in the
// configuration, as a number: none in manual mode, after a transmitter error
// or for a reading that is not a number (the output then stands where it was
// set or at its error level).
std::optional<double> ExpectedOutputValue(const TConfiguration &AConfiguration);

// A caption with its unit: the caption up to its first ",", then ", " and the
// unit unless that is empty.
QString CaptionWithUnit(const QString &ACaption, const QString &AUnit);
// The caption without its unit.
QString CaptionWithoutUnit(const QString &ACaption);
