// The catalogue of the program settings: every setting gives back what was
// saved, its default when the file holds none, and its default again for a
// stored value that is malformed or out of range. Users' files of earlier
// versions must keep working, so the file's keys and forms are checked letter
// for letter too. The test's HOME and XDG_CONFIG_HOME are its own.

#include "settings/ProgramSettings.h"

#include <QFile>
#include <QSet>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

using TReferences = QList<TReferenceInstrument>;

// Two instruments, the second with only a name. Round trips and list tests use both; the
// file-format tests use only the first.
const TReferences SomeReferences{{u"Fluke 787"_s, u"SN 1234"_s, u"2027-03-01"_s},
                                 {u"Калибратор"_s, QString(), QString()}};

// Reads the whole settings file as bytes, or returns empty if it cannot be opened, so the exact
// text can be compared, including key escaping and line order.
QByteArray FileText()
{
    QFile file(ProgramSettingsFileName());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces the settings file's content, returning true only if the file opened and every byte was
// written.
bool WriteFileText(const QByteArray &AText)
{
    QFile file(ProgramSettingsFileName());
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(AText) == AText.size();
}

// The file as the program wrote it before the catalogue, and still does.
const QByteArray EarlierFile = "[General]\n"
                               "Monitor%20Trend=true\n"
                               "Monitor%20Trend%20Size=@Size(900 640)\n"
                               "Monitor%20Trend%20Window=2\n"
                               "PV%20Polling%20Interval=5000\n"
                               "Register=postgresql://lab@db/register\n"
                               "Technician=Ivana Petrova\n"
                               "Work%20File=\"/home/ivana/boiler, spare.trs\"\n"
                               "\n"
                               "[Reports]\n"
                               "Company%20Name=Lab Two\n"
                               "Logo=/home/ivana/logo.png\n"
                               "Reference%20Instruments\\1\\Certificate%20Due=2027-03-01\n"
                               "Reference%20Instruments\\1\\Name=Fluke 787\n"
                               "Reference%20Instruments\\1\\Serial%20Number=SN 1234\n"
                               "Reference%20Instruments\\size=1\n"
                               "Tolerance=0.5\n";

} // namespace

class TestSettingsCatalogue : public QObject {
    Q_OBJECT

    // The settings each table has rows for.
    QSet<const TSetting *> FRoundTrips;
    QSet<const TSetting *> FDefaults;
    QSet<const TSetting *> FUnusable;

    // Adds one data row and records its setting in ATable for everySettingHasRows. QTest runs each
    // _data function right before its test, in declaration order, so the sets are filled only if
    // the three tables come before that test.
    void Row(QSet<const TSetting *> &ATable, const char *AName, const TSetting &ASetting, const QVariant &AValue,
             const QString &ASubKey = QString())
    {
        ATable.insert(&ASetting);
        // Every row has a sub-key column. It is empty except in unusableGivesDefault, where it
        // names an entry below the setting's key, such as "/size".
        QTest::newRow(AName) << &ASetting << AValue << ASubKey;
    }

    // The three columns shared by all three tables.
    static void Columns()
    {
        QTest::addColumn<const TSetting *>("setting");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("subKey");
    }

private slots:
    // Runs before every test function and every data row, so defaults and file text never depend
    // on an earlier test.
    void init() { ClearProgramSettings(); }

    // The file is where it always was, for the program and velmorctl alike.
    void fileLocation()
    {
        // Compared with the variable itself, so the check holds wherever the test environment
        // points it.
        QCOMPARE(ProgramSettingsFileName(), qEnvironmentVariable("XDG_CONFIG_HOME") + u"/Velmor/Velmor.conf"_s);
    }

