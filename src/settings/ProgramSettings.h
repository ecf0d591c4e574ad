#pragma once

// The catalogue of the program's own settings: what the program and velmorctl
// keep per user, apart from any work file, in ~/.config/Velmor/Velmor.conf
// (QSettings in the native format, organisation and application "Velmor"
// whichever program runs). Nothing but this catalogue opens that file or
// spells one of its keys.
//
// Each setting names its key as QSettings spells it (a group, "/", the name:
// "Reports/Tolerance"; the file writes a blank as %20), its default and the
// values it takes. Load() gives the default for a value that is absent,
// malformed or out of range; Save() stores the value given. The keys and the
// stored forms are those of earlier versions, so that users' files keep
// working: never change one. A new setting goes into the group of its area
// below and into ProgramSettingsCatalogue(), and gets rows in the tables of
// tests/settings/tst_settingscatalogue.cpp.

#include <QList>
#include <QSize>
#include <QString>
#include <QVariant>

#include <array>
#include <functional>
#include <optional>

// What every setting is, whatever its type: the catalogue's list and its test
// reach them all through this.
class TSetting {
public:
    explicit TSetting(QString AKey) : FKey(std::move(AKey)) {}
    TSetting(const TSetting &) = delete;
    TSetting &operator=(const TSetting &) = delete;
    virtual ~TSetting() = default;

    const QString &Key() const { return FKey; }
    // The setting's value in a QVariant of its type.
    virtual QVariant DefaultValue() const = 0;
    virtual QVariant LoadValue() const = 0;
    virtual void SaveValue(const QVariant &AValue) const = 0;
    // Takes the setting out of the file: it reads as its default then.
    void Remove() const;

private:
    QString FKey;
};

// The stored value of AKey as QSettings reads it (none when absent), and
// storing one as it is: the catalogue's own access, and for tests of the
// stored form (a malformed value written by hand). The program goes through
// the settings below.
QVariant StoredValue(const QString &AKey);
void SetStoredValue(const QString &AKey, const QVariant &AValue);
// Forgets every program setting: tests start from none.
void ClearProgramSettings();
// The settings file's path.
QString ProgramSettingsFileName();

// A setting held in one value of the file.
template <typename T>
class TValueSetting final : public TSetting {
public:
    // The value a stored one stands for; nothing for one that is malformed or
    // out of range.
    using TRead = std::function<std::optional<T>(const QVariant &AStored)>;
    // What is stored for a value.
    using TWrite = std::function<QVariant(const T &AValue)>;

    TValueSetting(QString AKey, T ADefault, TRead ARead, TWrite AWrite)
        : TSetting(std::move(AKey)), FDefault(std::move(ADefault)), FRead(std::move(ARead)),
          FWrite(std::move(AWrite))
    {
    }

    const T &Default() const { return FDefault; }
    T Load() const { return FRead(StoredValue(Key())).value_or(FDefault); }
    void Save(const T &AValue) const { SetStoredValue(Key(), FWrite(AValue)); }

    QVariant DefaultValue() const override { return QVariant::fromValue(FDefault); }
    QVariant LoadValue() const override { return QVariant::fromValue(Load()); }
    void SaveValue(const QVariant &AValue) const override { Save(AValue.value<T>()); }

private:
    T FDefault;
    TRead FRead;
    TWrite FWrite;
};

// A reference instrument of a loop check, as the technician typed it.
struct TReferenceInstrument {
    QString Name;
    QString SerialNumber;
    QString CertificateDue;

    bool operator==(const TReferenceInstrument &) const = default;
};

// A list of reference instruments, a QSettings array: "<key>/size" and
// "<key>/1/Name", "<key>/1/Serial Number", "<key>/1/Certificate Due", ...
// At most MaxCount entries; a larger or malformed size reads as no list, an
// entry without any text is left out.
class TReferenceInstrumentsSetting final : public TSetting {
public:
    static constexpr int MaxCount = 1000;

