/*
 * Implements the settings catalogue on one QSettings file, opened afresh for every access. Each
 * TValueSetting pairs its key with a read function, which turns the stored QVariant into a value
 * or nothing, and a write function, which gives the stored form; Load falls back to the default
 * whenever reading gives nothing. The readers below check the QVariant's type before converting,
 * so a stored form of the wrong kind reads as absent. Reference instruments are kept as a
 * QSettings array under their key. The catalogue lists every setting object, and the report
 * settings load and save as one group.
 */
#include "settings/ProgramSettings.h"

#include "base/NumberText.h"

#include <QSettings>

#include <algorithm>

namespace {

// The settings file: the same for the program and velmorctl, whatever the
// application's name.
QSettings SettingsFile()
{
    // Fixed organisation and application names, so every program built on this opens the same file
    // whatever its own application name.
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Velmor"),
                     QStringLiteral("Velmor"));
}

// The stored forms. QSettings reads every value of the file as text, except
// the forms it writes for other types ("@Size(640 480)"), and a list for text
// with a comma that it did not write itself.

std::optional<QString> ReadText(const QVariant &AStored)
{
    // A QSize form or a list read back from text with a comma is not a QString, so it reads as
    // absent and the setting gets its default.
    if (AStored.typeId() != QMetaType::QString)
        return std::nullopt;
    return AStored.toString();
}

QVariant WriteText(const QString &AValue)
{
    return AValue;
}

std::optional<QString> ReadTrimmedText(const QVariant &AStored)
{
    const std::optional<QString> text = ReadText(AStored);
    return text ? std::optional(text->trimmed()) : std::nullopt;
}

QVariant WriteTrimmedText(const QString &AValue)
{
    return AValue.trimmed();
}

