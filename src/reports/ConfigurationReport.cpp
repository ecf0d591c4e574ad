/*
 * Builds the configuration report, which sets each setting of a configuration against the factory
 * default. ConfigurationRows reads each setting from the configuration and from a freshly made
 * one, through two lambdas: one for symbolic parameters chosen by member pointer and one for
 * parameter pointers with units. Each row is flagged when the two differ.
 * ConfigurationReportDocument turns the rows into an HTML table that bolds and stars the values
 * that differ, under a head with the tag, work file and date.
 */
#include "reports/ConfigurationReport.h"

#include "model/Configuration.h"
#include "base/NumberText.h"
#include "reports/ReportHtml.h"
#include "l10n/Resources.h"
#include "model/TextTools.h"

namespace {

// Set versus unset counts as a difference; two unset parameters are equal whatever they hold; two
// set ones are compared by Value().
bool Differs(const TParameter &AValue, const TParameter &ADefault)
{
    if (AValue.IsSetValue() != ADefault.IsSetValue())
        return true;
    return AValue.IsSetValue() && AValue.Value() != ADefault.Value();
}

} // namespace

QList<TReportRow> ConfigurationRows(const TConfiguration &AConfiguration)
{
    const TConfiguration &c = AConfiguration;
    // The factory defaults are those of a configuration just made; its names
    // follow the selected language as the report's own do.
    TConfiguration factory;
    // Without this call the default side's texts would not follow the selected language as the
    // report's value side does.
    factory.UpdateResources();
    const TConfiguration &f = factory;
    const QString unit = InputUnit(c);
    const QString factoryUnit = InputUnit(f);
    QList<TReportRow> rows;
    // The member pointer lets a single lambda read the same parameter from both configurations.
    const auto symbolic = [&rows](const QString &AName, TSymbolicParameter *TConfiguration::*AMember,
                                  const TConfiguration &AValue, const TConfiguration &ADefault) {
        rows.append({AName, ValueText(*(AValue.*AMember)), ValueText(*(ADefault.*AMember)),
                     Differs(*(AValue.*AMember), *(ADefault.*AMember))});
    };
    // Units are passed separately for each side, and an empty unit is given for a setting that has
    // none.
    const auto number = [&](const QString &AName, TParameter *AValue, TParameter *ADefault, const QString &AUnit,
                            const QString &ADefaultUnit) {
        rows.append({AName, ValueText(*AValue, AUnit), ValueText(*ADefault, ADefaultUnit), Differs(*AValue, *ADefault)});
    };
    // An input type whose catalogue entry has no fixed range counts as linear and gets the
    // free-unit row; otherwise the temperature unit row is used.
    const bool linear = !AnalogInputs.at(c.AnalogInputConfiguration->Index())->FixedRange();

    symbolic(Report_OutputTypeStr, &TConfiguration::AnalogOutputConfiguration, c, f);
    symbolic(Report_InputTypeStr, &TConfiguration::AnalogInputConfiguration, c, f);
    // The input range row differs whenever its formatted text differs, unit included.
    rows.append({Report_InputRangeStr, InputRangeText(c), InputRangeText(f),
                 InputRangeText(c) != InputRangeText(f)});
    if (linear)
        number(Report_LinearUnitStr, c.LinearInputMeasureUnit, f.LinearInputMeasureUnit, {}, {});
    else
        symbolic(Report_TemperatureUnitStr, &TConfiguration::AnalogInputMeasureUnit, c, f);
    // The correction, the output equivalents and the filter band are shown in each side's own
    // input unit, so a change of unit shows in these rows too.
    number(PlainCaption(ConfigurationForm_InputCorrectionLabel_Caption), c.InputCorrection, f.InputCorrection, unit,
           factoryUnit);
    number(Report_OutputLowEqStr, c.OutputLowEq, f.OutputLowEq, unit, factoryUnit);
    number(Report_OutputHighEqStr, c.OutputHighEq, f.OutputHighEq, unit, factoryUnit);
    number(PlainCaption(ConfigurationForm_FilterDepthLabel_Caption), c.FilterDepth, f.FilterDepth, {}, {});
    number(PlainCaption(ConfigurationForm_FilterBandLabel_Caption), c.FilterBand, f.FilterBand, unit, factoryUnit);
    number(PlainCaption(ConfigurationForm_GradientLabel_Caption), c.Gradient, f.Gradient, {}, {});
    symbolic(PlainCaption(ConfigurationForm_PointPositionLabel_Caption), &TConfiguration::PointPosition, c, f);
    symbolic(Report_ErrorOutputStr, &TConfiguration::OutputOnError, c, f);
    // The error code row appears only when set; the default is shown as "0", and the row differs
    // when the code number is not 0. Trimming drops the trailing space when the briefing is empty.
    if (c.ErrorState->IsSetValue())
        rows.append({PlainCaption(ConfigurationForm_ErrorCodeGroupBox_Caption),
                     QString(c.ErrorState->Value() + QLatin1Char(' ') + c.ErrorState->Briefing()).trimmed(),
                     QStringLiteral("0"), c.ErrorState->Number() != 0});
    // The output calibration range is one row that differs if any of low, high or unit differs.
    rows.append({Report_OutputCalibrationRangeStr,
                 RangeText(ValueText(*c.AnalogOutputLow), ValueText(*c.AnalogOutputHigh),
                           ValueText(*c.AnalogOutputMeasureUnit)),
                 RangeText(ValueText(*f.AnalogOutputLow), ValueText(*f.AnalogOutputHigh),
                           ValueText(*f.AnalogOutputMeasureUnit)),
                 Differs(*c.AnalogOutputLow, *f.AnalogOutputLow) || Differs(*c.AnalogOutputHigh, *f.AnalogOutputHigh)
                     || Differs(*c.AnalogOutputMeasureUnit, *f.AnalogOutputMeasureUnit)});
    number(Report_PortStr, c.ComPort, f.ComPort, {}, {});
    number(Report_BaudRateStr, c.BaudRate, f.BaudRate, {}, {});
    return rows;
}

