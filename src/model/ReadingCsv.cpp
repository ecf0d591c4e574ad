#include "model/ReadingCsv.h"

#include <QRegularExpression>

QString CsvField(const QString &AText)
{
    static const QRegularExpression NeedsQuotes(QStringLiteral("[,\"\r\n]"));
    if (!AText.contains(NeedsQuotes))
        return AText;
    return QLatin1Char('"') + QString(AText).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

QString CsvLine(const QStringList &AFields)
{
    QStringList fields;
    for (const QString &field : AFields)
        fields << CsvField(field);
    return fields.join(QLatin1Char(',')) + QLatin1Char('\n');
}

QString ReadingTimeText(const QDateTime &ATime)
{
    return ATime.toString(Qt::ISODateWithMs);
}
