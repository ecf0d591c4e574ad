#pragma once

#include <QString>
#include <optional>

// The number editing shared by the configuration and output calibration
// windows, as plain functions on texts: the unit shown behind a value, the
// key filter and the stepping by the last written digit.

// What an edit holds: its text and its selection. SelStart is where the
// selection begins, the caret when nothing is selected.
struct TEditText {
    QString Text;
    int SelStart = 0;
    int SelLength = 0;

    bool operator==(const TEditText &) const = default;
};

// --- The unit behind a value ----------------------------------------------
// Every value edit shows its number followed by the unit string, one blank
// and the unit ("12.5 °C"), except the edit being typed in, which shows the
// bare number. Only the bare number is ever stored.

// " " followed by the unit.
QString MeasureUnitString(const QString &AUnit);
// The text before the first occurrence of the unit string, or the text
// unchanged when it holds none.
QString RemoveMeasureUnit(const QString &AText, const QString &AMeasureUnitString);
// The text (or "0" when it is empty) followed by the unit string, unless the
// unit string already occurs in it.
QString AppendMeasureUnit(const QString &AText, const QString &AMeasureUnitString);

// --- The key filter of the number edits ------------------------------------
// A number edit holds at most six characters: a sign, four digits, a point.
inline constexpr int DigitalEditMaxLength = 6;

// Decides a typed character for an edit holding AnEdit (the bare number).
// Returns whether the character goes on to the edit. A "-" never does: it
// toggles the sign of AnEdit in place, moving the caret with the text and
// keeping the selection length. Accepted are Backspace; "." once, and only
// after a digit; a digit while the text holds fewer than four digits; none
// of them beyond six characters. The comma is the decimal key of many
// keyboards: AKey comes back as the "." it types, by the same rules.
bool DigitalEditKeyPress(TEditText &AnEdit, QChar &AKey);

// Pastes APasted over the selection of AnEdit when the result is a number
// that could have been typed (sign first, a point after a digit, at most four
// digits and six characters); otherwise AnEdit is left alone and false comes
// back. Of a copied value only the number counts, not the unit behind it
// ("12.5 °C"); the comma is taken for the point.
bool DigitalEditPaste(TEditText &AnEdit, const QString &APasted);

// --- Stepping by the last written digit ------------------------------------
// One unit of the last written digit up (NextNumber) or down (PrevNumber),
// keeping the number of decimals: 4 -> 5, 4.00 -> 4.01, 9.99 -> 10.00,
// 1.0 -> 0.9, 0.0 down -> -0.1, -0.01 up -> 0.00. AnEdit holds the bare
// text; one that is not a number counts as 0. The caret and the selection
// follow the digits; a whole selection stays whole. Raises "%s not a digit"
// for a number written with an exponent that the step would have to carry
// into.
TEditText NextNumber(const TEditText &AnEdit);
TEditText PrevNumber(const TEditText &AnEdit);

// One step of the digit ADigits[AnIndex] with carry (borrow) to the left.
// APointPosition is the number of digits before the decimal point, -1 when
// there is none; ACaret is a position in the whole text. A carry out of the
// first digit puts a "1" in front; a first digit lowered to 0 is dropped
// while another digit stands before the point. Both raise "%s not a digit"
// when they meet anything but a digit.
void IncrementDigit(QString &ADigits, int &APointPosition, int &ACaret, qsizetype AnIndex);
void DecrementDigit(QString &ADigits, int &APointPosition, int &ACaret, qsizetype AnIndex);

// The text that replaces ABareText when it is empty, not a number or outside
// ALow ... AHigh: the nearer limit as number text (ALow for a text that is no
// number). None when the text may stay.
std::optional<QString> KeepInRange(const QString &ABareText, double ALow, double AHigh);
