#pragma once

#include "base/Exception.h"

#include <QLatin1String>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class TConfiguration;
class TParameter;
class TSymbolicParameter;

// One allowed value of a symbolic parameter: the display text and the token
// that stands for it in the value text.
class TSymbolicValue {
public:
    TSymbolicValue(const QString &AName, const QString &ASymbol);

    const QString &Name() const { return FName; }
    void SetName(const QString &AName) { FName = AName; }
    const QString &Symbol() const { return FSymbol; }

private:
    QString FName;
    QString FSymbol;
};

// One analog signal type an input or output can be configured for.
// Temperature sensors have a fixed range in °C; linear signals have none.
class TAnalogSignal {
public:
    static constexpr int MaxSymbolLength = 6;

    static TAnalogSignal CreateFixedConfiguration(const QString &AName, double AMin, double AMax,
                                                  const QString &ASymbol);
    static TAnalogSignal CreateLinearConfiguration(const QString &AName, const QString &ASymbol);

    const QString &Name() const { return FName; }
    void SetName(const QString &AName) { FName = AName; }
    bool FixedRange() const { return FFixedRange; }
    double Min() const { return FMin; }
    double Max() const { return FMax; }

    // A new symbolic value with the signal's name and symbol.
    std::unique_ptr<TSymbolicValue> CreateValue() const;

private:
    TAnalogSignal(const QString &AName, bool AFixedRange, double AMin, double AMax, const QString &ASymbol);

    QString FName;
    bool FFixedRange;
    double FMin;
    double FMax;
    QString FSymbol; // at most MaxSymbolLength characters
};

// One entry of a code table (the transmitter's error codes).
class TCodeValue {
public:
    TCodeValue(int ANumber, const QString &ABriefing, const QString &AMeaning);

    int Number() const { return FNumber; }
    const QString &Briefing() const { return FBriefing; }
    void SetBriefing(const QString &ABriefing) { FBriefing = ABriefing; }
    const QString &Meaning() const { return FMeaning; }
    void SetMeaning(const QString &AMeaning) { FMeaning = AMeaning; }

private:
    int FNumber;
    QString FBriefing;
    QString FMeaning;
};

// State of a process-value reading; PVStr holds the word the transmitter
// sends for each (isOK's word is never read: the number comes instead).
enum TPVState { isOK, isInit, isSatLo, isSatHi, isInputBreak, isNoise, isRefBreak };
inline constexpr int PVStateCount = isRefBreak + 1;
inline constexpr QLatin1String PVStr[PVStateCount] = {
    QLatin1String("ok"),     QLatin1String("init"),  QLatin1String("sat.lo"), QLatin1String("sat.hi"),
    QLatin1String("inp.br"), QLatin1String("noise"), QLatin1String("break")};

// A bad value for a parameter. The message is taken from the text catalogue
// when the exception is raised, so it is in the language selected then.
class EParameter : public Exception {
public:
    TParameter *Parameter() const { return FParameter; }

protected:
    EParameter(TParameter *AParameter, const QString &AMessage);

private:
    TParameter *FParameter;
};

class EParameterValueIsNotSet : public EParameter {
public:
    explicit EParameterValueIsNotSet(TParameter *AParameter);
};

class EParameterValueOutOfRange : public EParameter {
public:
    EParameterValueOutOfRange(TParameter *AParameter, const QString &AValue);
    const QString &Value() const { return FValue; }

private:
    QString FValue;
};

class EParameterIndexOutOfRange : public EParameter {
public:
    EParameterIndexOutOfRange(TSymbolicParameter *AParameter, int AnIndex);
    int Index() const { return FIndex; }
    TSymbolicParameter *SymbolicParameter() const;

private:
    int FIndex;
};

// A named value of the configuration. The name is also the work-file key and
// the name in messages; the symbol is the transmitter's keyword for it (empty
// for the program's own options). A parameter may hold no value at all, which
// is meaningful: absent from the work file, "off" for a switch. Temporary
// parameters are neither saved nor counted for "modified".
//
// Construction registers the parameter with its configuration, which then
// owns it; destruction unregisters it. Every change of the value or of the
// "is set" flag is reported to the configuration.
//
// The base class itself carries no value (the catalogue's "Reset" entry):
// setting or reading one fails.
class TParameter {
public:
    TParameter(TConfiguration *AConfiguration, const QString &AName, const QString &ASymbol);
    virtual ~TParameter();
    TParameter(const TParameter &) = delete;
    TParameter &operator=(const TParameter &) = delete;

