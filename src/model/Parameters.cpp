/*
 * Implements the value kinds of a configuration parameter and the exceptions they raise.
 * TParameter registers itself with its configuration, and reports every change of value or of the
 * set flag to it. SetValue first parses the text through the virtual SetParameterValue of the kind
 * (symbolic, number, code, process value, string) and only then calls ValueChanged. A text that
 * fails to parse therefore leaves the set flag, the stored value and the configuration untouched.
 * Exception messages are formatted from the resource texts at the moment they are raised.
 */
#include "model/Parameters.h"

#include "model/Configuration.h"
#include "model/TextTools.h"
#include "base/NumberText.h"
#include "l10n/Resources.h"

#include <cmath>
#include <limits>

TSymbolicValue::TSymbolicValue(const QString &AName, const QString &ASymbol)
    : FName(AName), FSymbol(ASymbol)
{
}

TAnalogSignal::TAnalogSignal(const QString &AName, bool AFixedRange, double AMin, double AMax,
                             const QString &ASymbol)
    : FName(AName), FFixedRange(AFixedRange), FMin(AMin), FMax(AMax), FSymbol(ASymbol.left(MaxSymbolLength))
{
}

TAnalogSignal TAnalogSignal::CreateFixedConfiguration(const QString &AName, double AMin, double AMax,
                                                      const QString &ASymbol)
{
    return TAnalogSignal(AName, true, AMin, AMax, ASymbol);
}

TAnalogSignal TAnalogSignal::CreateLinearConfiguration(const QString &AName, const QString &ASymbol)
{
    // A linear signal gets the range 0..0 and is not fixed; its limits mean nothing.
    return TAnalogSignal(AName, false, 0, 0, ASymbol);
}

std::unique_ptr<TSymbolicValue> TAnalogSignal::CreateValue() const
{
    return std::make_unique<TSymbolicValue>(FName, FSymbol);
}

TCodeValue::TCodeValue(int ANumber, const QString &ABriefing, const QString &AMeaning)
    : FNumber(ANumber), FBriefing(ABriefing), FMeaning(AMeaning)
{
}

EParameter::EParameter(TParameter *AParameter, const QString &AMessage)
    : Exception(AMessage), FParameter(AParameter)
{
}

EParameterValueIsNotSet::EParameterValueIsNotSet(TParameter *AParameter)
    : EParameter(AParameter, FormatText(ConfigurationUnit_EParameterValueIsNotSet, {AParameter->Name()}))
{
}

EParameterValueOutOfRange::EParameterValueOutOfRange(TParameter *AParameter, const QString &AValue)
    : EParameter(AParameter,
                 FormatText(ConfigurationUnit_EParameterValueOutOfRange, {QuotedValue(AValue), AParameter->Name()})),
      FValue(AValue)
{
}

EParameterIndexOutOfRange::EParameterIndexOutOfRange(TSymbolicParameter *AParameter, int AnIndex)
    : EParameter(AParameter, FormatText(ConfigurationUnit_EParameterIndexOutOfRange,
                                        {QString::number(AnIndex), AParameter->Name()})),
      FIndex(AnIndex)
{
}

TSymbolicParameter *EParameterIndexOutOfRange::SymbolicParameter() const
{
    return static_cast<TSymbolicParameter *>(Parameter());
}

// --- TParameter

TParameter::TParameter(TConfiguration *AConfiguration, const QString &AName, const QString &ASymbol)
    : FConfiguration(AConfiguration), FName(AName.trimmed()), FSymbol(ASymbol)
{
    // From here the configuration holds this parameter; the destructor below undoes the
    // registration.
    FConfiguration->AddParameter(this);
}

TParameter::~TParameter()
{
    FConfiguration->RemoveParameter(this);
}

QString TParameter::Value() const
{
    // The check comes first, so a kind's initial stored value (0, index 0, empty text) is never
    // passed off as a value.
    if (!FIsSetValue)
        throw EParameterValueIsNotSet(const_cast<TParameter *>(this));
    return GetParameterValue();
}

