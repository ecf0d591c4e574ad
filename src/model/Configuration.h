#pragma once

#include "model/Parameters.h"
#include "model/TransmitterQuery.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

// The analog signal types: 25 input types, of which three are output types.
// They exist for the whole run; UpdateResources renames them.
inline constexpr int AnalogSignalCount = 25;
inline constexpr int AnalogOutputCount = 3;
extern TAnalogSignal AnalogSignals[AnalogSignalCount];
extern const std::array<TAnalogSignal *, AnalogSignalCount> AnalogInputs;
extern const std::array<TAnalogSignal *, AnalogOutputCount> AnalogOutputs;

enum TConfigurationState { csNormal, csCreating, csDestroying, csUpdating };

class TConfiguration;
using TConfigurationEvent = std::function<void(TConfiguration *ASender)>;

// The configuration: every parameter of the transmitter, the readings and
// commands used on the line, the program options and the window positions,
// in one fixed catalogue order (the order of the work file's lines). It
// tracks whether its persistent text differs from the last one loaded or
// saved, knows its work file, and reports changes through three events.
//
// The program has one, the global Configuration (see TConfigurationModule);
// tests create as many independent ones as they like.
class TConfiguration {
public:
    // Builds the catalogue with its creation defaults; not modified.
    TConfiguration();
    ~TConfiguration();
    TConfiguration(const TConfiguration &) = delete;
    TConfiguration &operator=(const TConfiguration &) = delete;

    TConfigurationState State() const { return FState; }
    // All parameters in catalogue order.
    const QList<TParameter *> &Parameters() const { return FParameters; }

    // Batch changes: inside the bracket changes only mark the configuration
    // dirty, and UpdateEnd fires OnModifiedChange once. Brackets do not nest.
    void UpdateBegin();
    void UpdateEnd();

    // The lines "name = value" of the parameters that have a value, in
    // catalogue order; temporary ones only when asked for.
    QStringList GetValue(bool AIncludeTemporaryParameters) const;
    // Gives every parameter the value of the first line naming it (the name
    // in any letter case, one blank, "="), and clears every parameter no line
    // names, and every temporary one whatever the lines say. Values that do
    // not parse are collected into one exception ("; CR LF" between
    // messages); the others are taken all the same.
    void SetValue(const QStringList &AStrings);
    // Whether any of the lines names a parameter of the work file, as
    // SetValue reads them: lines that name none make no work file.
    bool NamesAParameter(const QStringList &AStrings) const;

    // Whether the persistent text differs from the snapshot taken at the last
    // load, save or creation. Only false may be set: it takes a new snapshot.
    bool Modified() const;
    void SetModified(bool AValue);

    const QString &FileName() const { return FFileName; }
    void SetFileName(const QString &AFileName);
    // Forgets the work file; the values stay.
    void NewFile();

    // The work file (see WorkFile.cpp). All raise on failure.
    void SaveCopyToFile(const QString &AFileName) const;
    void Save();
    void SaveToFile(const QString &AFileName);
    void LoadFromFile(const QString &AFileName);

    // The unit shown beside input values: °C or °F for a temperature sensor,
    // the linear input's own unit otherwise.
    QString InputMeasureUnit() const;
    // Copies the texts of the selected language into the signal names, the
    // localised value names and the error-code texts.
    void UpdateResources();

    const TConfigurationEvent &OnModifiedChange() const { return FOnModifiedChange; }
    void SetOnModifiedChange(TConfigurationEvent AHandler) { FOnModifiedChange = std::move(AHandler); }
    const TConfigurationEvent &OnFileNameChange() const { return FOnFileNameChange; }
    void SetOnFileNameChange(TConfigurationEvent AHandler) { FOnFileNameChange = std::move(AHandler); }
    const TConfigurationEvent &OnFileLoad() const { return FOnFileLoad; }
    void SetOnFileLoad(TConfigurationEvent AHandler) { FOnFileLoad = std::move(AHandler); }

