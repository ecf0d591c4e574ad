// The options of velmorctl's commands, in one table, and the one parser that
// reads a command line by it.
#include "velmorctl/ArgumentTable.h"

#include "base/NumberText.h"
#include "velmorctl/OutputWriter.h"

#include <algorithm>

namespace {

// An empty result means the value is accepted. Only the two real speeds pass here; unlike the
// simulator, 0 is not accepted.
QString CheckBaud(const QString &AValue)
{
    if (AValue == QLatin1String("9600") || AValue == QLatin1String("1200"))
        return QString();
    return QStringLiteral("--baud takes 9600 or 1200");
}

// ok is tested too because toLongLong returns 0 on failure. "3" passes; "0", "-2" and "x" are
// refused.
QString CheckCount(const QString &AValue)
{
    bool ok = false;
    if (AValue.toLongLong(&ok) >= 1 && ok)
        return QString();
    return QStringLiteral("--count takes a whole number of at least 1");
}

// The options every transmitter command takes, then its own.
QList<TOption> TransmitterOptions(const QList<TOption> &AnOwn)
{
    // The shared options come first: --port and --baud take values, while --trace and --no-record
    // are flags. The command's own options follow.
    return QList<TOption>{{"--port", true}, {"--baud", true, CheckBaud}, {"--trace"}, {"--no-record"}} + AnOwn;
}

QString CheckSince(const QString &AValue)
{
    // The check and the later use both go through SinceTime, so they agree on what is a valid
    // time.
    if (SinceTime(AValue).isValid())
        return QString();
    return QStringLiteral("'%1' is not a date (YYYY-MM-DD or YYYY-MM-DDTHH:MM:SS)").arg(AValue);
}

// Creating the work file, a command may replace a file that is no work file.
const TOption Force{"--force"};
// The same text serves for both too many and too few arguments.
const char *const WrongNumber = "wrong number of arguments";

// Fields are in TArgumentForm order: name, style, options, minimum and maximum positional
// arguments, the too-many text, the needed text and whether "--" ends the options. Only new and
// show let "--" end options. history has no needed text because its minimum is 0 and it has no
// required option.
const TArgumentForm Forms[] = {
    {"new", usListing, {Force}, 1, 1, "only one work file, please", "a work file is needed", true},
    {"show", usListing, {}, 1, 1, "only one work file, please", "a work file is needed", true},
    {"download", usTransmitter, TransmitterOptions({Force}), 1, 1, WrongNumber, WrongNumber},
    {"upload", usTransmitter, TransmitterOptions({{"--only-changed"}, {"--backup", true}}), 1, 1, WrongNumber,
     WrongNumber},
    {"defaults", usTransmitter, TransmitterOptions({Force}), 1, 1, WrongNumber, WrongNumber},
    {"output", usTransmitter, TransmitterOptions({}), 2, 2, WrongNumber, WrongNumber},
    {"auto", usTransmitter, TransmitterOptions({}), 1, 1, WrongNumber, WrongNumber},
    {"pv", usTransmitter, TransmitterOptions({{"--csv"}, {"--count", true, CheckCount}}), 1, 1, WrongNumber,
     WrongNumber},
    {"diff", usTransmitter, TransmitterOptions({{"--csv"}, {"--against", true}}), 1, 1, WrongNumber, WrongNumber},
    {"report", usDocument, {{"--output", true, nullptr, "-o", true}, {"--tag", true}}, 1, 1,
     "only one work file, please", "a work file and -o PDF are needed"},
    {"history", usListing, {{"--since", true, CheckSince}, {"--export", true}, {"--register", true}, {"--csv"}}, 0, 1,
     "only one tag, please"},
    {"certificate", usDocument, {{"--output", true, nullptr, "-o", true}, {"--register", true}}, 1, 1,
     "only one event, please", "an event id and -o PDF are needed"},
};

} // namespace

// A linear search by name. ACommand must be a command in Forms.
const TArgumentForm &ArgumentForm(const char *ACommand)
{
    return *std::find_if(std::begin(Forms), std::end(Forms),
                         [ACommand](const TArgumentForm &AForm) { return qstrcmp(AForm.Command, ACommand) == 0; });
}

QDateTime SinceTime(const QString &AText)
{
    // A day alone is exactly ten characters: QDate also takes the day at the
    // start of a longer text and would drop its time.
    if (AText.size() == 10)
        return QDate::fromString(AText, Qt::ISODate).startOfDay();
    // Anything that is neither a ten-character day nor an ISO 8601 time gives an invalid
    // QDateTime.
    return QDateTime::fromString(AText, Qt::ISODateWithMs);
}

// A single pass over AArgs. Options and values are taken as they come, and counts and required
// options are checked at the end. Each problem is printed through the usage lambda, which returns
// nullopt.
std::optional<TArguments> ParseArguments(const TArgumentForm &AForm, const QStringList &AArgs)
{
    const QString command = QLatin1String(AForm.Command);
    const bool transmitter = AForm.Style == usTransmitter;
    const QString hint = QStringLiteral("; see 'velmorctl %1 --help'").arg(command);
    const auto usage = [&command](const QString &AProblem) {
        PrintError(command + QStringLiteral(": ") + AProblem);
        return std::nullopt;
    };
    TArguments result;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < AArgs.size(); ++i) {
        const QString &arg = AArgs[i];
        const auto option = std::find_if(AForm.Options.begin(), AForm.Options.end(), [&arg](const TOption &AnOption) {
            return arg == QLatin1String(AnOption.Name)
                   || (AnOption.ShortName && arg == QLatin1String(AnOption.ShortName));
        });
        // After "--", every argument is positional, even one that looks like an option.
        if (optionsEnded) {
            result.Positional << arg;
        } else if (AForm.DashDashEndsOptions && arg == QLatin1String("--")) {
            optionsEnded = true;
        } else if (option != AForm.Options.end()) {
            QString value;
            // The value is always the next argument, even one starting with a dash: "--port
            // --trace" gives --port the value "--trace".
            if (option->TakesValue) {
                if (i + 1 >= AArgs.size())
                    return usage(arg + QStringLiteral(" needs a value") + (transmitter ? QString() : hint));
                value = AArgs[++i];
                // The value is checked at once, so the first bad value stops parsing before the
                // rest is read.
                if (const QString problem = option->Check ? option->Check(value) : QString(); !problem.isEmpty())
                    return usage(problem);
            }
            // Insert replaces any earlier value, so a repeated option keeps its last value.
            result.Options.insert(QLatin1String(option->Name), value);
        } else if (arg.startsWith(QLatin1Char('-')) && arg.size() > 1 && !(transmitter && TextToNumber(arg))) {
            return usage(QStringLiteral("unknown option '%1'").arg(arg) + hint);
        } else if (AForm.Style == usDocument && result.Positional.size() == AForm.MaxPositional) {
            return usage(QLatin1String(AForm.TooMany) + hint);
        } else {
            result.Positional << arg;
        }
    }
    // A required option given an empty value counts as missing, as if it were absent.
    const bool optionMissing =
        std::any_of(AForm.Options.begin(), AForm.Options.end(), [&result](const TOption &AnOption) {
            return AnOption.Required && result.Value(AnOption.Name).isEmpty();
        });
    // Too many is reported before too few or a missing option.
    if (result.Positional.size() > AForm.MaxPositional)
        return usage(QLatin1String(AForm.TooMany) + hint);
    if (result.Positional.size() < AForm.MinPositional || optionMissing)
        return usage(QLatin1String(AForm.Needed) + hint);
    return result;
}