// "true" or "false", as QSettings writes a bool.
std::optional<bool> ReadFlag(const QVariant &AStored)
{
    // Takes both a bool QVariant and its text, compared without case: "TRUE" reads true, while "1"
    // or "yes" read as nothing, giving the default.
    if (AStored.typeId() == QMetaType::Bool)
        return AStored.toBool();
    const std::optional<QString> text = ReadText(AStored);
    if (text && text->compare(QLatin1StringView("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (text && text->compare(QLatin1StringView("false"), Qt::CaseInsensitive) == 0)
        return false;
    return std::nullopt;
}

QVariant WriteFlag(const bool &AValue)
{
    return AValue;
}

// A whole number that AValid accepts.
template <typename TValid>
TValueSetting<int>::TRead ReadWhole(TValid AValid)
{
    return [AValid](const QVariant &AStored) -> std::optional<int> {
        // Only text or an int is converted; the whole text must be a number and AValid must accept
        // it. Example for Interval: "1000" reads 1000, "750" is not one of Intervals and "abc" is
        // no number, so both give 0.
        if (AStored.typeId() != QMetaType::QString && AStored.typeId() != QMetaType::Int)
            return std::nullopt;
        bool isNumber = false;
        const int value = AStored.toInt(&isNumber);
        return isNumber && AValid(value) ? std::optional(value) : std::nullopt;
    };
}

QVariant WriteWhole(const int &AValue)
{
    return AValue;
}

std::optional<QSize> ReadSize(const QVariant &AStored)
{
    if (AStored.typeId() != QMetaType::QSize)
        return std::nullopt;
    const QSize size = AStored.toSize();
    // Example: "@Size(640 480)" reads as 640 by 480; a width of 0 fails, and the invalid default
    // QSize is used.
    const auto inRange = [](int ALength) { return ALength >= 1 && ALength <= TrendSettings::LargestSize; };
    return inRange(size.width()) && inRange(size.height()) ? std::optional(size) : std::nullopt;
}

QVariant WriteSize(const QSize &AValue)
{
    return AValue;
}

// Number text above 0.
std::optional<double> ReadPositiveNumber(const QVariant &AStored)
{
    const std::optional<double> number = TextToNumber(AStored.toString());
    // Zero, negatives and text that is no number read as nothing, so Tolerance falls back to
    // DefaultTolerance.
    return number && *number > 0 ? number : std::nullopt;
}

// Number text, so that the file reads the same in every locale.
QVariant WriteNumber(const double &AValue)
{
    return NumberToText(AValue);
}

// Names inside each entry of the reference instrument array.
const QString SizeKey = QStringLiteral("size");
const QString NameKey = QStringLiteral("Name");
const QString SerialKey = QStringLiteral("Serial Number");
const QString DueKey = QStringLiteral("Certificate Due");

} // namespace

void TSetting::Remove() const
{
    QSettings settings = SettingsFile();
    // QSettings::remove also drops every key below FKey, so for the reference instruments the size
    // and all entries go.
    settings.remove(FKey);
}

QVariant StoredValue(const QString &AKey)
{
    // An absent key gives an invalid QVariant, which every reader above turns into nothing, so the
    // default applies.
    return SettingsFile().value(AKey);
}

void SetStoredValue(const QString &AKey, const QVariant &AValue)
{
    QSettings settings = SettingsFile();
    settings.setValue(AKey, AValue);
}

void ClearProgramSettings()
{
    QSettings settings = SettingsFile();
    settings.clear();
}

QString ProgramSettingsFileName()
{
    return SettingsFile().fileName();
}

QList<TReferenceInstrument> TReferenceInstrumentsSetting::Load() const
{
    QSettings settings = SettingsFile();
    bool isNumber = false;
    // The size is read with a success flag, so text that is no number is told apart from 0.
    // Example: size "1001" exceeds MaxCount and gives the default, an empty list.
    const int count = settings.value(Key() + QLatin1Char('/') + SizeKey).toInt(&isNumber);
    if (!isNumber || count < 0 || count > MaxCount)
        return Default();
    QList<TReferenceInstrument> result;
    settings.beginReadArray(Key());
    for (int i = 0; i < count; ++i) {
        settings.setArrayIndex(i);
        const auto Text = [&settings](const QString &AName) {
            // A field that is absent or not text reads as empty.
            return ReadText(settings.value(AName)).value_or(QString());
        };
        const TReferenceInstrument instrument{Text(NameKey), Text(SerialKey), Text(DueKey)};
        // An entry whose three fields are all empty is dropped, so a size of 3 with an empty
        // second entry loads two instruments.
        if (instrument != TReferenceInstrument())
            result.append(instrument);
    }
    settings.endArray();
    return result;
}

void TReferenceInstrumentsSetting::Save(const QList<TReferenceInstrument> &AInstruments) const
{
    QSettings settings = SettingsFile();
    // The size written is the list's, so Load reads back exactly these entries.
    settings.beginWriteArray(Key(), int(AInstruments.size()));
    for (int i = 0; i < AInstruments.size(); ++i) {
        settings.setArrayIndex(i);
        const TReferenceInstrument &instrument = AInstruments.at(i);
        settings.setValue(NameKey, instrument.Name);
        settings.setValue(SerialKey, instrument.SerialNumber);
        settings.setValue(DueKey, instrument.CertificateDue);
    }
    settings.endArray();
}

namespace StartupSettings {
const TValueSetting<QString> WorkFile(QStringLiteral("Work File"), QString(), ReadText, WriteText);
} // namespace StartupSettings

namespace PollingSettings {
// Only one of the listed rates is accepted; any other number reads as 0.
const TValueSetting<int> Interval(QStringLiteral("PV Polling Interval"), 0, ReadWhole([](int AValue) {
                                      return std::find(Intervals.begin(), Intervals.end(), AValue) != Intervals.end();
                                  }),
                                  WriteWhole);
} // namespace PollingSettings

namespace TrendSettings {
const TValueSetting<bool> Shown(QStringLiteral("Monitor Trend"), false, ReadFlag, WriteFlag);
const TValueSetting<QSize> Size(QStringLiteral("Monitor Trend Size"), QSize(), ReadSize, WriteSize);
const TValueSetting<int> Window(QStringLiteral("Monitor Trend Window"), 0,
                                ReadWhole([](int AValue) { return AValue >= 0 && AValue < WindowCount; }),
                                WriteWhole);
} // namespace TrendSettings

namespace ReportSettings {
const TValueSetting<QString> CompanyName(QStringLiteral("Reports/Company Name"), QString(), ReadText, WriteText);
const TValueSetting<QString> Logo(QStringLiteral("Reports/Logo"), QString(), ReadText, WriteText);
const TReferenceInstrumentsSetting References(QStringLiteral("Reports/Reference Instruments"));
} // namespace ReportSettings

namespace LoopCheckSettings {
const TValueSetting<double> Tolerance(QStringLiteral("Reports/Tolerance"), DefaultTolerance, ReadPositiveNumber,
                                      WriteNumber);
} // namespace LoopCheckSettings

namespace RegisterSettings {
const TValueSetting<QString> Register(QStringLiteral("Register"), QString(), ReadText, WriteText);
// Trimmed on both read and write, so a name typed with blanks around it is stored and loaded
// without them.
const TValueSetting<QString> Technician(QStringLiteral("Technician"), QString(), ReadTrimmedText, WriteTrimmedText);
} // namespace RegisterSettings

const QList<const TSetting *> &ProgramSettingsCatalogue()
{
    // A function-local static, built on the first call; it holds pointers to the setting objects
    // defined above.
    static const QList<const TSetting *> catalogue{
        &StartupSettings::WorkFile,
        &PollingSettings::Interval,
        &TrendSettings::Shown,
        &TrendSettings::Size,
        &TrendSettings::Window,
        &ReportSettings::CompanyName,
        &ReportSettings::Logo,
        &ReportSettings::References,
        &LoopCheckSettings::Tolerance,
        &RegisterSettings::Register,
        &RegisterSettings::Technician,
    };
    return catalogue;
}

TReportSettings LoadReportSettings()
{
    // The braces follow the order of TReportSettings' fields: company name, logo file, tolerance,
    // references.
    return {ReportSettings::CompanyName.Load(), ReportSettings::Logo.Load(), LoopCheckSettings::Tolerance.Load(),
            ReportSettings::References.Load()};
}

void SaveReportSettings(const TReportSettings &AReportSettings)
{
    // Each setting opens and writes the file on its own; there is no single write for the group.
    ReportSettings::CompanyName.Save(AReportSettings.CompanyName);
    ReportSettings::Logo.Save(AReportSettings.LogoFile);
    LoopCheckSettings::Tolerance.Save(AReportSettings.Tolerance);
    ReportSettings::References.Save(AReportSettings.References);
}
