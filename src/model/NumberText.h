#pragma once

#include <QString>
#include <optional>

// Number text: the one form in which numbers travel to the transmitter, into
// the work file and into the edits, whatever the regional settings.

// General format with at most 15 significant digits: no trailing zeros, no
// decimal point for whole numbers, "." as decimal separator. Only values whose
// integer part needs more than 15 digits, or below 0.0001 in magnitude, take
// the exponent form: mantissa, "E", exponent ("1E15", "-2.5E-7").
QString NumberToText(double AValue);

// Parses optional blanks, an optional sign, digits with an optional "."
// fraction and an optional exponent introduced by "E" or "e", then optional
// blanks. Anything else, and a value beyond the range of double, gives no
// number.
std::optional<double> TextToNumber(const QString &AText);