    using TSetting::TSetting;
    QList<TReferenceInstrument> Default() const { return {}; }
    QList<TReferenceInstrument> Load() const;
    void Save(const QList<TReferenceInstrument> &AInstruments) const;

    QVariant DefaultValue() const override { return QVariant::fromValue(Default()); }
    QVariant LoadValue() const override { return QVariant::fromValue(Load()); }
    void SaveValue(const QVariant &AValue) const override { Save(AValue.value<QList<TReferenceInstrument>>()); }
};

// Start-up.
namespace StartupSettings {
// "Work File": the work file open when the first copy of the program last
// ended (kept only while the work file's option "Keep Work File" is on). Any
// text; none by default.
extern const TValueSetting<QString> WorkFile;
} // namespace StartupSettings

// Polling of the process value.
namespace PollingSettings {
// The rates at which the process value can be polled: the time from the
// start of one reading to the start of the next, in ms. 0 reads flat out, the
// next reading right after the last.
inline constexpr std::array<int, 6> Intervals{0, 500, 1000, 2000, 5000, 10000};
// "PV Polling Interval": the chosen one of Intervals; flat out (0) by default.
extern const TValueSetting<int> Interval;
} // namespace PollingSettings

// The monitor window's trend.
namespace TrendSettings {
// As many time windows as the trend offers (TTrendModel::Windows, 1 min to 8 h).
inline constexpr int WindowCount = 4;
// The largest width or height of a window (Qt's QWIDGETSIZE_MAX).
inline constexpr int LargestSize = 16777215;
// "Monitor Trend": whether the monitor shows its trend ("true", "false");
// not by default.
extern const TValueSetting<bool> Shown;
// "Monitor Trend Size": the monitor window's size while the trend is shown,
// width and height 1 to LargestSize; none (an invalid QSize) by default, and
// the window grows by the trend's height.
extern const TValueSetting<QSize> Size;
// "Monitor Trend Window": the time window shown, its index 0 to
// WindowCount - 1; the shortest (0) by default.
extern const TValueSetting<int> Window;
} // namespace TrendSettings

// What certificates and reports take from the program settings (never from a
// work file: they belong to the company and its instruments, not to a
// transmitter), group "Reports".
namespace ReportSettings {
// "Reports/Company Name": any text; none by default.
extern const TValueSetting<QString> CompanyName;
// "Reports/Logo": a picture's path; none (no logo) by default.
extern const TValueSetting<QString> Logo;
// "Reports/Reference Instruments": none by default.
extern const TReferenceInstrumentsSetting References;
} // namespace ReportSettings

// The loop check; its setting lives in the group "Reports".
namespace LoopCheckSettings {
inline constexpr double DefaultTolerance = 0.25; // % of span
// "Reports/Tolerance": the tolerance last used, in % of span, as number text
// (the same in every locale), above 0; DefaultTolerance by default.
extern const TValueSetting<double> Tolerance;
} // namespace LoopCheckSettings

// The device register.
namespace RegisterSettings {
// "Register": the plant's shared register, a PostgreSQL URI; none (the local
// register alone) by default. Any text: the register names a malformed URI
// when it opens it, and the settings dialog checks what is typed.
extern const TValueSetting<QString> Register;
// "Technician": the name recorded as technician, without surrounding blanks;
// none by default (the computer user stands in).
extern const TValueSetting<QString> Technician;
} // namespace RegisterSettings

// Every setting above, group by group.
const QList<const TSetting *> &ProgramSettingsCatalogue();

// The report settings together, as the settings dialog edits them.
struct TReportSettings {
    static constexpr double DefaultTolerance = LoopCheckSettings::DefaultTolerance;

    QString CompanyName;
    QString LogoFile; // empty: no logo
    double Tolerance = DefaultTolerance;
    QList<TReferenceInstrument> References;

    bool operator==(const TReportSettings &) const = default;
};
TReportSettings LoadReportSettings();
void SaveReportSettings(const TReportSettings &AReportSettings);