    void roundTrip_data()
    {
        Columns();
        Row(FRoundTrips, "work file", StartupSettings::WorkFile, u"/home/ivana/boiler.trs"_s);
        Row(FRoundTrips, "work file with a comma", StartupSettings::WorkFile, u"/home/ivana/boiler, spare.trs"_s);
        Row(FRoundTrips, "work file in Cyrillic", StartupSettings::WorkFile, u"/home/ивана/котел.trs"_s);
        // One row per offered interval; a valid number that is not offered falls to the default
        // (see "polling not offered").
        for (const int interval : PollingSettings::Intervals)
            Row(FRoundTrips, qPrintable(u"polling every %1 ms"_s.arg(interval)), PollingSettings::Interval, interval);
        Row(FRoundTrips, "trend shown", TrendSettings::Shown, true);
        Row(FRoundTrips, "trend hidden", TrendSettings::Shown, false);
        Row(FRoundTrips, "trend size", TrendSettings::Size, QSize(900, 640));
        // 1 by 1 and LargestSize by LargestSize are the bounds that load back unchanged. A zero
        // width, a negative height and LargestSize + 1 fall to the default.
        Row(FRoundTrips, "trend size smallest", TrendSettings::Size, QSize(1, 1));
        Row(FRoundTrips, "trend size largest", TrendSettings::Size,
            QSize(TrendSettings::LargestSize, TrendSettings::LargestSize));
        // Every window from 0 to WindowCount - 1 loads back; -1 and 4 are in the unusable table.
        for (int window = 0; window < TrendSettings::WindowCount; ++window)
            Row(FRoundTrips, qPrintable(u"trend window %1"_s.arg(window)), TrendSettings::Window, window);
        Row(FRoundTrips, "company", ReportSettings::CompanyName, u"Калибрационна лаборатория"_s);
        // An empty company name round trips, and it equals the default.
        Row(FRoundTrips, "company none", ReportSettings::CompanyName, QString());
        Row(FRoundTrips, "logo", ReportSettings::Logo, u"/home/ivana/logo, small.png"_s);
        Row(FRoundTrips, "reference instruments", ReportSettings::References, QVariant::fromValue(SomeReferences));
        Row(FRoundTrips, "reference instruments none", ReportSettings::References, QVariant::fromValue(TReferences()));
        Row(FRoundTrips, "tolerance", LoopCheckSettings::Tolerance, 0.5);
        Row(FRoundTrips, "tolerance large", LoopCheckSettings::Tolerance, 2.5);
        // A tiny positive tolerance keeps its value; only zero, negatives, infinity and overflow
        // are refused.
        Row(FRoundTrips, "tolerance tiny", LoopCheckSettings::Tolerance, 1e-5);
        // A full URI, with user, port and query, must come back unchanged.
        Row(FRoundTrips, "shared register", RegisterSettings::Register,
            u"postgresql://lab:secret@db:5433/register?sslmode=require"_s);
        Row(FRoundTrips, "technician", RegisterSettings::Technician, u"Ивана Петрова"_s);
    }
    void roundTrip()
    {
        QFETCH(const TSetting *, setting);
        QFETCH(QVariant, value);
        // Goes through the type-erased TSetting interface, so one test function covers settings of
        // every value type.
        setting->SaveValue(value);
        QCOMPARE(setting->LoadValue(), value);
    }

    void defaultWhenAbsent_data()
    {
        Columns();
        Row(FDefaults, "no work file", StartupSettings::WorkFile, QString());
        // An interval of 0 is the default.
        Row(FDefaults, "polling flat out", PollingSettings::Interval, 0);
        Row(FDefaults, "trend hidden", TrendSettings::Shown, false);
        // The default size is an invalid QSize, not a zero size stored as a value.
        Row(FDefaults, "trend size none", TrendSettings::Size, QSize());
        Row(FDefaults, "trend window shortest", TrendSettings::Window, 0);
        Row(FDefaults, "no company", ReportSettings::CompanyName, QString());
        Row(FDefaults, "no logo", ReportSettings::Logo, QString());
        Row(FDefaults, "no reference instruments", ReportSettings::References, QVariant::fromValue(TReferences()));
        // The default tolerance is 0.25, unlike the other numeric defaults, which are zero.
        Row(FDefaults, "tolerance 0.25 %", LoopCheckSettings::Tolerance, 0.25);
        Row(FDefaults, "local register alone", RegisterSettings::Register, QString());
        Row(FDefaults, "computer user as technician", RegisterSettings::Technician, QString());
    }
    void defaultWhenAbsent()
    {
        QFETCH(const TSetting *, setting);
        QFETCH(QVariant, value);
        // Confirms the key is absent first, so the default check really concerns a missing value.
        QVERIFY(!StoredValue(setting->Key()).isValid());
        QCOMPARE(setting->DefaultValue(), value);
        QCOMPARE(setting->LoadValue(), value);
        // Taken out again after a save, it is the default again.
        setting->SaveValue(setting->LoadValue());
        // Remove must delete the key, not store the default, as the next check shows.
        setting->Remove();
        QVERIFY(!StoredValue(setting->Key()).isValid());
        QCOMPARE(setting->LoadValue(), value);
    }

