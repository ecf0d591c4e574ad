// velmorctl new and show: work files without a transmitter.
#include "velmorctl/CommandTable.h"

#include "model/Configuration.h"
#include "l10n/Resources.h"
#include "model/TextTools.h"
#include "velmorctl/ArgumentTable.h"
#include "velmorctl/OutputWriter.h"

#include <QFileInfo>

#include <algorithm>

void SelectWorkFileLanguage(const QString &AFileName)
{
    // The file's "Language" line counts even when other lines are bad; a
    // file that cannot be read, or names no language of ours, asks for the
    // first built-in language.
    QString language = LanguageID[0];
    try {
        // ReadTextLines throws Exception for a file that cannot be read; the catch below keeps the
        // first built-in language then. The line is looked up by the name of the Language setting.
        const std::optional<QString> named = LineValue(ReadTextLines(AFileName), Configuration->Language->Name());
        if (named && std::find(std::begin(LanguageID), std::end(LanguageID), *named) != std::end(LanguageID))
            language = *named;
    } catch (const Exception &) {
    }
    SelectLanguage(language);
    // Resources are updated after the language is chosen, so the configuration's texts and
    // messages follow it.
    Configuration->UpdateResources();
}

int RunNew(const QStringList &AArgs)
{
    // Help is checked before parsing, so it works even without FILE.
    if (AArgs.contains(QLatin1String("--help")) || AArgs.contains(QLatin1String("-h"))) {
        PrintOut(QStringLiteral("Usage: velmorctl new [--force] FILE\n"
                                "Writes a work file holding the configuration as the program creates it:\n"
                                "the transmitter's defaults and the default options. An existing FILE is\n"
                                "only replaced with --force; it is replaced whole or not at all.\n"));
        return ExitOk;
    }
    const std::optional<TArguments> args = ParseArguments(ArgumentForm("new"), AArgs);
    if (!args)
        return ExitUsage;
    const QString fileName = args->Positional.first();
    // The module must exist before SelectWorkFileLanguage, which needs the global Configuration;
    // it lives until the command returns.
    TConfigurationModule module;
    SelectWorkFileLanguage(fileName);
    // A folder also counts as existing, so it is tested first: it gets its own message and is
    // refused even with --force.
    if (QFileInfo(fileName).isDir()) {
        PrintError(FormatText(Velmorctl_FolderStr, {fileName}));
        return ExitUsage;
    }
    if (!args->Has("--force") && QFileInfo::exists(fileName)) {
        PrintError(QStringLiteral("new: %1 exists already; use --force to replace it").arg(fileName));
        return ExitUsage;
    }
    try {
        // Any failure to write is reported with the exception's message and exit status 2, the
        // file error status.
        Configuration->SaveCopyToFile(fileName);
    } catch (const Exception &e) {
        PrintError(e.Message());
        return ExitUsage;
    }
    return ExitOk;
}

int RunShow(const QStringList &AArgs)
{
    if (AArgs.contains(QLatin1String("--help")) || AArgs.contains(QLatin1String("-h"))) {
        PrintOut(QStringLiteral("Usage: velmorctl show FILE\n"
                                "Loads a work file as the program opens it and prints its lines\n"
                                "\"name = value\" in the program's order. A file with a bad value is\n"
                                "refused as a whole, with a message for each bad value.\n"));
        return ExitOk;
    }
    const std::optional<TArguments> args = ParseArguments(ArgumentForm("show"), AArgs);
    if (!args)
        return ExitUsage;
    const QString fileName = args->Positional.first();
    // As for new, the module comes before the language is chosen from the file's own Language
    // line.
    TConfigurationModule module;
    SelectWorkFileLanguage(fileName);
    try {
        // A refused file prints nothing on standard output; only the messages go to standard
        // error.
        Configuration->LoadFromFile(fileName);
    } catch (const Exception &e) {
        PrintError(e.Message());
        return ExitUsage;
    }
    QString text;
    // Every line ends in a newline and the whole text goes out in one write.
    for (const QString &line : Configuration->GetValue(false))
        text += line + QLatin1Char('\n');
    PrintOut(text);
    return ExitOk;
}