    // Queries to the transmitter. AddQueryParameter appends the request for
    // AParameter: its symbol alone (a reading) or, for a change, the symbol, a
    // blank and its value. SetQueryElement rebuilds line AnIndex that way.
    void AddQueryParameter(TQuery &AQuery, TParameter *AParameter, bool AnIsChange);
    void SetQueryElement(TQuery &AQuery, qsizetype AnIndex, bool AnIsChange);
    // Each clears AQuery and fills it with the request lines of its kind;
    // some first set the values they send.
    void PrepareLoadTransmitterConfigurationQuery(TQuery &AQuery);
    void PrepareChangeTransmitterConfigurationQuery(TQuery &AQuery);
    void PrepareSetDefaultTransmitterConfigurationQuery(TQuery &AQuery);
    void PrepareOutputSetTramsmitterConfigurationQuery(TQuery &AQuery);
    void PrepareAutoModeTransmitterConfigurationQuery(TQuery &AQuery);
    void PrepareLoadOutputPropertiesTramsmitterConfigurationQuery(TQuery &AQuery);
    void PrepareOutputCalibrationTramsmitterConfigurationQuery(TQuery &AQuery);
    void PrepareOutputMinTramsmitterConfigurationQuery(TQuery &AQuery);
    void PrepareOutputMaxTramsmitterConfigurationQuery(TQuery &AQuery);
    void PreparePVQuery(TQuery &AQuery);
    // Takes the answers that stand in AQuery in place of the requests, all in
    // one update bracket. Accepted lines become empty; the others get their
    // request back and an entry in the returned text, which is empty when
    // every answer was accepted.
    QString TryLoad(TQuery &AQuery, bool AnIsChange);

    // The catalogue, in order.
    TSymbolicParameter *AnalogOutputConfiguration;
    TSymbolicParameter *AnalogInputConfiguration;
    TSymbolicParameter *PointPosition;
    TSymbolicParameter *AnalogInputMeasureUnit;
    TSymbolicParameter *OutputOnError;
    TSymbolicParameter *ManualMode;
    TSymbolicParameter *Language;
    TCodeParameter *ErrorState;
    TNumberParameter *InputLowEq;
    TNumberParameter *InputHighEq;
    TNumberParameter *InputCorrection;
    TNumberParameter *Gradient;
    TNumberParameter *FilterBand;
    TNumberParameter *FilterDepth;
    TNumberParameter *AnalogOutputMin;
    TNumberParameter *AnalogOutputMax;
    TNumberParameter *OutputLowEq;
    TNumberParameter *OutputHighEq;
    TNumberParameter *ManualControl;
    TPVParameter *ProcessValue;
    TNumberParameter *AnalogOutputLow;
    TNumberParameter *AnalogOutputHigh;
    TNumberParameter *AnalogOutputSetValue;
    // The per cent of the output range that Set Output drives to instead of
    // the set value: a check's point, which belongs to no work file. None:
    // the set value decides.
    std::optional<double> OutputPercent;
    TNumberParameter *AnalogOutputReadValueLow;
    TNumberParameter *AnalogOutputReadValueHigh;
    TParameter *Reset;
    TStringParameter *LinearInputMeasureUnit;
    TStringParameter *AnalogOutputMeasureUnit;
    TStringParameter *ComPort;
    TStringParameter *BaudRate;
    TStringParameter *MainFormMaximized;
    TStringParameter *MainFormLeft;
    TStringParameter *MainFormTop;
    TStringParameter *MainFormWidth;
    TStringParameter *MainFormHeight;
    TStringParameter *ConfigurationFormOpen;
    TStringParameter *ConfigurationFormLeft;
    TStringParameter *ConfigurationFormTop;
    TStringParameter *OutputCalibrationFormOpen;
    TStringParameter *OutputCalibrationFormLeft;
    TStringParameter *OutputCalibrationFormTop;
    TStringParameter *OptionsFormOpen;
    TStringParameter *OptionsFormLeft;
    TStringParameter *OptionsFormTop;
    TStringParameter *MonitorFormOpen;
    TStringParameter *MonitorFormLeft;
    TStringParameter *MonitorFormTop;
    TStringParameter *HelpFormOpen;
    TStringParameter *HelpFormLeft;
    TStringParameter *HelpFormTop;
    TStringParameter *HelpFormWidth;
    TStringParameter *HelpFormHeight;
    TStringParameter *HelpFormWebBrowserLocation;
    TStringParameter *AnalogOutputSelectionEnabled;
    TStringParameter *AnalogInputSelectionEnabled;
    TStringParameter *LinearAnalogInputEnabled;
    TStringParameter *ManualModeEnabled;
    TStringParameter *CalibrationEnabled;
    TStringParameter *FineAdjustmentEnabled;
    TStringParameter *CheckNewerVersionEnabled;
    TStringParameter *SuppressCalibrationConfirmation;
    TStringParameter *SuppressFileLoadChangeConfirmation;
    TStringParameter *SuppressTransmitterLoadChangeConfirmation;
    TStringParameter *SuppressDefaultsConfirmation;
    TStringParameter *SuppressInDataAcquisition;
    TStringParameter *UseDOSNames;
    TStringParameter *KeepWorkFile;
    TStringParameter *KeepChanges;
    TStringParameter *WorkFolder;

private:
    friend class TParameter;
    void AddParameter(TParameter *AParameter);
    void RemoveParameter(TParameter *AParameter);
    void ParameterValueChanged(TParameter *AParameter);

