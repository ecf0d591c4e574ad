#pragma once

#include "shell/ChildForm.h"

#include <QString>
#include <utility>

class TAnalogSignal;

// The rules of the configuration and output calibration windows that do not
// need the widgets: what the range edits show, which controls each
// calibration state allows, the track bar's scale and when a calibration
// makes sense.

// --- Configuration window ----------------------------------------------------

// The low and high texts of a temperature sensor's fixed range in the unit
// chosen, "°C" or "°F"; any other unit raises "Unsupported Measure Unit".
std::pair<QString, QString> FixedRangeTexts(const TAnalogSignal &ASignal, const QString &AMeasureUnit);

// --- Output calibration window ------------------------------------------------

// Which controls a state of the window allows. The read values are never
// enabled by a state change: only a finished set-output operation enables the
// one whose range end was set.
struct TOutputCalibrationControls {
    bool RangeEditsEnabled;     // low and high limit
    bool SetValueEditEnabled;   // enabled and loaded from the configuration
    bool SetValueEditEmptied;
    bool SetValueUpDownEnabled;
    bool TrackBarEnabled;       // and its thumb shown
    bool ReadValuesEmptied;
};
TOutputCalibrationControls OutputCalibrationControls(TOutputCalibrationFormState AState);

// The set value shown when the window becomes usable: the stored value, or
// the nearer range end when it lies outside the range.
QString LoadedSetValue(double AValue, const QString &AValueText, double ALow, double AHigh);

// The track bar (0 to 100) spans the output range. The position of a bare set
// value (0 when it is no number), rounded half to even and limited to the
// bar; and the set value a position stands for, between the bare low and high
// texts (0 for a text that is no number).
int TrackBarPosition(const QString &ABareSetValue, double ALow, double AHigh);
QString TrackBarSetValue(int APosition, const QString &ABareLow, const QString &ABareHigh);

// Whether a bare set value stands at a range end (within 0.0001).
bool AtRangeEnd(const QString &ABareSetValue, double AnEnd);

// Whether the two read values allow a calibration: both numbers, the high
// one above the low one, and not both equal to the range ends (such a
// calibration would change nothing).
bool CalibrationState(const QString &ABareReadLow, const QString &ABareReadHigh, double ALow, double AHigh);
