// The options of velmorctl's commands, in one table, and the one parser that
// reads a command line by it.
#include "velmorctl/ArgumentTable.h"

#include "model/NumberText.h"
#include "velmorctl/OutputWriter.h"

#include <algorithm>

namespace {

QString CheckBaud(const QString &AValue)
{
    if (AValue == QLatin1String("9600") || AValue == QLatin1String("1200"))
        return QString();
    return QStringLiteral("--baud takes 9600 or 1200");
}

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
    return QList<TOption>{{"--port", true}, {"--baud", true, CheckBaud}, {"--trace"}, {"--no-record"}} + AnOwn;
}

// Creating the work file, a command may replace a file that is no work file.
const TOption Force{"--force"};

const TArgumentForm Forms[] = {
    {"download", usTransmitter, TransmitterOptions({Force}), 1},
    {"upload", usTransmitter, TransmitterOptions({{"--only-changed"}, {"--backup", true}}), 1},
    {"defaults", usTransmitter, TransmitterOptions({Force}), 1},
    {"output", usTransmitter, TransmitterOptions({}), 2},
    {"auto", usTransmitter, TransmitterOptions({}), 1},
    {"pv", usTransmitter, TransmitterOptions({{"--csv"}, {"--count", true, CheckCount}}), 1},
    {"diff", usTransmitter, TransmitterOptions({{"--csv"}, {"--against", true}}), 1},
    {"report", usDocument, {{"--output", true, nullptr, "-o", true}, {"--tag", true}}, 1, "work file",
     "a work file and -o PDF"},
    {"certificate", usDocument, {{"--output", true, nullptr, "-o", true}, {"--register", true}}, 1, "event",
     "an event id and -o PDF"},
};

} // namespace

const TArgumentForm &ArgumentForm(const char *ACommand)
{
    return *std::find_if(std::begin(Forms), std::end(Forms),
                         [ACommand](const TArgumentForm &AForm) { return qstrcmp(AForm.Command, ACommand) == 0; });
}

std::optional<TArguments> ParseArguments(const TArgumentForm &AForm, const QStringList &AArgs)
{
    const QString command = QLatin1String(AForm.Command);
    const QString hint = QStringLiteral("; see 'velmorctl %1 --help'").arg(command);
    const auto usage = [&command](const QString &AProblem) {
        PrintError(command + QStringLiteral(": ") + AProblem);
        return std::nullopt;
    };
    const bool document = AForm.Style == usDocument;
    TArguments result;
    for (qsizetype i = 0; i < AArgs.size(); ++i) {
        const QString &arg = AArgs[i];
        const auto option = std::find_if(AForm.Options.begin(), AForm.Options.end(), [&arg](const TOption &AnOption) {
            return arg == QLatin1String(AnOption.Name)
                   || (AnOption.ShortName && arg == QLatin1String(AnOption.ShortName));
        });
        if (option != AForm.Options.end()) {
            QString value;
            if (option->TakesValue) {
                if (i + 1 >= AArgs.size())
                    return usage(arg + QStringLiteral(" needs a value") + (document ? hint : QString()));
                value = AArgs[++i];
                if (const QString problem = option->Check ? option->Check(value) : QString(); !problem.isEmpty())
                    return usage(problem);
            }
            result.Options.insert(QLatin1String(option->Name), value);
        } else if (arg.startsWith(QLatin1Char('-')) && arg.size() > 1 && (document || !TextToNumber(arg))) {
            return usage(QStringLiteral("unknown option '%1'").arg(arg) + hint);
        } else if (document && result.Positional.size() == AForm.Positional) {
            return usage(QStringLiteral("only one %1, please").arg(QLatin1String(AForm.Subject)) + hint);
        } else {
            result.Positional << arg;
        }
    }
    const bool optionMissing =
        std::any_of(AForm.Options.begin(), AForm.Options.end(), [&result](const TOption &AnOption) {
            return AnOption.Required && result.Value(AnOption.Name).isEmpty();
        });
    if (result.Positional.size() != AForm.Positional || optionMissing)
        return usage((document ? QLatin1String(AForm.Needed) + QStringLiteral(" are needed")
                               : QStringLiteral("wrong number of arguments"))
                     + hint);
    return result;
}
