/*
 * Renders a calibration certificate as an HTML report document. CertificateDocument joins the
 * sections in a fixed order: the head with number and date, the device from the configuration, the
 * references, the ambient text when given, the as-found and as-left runs, the input check, the
 * overall verdict and the signature block. Each helper returns an HTML fragment and escapes its
 * texts through Html. TCertificate::Overall chooses which verdicts count, and NewCertificateNumber
 * makes numbers from a time and a random part.
 */
#include "reports/Certificate.h"

#include "model/Configuration.h"
#include "base/NumberText.h"
#include "reports/ReportHtml.h"
#include "l10n/Resources.h"
#include "model/TextTools.h"

#include <QRandomGenerator>

namespace {

// Pass and Fail get a classed span for styling; Open and any other value fall through to plain
// escaped text.
QString VerdictHtml(TVerdict AVerdict)
{
    switch (AVerdict) {
    case TVerdict::Pass: return QStringLiteral("<span class=\"pass\">%1</span>").arg(Html(Report_PassStr));
    case TVerdict::Fail: return QStringLiteral("<span class=\"fail\">%1</span>").arg(Html(Report_FailStr));
    case TVerdict::Open: break;
    }
    return Html(Report_OpenStr);
}

// A value that is absent, such as a point with no reading yet, shows as an em dash.
QString Optional(const std::optional<double> &AValue, int ADecimals)
{
    return AValue ? FixedText(*AValue, ADecimals) : QStringLiteral("—");
}

// The columns after the point's own: reading, error in the unit and in % of
// span, verdict.
QStringList Results(const TCheckPoint &APoint, double ASpan, double ATolerance)
{
    // The verdict cell is already HTML from VerdictHtml, so callers must not escape it again.
    return {Optional(APoint.Reading, ValueDecimals), Optional(APoint.Error(), ValueDecimals),
            Optional(APoint.ErrorPercent(ASpan), PercentDecimals), VerdictHtml(APoint.Verdict(ASpan, ATolerance))};
}

// These header cells match the last three cells of Results; each caller adds the reading's own
// header, "reading" for loop runs and "process value" for the input check.
QStringList ResultHeader(const QString &AUnit)
{
    return {Html(FormatText(Report_ErrorUnitStr, {AUnit})), Html(Report_ErrorPercentStr), Html(Report_VerdictStr)};
}

QString ToleranceLine(double ATolerance, TVerdict AVerdict)
{
    return QStringLiteral("<p>%1 &nbsp; %2: %3</p>")
        .arg(Html(FormatText(Report_ToleranceStr, {NumberToText(ATolerance)})), Html(Report_RunVerdictStr),
             VerdictHtml(AVerdict));
}

QString RunSection(const QString &ATitle, const std::optional<TLoopCheckRun> &ARun)
{
    // A run that was not made still gets its heading, followed by a "not run" note instead of a
    // table.
    QString section = QStringLiteral("<h2>%1</h2>").arg(Html(ATitle));
    if (!ARun)
        return section + QStringLiteral("<p class=\"note\">%1</p>").arg(Html(Report_NotRunStr));
    const QString unit = ARun->Range().Unit;
    QList<QStringList> rows;
    for (qsizetype i = 0; i < ARun->Count(); ++i) {
        const TCheckPoint &point = ARun->Point(i);
        // Points are numbered from 1; the percent is printed as NumberToText gives it, while the
        // expected value gets fixed decimals.
        rows.append(QStringList{QString::number(i + 1), NumberToText(ARun->Percent(i)),
                                FixedText(point.Expected, ValueDecimals)}
                    + Results(point, ARun->Span(), ARun->Tolerance()));
    }
    const QStringList header = QStringList{QStringLiteral("#"), Html(Report_PointPercentStr),
                                           Html(FormatText(Report_ExpectedStr, {unit})),
                                           Html(FormatText(Report_ReadingStr, {unit}))}
                               + ResultHeader(unit);
    return section + GridTable(header, rows, {0, 1, 2, 3, 4, 5}) + ToleranceLine(ARun->Tolerance(), ARun->Overall());
}

QString InputSection(const std::optional<TInputCheck> &ACheck)
{
    QString section = QStringLiteral("<h2>%1</h2>").arg(Html(Report_InputCheckStr));
    // An input check without points reads as not run, just as Overall leaves it out.
    if (!ACheck || ACheck->Count() == 0)
        return section + QStringLiteral("<p class=\"note\">%1</p>").arg(Html(Report_NotRunStr));
    QList<QStringList> rows;
    for (qsizetype i = 0; i < ACheck->Count(); ++i) {
        const TCheckPoint &point = ACheck->Point(i);
        // The applied value is printed as NumberToText gives it, without the fixed decimals the
        // loop runs use.
        rows.append(QStringList{QString::number(i + 1), NumberToText(point.Expected)}
                    + Results(point, ACheck->Span(), ACheck->Tolerance()));
    }
    const QString unit = ACheck->Unit();
    const QStringList header = QStringList{QStringLiteral("#"), Html(FormatText(Report_AppliedStr, {unit})),
                                           Html(FormatText(Report_ProcessValueStr, {unit}))}
                               + ResultHeader(unit);
    // The span note below the table shows the check's low and high values with its unit, as the
    // errors in percent are taken against this span.
    return section + GridTable(header, rows, {0, 1, 2, 3, 4})
           + QStringLiteral("<p class=\"note\">%1</p>")
                 .arg(Html(FormatText(Report_SpanStr, {RangeText(NumberToText(ACheck->Low()),
                                                                NumberToText(ACheck->High()), unit)})))
           + ToleranceLine(ACheck->Tolerance(), ACheck->Overall());
}

QString ReferencesSection(const QList<TReferenceInstrument> &AReferences)
{
    QString section = QStringLiteral("<h2>%1</h2>").arg(Html(Report_ReferencesStr));
    if (AReferences.isEmpty())
        return section + QStringLiteral("<p class=\"note\">%1</p>").arg(Html(Report_NoReferencesStr));
    QList<QStringList> rows;
    for (const TReferenceInstrument &reference : AReferences)
        rows.append({Html(reference.Name), Html(reference.SerialNumber), Html(reference.CertificateDue)});
    return section
           + GridTable({Html(Report_InstrumentStr), Html(Report_SerialNumberStr), Html(Report_CertificateDueStr)}, rows,
                       {});
}

QString DeviceSection(const TCertificate &ACertificate, const TConfiguration &AConfiguration)
{
    const TConfiguration &c = AConfiguration;
    // The filter field joins depth, band and gradient into one line, and only the band carries the
    // input unit.
    const QString filter = FormatText(Report_FilterStr, {ValueText(*c.FilterDepth),
                                                         ValueText(*c.FilterBand, InputUnit(c)),
                                                         ValueText(*c.Gradient)});
    // An empty work file name is replaced by the "no work file" text, so the field never shows
    // blank.
    const QString workFile = ACertificate.WorkFile.isEmpty() ? Report_NoWorkFileStr : ACertificate.WorkFile;
    return QStringLiteral("<h2>%1</h2>").arg(Html(Report_DeviceStr))
           + FieldTable({{Html(Report_TagStr), Html(ACertificate.Tag)},
                         {Html(Report_WorkFileStr), Html(workFile)},
                         {Html(Report_InputTypeStr), Html(ValueText(*c.AnalogInputConfiguration))},
                         {Html(Report_InputRangeStr), Html(InputRangeText(c))},
                         {Html(Report_ConversionRangeStr), Html(ConversionRangeText(c))},
                         {Html(Report_OutputTypeStr), Html(ValueText(*c.AnalogOutputConfiguration))},
                         {Html(Report_OutputRangeStr), Html(OutputRangeText(c))},
                         {Html(Report_FilterCaptionStr), Html(filter)},
                         {Html(Report_ErrorOutputStr), Html(ValueText(*c.OutputOnError))}});
}

// Who checked, when, and room for the signature.
QString SignatureSection(const TCertificate &ACertificate)
{
    // The empty paragraph puts space above the table, the three line breaks after the technician's
    // name heighten the row, and the signature cell is left empty to be signed by hand.
    return QStringLiteral("<p></p>")
           + GridTable({Html(Report_TechnicianStr), Html(Report_DateStr), Html(Report_SignatureStr)},
                       {{Html(ACertificate.Technician) + QStringLiteral("<br><br><br>"),
                         Html(ACertificate.Date.toString(QStringLiteral("yyyy-MM-dd"))), QString()}},
                       {});
}

} // namespace

