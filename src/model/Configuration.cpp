/*
 * Builds the program's configuration: a table of analog signal types, the catalogue of named
 * parameters in a TConfiguration, and their start values. It also reads and writes the
 * configuration as "Name = value" lines. FParameters is the list of parameters; AddParameter
 * refuses duplicates and name conflicts, and the destructor deletes the whole list. Change
 * tracking compares the current non-temporary lines with a snapshot that SetModified(false) takes,
 * and UpdateBegin/UpdateEnd, wrapped by TUpdateBracket, hold notifications back during a batch of
 * changes and send one at its end. UpdateResources copies the selected language's texts into the
 * signals, the symbolic values and the error codes. A single global Configuration is created and
 * deleted by TConfigurationModule.
 */
#include "model/Configuration.h"

#include "l10n/Resources.h"
#include "model/TextTools.h"

#include <QHash>

#include <exception>

// Names are empty until UpdateResources copies in the selected language.
TAnalogSignal AnalogSignals[AnalogSignalCount] = {
    TAnalogSignal::CreateFixedConfiguration(QString(), -200, 850, QStringLiteral("pt100")),
    TAnalogSignal::CreateFixedConfiguration(QString(), -100, 600, QStringLiteral("pt1000")),
    TAnalogSignal::CreateFixedConfiguration(QString(), -50, 150, QStringLiteral("ptc1")),
    TAnalogSignal::CreateFixedConfiguration(QString(), -50, 150, QStringLiteral("ptc2")),
    TAnalogSignal::CreateFixedConfiguration(QString(), 200, 1800, QStringLiteral("t.c.b")),
    TAnalogSignal::CreateFixedConfiguration(QString(), -20, 600, QStringLiteral("t.c.e")),
    TAnalogSignal::CreateFixedConfiguration(QString(), -20, 1000, QStringLiteral("t.c.j")),
    TAnalogSignal::CreateFixedConfiguration(QString(), -20, 1300, QStringLiteral("t.c.k")),
    TAnalogSignal::CreateFixedConfiguration(QString(), -20, 1200, QStringLiteral("t.c.n")),
    TAnalogSignal::CreateFixedConfiguration(QString(), 0, 1700, QStringLiteral("t.c.r")),
    TAnalogSignal::CreateFixedConfiguration(QString(), 0, 1700, QStringLiteral("t.c.s")),
    TAnalogSignal::CreateFixedConfiguration(QString(), -40, 400, QStringLiteral("t.c.t")),
    TAnalogSignal::CreateLinearConfiguration(QString(), QStringLiteral("u")),
    TAnalogSignal::CreateLinearConfiguration(QString(), QStringLiteral("u.0.10")),
    TAnalogSignal::CreateLinearConfiguration(QString(), QStringLiteral("u.450")),
    TAnalogSignal::CreateLinearConfiguration(QString(), QStringLiteral("i.0.20")),
    TAnalogSignal::CreateLinearConfiguration(QString(), QStringLiteral("i.4.20")),
    TAnalogSignal::CreateLinearConfiguration(QString(), QStringLiteral("i.0.1")),
    TAnalogSignal::CreateLinearConfiguration(QString(), QStringLiteral("i.0.5")),
    TAnalogSignal::CreateLinearConfiguration(QString(), QStringLiteral("i.1.5")),
    TAnalogSignal::CreateLinearConfiguration(QString(), QStringLiteral("r.0.1k")),
    TAnalogSignal::CreateLinearConfiguration(QString(), QStringLiteral("ch1.0")),
    TAnalogSignal::CreateLinearConfiguration(QString(), QStringLiteral("ch1.1")),
    TAnalogSignal::CreateLinearConfiguration(QString(), QStringLiteral("ch2.0")),
    TAnalogSignal::CreateLinearConfiguration(QString(), QStringLiteral("ch2.1")),
};

