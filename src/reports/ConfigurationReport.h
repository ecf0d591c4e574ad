#pragma once

#include "reports/ReportDocument.h"

#include <QDateTime>

class TConfiguration;

// One row of the configuration report: a setting, its value with its unit,
// the factory default, and whether the value differs from that default.
struct TReportRow {
    QString Name;
    QString Value;
    QString Default;
    bool Differs = false;
};

// The transmitter's settings and the program's output and line settings of
// AConfiguration, in the selected language, in the order of the windows.
QList<TReportRow> ConfigurationRows(const TConfiguration &AConfiguration);

// What the report's head names.
struct TReportHeading {
    QString Tag;
    QString WorkFile;
    QDateTime Date;
    QString CompanyName;
    QString LogoFile;
};

// The whole configuration as a document in the selected language, the values
// that differ from the factory defaults marked.
TReportDocument ConfigurationReportDocument(const TConfiguration &AConfiguration, const TReportHeading &AHeading);