// Only one output run counts: as left if present, otherwise as found. With as found Fail and as
// left Pass, the list holds just Pass.
TVerdict TCertificate::Overall() const
{
    QList<TVerdict> verdicts;
    if (AsLeft)
        verdicts.append(AsLeft->Overall());
    else if (AsFound)
        verdicts.append(AsFound->Overall());
    // An input check counts only when it has points, matching the "not run" rule of InputSection.
    if (InputCheck && InputCheck->Count() > 0)
        verdicts.append(InputCheck->Overall());
    return OverallVerdict(verdicts);
}

QString NewCertificateNumber(const QDateTime &ADate)
{
    // The random part runs from 0 to 0xFFFFFF and is padded to six hex digits; toUpper then turns
    // 0x3f2a9c into "3F2A9C".
    return QStringLiteral("VC-%1-%2")
        .arg(ADate.toString(QStringLiteral("yyyyMMdd-HHmmss")))
        .arg(QRandomGenerator::global()->bounded(0x1000000), 6, 16, QLatin1Char('0'))
        .toUpper();
}

TReportDocument CertificateDocument(const TCertificate &ACertificate, const TConfiguration &AConfiguration)
{
    // The logo is loaded once: the head shows it, and it is attached to the document below only if
    // it loaded.
    const QImage logo = LoadLogo(ACertificate.LogoFile);
    const QString date = ACertificate.Date.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    QString html = DocumentHead(ACertificate.CompanyName, logo, Report_CertificateTitleStr,
                                {QStringLiteral("<b>%1</b>").arg(Html(FormatText(Report_CertificateNumberStr,
                                                                                 {ACertificate.Number}))),
                                 Html(Report_DateStr) + QStringLiteral(": ") + Html(date)});
    html += DeviceSection(ACertificate, AConfiguration);
    html += ReferencesSection(ACertificate.References);
    // The ambient section appears only when the text has more than whitespace, and the text is
    // printed as typed, untrimmed.
    if (!ACertificate.Ambient.trimmed().isEmpty())
        html += QStringLiteral("<h2>%1</h2><p>%2</p>").arg(Html(Report_AmbientStr), Html(ACertificate.Ambient));
    html += RunSection(Report_AsFoundStr, ACertificate.AsFound);
    html += RunSection(Report_AsLeftStr, ACertificate.AsLeft);
    html += InputSection(ACertificate.InputCheck);
    // KeepTogetherFrom below is given this same resource string, which marks where the block kept
    // with the signature begins.
    html += QStringLiteral("<h2>%1: %2</h2>").arg(Html(Report_OverallVerdictStr), VerdictHtml(ACertificate.Overall()));
    html += SignatureSection(ACertificate);

    // The footer is plain text, the certificate number and the tag, and is not passed through
    // Html.
    const QString footer = FormatText(Report_CertificateNumberStr, {ACertificate.Number}) + QStringLiteral(" · ")
                           + ACertificate.Tag;
    TReportDocument document(Report_CertificateTitleStr, html, footer);
    // The verdict stays with the signature.
    document.KeepTogetherFrom(Report_OverallVerdictStr);
    if (!logo.isNull())
        document.AddImage(LogoName, logo);
    return document;
}