// Every signal, in table order, so that the index of an input-type value is also its index into
// AnalogSignals; InputMeasureUnit relies on this.
const std::array<TAnalogSignal *, AnalogSignalCount> AnalogInputs = {
    &AnalogSignals[0],  &AnalogSignals[1],  &AnalogSignals[2],  &AnalogSignals[3],  &AnalogSignals[4],
    &AnalogSignals[5],  &AnalogSignals[6],  &AnalogSignals[7],  &AnalogSignals[8],  &AnalogSignals[9],
    &AnalogSignals[10], &AnalogSignals[11], &AnalogSignals[12], &AnalogSignals[13], &AnalogSignals[14],
    &AnalogSignals[15], &AnalogSignals[16], &AnalogSignals[17], &AnalogSignals[18], &AnalogSignals[19],
    &AnalogSignals[20], &AnalogSignals[21], &AnalogSignals[22], &AnalogSignals[23], &AnalogSignals[24]};

// Only three signals can be outputs: entries 13, 15 and 16 (u.0.10, i.0.20, i.4.20).
// UpdateResources names the output values by position, so this order must match the order in which
// CreateCatalogue adds them.
const std::array<TAnalogSignal *, AnalogOutputCount> AnalogOutputs = {
    &AnalogSignals[13], &AnalogSignals[15], &AnalogSignals[16]};

namespace {

// Parallel to AnalogSignals by index; UpdateResources gives signal i the text of entry i, so both
// tables must keep the same order and length.
QString *const AnalogSignalTexts[AnalogSignalCount] = {
    &ConfigurationUnit_AnalogSignal_Pt100,           &ConfigurationUnit_AnalogSignal_Pt1000,
    &ConfigurationUnit_AnalogSignal_PTC1k,           &ConfigurationUnit_AnalogSignal_PTC2k,
    &ConfigurationUnit_AnalogSignal_TC_B,            &ConfigurationUnit_AnalogSignal_TC_E,
    &ConfigurationUnit_AnalogSignal_TC_J,            &ConfigurationUnit_AnalogSignal_TC_K,
    &ConfigurationUnit_AnalogSignal_TC_N,            &ConfigurationUnit_AnalogSignal_TC_R,
    &ConfigurationUnit_AnalogSignal_TC_S,            &ConfigurationUnit_AnalogSignal_TC_T,
    &ConfigurationUnit_AnalogSignal_Linear_0_100_mV, &ConfigurationUnit_AnalogSignal_Linear_0_10_V,
    &ConfigurationUnit_AnalogSignal_Linear_0_450_V,  &ConfigurationUnit_AnalogSignal_Linear_0_20_mA,
    &ConfigurationUnit_AnalogSignal_Linear_4_20_mA,  &ConfigurationUnit_AnalogSignal_Linear_0_1_mA,
    &ConfigurationUnit_AnalogSignal_Linear_0_5_mA,   &ConfigurationUnit_AnalogSignal_Linear_1_5_mA,
    &ConfigurationUnit_AnalogSignal_Linear_0_1_kOhm, &ConfigurationUnit_AnalogSignal_Channel1_0_100,
    &ConfigurationUnit_AnalogSignal_Channel1_20_100, &ConfigurationUnit_AnalogSignal_Channel2_0_100,
    &ConfigurationUnit_AnalogSignal_Channel2_20_100};

// The error codes with the texts of their briefing and meaning.
struct TCodeTexts {
    int Number;
    // Pointers rather than copies, so each use reads the resource string's current text, which is
    // how UpdateResources picks up a new language.
    QString *Briefing;
    QString *Meaning;
};
// The numbers must be distinct, because UpdateResources finds each value again by its number.
const TCodeTexts ErrorCodeTexts[] = {
    {-1, &ConfigurationUnit_ErrorCode_bM1, &ConfigurationUnit_ErrorCode_mM1},
    {0, &ConfigurationUnit_ErrorCode_b0, &ConfigurationUnit_ErrorCode_b0},
    {1, &ConfigurationUnit_ErrorCode_b1, &ConfigurationUnit_ErrorCode_m1},
    {2, &ConfigurationUnit_ErrorCode_b2, &ConfigurationUnit_ErrorCode_m2},
    {3, &ConfigurationUnit_ErrorCode_b3, &ConfigurationUnit_ErrorCode_m3},
};

// Temporary parameters are left out of GetValue(false), and therefore out of the saved lines and
// the modification check. SetValue clears them instead of reading them.
enum TPersistence { Persistent, Temporary };

template <class T>
T *NewParameter(TConfiguration *AConfiguration, const char *AName, const char *ASymbol = "",
                TPersistence APersistence = Persistent)
{
    // Names and symbols are given as Latin-1 literals; a parameter made without a symbol gets an
    // empty one.
    T *parameter = new T(AConfiguration, QString::fromLatin1(AName), QString::fromLatin1(ASymbol));
    parameter->SetIsTemporary(APersistence == Temporary);
    return parameter;
}

// Each pair is a display name and the symbol that the parameter's value uses.
void AddValues(TSymbolicParameter *AParameter, std::initializer_list<std::pair<QString, const char *>> AValues)
{
    for (const auto &[name, symbol] : AValues)
        AParameter->AddValue(std::make_unique<TSymbolicValue>(name, QString::fromLatin1(symbol)));
}

} // namespace

