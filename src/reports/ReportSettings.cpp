/*
 * Reads and writes the report settings in one QSettings group, with the reference instruments as
 * an array of name, serial number and due-date entries. Loading starts from the struct's defaults,
 * so missing keys give empty texts, no instruments and the default tolerance.
 */
#include "reports/ReportSettings.h"

#include "model/NumberText.h"

namespace {

const QString GroupKey = QStringLiteral("Reports");
const QString CompanyKey = QStringLiteral("Company Name");
const QString LogoKey = QStringLiteral("Logo");
const QString ToleranceKey = QStringLiteral("Tolerance");
const QString ReferencesKey = QStringLiteral("Reference Instruments");
const QString NameKey = QStringLiteral("Name");
const QString SerialKey = QStringLiteral("Serial Number");
const QString DueKey = QStringLiteral("Certificate Due");

} // namespace

TReportSettings LoadReportSettings(QSettings &ASettings)
{
    TReportSettings result;
    ASettings.beginGroup(GroupKey);
    result.CompanyName = ASettings.value(CompanyKey).toString();
    result.LogoFile = ASettings.value(LogoKey).toString();
    // The tolerance is stored as number text; "0", "-1" or "abc" all leave the default of 0.25 in
    // place.
    const std::optional<double> tolerance = TextToNumber(ASettings.value(ToleranceKey).toString());
    if (tolerance && *tolerance > 0)
        result.Tolerance = *tolerance;
    // beginReadArray returns the stored entry count, 0 when there is no array, and each entry is
    // read after setArrayIndex selects it.
    const int count = ASettings.beginReadArray(ReferencesKey);
    for (int i = 0; i < count; ++i) {
        ASettings.setArrayIndex(i);
        result.References.append({ASettings.value(NameKey).toString(), ASettings.value(SerialKey).toString(),
                                  ASettings.value(DueKey).toString()});
    }
    ASettings.endArray();
    ASettings.endGroup();
    return result;
}

void SaveReportSettings(QSettings &ASettings, const TReportSettings &AReportSettings)
{
    ASettings.beginGroup(GroupKey);
    ASettings.setValue(CompanyKey, AReportSettings.CompanyName);
    ASettings.setValue(LogoKey, AReportSettings.LogoFile);
    // Number text, so that the file reads the same in every locale.
    ASettings.setValue(ToleranceKey, NumberToText(AReportSettings.Tolerance));
    // The size written here is what beginReadArray gives back on loading; endArray and endGroup
    // must follow in this order so that later keys land outside the group.
    ASettings.beginWriteArray(ReferencesKey, int(AReportSettings.References.size()));
    for (int i = 0; i < AReportSettings.References.size(); ++i) {
        ASettings.setArrayIndex(i);
        const TReferenceInstrument &reference = AReportSettings.References.at(i);
        ASettings.setValue(NameKey, reference.Name);
        ASettings.setValue(SerialKey, reference.SerialNumber);
        ASettings.setValue(DueKey, reference.CertificateDue);
    }
    ASettings.endArray();
    ASettings.endGroup();
}