    const QString &Name() const { return FName; }
    const QString &Symbol() const { return FSymbol; }

    // The value text; raises EParameterValueIsNotSet when there is none.
    QString Value() const;
    // Parses AValue into the value; on a bad text raises and changes nothing.
    void SetValue(const QString &AValue);
    bool IsSetValue() const { return FIsSetValue; }
    // Drops the value; the kind's stored value stays as it was.
    void ClearValue();

    bool IsTemporary() const { return FIsTemporary; }
    void SetIsTemporary(bool AIsTemporary) { FIsTemporary = AIsTemporary; }

protected:
    virtual QString GetParameterValue() const;
    virtual void SetParameterValue(const QString &AValue);
    // Marks the value set and tells the configuration.
    void ValueChanged();

private:
    TConfiguration *FConfiguration;
    QString FName;
    QString FSymbol;
    bool FIsSetValue = false;
    bool FIsTemporary = false;
};

// A choice among a fixed list of values; the value text is the symbol of the
// chosen one, matched exactly (letter case counts).
class TSymbolicParameter : public TParameter {
public:
    using TParameter::TParameter;

    int Index() const { return FIndex; }
    void SetIndex(int AnIndex);
    // The display name of the current value, whether or not a value is set.
    QString SymbolicValueName() const;
    void SetSymbolicValueName(const QString &AValueName);
    // AnIndex must be a valid position.
    TSymbolicValue *SymbolicValue(int AnIndex) const { return FRange.at(AnIndex).get(); }
    int ValueCount() const { return int(FRange.size()); }

    // Appends a value; a second value with the same symbol is refused.
    void AddValue(std::unique_ptr<TSymbolicValue> AValue);
    // Refills AnItems with the display names in order, for a selection box
    // that maps its items back by position (SetIndex) or by name.
    void PutValues(QStringList &AnItems) const;

protected:
    QString GetParameterValue() const override;
    void SetParameterValue(const QString &AValue) override;

private:
    std::vector<std::unique_ptr<TSymbolicValue>> FRange;
    int FIndex = 0;
};

// A number, exchanged as number text. Any finite number is accepted; ranges
// are the transmitter's business. Infinities and NaN are refused
// (EParameterValueOutOfRange), whether typed or computed.
class TNumberParameter : public TParameter {
public:
    using TParameter::TParameter;

    double Number() const { return FNumber; }
    void SetNumber(double AValue);

protected:
    QString GetParameterValue() const override;
    void SetParameterValue(const QString &AValue) override;

private:
    double FNumber = 0;
};

// A number that indexes a table of codes with a short and a long text.
class TCodeParameter : public TNumberParameter {
public:
    using TNumberParameter::TNumberParameter;

    // The texts of the code the number rounds to (a half to the even
    // neighbour); "(unknown)" without a value or without a matching code.
    QString Briefing() const;
    QString Meaning() const;
    // The first code with that number, or none.
    TCodeValue *CodeValue(int ANumber) const;

    // Appends a code; a second code with the same number is refused.
    void AddCode(std::unique_ptr<TCodeValue> ACodeValue);

private:
    TCodeValue *CurrentCode() const;

    std::vector<std::unique_ptr<TCodeValue>> FCodeValues;
};

// The process value as the transmitter reports it: a status word, or a
// number together with the count of decimals it was shown with.
class TPVParameter : public TParameter {
public:
    using TParameter::TParameter;

    TPVState State() const { return FState; }
    // Both raise unless the state is isOK.
    double PV() const;
    int PointPosition() const;

protected:
    QString GetParameterValue() const override;
    void SetParameterValue(const QString &AValue) override;

private:
    TPVState FState = isOK;
    double FPV = 0;
    int FPointPosition = 0;
};

// Free text, stored as given. Also the yes/no switches: on is exactly "yes",
// off is no value.
class TStringParameter : public TParameter {
public:
    using TParameter::TParameter;

    bool IsSetYes() const;
    void SetYes();

protected:
    QString GetParameterValue() const override;
    void SetParameterValue(const QString &AValue) override;

private:
    QString FValue;
};