TConfiguration::TConfiguration()
{
    try {
        // The catalogue must come first, because each Load step dereferences the parameter
        // pointers that CreateCatalogue sets.
        CreateCatalogue();
        LoadCommunicationDefaults();
        LoadTransmitterDefaults();
        LoadOutputDefaults();
        LoadFormDefaults();
    } catch (...) {
        // The destroying state makes RemoveParameter return at once while the list is deleted. The
        // exception is then rethrown, so no half-built configuration is left behind.
        FState = csDestroying;
        qDeleteAll(FParameters);
        throw;
    }
    // From here on, changes notify the listener.
    FState = csNormal;
    // If setting the defaults marked the configuration as modified, this takes the defaults as the
    // original value, so a new configuration starts unmodified.
    SetModified(false);
}

TConfiguration::~TConfiguration()
{
    // While the parameters are deleted, RemoveParameter ignores every call, so the list is not
    // changed as it is being walked.
    FState = csDestroying;
    qDeleteAll(FParameters);
    FParameters.clear();
    FState = csNormal;
}

// Parameter names must be unique, or AddParameter throws. AddParameter appends at the end, so the
// creation order here is also the order of the lines that GetValue writes.
void TConfiguration::CreateCatalogue()
{
    AnalogOutputConfiguration = NewParameter<TSymbolicParameter>(this, "Output Type", "out");
    // The values are added in AnalogOutputs order, so value i stands for AnalogOutputs[i].
    for (const TAnalogSignal *signal : AnalogOutputs)
        AnalogOutputConfiguration->AddValue(signal->CreateValue());
    // Same order as AnalogInputs, so the value index is the signal index.
    AnalogInputConfiguration = NewParameter<TSymbolicParameter>(this, "Input Type", "inp");
    for (const TAnalogSignal *signal : AnalogInputs)
        AnalogInputConfiguration->AddValue(signal->CreateValue());
    PointPosition = NewParameter<TSymbolicParameter>(this, "Point Position", "pnt");
    AddValues(PointPosition, {{QStringLiteral("x 1"), "0"},
                              {QStringLiteral("x 0.1"), "1"},
                              {QStringLiteral("x 0.01"), "2"},
                              {QStringLiteral("x 0.001"), "3"}});
    AnalogInputMeasureUnit = NewParameter<TSymbolicParameter>(this, "Analog Input Measure Unit", "unit");
    AddValues(AnalogInputMeasureUnit, {{QStringLiteral("°C"), "c"}, {QStringLiteral("°F"), "f"}});
    OutputOnError = NewParameter<TSymbolicParameter>(this, "Output On Error", "o.er");
    AddValues(OutputOnError,
              {{ConfigurationUnit_OutputOnError_Below, "low"}, {ConfigurationUnit_OutputOnError_Above, "high"}});
    // Manual mode is a state of the transmitter on the line, not a saved setting, so it is
    // Temporary.
    ManualMode = NewParameter<TSymbolicParameter>(this, "Manual Mode", "manual", Temporary);
    AddValues(ManualMode, {{QStringLiteral("Yes"), "yes"}, {QStringLiteral("No"), "no"}});
    Language = NewParameter<TSymbolicParameter>(this, "Language");
    AddValues(Language, {{Language_EN, "english"}, {Language_BG, "bulgarian"}});
    // One code value for each entry of ErrorCodeTexts, with the texts of the moment they are
    // created.
    ErrorState = NewParameter<TCodeParameter>(this, "Error State", "error");
    for (const TCodeTexts &code : ErrorCodeTexts)
        ErrorState->AddCode(std::make_unique<TCodeValue>(code.Number, *code.Briefing, *code.Meaning));
    InputLowEq = NewParameter<TNumberParameter>(this, "Input Low Equivalent", "i.lo");
    InputHighEq = NewParameter<TNumberParameter>(this, "Input High Equivalent", "i.hi");
    InputCorrection = NewParameter<TNumberParameter>(this, "Input Correction", "i.cor");
    Gradient = NewParameter<TNumberParameter>(this, "Gradient", "grad");
    FilterBand = NewParameter<TNumberParameter>(this, "Filter Band", "f.b");
    FilterDepth = NewParameter<TNumberParameter>(this, "Filter Depth", "f.t");
    // The output limits and manual control are live transmitter states too, and are not saved.
    AnalogOutputMin = NewParameter<TNumberParameter>(this, "Analog Output Min", "min", Temporary);
    AnalogOutputMax = NewParameter<TNumberParameter>(this, "Analog Output Max", "max", Temporary);
    OutputLowEq = NewParameter<TNumberParameter>(this, "Output Low Equivalent", "o.lo");
    OutputHighEq = NewParameter<TNumberParameter>(this, "Output High Equivalent", "o.hi");
    ManualControl = NewParameter<TNumberParameter>(this, "Manual Control", "mc", Temporary);
    ProcessValue = NewParameter<TPVParameter>(this, "Process Value", "p.v", Temporary);
    AnalogOutputLow = NewParameter<TNumberParameter>(this, "Analog Output Low");
    AnalogOutputHigh = NewParameter<TNumberParameter>(this, "Analog Output High");
    AnalogOutputSetValue = NewParameter<TNumberParameter>(this, "Analog Output Set Value");
    AnalogOutputReadValueLow = NewParameter<TNumberParameter>(this, "Analog Output Low Read Value", "", Temporary);
    AnalogOutputReadValueHigh = NewParameter<TNumberParameter>(this, "Analog Output High Read Value", "", Temporary);
    Reset = NewParameter<TParameter>(this, "Reset", "reset");
    LinearInputMeasureUnit = NewParameter<TStringParameter>(this, "Linear Input Measure Unit");
    AnalogOutputMeasureUnit = NewParameter<TStringParameter>(this, "Analog Output Measure Unit");
    ComPort = NewParameter<TStringParameter>(this, "Communication Port");
    BaudRate = NewParameter<TStringParameter>(this, "Baud Rate");
    MainFormMaximized = NewParameter<TStringParameter>(this, "MainForm Maximized");
    MainFormLeft = NewParameter<TStringParameter>(this, "MainForm Left");
    MainFormTop = NewParameter<TStringParameter>(this, "MainForm Top");
    MainFormWidth = NewParameter<TStringParameter>(this, "MainForm Width");
    MainFormHeight = NewParameter<TStringParameter>(this, "MainForm Height");
    ConfigurationFormOpen = NewParameter<TStringParameter>(this, "ConfigurationForm Open");
    ConfigurationFormLeft = NewParameter<TStringParameter>(this, "ConfigurationForm Left");
    ConfigurationFormTop = NewParameter<TStringParameter>(this, "ConfigurationForm Top");
    OutputCalibrationFormOpen = NewParameter<TStringParameter>(this, "OutputCalibrationForm Open");
    OutputCalibrationFormLeft = NewParameter<TStringParameter>(this, "OutputCalibrationForm Left");
    OutputCalibrationFormTop = NewParameter<TStringParameter>(this, "OutputCalibrationForm Top");
    OptionsFormOpen = NewParameter<TStringParameter>(this, "OptionsForm Open");
    OptionsFormLeft = NewParameter<TStringParameter>(this, "OptionsForm Left");
    OptionsFormTop = NewParameter<TStringParameter>(this, "OptionsForm Top");
    MonitorFormOpen = NewParameter<TStringParameter>(this, "MonitorForm Open");
    MonitorFormLeft = NewParameter<TStringParameter>(this, "MonitorForm Left");
    MonitorFormTop = NewParameter<TStringParameter>(this, "MonitorForm Top");
    HelpFormOpen = NewParameter<TStringParameter>(this, "HelpForm Open");
    HelpFormLeft = NewParameter<TStringParameter>(this, "HelpForm Left");
    HelpFormTop = NewParameter<TStringParameter>(this, "HelpForm Top");
    HelpFormWidth = NewParameter<TStringParameter>(this, "HelpForm Width");
    HelpFormHeight = NewParameter<TStringParameter>(this, "HelpForm Height");
    HelpFormWebBrowserLocation = NewParameter<TStringParameter>(this, "HelpForm BrowserLocation");
    AnalogOutputSelectionEnabled = NewParameter<TStringParameter>(this, "Analog Output Selection Enabled");
    AnalogInputSelectionEnabled = NewParameter<TStringParameter>(this, "Analog Input Selection Enabled");
    LinearAnalogInputEnabled = NewParameter<TStringParameter>(this, "Linear Analog Input Enabled");
    ManualModeEnabled = NewParameter<TStringParameter>(this, "Manual Mode Enabled");
    CalibrationEnabled = NewParameter<TStringParameter>(this, "Calibration Enabled");
    FineAdjustmentEnabled = NewParameter<TStringParameter>(this, "FineAdjustment Enabled");
    CheckNewerVersionEnabled = NewParameter<TStringParameter>(this, "CheckNewerVersion Enabled");
    SuppressCalibrationConfirmation = NewParameter<TStringParameter>(this, "Suppress Calibration Confirmation");
    SuppressFileLoadChangeConfirmation =
        NewParameter<TStringParameter>(this, "Suppress FileLoad Change Confirmation");
    SuppressTransmitterLoadChangeConfirmation =
        NewParameter<TStringParameter>(this, "Suppress TransmitterLoad Change Confirmation");
    SuppressDefaultsConfirmation = NewParameter<TStringParameter>(this, "Suppress Defaults Confirmation");
    SuppressInDataAcquisition = NewParameter<TStringParameter>(this, "Suppress In Data Acquisition");
    UseDOSNames = NewParameter<TStringParameter>(this, "Use DOS Names");
    KeepWorkFile = NewParameter<TStringParameter>(this, "Keep Work File");
    KeepChanges = NewParameter<TStringParameter>(this, "Keep Changes");
    WorkFolder = NewParameter<TStringParameter>(this, "Work Folder");
}