    // Stored values as a hand-edited file gives them to QSettings: text, a
    // list for text with a comma and no quotes, "@Size(w h)" for a size.
    void unusableGivesDefault_data()
    {
        Columns();
        const QVariant list = QStringList{u"a"_s, u"b"_s};
        const QVariant size = QSize(2, 3);
        Row(FUnusable, "work file a list", StartupSettings::WorkFile, list);
        Row(FUnusable, "work file a size", StartupSettings::WorkFile, size);
        Row(FUnusable, "polling not a number", PollingSettings::Interval, u"soon"_s);
        Row(FUnusable, "polling empty", PollingSettings::Interval, u""_s);
        // "1234" is a valid integer, but it is not among the offered intervals.
        Row(FUnusable, "polling not offered", PollingSettings::Interval, u"1234"_s);
        Row(FUnusable, "polling negative", PollingSettings::Interval, u"-500"_s);
        // A fraction is refused, not truncated to 500.
        Row(FUnusable, "polling a fraction", PollingSettings::Interval, u"500.5"_s);
        Row(FUnusable, "polling a size", PollingSettings::Interval, size);
        Row(FUnusable, "trend shown yes", TrendSettings::Shown, u"yes"_s);
        Row(FUnusable, "trend shown a number", TrendSettings::Shown, u"2"_s);
        Row(FUnusable, "trend shown empty", TrendSettings::Shown, u""_s);
        Row(FUnusable, "trend size text", TrendSettings::Size, u"900x640"_s);
        Row(FUnusable, "trend size no width", TrendSettings::Size, QSize(0, 640));
        Row(FUnusable, "trend size negative", TrendSettings::Size, QSize(900, -1));
        Row(FUnusable, "trend size too large", TrendSettings::Size, QSize(TrendSettings::LargestSize + 1, 640));
        // Past the last window with WindowCount windows; "-1" covers the other end.
        Row(FUnusable, "trend window past the last", TrendSettings::Window, u"4"_s);
        Row(FUnusable, "trend window negative", TrendSettings::Window, u"-1"_s);
        Row(FUnusable, "trend window not a number", TrendSettings::Window, u"wide"_s);
        Row(FUnusable, "company a list", ReportSettings::CompanyName, list);
        Row(FUnusable, "logo a size", ReportSettings::Logo, size);
        // The reference list is stored as a QSettings array. These rows write only its size entry,
        // under the key plus "/size".
        Row(FUnusable, "reference count not a number", ReportSettings::References, u"many"_s, u"/size"_s);
        Row(FUnusable, "reference count negative", ReportSettings::References, u"-1"_s, u"/size"_s);
        Row(FUnusable, "reference count too large", ReportSettings::References,
            QString::number(TReferenceInstrumentsSetting::MaxCount + 1), u"/size"_s);
        // A count of 3 with no entries behind it gives the empty default, not three empty
        // instruments.
        Row(FUnusable, "reference entries missing", ReportSettings::References, u"3"_s, u"/size"_s);
        Row(FUnusable, "tolerance not a number", LoopCheckSettings::Tolerance, u"abc"_s);
        // Only a dot is taken as the decimal separator, as in the "0.5" of the earlier file.
        Row(FUnusable, "tolerance with a comma", LoopCheckSettings::Tolerance, u"0,5"_s);
        Row(FUnusable, "tolerance zero", LoopCheckSettings::Tolerance, u"0"_s);
        Row(FUnusable, "tolerance negative", LoopCheckSettings::Tolerance, u"-1"_s);
        Row(FUnusable, "tolerance infinite", LoopCheckSettings::Tolerance, u"inf"_s);
        // 1E400 overflows a double and is refused like "inf".
        Row(FUnusable, "tolerance beyond double", LoopCheckSettings::Tolerance, u"1E400"_s);
        Row(FUnusable, "tolerance empty", LoopCheckSettings::Tolerance, u""_s);
        Row(FUnusable, "register a list", RegisterSettings::Register, list);
        Row(FUnusable, "technician a size", RegisterSettings::Technician, size);
    }
    void unusableGivesDefault()
    {
        QFETCH(const TSetting *, setting);
        QFETCH(QVariant, value);
        QFETCH(QString, subKey);
        // Writes under the raw key, past SaveValue and its checks, the way a hand-edited file
        // would.
        SetStoredValue(setting->Key() + subKey, value);
        QCOMPARE(setting->LoadValue(), setting->DefaultValue());
    }

