// velmorctl report: a work file's configuration as a PDF document.
#include "Commands.h"

#include "Configuration.h"
#include "ConfigurationReport.h"
#include "ReportSettings.h"
#include "SettingsFile.h"

#include <QDateTime>
#include <QFileInfo>

int RunReport(const QStringList &AArgs)
{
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
    QString fileName;
    QString output;
    QString tag;
    for (qsizetype i = 0; i < AArgs.size(); ++i) {
        const QString &arg = AArgs.at(i);
        const bool takesValue = arg == QLatin1String("-o") || arg == QLatin1String("--output")
                                || arg == QLatin1String("--tag");
        if (takesValue && i + 1 >= AArgs.size()) {
            PrintError(QStringLiteral("report: %1 needs a value; see 'velmorctl report --help'").arg(arg));
            return ExitUsage;
        }
        if (arg == QLatin1String("--tag")) {
            tag = AArgs.at(++i);
        } else if (takesValue) {
            output = AArgs.at(++i);
        } else if (arg.startsWith(QLatin1Char('-')) && arg.size() > 1) {
            PrintError(QStringLiteral("report: unknown option '%1'; see 'velmorctl report --help'").arg(arg));
            return ExitUsage;
        } else if (fileName.isEmpty()) {
            fileName = arg;
        } else {
            PrintError(QStringLiteral("report: only one work file, please; see 'velmorctl report --help'"));
            return ExitUsage;
        }
    }
    if (fileName.isEmpty() || output.isEmpty()) {
        PrintError(QStringLiteral("report: a work file and -o PDF are needed; see 'velmorctl report --help'"));
        return ExitUsage;
    }

    TConfigurationModule module;
    SelectWorkFileLanguage(fileName);
    try {
        Configuration->LoadFromFile(fileName);
        QSettings settings = ProgramSettings();
        const TReportSettings reportSettings = LoadReportSettings(settings);
        const QFileInfo file(fileName);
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