// --- Creation defaults

void TConfiguration::LoadCommunicationDefaults()
{
    // The port and the baud rate start without a value: the user picks them.
}

void TConfiguration::LoadTransmitterDefaults()
{
    // Symbolic parameters are set by the symbols given in CreateCatalogue: "i.4.20" is one of the
    // three output signals, and "pt100" is the first input.
    AnalogOutputConfiguration->SetValue(QStringLiteral("i.4.20"));
    AnalogInputConfiguration->SetValue(QStringLiteral("pt100"));
    PointPosition->SetValue(QStringLiteral("0"));
    AnalogInputMeasureUnit->SetValue(QStringLiteral("c"));
    OutputOnError->SetValue(QStringLiteral("low"));
    InputLowEq->SetValue(QStringLiteral("0"));
    InputHighEq->SetValue(QStringLiteral("100"));
    InputCorrection->SetValue(QStringLiteral("0"));
    Gradient->SetValue(QStringLiteral("0"));
    FilterBand->SetValue(QStringLiteral("10"));
    FilterDepth->SetValue(QStringLiteral("30"));
    OutputLowEq->SetValue(QStringLiteral("0"));
    OutputHighEq->SetValue(QStringLiteral("400"));
    LinearInputMeasureUnit->SetValue(QString());
}