    // Every setting of the catalogue has rows in every table, and every key
    // is its own.
    void everySettingHasRows()
    {
        QSet<QString> keys;
        // Each catalogue setting must have rows in all three tables and a key that no other
        // setting uses.
        for (const TSetting *setting : ProgramSettingsCatalogue()) {
            QVERIFY2(FRoundTrips.contains(setting), qPrintable(setting->Key()));
            QVERIFY2(FDefaults.contains(setting), qPrintable(setting->Key()));
            QVERIFY2(FUnusable.contains(setting), qPrintable(setting->Key()));
            QVERIFY2(!keys.contains(setting->Key()), qPrintable(setting->Key()));
            keys.insert(setting->Key());
        }
        // The reverse direction: no table has a row for a setting outside the catalogue.
        const QSet<const TSetting *> all(ProgramSettingsCatalogue().begin(), ProgramSettingsCatalogue().end());
        QVERIFY((FRoundTrips | FDefaults | FUnusable).subtract(all).isEmpty());
    }

    void technicianWithoutBlanks()
    {
        // Save trims the surrounding blanks before storing, and Load trims a hand-edited value
        // too.
        RegisterSettings::Technician.Save(u"  Georgi "_s);
        QCOMPARE(StoredValue(RegisterSettings::Technician.Key()), QVariant(u"Georgi"_s));
        SetStoredValue(RegisterSettings::Technician.Key(), u" Georgi  "_s);
        QCOMPARE(RegisterSettings::Technician.Load(), u"Georgi"_s);
    }

    // A list keeps its order; an entry without any text is no instrument.
    void referencesLeaveOutEmptyEntries()
    {
        // The empty middle entry is dropped, and the two others keep their order.
        ReportSettings::References.Save({SomeReferences.at(0), {}, SomeReferences.at(1)});
        QCOMPARE(ReportSettings::References.Load(), SomeReferences);
    }

    void reportSettingsTogether()
    {
        // With nothing stored, the combined load equals a default-constructed TReportSettings.
        QCOMPARE(LoadReportSettings(), TReportSettings());
        // The tolerance saved with the report settings is the value LoopCheckSettings::Tolerance
        // reads, as the last check shows.
        const TReportSettings stored{u"Завод ООД"_s, u"/tmp/logo.png"_s, 0.1, SomeReferences};
        SaveReportSettings(stored);
        QCOMPARE(LoadReportSettings(), stored);
        QCOMPARE(LoopCheckSettings::Tolerance.Load(), 0.1);
    }

    // The file the catalogue writes, key for key and form for form as the
    // program wrote it before.
    void writesTheFileAsBefore()
    {
        // The comparison is byte for byte, so any change to a key's spelling, a value's form or
        // the set of keys written shows up here.
        TrendSettings::Shown.Save(true);
        TrendSettings::Size.Save(QSize(900, 640));
        TrendSettings::Window.Save(2);
        PollingSettings::Interval.Save(5000);
        RegisterSettings::Register.Save(u"postgresql://lab@db/register"_s);
        RegisterSettings::Technician.Save(u"Ivana Petrova"_s);
        StartupSettings::WorkFile.Save(u"/home/ivana/boiler, spare.trs"_s);
        // A single instrument, matching the one array entry in the earlier file.
        SaveReportSettings({u"Lab Two"_s, u"/home/ivana/logo.png"_s, 0.5, {SomeReferences.first()}});
        QCOMPARE(FileText(), EarlierFile);
    }

    // A file written by an earlier version reads as it was meant.
    void readsTheFileOfEarlierVersions()
    {
        // The file is written directly, with no save through the catalogue, so only the loading
        // side is tested.
        QVERIFY(WriteFileText(EarlierFile));
        QCOMPARE(TrendSettings::Shown.Load(), true);
        QCOMPARE(TrendSettings::Size.Load(), QSize(900, 640));
        QCOMPARE(TrendSettings::Window.Load(), 2);
        QCOMPARE(PollingSettings::Interval.Load(), 5000);
        QCOMPARE(RegisterSettings::Register.Load(), u"postgresql://lab@db/register"_s);
        QCOMPARE(RegisterSettings::Technician.Load(), u"Ivana Petrova"_s);
        QCOMPARE(StartupSettings::WorkFile.Load(), u"/home/ivana/boiler, spare.trs"_s);
        const TReportSettings expected{u"Lab Two"_s, u"/home/ivana/logo.png"_s, 0.5, {SomeReferences.first()}};
        QCOMPARE(LoadReportSettings(), expected);
    }
};

QTEST_GUILESS_MAIN(TestSettingsCatalogue)
#include "tst_settingscatalogue.moc"