TReportDocument ConfigurationReportDocument(const TConfiguration &AConfiguration, const TReportHeading &AHeading)
{
    const QImage logo = LoadLogo(AHeading.LogoFile);
    const QString date = AHeading.Date.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    const QString workFile = AHeading.WorkFile.isEmpty() ? Report_NoWorkFileStr : AHeading.WorkFile;
    QString html = DocumentHead(AHeading.CompanyName, logo, Report_ConfigurationTitleStr,
                                {QStringLiteral("<b>%1: %2</b>").arg(Html(Report_TagStr), Html(AHeading.Tag)),
                                 Html(Report_WorkFileStr) + QStringLiteral(": ") + Html(workFile),
                                 Html(Report_DateStr) + QStringLiteral(": ") + Html(date)});
    QList<QStringList> rows;
    for (const TReportRow &row : ConfigurationRows(AConfiguration)) {
        // Only the configured value is bolded; the factory default is always printed plain.
        const QString mark = row.Differs ? QStringLiteral("<b>*</b>") : QString();
        const QString value = row.Differs ? QStringLiteral("<b>%1</b>").arg(Html(row.Value)) : Html(row.Value);
        rows.append({Html(row.Name), value, mark, Html(row.Default)});
    }
    // The mark column has an empty header; the legend note beneath explains the star.
    html += QStringLiteral("<p>&nbsp;</p>")
            + GridTable({Html(Report_SettingStr), Html(Report_ValueStr), QString(), Html(Report_FactoryDefaultStr)},
                        rows, {})
            + QStringLiteral("<p class=\"note\">%1</p>").arg(Html(Report_DiffersLegendStr));

    // The footer repeats the title, the tag and the same minute-precision date as the head.
    const QString footer = Report_ConfigurationTitleStr + QStringLiteral(" · ") + AHeading.Tag + QStringLiteral(" · ")
                           + date;
    TReportDocument document(Report_ConfigurationTitleStr, html, footer);
    if (!logo.isNull())
        document.AddImage(LogoName, logo);
    return document;
}
