// velmorctl history: the device register from the terminal.
#include "velmorctl/CommandTable.h"

#include "register/RegisterHistory.h"
#include "register/RegisterLocation.h"
#include "l10n/Resources.h"
#include "model/TextTools.h"
#include "velmorctl/ArgumentTable.h"
#include "velmorctl/OutputWriter.h"

#include <QSaveFile>

namespace {

// One event a line, in columns: time (local), tag, kind, result,
// technician; an event not yet pushed to the shared register ends in " *".
QString Table(const QList<TRegisterEvent> &AnEvents)
{
    // The heading is the first row, and ColumnText takes the number of columns from it.
    QList<QStringList> rows{{QStringLiteral("time"), QStringLiteral("tag"), QStringLiteral("kind"),
                             QStringLiteral("result"), QStringLiteral("technician")}};
    bool anyPending = false;
    for (const TRegisterEvent &event : AnEvents) {
        // Times are shown in local time to the second; the pending mark goes on the technician,
        // the last column, which ColumnText leaves unpadded.
        rows.append({event.Time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                     VisibleControls(event.Tag), VisibleControls(event.Kind), VisibleControls(event.Result),
                     VisibleControls(event.Technician) + (event.Pending ? QStringLiteral(" *") : QString())});
        anyPending = anyPending || event.Pending;
    }
    QString text = ColumnText(rows);
    // The footnote appears only when at least one listed event carries the mark.
    if (anyPending)
        text += QStringLiteral("* recorded on this computer, not yet in the shared register\n");
    return text;
}

} // namespace

int RunHistory(const QStringList &AArgs)
{
    if (AArgs.contains(QLatin1String("--help")) || AArgs.contains(QLatin1String("-h"))) {
        PrintOut(QStringLiteral(
            "Usage: velmorctl history [TAG] [--since DATE] [--csv] [--register URI]\n"
            "       velmorctl history --export FILE.csv [TAG] [--since DATE] [--register URI]\n"
            "Lists the events of the device register, newest first: time, tag, kind,\n"
            "result and technician; with --csv one event a line with a heading, its UUID\n"
            "included; --export writes that to FILE.csv. TAG keeps one device's events,\n"
            "--since those from DATE (YYYY-MM-DD, or a time YYYY-MM-DDTHH:MM:SS) on.\n"
            "The register is this computer's; with a shared register (--register, the\n"
            "environment variable VELMOR_REGISTER or the program's setting, a URI\n"
            "postgresql://user@host:port/database) what is queued here is pushed first,\n"
            "and the shared register's events are listed with this computer's events\n"
            "not yet pushed, which are marked.\n"));
        return ExitOk;
    }
    const std::optional<TArguments> args = ParseArguments(ArgumentForm("history"), AArgs);
    if (!args)
        return ExitUsage;
    // An empty value means no --export: the events go to standard output.
    const QString exportFile = args->Value("--export");
    SelectLanguage(LanguageID[0]);
    // The --register value, empty when not given, is handed to SharedRegisterUri along with this
    // computer's register path.
    TRegisterView view(LocalRegisterPath(), SharedRegisterUri(args->Value("--register")));
    // Problems are printed but end the command only when the view has no register left to use.
    for (const QString &problem : view.Problems())
        PrintError(problem);
    // Exit status 2 here; a register that cannot be used counts as a file error.
    if (view.IsEmpty())
        return ExitUsage;

    TRegisterFilter filter;
    // value(0) gives an empty tag when no TAG was given.
    filter.Tag = args->Positional.value(0);
    // Since is set only with --since; otherwise the filter keeps its default.
    if (args->Has("--since"))
        filter.Since = SinceTime(args->Value("--since"));
    QList<TRegisterEvent> events;
    try {
        // A failing query is reported with exit status 2, as for a file.
        events = view.Events(filter);
    } catch (const ERegister &e) {
        PrintError(e.Message());
        return ExitUsage;
    }
    if (exportFile.isEmpty()) {
        // --csv matters only here: an export is always CSV.
        PrintOut(args->Has("--csv") ? RegisterEventsCsv(events) : Table(events));
        return ExitOk;
    }
    QSaveFile file(exportFile);
    // The conditions short-circuit: nothing is written when open fails and commit is not tried
    // after a failed write; an uncommitted QSaveFile leaves any existing file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(RegisterEventsCsv(events).toUtf8()) < 0 || !file.commit()) {
        PrintError(QStringLiteral("history: %1 cannot be written: %2").arg(exportFile, file.errorString()));
        return ExitUsage;
    }
    return ExitOk;
}
