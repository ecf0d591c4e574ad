#include "ReportHtml.h"

#include "Configuration.h"
#include "LoopCheck.h"
#include "MainTools.h"
#include "NumberText.h"

#include <QImageReader>

QString Html(const QString &AText)
{
    return AText.toHtmlEscaped();
}

QString PlainCaption(const QString &ACaption)
{
    QString caption = ACaption;
    caption.replace(QLatin1String("&&"), QLatin1String("\x01"));
    caption.remove(QLatin1Char('&'));
    caption.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return caption;
}

QString DocumentHead(const QString &ACompanyName, bool AHasLogo, const QString &ATitle, const QStringList &ALines)
{
    QString head = QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\"><tr><td>");
    if (!ACompanyName.isEmpty())
        head += QStringLiteral("<p style=\"font-size: 12pt; font-weight: bold;\">%1</p>").arg(Html(ACompanyName));
    head += QStringLiteral("<h1>%1</h1>").arg(Html(ATitle));
    for (const QString &line : ALines)
        head += QStringLiteral("<p>%1</p>").arg(line);
    head += QStringLiteral("</td>");
    if (AHasLogo)
        head += QStringLiteral("<td align=\"right\" valign=\"top\"><img src=\"%1\"></td>").arg(LogoName);
    head += QStringLiteral("</tr></table>");
    return head;
}

QImage LoadLogo(const QString &AFileName)
{
    if (AFileName.isEmpty())
        return QImage();
    QImageReader reader(AFileName);
    QImage image = reader.read();
    if (image.isNull())
        return image;
    // About 2.5 cm high at the PDF's 300 dots per inch.
    constexpr int Height = 300;
    return image.height() > Height ? image.scaledToHeight(Height, Qt::SmoothTransformation) : image;
}

QString FieldTable(const QList<std::pair<QString, QString>> &ARows)
{
    QString table = QStringLiteral("<table cellspacing=\"0\" cellpadding=\"2\">");
    for (const auto &[name, value] : ARows)
        table += QStringLiteral("<tr><td style=\"padding-right: 12pt;\"><b>%1</b></td><td>%2</td></tr>").arg(name, value);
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
        for (int column = 0; column < row.size(); ++column)
            table += ANumberColumns.contains(column) ? QStringLiteral("<td class=\"number\">%1</td>").arg(row.at(column))
                                                     : QStringLiteral("<td>%1</td>").arg(row.at(column));
        table += QStringLiteral("</tr>");
    }
    return table + QStringLiteral("</table>");
}

QString ValueWithUnit(double AValue, const QString &AUnit)
{
    const QString number = NumberToText(AValue);
    return AUnit.isEmpty() ? number : number + QLatin1Char(' ') + AUnit;
}

QString RangeText(double ALow, double AHigh, const QString &AUnit)
{
    return NumberToText(ALow) + QStringLiteral(" … ") + ValueWithUnit(AHigh, AUnit);
}

QString InputRangeText(const TConfiguration &AConfiguration)
{
    const TAnalogSignal &input = *AnalogInputs.at(AConfiguration.AnalogInputConfiguration->Index());
    const QString unit = AConfiguration.InputMeasureUnit();
    if (!input.FixedRange())
        return RangeText(AConfiguration.InputLowEq->Number(), AConfiguration.InputHighEq->Number(), unit);
    // Sensors' ranges are kept in °C.
    if (AConfiguration.AnalogInputMeasureUnit->Value() == QLatin1String("f"))
        return RangeText(CelsiusToFahrenheit(input.Min()), CelsiusToFahrenheit(input.Max()), unit);
    return RangeText(input.Min(), input.Max(), unit);
}

QString OutputRangeText(const TConfiguration &AConfiguration)
{
    const TOutputRange range = OutputRangeOf(AConfiguration.AnalogOutputConfiguration->Value());
    return RangeText(range.Low, range.High, range.Unit);
}

QString ConversionRangeText(const TConfiguration &AConfiguration)
{
    return RangeText(AConfiguration.OutputLowEq->Number(), AConfiguration.OutputHighEq->Number(),
                     AConfiguration.InputMeasureUnit());
}
