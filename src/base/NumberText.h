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

// Rounds to a whole number, a half to the even neighbour. Whether a value is
// a half is judged on its first 12 significant digits: arithmetic on decimal
// inputs leaves binary noise (4.04 on 4..20 gives 2.5000000000000022), and
// the half the user typed must not turn into a round-up.
double RoundHalfEven(double AValue);