void TConfiguration::LoadOutputDefaults()
{
    // Matches the default 4–20 mA output type: low 4, high 20, and the set value starting at the
    // low end.
    AnalogOutputMeasureUnit->SetValue(QStringLiteral("mA"));
    AnalogOutputLow->SetValue(QStringLiteral("4"));
    AnalogOutputHigh->SetValue(QStringLiteral("20"));
    AnalogOutputSetValue->SetValue(QStringLiteral("4"));
}

void TConfiguration::LoadFormDefaults()
{
    Language->SetValue(LanguageID[0]);
    // Left without a value, so GetValue writes no line for it.
    AnalogOutputSelectionEnabled->ClearValue();
    AnalogInputSelectionEnabled->SetYes();
    CheckNewerVersionEnabled->SetYes();
    SuppressInDataAcquisition->SetYes();
}

// --- Registration and change tracking

void TConfiguration::AddParameter(TParameter *AParameter)
{
    // Refused during destruction, when the list is being deleted.
    if (FState == csDestroying)
        throw Exception(QStringLiteral("Adding Parameter %1 in Destroying state. ").arg(AParameter->Name()));
    // Checked against every registered parameter: the same object twice, or another parameter with
    // an identical name, throws before anything is appended.
    for (const TParameter *parameter : std::as_const(FParameters)) {
        if (parameter == AParameter)
            throw Exception(QStringLiteral("Dublicate Parameter %1").arg(AParameter->Name()));
        if (parameter->Name() == AParameter->Name())
            throw Exception(QStringLiteral("Name Conflict: %1").arg(AParameter->Name()));
    }
    FParameters.append(AParameter);
}

