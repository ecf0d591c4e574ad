/*
 * Turns reading values into CSV fields and lines and gives the time column. Every field of a line
 * passes through the same formula guard and quoting.
 */
#include "model/ReadingCsv.h"

#include <QRegularExpression>

QString CsvField(const QString &AText)
{
    static const QRegularExpression FormulaStart(QStringLiteral("^[=+\\-@\t\r]"));
    static const QRegularExpression Number(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)([eE][+-]?\\d+)?$"));
    static const QRegularExpression NeedsQuotes(QStringLiteral("[,\"\r\n]"));
    QString text = AText;
    // A lone "-" (no value) is text to a spreadsheet, as is any one character.
    if (text.size() > 1 && text.contains(FormulaStart) && !text.contains(Number))
        text.prepend(QLatin1Char('\''));
    // The apostrophe comes first, so a guarded field that also holds a comma is quoted with it
    // inside.
    if (!text.contains(NeedsQuotes))
        return text;
    return QLatin1Char('"') + text.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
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