void TParameter::SetValue(const QString &AValue)
{
    // SetParameterValue throws on a bad text before ValueChanged runs, so a rejected text neither
    // marks the value set nor reports a change.
    SetParameterValue(AValue);
    ValueChanged();
}

void TParameter::ValueChanged()
{
    FIsSetValue = true;
    FConfiguration->ParameterValueChanged(this);
}

void TParameter::ClearValue()
{
    // The kind's stored value stays, and the configuration is still told, since the work-file text
    // loses this line.
    FIsSetValue = false;
    FConfiguration->ParameterValueChanged(this);
}

QString TParameter::GetParameterValue() const
{
    // Reached only for a plain TParameter, such as the catalogue's Reset entry, which has no value
    // kind.
    throw Exception(QStringLiteral("Parameter %1 never holds a value").arg(FName));
}

void TParameter::SetParameterValue(const QString &)
{
    throw Exception(QStringLiteral("Parameter %1 never holds a value").arg(FName));
}

// --- TSymbolicParameter

void TSymbolicParameter::AddValue(std::unique_ptr<TSymbolicValue> AValue)
{
    // Only symbols must be unique; two values may share a display name.
    for (const auto &value : FRange)
        if (value->Symbol() == AValue->Symbol())
            throw Exception(QStringLiteral("Dublicated Symbol %1 at %2").arg(AValue->Symbol(), Name()));
    FRange.push_back(std::move(AValue));
}

QString TSymbolicParameter::GetParameterValue() const
{
    // With an empty range, index 0 makes at() throw std::out_of_range.
    return FRange.at(FIndex)->Symbol();
}

void TSymbolicParameter::SetParameterValue(const QString &AValue)
{
    // Matches exactly, letter case included, and does not call ValueChanged, because
    // TParameter::SetValue does that after this returns.
    for (int i = 0; i < ValueCount(); ++i) {
        if (FRange[i]->Symbol() == AValue) {
            FIndex = i;
            return;
        }
    }
    throw EParameterValueOutOfRange(this, AValue);
}

void TSymbolicParameter::SetIndex(int AnIndex)
{
    // The index is checked before anything changes, so a bad index leaves the old choice and the
    // set flag as they were.
    if (AnIndex < 0 || AnIndex >= ValueCount())
        throw EParameterIndexOutOfRange(this, AnIndex);
    FIndex = AnIndex;
    ValueChanged();
}

QString TSymbolicParameter::SymbolicValueName() const
{
    // Gives an empty text when the range has no values.
    return FIndex < ValueCount() ? FRange[FIndex]->Name() : QString();
}

void TSymbolicParameter::SetSymbolicValueName(const QString &AValueName)
{
    // Display names may repeat, so the first value with that name is chosen.
    for (int i = 0; i < ValueCount(); ++i) {
        if (FRange[i]->Name() == AValueName) {
            FIndex = i;
            ValueChanged();
            return;
        }
    }
    throw EParameterValueOutOfRange(this, AValueName);
}

void TSymbolicParameter::PutValues(QStringList &AnItems) const
{
    AnItems.clear();
    for (const auto &value : FRange)
        AnItems.append(value->Name());
}

// --- TNumberParameter

QString TNumberParameter::GetParameterValue() const
{
    return NumberToText(FNumber);
}

void TNumberParameter::SetParameterValue(const QString &AValue)
{
    // The grammar of TextToNumber cannot yield an infinity or NaN, so the text path needs no
    // finiteness check.
    const std::optional<double> number = TextToNumber(AValue);
    if (!number)
        throw EParameterValueOutOfRange(this, AValue);
    FNumber = *number;
}

void TNumberParameter::SetNumber(double AValue)
{
    // "INF" or "NAN" would go to the transmitter and into the work file.
    if (!std::isfinite(AValue))
        throw EParameterValueOutOfRange(this, NumberToText(AValue));
    FNumber = AValue;
    ValueChanged();
}