void TConfiguration::RemoveParameter(TParameter *AParameter)
{
    // During destruction the whole list is deleted at once, so single removals are ignored.
    if (FState == csDestroying)
        return;
    // A parameter that was never registered, or was already removed, throws.
    if (!FParameters.removeOne(AParameter))
        throw Exception(QStringLiteral("Could not find parameter %1").arg(AParameter->Name()));
}

void TConfiguration::ParameterValueChanged(TParameter *)
{
    // The flag is set in every state; during creation or an update only the notification waits,
    // and UpdateEnd sends it.
    FModified = true;
    // Modified() compares real values, so a value set back to its original gives no notification:
    // "10" to "20" notifies, "20" back to "10" does not.
    if (FState != csCreating && FState != csUpdating && Modified() && FOnModifiedChange)
        FOnModifiedChange(this);
}

void TConfiguration::UpdateBegin()
{
    // Only from the normal state: updates cannot nest, and cannot start during creation or
    // destruction.
    if (FState != csNormal)
        throw Exception(QStringLiteral("Configuration State must be \"Normal\""));
    FState = csUpdating;
}

void TConfiguration::UpdateEnd()
{
    if (FState != csUpdating)
        throw Exception(QStringLiteral("Configuration State must be \"Updating\""));
    // One notification at the end of a batch, whether or not anything changed.
    FState = csNormal;
    if (FOnModifiedChange)
        FOnModifiedChange(this);
}

TUpdateBracket::TUpdateBracket(TConfiguration &AConfiguration)
    : FConfiguration(AConfiguration), FExceptions(std::uncaught_exceptions())
{
    FConfiguration.UpdateBegin();
}

