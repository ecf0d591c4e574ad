#pragma once

#include <QList>
#include <QSettings>
#include <QString>

// A reference instrument of a loop check, as the technician typed it.
struct TReferenceInstrument {
    QString Name;
    QString SerialNumber;
    QString CertificateDue;

    bool operator==(const TReferenceInstrument &) const = default;
};

// What certificates and reports take from the program settings (never from a
// work file: they belong to the company and its instruments, not to a
// transmitter).
struct TReportSettings {
    static constexpr double DefaultTolerance = 0.25; // % of span

    QString CompanyName;
    QString LogoFile; // empty: no logo
    double Tolerance = DefaultTolerance;
    QList<TReferenceInstrument> References;

    bool operator==(const TReportSettings &) const = default;
};

// Reads the report settings; a missing or unusable tolerance (not a number,
// not above zero) gives the default.
TReportSettings LoadReportSettings(QSettings &ASettings);
void SaveReportSettings(QSettings &ASettings, const TReportSettings &AReportSettings);
