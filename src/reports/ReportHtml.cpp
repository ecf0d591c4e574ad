/*
 * Builds the rich-text pieces the documents are put together from: escaped text, the document
 * head, name/value and grid tables, and configuration values and ranges as a person reads them.
 * Table cells and DocumentHead's lines go in unescaped, so plain text must pass through Html
 * first. The head only refers to the logo by LogoName; the picture itself reaches the document
 * separately under that name.
 */
#include "reports/ReportHtml.h"

#include "model/Configuration.h"
#include "reports/LoopCheck.h"
#include "base/MainTools.h"
#include "base/NumberText.h"

#include <QImageReader>

// toHtmlEscaped turns &, <, > and " into entities, so a company name such as "A&B" shows as typed
// instead of being read as markup.
QString Html(const QString &AText)
{
    return AText.toHtmlEscaped();
}

QString DocumentHead(const QString &ACompanyName, const QImage &ALogo, const QString &ATitle,
                     const QStringList &ALines)
{
    QString head = QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\"><tr><td>");
    if (!ACompanyName.isEmpty())
        head += QStringLiteral("<p style=\"font-size: 12pt; font-weight: bold;\">%1</p>").arg(Html(ACompanyName));
    head += QStringLiteral("<h1>%1</h1>").arg(Html(ATitle));
    for (const QString &line : ALines)
        head += QStringLiteral("<p>%1</p>").arg(line);
    head += QStringLiteral("</td>");
    if (!ALogo.isNull()) {
        // At most 20 mm high and 60 mm wide (rich text counts 96 units to
        // the inch), whatever the picture's own size.
        const QSize shown = ALogo.size().scaled(227, 76, Qt::KeepAspectRatio);
        // The width and height attributes fix the shown size: a 1000×200 logo fits the 227×76 box
        // by its width and shows as 227×45.
        head += QStringLiteral("<td align=\"right\" valign=\"top\"><img src=\"%1\" width=\"%2\" height=\"%3\"></td>")
                    .arg(LogoName)
                    .arg(shown.width())
                    .arg(shown.height());
    }
    head += QStringLiteral("</tr></table>");
    return head;
}

QImage LoadLogo(const QString &AFileName)
{
    if (AFileName.isEmpty())
        return QImage();
    // A huge picture is made smaller first: the PDF keeps every pixel, and
    // 300 dots per inch is plenty for 20 mm.
    const QImage image = QImageReader(AFileName).read();
    // 240 pixels over 20 mm is about 305 dots per inch, so a 1200×600 picture becomes 480×240. A
    // failed read gives a null image of height 0, which passes through unchanged, and the head
    // then shows no logo.
    constexpr int Height = 240;
    return image.height() > Height ? image.scaledToHeight(Height, Qt::SmoothTransformation) : image;
}

QString FieldTable(const QList<std::pair<QString, QString>> &ARows)
{
    // The two-argument arg fills both markers in one pass, so a "%2" inside a name is not replaced
    // by the value.
    QString table = QStringLiteral("<table cellspacing=\"0\" cellpadding=\"2\">");
    // The empty column keeps the values off the longest name.
    for (const auto &[name, value] : ARows)
        table += QStringLiteral("<tr><td><b>%1</b></td><td width=\"16\"></td><td>%2</td></tr>").arg(name, value);
    return table + QStringLiteral("</table>");
}

QString GridTable(const QStringList &AHeader, const QList<QStringList> &ARows, const QList<int> &ANumberColumns)
{
    QString table = QStringLiteral("<table class=\"grid\" width=\"100%\" cellspacing=\"0\"><tr>");
    for (const QString &cell : AHeader)
        table += QStringLiteral("<th>%1</th>").arg(cell);
    table += QStringLiteral("</tr>");
    for (const QStringList &row : ARows) {
        table += QStringLiteral("<tr>");
        // Each row emits only the cells it has, so a row shorter than the header leaves its last
        // columns out; ANumberColumns counts columns from 0.
        for (int column = 0; column < row.size(); ++column)
            table += ANumberColumns.contains(column) ? QStringLiteral("<td class=\"number\">%1</td>").arg(row.at(column))
                                                     : QStringLiteral("<td>%1</td>").arg(row.at(column));
        table += QStringLiteral("</tr>");
    }
    return table + QStringLiteral("</table>");
}

QString ValueText(const TParameter &AParameter, const QString &AUnit)
{
    if (!AParameter.IsSetValue())
        return QStringLiteral("—");
    const QString value = AParameter.Value();
    // A set value with empty text stays empty and gets no unit; otherwise "12.5" and "mA" give
    // "12.5 mA".
    return AUnit.isEmpty() || value.isEmpty() ? value : value + QLatin1Char(' ') + AUnit;
}

QString ValueText(const TSymbolicParameter &AParameter)
{
    return AParameter.IsSetValue() ? AParameter.SymbolicValueName() : QStringLiteral("—");
}

QString InputUnit(const TConfiguration &AConfiguration)
{
    try {
        return AConfiguration.InputMeasureUnit();
    } catch (const EParameter &) {
        return QString();
    }
}

QString RangeText(const QString &ALow, const QString &AHigh, const QString &AUnit)
{
    const QString none = QStringLiteral("—");
    // Only both ends missing collapse to one dash; a single missing end still shows, as in "— … 20
    // mA".
    if (ALow == none && AHigh == none)
        return none;
    const QString range = ALow + QStringLiteral(" … ") + AHigh;
    return AUnit.isEmpty() ? range : range + QLatin1Char(' ') + AUnit;
}

QString InputRangeText(const TConfiguration &AConfiguration)
{
    const TAnalogSignal &input = *AnalogInputs.at(AConfiguration.AnalogInputConfiguration->Index());
    const QString unit = InputUnit(AConfiguration);
    // A linear input shows the configured input limits; a sensor shows its fixed limits, converted
    // only when the unit is "°F", and under any other unit the Celsius numbers are shown as they
    // are.
    if (!input.FixedRange())
        return RangeText(ValueText(*AConfiguration.InputLowEq), ValueText(*AConfiguration.InputHighEq), unit);
    // Sensors' ranges are kept in °C.
    const auto converted = [&unit](double ACelsius) {
        return NumberToText(unit == QStringLiteral("°F") ? CelsiusToFahrenheit(ACelsius) : ACelsius);
    };
    return RangeText(converted(input.Min()), converted(input.Max()), unit);
}

QString OutputRangeText(const TConfiguration &AConfiguration)
{
    if (!AConfiguration.AnalogOutputConfiguration->IsSetValue())
        return QStringLiteral("—");
    const TOutputRange range = OutputRangeOf(AConfiguration.AnalogOutputConfiguration->Value());
    return RangeText(NumberToText(range.Low), NumberToText(range.High), range.Unit);
}

QString ConversionRangeText(const TConfiguration &AConfiguration)
{
    return RangeText(ValueText(*AConfiguration.OutputLowEq), ValueText(*AConfiguration.OutputHighEq),
                     InputUnit(AConfiguration));
}