TUpdateBracket::~TUpdateBracket() noexcept(false)
{
    // A normal exit: a failure of UpdateEnd is thrown out of the destructor, which noexcept(false)
    // allows.
    if (std::uncaught_exceptions() == FExceptions) {
        FConfiguration.UpdateEnd();
        return;
    }
    // During unwinding a second exception would end the program through std::terminate, so a
    // failure here is swallowed.
    try {
        FConfiguration.UpdateEnd();
    } catch (...) {
        // The exception already leaving the bracket tells what went wrong.
    }
}

bool TConfiguration::Modified() const
{
    // A cleared flag means no change since the snapshot, so no lines need to be built.
    if (!FModified)
        return false;
    // The flag only says that something was set. Comparing the non-temporary lines with the
    // snapshot settles it, and the result is cached in the flag, which must be mutable for a const
    // method to write it.
    FModified = GetValue(false) != FOriginalValue;
    return FModified;
}

void TConfiguration::SetModified(bool AValue)
{
    // Only clearing is allowed: "modified" can only come from a real change.
    if (AValue)
        throw Exception(QStringLiteral("Could not set modified to true"));
    if (!FModified)
        return;
    // The current lines become the original value that later checks compare with.
    FOriginalValue = GetValue(false);
    FModified = false;
    if (FOnModifiedChange)
        FOnModifiedChange(this);
}

// --- Name/value lines

QStringList TConfiguration::GetValue(bool AIncludeTemporaryParameters) const
{
    QStringList lines;
    for (const TParameter *parameter : FParameters)
        if (parameter->IsSetValue() && (AIncludeTemporaryParameters || !parameter->IsTemporary()))
            lines.append(parameter->Name() + QLatin1String(" = ") + parameter->Value());
    return lines;
}

namespace {

// The index of the first line for each key: the text before the line's first
// "=", compared without regard to letter case.
QHash<QString, qsizetype> FirstLines(const QStringList &AStrings)
{
    QHash<QString, qsizetype> firstLine;
    for (qsizetype i = 0; i < AStrings.size(); ++i) {
        // Only the first "=" splits key from value, so a value may itself contain "="; lines with
        // no "=" are skipped.
        const qsizetype equals = AStrings[i].indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        const QString key = AStrings[i].left(equals).toCaseFolded();
        // When a key appears twice, the first line wins.
        if (!firstLine.contains(key))
            firstLine.insert(key, i);
    }
    return firstLine;
}

// A parameter's key: its name and one blank.
QString Key(const QString &AName)
{
    // The trailing blank matches the " = " that GetValue writes. "Filter Band = 10" has the key
    // "filter band ", while "Filter Band=10" gives "filter band" and matches no parameter.
    return AName + QLatin1Char(' ');
}

// The value is all that follows the "=" right after the key.
QString ValueAfter(const QString &AKey, const QString &ALine)
{
    // Skips the key and the "=". For the key "Filter Band " (12 characters), mid(13) of "Filter
    // Band = 10" is " 10", which trims to "10".
    return TrimBlanks(ALine.mid(AKey.size() + 1));
}

} // namespace

// Returns nullopt only when no line has the key; a line with the key and nothing after "=" gives
// an empty value.
std::optional<QString> LineValue(const QStringList &AStrings, const QString &AName)
{
    const QString key = Key(AName);
    const QHash<QString, qsizetype> firstLine = FirstLines(AStrings);
    const auto found = firstLine.constFind(key.toCaseFolded());
    if (found == firstLine.cend())
        return std::nullopt;
    return ValueAfter(key, AStrings[*found]);
}

bool TConfiguration::NamesAParameter(const QStringList &AStrings) const
{
    // True when any line names any parameter, temporary ones included, whether or not its value is
    // valid.
    const QHash<QString, qsizetype> firstLine = FirstLines(AStrings);
    for (const TParameter *parameter : FParameters)
        if (firstLine.contains(Key(parameter->Name()).toCaseFolded()))
            return true;
    return false;
}