    void CreateCatalogue();
    void AddAdjustmentQueryParameters(TQuery &AQuery, bool AnIsChange);
    void LoadCommunicationDefaults();
    void LoadTransmitterDefaults();
    void LoadOutputDefaults();
    void LoadFormDefaults();

    TConfigurationState FState = csCreating;
    QString FFileName;
    QStringList FOriginalValue;
    QList<TParameter *> FParameters;
    // Some value changed since the snapshot; whether the text really differs
    // is decided (and stored back) by Modified().
    mutable bool FModified = false;
    TConfigurationEvent FOnModifiedChange;
    TConfigurationEvent FOnFileNameChange;
    TConfigurationEvent FOnFileLoad;
};

// The program's one configuration, from TConfigurationModule's construction
// to its destruction.
extern TConfiguration *Configuration;

// Creates the global Configuration and destroys it again. main() of every
// program holds one for its whole run; there can be only one at a time.
class TConfigurationModule {
public:
    TConfigurationModule();
    ~TConfigurationModule();
    TConfigurationModule(const TConfigurationModule &) = delete;
    TConfigurationModule &operator=(const TConfigurationModule &) = delete;
};

// Brackets a batch of changes for its scope: UpdateBegin now, UpdateEnd when
// the scope ends, also when an exception leaves it. An error of UpdateEnd
// itself (its handler's) passes on unless another exception is on its way
// already, which then wins.
class TUpdateBracket {
public:
    explicit TUpdateBracket(TConfiguration &AConfiguration);
    ~TUpdateBracket() noexcept(false);
    TUpdateBracket(const TUpdateBracket &) = delete;
    TUpdateBracket &operator=(const TUpdateBracket &) = delete;

private:
    TConfiguration &FConfiguration;
    int FExceptions;
};

// Reads a text file of lines, for the work file: UTF-8 when the bytes are
// valid UTF-8, else Windows-1251 (files of older installations); line breaks
// CR, LF or CR LF. Raises when the file cannot be read.
QStringList ReadTextLines(const QString &AFileName);

// The value of the first of the lines that names AName, as SetValue reads it;
// none when no line names it.
std::optional<QString> LineValue(const QStringList &AStrings, const QString &AName);
