// velmorctl history: the device register from the terminal.
#include "velmorctl/CommandTable.h"
#include "velmorctl/OutputWriter.h"

#include "register/RegisterHistory.h"
#include "register/RegisterLocation.h"
#include "l10n/Resources.h"

#include <QSaveFile>

namespace {

struct THistoryArguments {
    QString Tag;
    QDateTime Since;
    bool Csv = false;
    QString Export;
    QString Register;
};

// "2026-04-01" (from local midnight) or an ISO 8601 time.
QDateTime ParseSince(const QString &AText)
{
    const QDate Date = QDate::fromString(AText, Qt::ISODate);
    if (Date.isValid())
        return Date.startOfDay();
    return QDateTime::fromString(AText, Qt::ISODateWithMs);
}

// Returns false after printing the usage error.
bool ParseArguments(const QStringList &AArgs, THistoryArguments &AResult)
{
    QStringList tags;
    for (qsizetype index = 0; index < AArgs.size(); ++index) {
        const QString &arg = AArgs.at(index);
        const bool takesValue = arg == QLatin1StringView("--since") || arg == QLatin1StringView("--export") ||
                                arg == QLatin1StringView("--register");
        if (takesValue && index + 1 == AArgs.size()) {
            PrintError(QStringLiteral("history: %1 needs a value; see 'velmorctl history --help'").arg(arg));
            return false;
        }
        if (arg == QLatin1StringView("--since")) {
            AResult.Since = ParseSince(AArgs.at(++index));
            if (!AResult.Since.isValid()) {
                PrintError(QStringLiteral("history: '%1' is not a date (YYYY-MM-DD or YYYY-MM-DDTHH:MM:SS)")
                               .arg(AArgs.at(index)));
                return false;
            }
        } else if (arg == QLatin1StringView("--export")) {
            AResult.Export = AArgs.at(++index);
        } else if (arg == QLatin1StringView("--register")) {
            AResult.Register = AArgs.at(++index);
        } else if (arg == QLatin1StringView("--csv")) {
            AResult.Csv = true;
        } else if (arg.startsWith(QLatin1Char('-')) && arg.size() > 1) {
            PrintError(QStringLiteral("history: unknown option '%1'; see 'velmorctl history --help'").arg(arg));
            return false;
        } else {
            tags.append(arg);
        }
    }
    if (tags.size() > 1) {
        PrintError(QStringLiteral("history: only one tag, please; see 'velmorctl history --help'"));
        return false;
    }
    AResult.Tag = tags.value(0);
    return true;
}

// One event a line, in columns: time (local), tag, kind, result,
// technician; an event not yet pushed to the shared register ends in " *".
QString Table(const QList<TRegisterEvent> &AnEvents)
{
    QList<QStringList> rows{{QStringLiteral("time"), QStringLiteral("tag"), QStringLiteral("kind"),
                             QStringLiteral("result"), QStringLiteral("technician")}};
    bool anyPending = false;
    for (const TRegisterEvent &event : AnEvents) {
        rows.append({event.Time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), event.Tag,
                     event.Kind, event.Result, event.Technician + (event.Pending ? QStringLiteral(" *") : QString())});
        anyPending = anyPending || event.Pending;
    }
    QString text = ColumnText(rows);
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
    THistoryArguments args;
    if (!ParseArguments(AArgs, args))
        return ExitUsage;
    SelectLanguage(LanguageID[0]);
    TRegisterView view(LocalRegisterPath(), SharedRegisterUri(args.Register));
    for (const QString &problem : view.Problems())
        PrintError(problem);
    if (view.IsEmpty())
        return ExitUsage;

    TRegisterFilter filter;
    filter.Tag = args.Tag;
    filter.Since = args.Since;
    QList<TRegisterEvent> events;
    try {
        events = view.Events(filter);
    } catch (const ERegister &e) {
        PrintError(e.Message());
        return ExitUsage;
    }
    if (args.Export.isEmpty()) {
        PrintOut(args.Csv ? RegisterEventsCsv(events) : Table(events));
        return ExitOk;
    }
    QSaveFile file(args.Export);
    if (!file.open(QIODevice::WriteOnly) || file.write(RegisterEventsCsv(events).toUtf8()) < 0 || !file.commit()) {
        PrintError(QStringLiteral("history: %1 cannot be written: %2").arg(args.Export, file.errorString()));
        return ExitUsage;
    }
    return ExitOk;
}
