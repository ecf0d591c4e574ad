// velmorctl report: a work file's configuration as a PDF document.
#include "velmorctl/Commands.h"

#include "model/Configuration.h"
#include "reports/ConfigurationReport.h"
#include "settings/ProgramSettings.h"

#include <QDateTime>
#include <QFileInfo>

std::optional<TDocumentArguments> ParseDocumentArguments(const QString &ACommand, const QStringList &AArgs,
                                                         const QString &AnOption, const QString &ASubject,
                                                         const QString &ASubjectNeeded)
{
    const auto usage = [&ACommand](const QString &AProblem) {
        PrintError(ACommand + QStringLiteral(": ") + AProblem + QStringLiteral("; see 'velmorctl ") + ACommand +
                   QStringLiteral(" --help'"));
        return std::nullopt;
    };
    TDocumentArguments result;
    for (qsizetype i = 0; i < AArgs.size(); ++i) {
        const QString &arg = AArgs.at(i);
        const bool takesValue = arg == QLatin1String("-o") || arg == QLatin1String("--output") || arg == AnOption;
        if (takesValue && i + 1 >= AArgs.size())
            return usage(arg + QStringLiteral(" needs a value"));
        if (arg == AnOption)
            result.Option = AArgs.at(++i);
        else if (takesValue)
            result.Output = AArgs.at(++i);
        else if (arg.startsWith(QLatin1Char('-')) && arg.size() > 1)
            return usage(QStringLiteral("unknown option '%1'").arg(arg));
        else if (result.Subject.isEmpty())
            result.Subject = arg;
        else
            return usage(QStringLiteral("only one %1, please").arg(ASubject));
    }
    if (result.Subject.isEmpty() || result.Output.isEmpty())
        return usage(ASubjectNeeded + QStringLiteral(" and -o PDF are needed"));
    return result;
}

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
    const std::optional<TDocumentArguments> args = ParseDocumentArguments(
        QStringLiteral("report"), AArgs, QStringLiteral("--tag"), QStringLiteral("work file"), QStringLiteral("a work file"));
    if (!args)
        return ExitUsage;
    const QString &fileName = args->Subject;
    const QString &output = args->Output;
    const QString &tag = args->Option;

    TConfigurationModule module;
    SelectWorkFileLanguage(fileName);
    try {
        Configuration->LoadFromFile(fileName);
        const TReportSettings reportSettings = LoadReportSettings();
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
