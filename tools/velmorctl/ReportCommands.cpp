// velmorctl report: a work file's configuration as a PDF document.
#include "velmorctl/CommandTable.h"

#include "model/Configuration.h"
#include "reports/ConfigurationReport.h"
#include "settings/ProgramSettings.h"
#include "velmorctl/ArgumentTable.h"
#include "velmorctl/OutputWriter.h"

#include <QDateTime>
#include <QFileInfo>

int RunReport(const QStringList &AArgs)
{
    // Help is checked before parsing, so it works even without FILE or -o.
    if (AArgs.contains(QLatin1String("--help")) || AArgs.contains(QLatin1String("-h"))) {
        PrintOut(QStringLiteral(
            "Usage: velmorctl report FILE -o PDF [--tag TAG]\n"
            "Writes the configuration of the work file FILE as a PDF document (A4) in the\n"
            "work file's language: every setting with its unit, the ones that differ from\n"
            "the factory defaults marked, the tag (by default the work file's name) and the\n"
            "date in the head, the company name and logo of the program settings. PDF is\n"
            "replaced only once the new document is complete.\n"));
        return ExitOk;
    }
    const std::optional<TArguments> args = ParseArguments(ArgumentForm("report"), AArgs);
    if (!args)
        return ExitUsage;
    const QString fileName = args->Positional.first();
    // The PDF path given with -o/--output.
    const QString output = args->Value("--output");
    // Empty unless --tag was given; the heading then uses the work file's name.
    const QString tag = args->Value("--tag");

    // The module must exist before the language is chosen from the work file.
    TConfigurationModule module;
    SelectWorkFileLanguage(fileName);
    // Loading, the settings and the PDF share one try: any failure prints its message and gives
    // exit status 2.
    try {
        Configuration->LoadFromFile(fileName);
        const TReportSettings reportSettings = LoadReportSettings();
        const QFileInfo file(fileName);
        // An empty tag falls back to completeBaseName, so "pump.a.cfg" gives "pump.a"; the head
        // also gets the absolute path and the current time.
        const TReportHeading heading{tag.isEmpty() ? file.completeBaseName() : tag, file.absoluteFilePath(),
                                     QDateTime::currentDateTime(), reportSettings.CompanyName,
                                     reportSettings.LogoFile};
        ConfigurationReportDocument(*Configuration, heading).WritePdf(output);
    } catch (const Exception &e) {
        PrintError(e.Message());
        return ExitUsage;
    }
    return ExitOk;
}
