#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

class TConfiguration;
class TParameter;
class TSymbolicParameter;
class TReportDocument;

// Pieces of the documents' rich text, shared by the certificate and the
// configuration report.

// AText made safe for rich text.
QString Html(const QString &AText);

// The head of a document: the company's name and logo, the title, and the
// lines under it (already rich text). A null ALogo shows none.
QString DocumentHead(const QString &ACompanyName, const QImage &ALogo, const QString &ATitle,
                     const QStringList &ALines);
// The logo named AFileName; a null image when there is none or it cannot be
// read (the document is made without it).
QImage LoadLogo(const QString &AFileName);
// Where DocumentHead's logo comes from.
inline const QString LogoName = QStringLiteral("logo");

// A table of two columns, a name and a value per row (rich text each).
QString FieldTable(const QList<std::pair<QString, QString>> &ARows);
// A table with a header row; ANumberColumns are right-aligned.
QString GridTable(const QStringList &AHeader, const QList<QStringList> &ARows, const QList<int> &ANumberColumns);

// The configuration's values as a person reads them: the value text and the
// unit, or "—" for a parameter without a value (a work file may lack lines).
QString ValueText(const TParameter &AParameter, const QString &AUnit = QString());
QString ValueText(const TSymbolicParameter &AParameter);
// The unit of input values, empty when the work file does not say.
QString InputUnit(const TConfiguration &AConfiguration);
// The input range the transmitter measures: the sensor's fixed range (in the
// selected unit) or the linear input's limits, with the unit.
QString InputRangeText(const TConfiguration &AConfiguration);
// The range of the output type in its unit ("4 … 20 mA").
QString OutputRangeText(const TConfiguration &AConfiguration);
// The process values at minimum and maximum output, with the input unit.
QString ConversionRangeText(const TConfiguration &AConfiguration);
// A range "low … high unit".
QString RangeText(const QString &ALow, const QString &AHigh, const QString &AUnit);