// --- TCodeParameter

void TCodeParameter::AddCode(std::unique_ptr<TCodeValue> ACodeValue)
{
    // The check goes through CodeValue, which returns the first match, so a refused code leaves
    // the table unchanged.
    if (CodeValue(ACodeValue->Number()))
        throw Exception(QStringLiteral("Attempt to doublicate code %1").arg(ACodeValue->Number()));
    FCodeValues.push_back(std::move(ACodeValue));
}

TCodeValue *TCodeParameter::CodeValue(int ANumber) const
{
    for (const auto &code : FCodeValues)
        if (code->Number() == ANumber)
            return code.get();
    return nullptr;
}

TCodeValue *TCodeParameter::CurrentCode() const
{
    if (!IsSetValue())
        return nullptr;
    // nearbyint rounds a half to the even neighbour in the default mode.
    const double rounded = std::nearbyint(Number());
    // The negated form also rejects NaN, for which every comparison is false. For example, 3e10 is
    // beyond int and gives nullptr, 2.5 gives code 2 and 3.5 gives code 4.
    if (!(rounded >= std::numeric_limits<int>::min() && rounded <= std::numeric_limits<int>::max()))
        return nullptr;
    return CodeValue(int(rounded));
}

QString TCodeParameter::Briefing() const
{
    const TCodeValue *code = CurrentCode();
    // Covers both a missing value and a number with no entry in the table.
    return code ? code->Briefing() : ConfigurationUnit_ErrorCode_Unknown;
}

QString TCodeParameter::Meaning() const
{
    const TCodeValue *code = CurrentCode();
    return code ? code->Meaning() : ConfigurationUnit_ErrorCode_Unknown;
}

// --- TPVParameter

QString TPVParameter::GetParameterValue() const
{
    // A status state is shown as its word from PVStr, so the last number is neither shown nor
    // saved.
    return FState == isOK ? NumberToText(FPV) : QString(PVStr[FState]);
}

void TPVParameter::SetParameterValue(const QString &AValue)
{
    // The loop starts at isInit, so "ok" is not taken as a status word; it then fails to parse as
    // a number and is rejected.
    for (int state = isInit; state < PVStateCount; ++state) {
        if (AValue == PVStr[state]) {
            FState = TPVState(state);
            return;
        }
    }
    const std::optional<double> number = TextToNumber(AValue);
    if (!number)
        throw EParameterValueOutOfRange(this, AValue);
    // The decimals the transmitter displayed; only taken from a text that
    // parsed, so a rejected text leaves the whole reading as it was.
    const qsizetype point = AValue.indexOf(QLatin1Char('.'));
    // The count is the number of characters after the point: "12.345" gives 3 and "7" gives 0.
    FPointPosition = point < 0 ? 0 : int(AValue.size() - point - 1);
    FPV = *number;
    FState = isOK;
}

double TPVParameter::PV() const
{
    // Raises in every status state, because FPV then still holds the last number.
    if (FState != isOK)
        throw Exception(QStringLiteral("TPVParameter.GetPV - Illegal Usage"));
    return FPV;
}

int TPVParameter::PointPosition() const
{
    if (FState != isOK)
        throw Exception(QStringLiteral("TPVParameter.GetPV - Illegal Usage"));
    return FPointPosition;
}

// --- TStringParameter

QString TStringParameter::GetParameterValue() const
{
    return FValue;
}

void TStringParameter::SetParameterValue(const QString &AValue)
{
    FValue = AValue;
}

bool TStringParameter::IsSetYes() const
{
    // Only the exact text "yes" counts as on; "Yes" or "1" counts as off.
    return IsSetValue() && FValue == QLatin1String("yes");
}

void TStringParameter::SetYes()
{
    // This goes through SetValue, so the value is marked set and the configuration is told.
    SetValue(QStringLiteral("yes"));
}