void TConfiguration::SetValue(const QStringList &AStrings)
{
    const QHash<QString, qsizetype> firstLine = FirstLines(AStrings);

    // Bad values are collected rather than thrown at once, so one bad line does not stop the
    // others from being read.
    QString errors;
    {
        // The bracket is closed before the errors are thrown, so UpdateEnd runs and sends its
        // single notification even when some values failed.
        TUpdateBracket bracket(*this);
        for (TParameter *parameter : std::as_const(FParameters)) {
            const QString key = Key(parameter->Name());
            const auto found = firstLine.constFind(key.toCaseFolded());
            // Temporary values are states of the transmitter on the line
            // (manual mode, process value, ...): a line naming one, as a
            // hand-edited file may have, must not pass for such a state.
            if (found == firstLine.cend() || parameter->IsTemporary()) {
                // A parameter with no line is cleared, not kept: the lines replace the whole
                // configuration instead of merging into it.
                parameter->ClearValue();
                continue;
            }
            try {
                parameter->SetValue(ValueAfter(key, AStrings[*found]));
            } catch (const Exception &e) {
                // The messages are joined with ";" and a line break, one for each parameter that
                // failed.
                if (!errors.isEmpty())
                    errors += QLatin1String(";\r\n");
                errors += e.Message();
            }
        }
    }
    if (!errors.isEmpty())
        throw Exception(errors);
}

// --- File name, units, language

void TConfiguration::SetFileName(const QString &AFileName)
{
    // Setting the same name again notifies nobody.
    if (AFileName == FFileName)
        return;
    FFileName = AFileName;
    if (FOnFileNameChange)
        FOnFileNameChange(this);
}

void TConfiguration::NewFile()
{
    // An empty name stands for a new file that has no name yet.
    SetFileName(QString());
}

QString TConfiguration::InputMeasureUnit() const
{
    // A fixed-range signal takes its unit from the °C/°F choice; a linear one takes the free-text
    // unit the user entered.
    if (AnalogInputs.at(AnalogInputConfiguration->Index())->FixedRange())
        return AnalogInputMeasureUnit->SymbolicValueName();
    return LinearInputMeasureUnit->Value();
}

void TConfiguration::UpdateResources()
{
    // The signals are named first, because the next two loops copy their names from the signals.
    for (int i = 0; i < AnalogSignalCount; ++i)
        AnalogSignals[i].SetName(*AnalogSignalTexts[i]);
    for (int i = 0; i < AnalogOutputCount; ++i)
        AnalogOutputConfiguration->SymbolicValue(i)->SetName(AnalogOutputs[i]->Name());
    for (int i = 0; i < AnalogSignalCount; ++i)
        AnalogInputConfiguration->SymbolicValue(i)->SetName(AnalogInputs[i]->Name());
    // By position, in the order AddValues gave them in CreateCatalogue: below first, then above.
    OutputOnError->SymbolicValue(0)->SetName(ConfigurationUnit_OutputOnError_Below);
    OutputOnError->SymbolicValue(1)->SetName(ConfigurationUnit_OutputOnError_Above);
    Language->SymbolicValue(0)->SetName(Language_EN);
    Language->SymbolicValue(1)->SetName(Language_BG);
    for (const TCodeTexts &code : ErrorCodeTexts) {
        // Found by number, so the codes here must match those that CreateCatalogue added.
        TCodeValue *value = ErrorState->CodeValue(code.Number);
        value->SetBriefing(*code.Briefing);
        value->SetMeaning(*code.Meaning);
    }
}

// --- The global configuration

TConfiguration *Configuration = nullptr;

TConfigurationModule::TConfigurationModule()
{
    // Only one module at a time may create the global configuration.
    if (Configuration)
        throw Exception(QStringLiteral("The configuration exists already"));
    Configuration = new TConfiguration;
}

TConfigurationModule::~TConfigurationModule()
{
    delete Configuration;
    // Reset so that a later module can create a new one.
    Configuration = nullptr;
}
