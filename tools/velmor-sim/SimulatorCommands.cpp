/*
 * Turns one control command line into calls on the simulated transmitter or the line behaviour,
 * driven by one table of entries. RunCommand splits the line into words, finds the entry named by
 * the first word, checks the argument count against the entry's bounds and runs its handler. A
 * handler throws BadArgument for a value that does not fit, and RunCommand turns it into an
 * ESimulator carrying the usage line built from that same entry. CommandHelp walks the table too,
 * so parsing, usage messages and help text all come from one place.
 */
#include "velmor-sim/SimulatorCommands.h"

#include "velmor-sim/LineBehaviour.h"
#include "velmor-sim/SimulatedTransmitter.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

// An argument that does not fit; reported with the command's usage line.
struct BadArgument {};

// Accepts "always" (LineBehaviour::Always), "off" (0) or a whole number of zero or more; "0" and
// "off" give the same result, while "-1" or "two" throw BadArgument.
int Count(const QString &AText)
{
    if (AText == QLatin1String("always"))
        return LineBehaviour::Always;
    if (AText == QLatin1String("off"))
        return 0;
    bool ok = false;
    const int count = AText.toInt(&ok);
    if (!ok || count < 0)
        throw BadArgument();
    return count;
}

// Like Count but without the keywords: only a whole number of zero or more passes.
int Whole(const QString &AText)
{
    bool ok = false;
    const int number = AText.toInt(&ok);
    if (!ok || number < 0)
        throw BadArgument();
    return number;
}

// Only the exact words "on" and "off" pass; "On" or "1" throw BadArgument.
bool Switch(const QString &AText)
{
    if (AText == QLatin1String("on"))
        return true;
    if (AText == QLatin1String("off"))
        return false;
    throw BadArgument();
}

using Handler = CommandEffect (*)(const QStringList &AArgs, SimulatedTransmitter &ATransmitter,
                                  LineBehaviour &ABehaviour);

// MinArgs and MaxArgs bound the words after the command name. Arguments is the usage text, and
// Does is the help line for --help.
struct CommandEntry {
    const char *Name;
    const char *Arguments;
    const char *Does;
    qsizetype MinArgs;
    qsizetype MaxArgs;
    Handler Run;
};

// The table order is the order of the help text; lookup compares names exactly, so the first entry
// with a given name is the one run.
const CommandEntry Commands[] = {
    {"silent", "N|always|off",
     "miss the next N requests (or all): neither carry them out nor answer", 1, 1,
     [](const QStringList &a, SimulatedTransmitter &, LineBehaviour &b) {
         b.SetSilent(Count(a[0]));
         return CommandEffect::None;
     }},
    {"garbage", "N|always|off", "put noise bytes (no CR LF, no symbol) before the next N answers", 1, 1,
     [](const QStringList &a, SimulatedTransmitter &, LineBehaviour &b) {
         b.SetGarbage(Count(a[0]));
         return CommandEffect::None;
     }},
    {"nosymbol", "SYMBOL N|always|off",
     "leave SYMBOL out of the next N answers to it (requests are carried out)", 2, 2,
     [](const QStringList &a, SimulatedTransmitter &, LineBehaviour &b) {
         const QByteArray symbol = a[0].toLatin1();
         // An unknown symbol gets its own message naming it, not the generic usage line.
         if (!SimulatedTransmitter::Symbols().contains(symbol))
             throw ESimulator(QStringLiteral("nosymbol: '%1' is not a device symbol").arg(a[0]));
         b.SetNoSymbol(symbol, Count(a[1]));
         return CommandEffect::None;
     }},
    {"set", "SYMBOL VALUE", "change a setting as a write over the line would, without logging it", 2, 2,
     [](const QStringList &a, SimulatedTransmitter &t, LineBehaviour &) {
         // The setting is written as a request of the form "SYMBOL VALUE" through Answer, so the
         // value is checked and stored as a line write would be. It does not pass through
         // SimulatorLine, so it is not logged. Only the two refusal answers count as failure.
         const QByteArray request = a[0].toLatin1() + ' ' + a[1].toLatin1();
         const QByteArray answer = t.Answer(request);
         if (answer == SimulatedTransmitter::InvalidValue || answer == SimulatedTransmitter::InvalidCommand)
             throw ESimulator(QStringLiteral("set: the device answers '%1' to '%2'")
                                  .arg(QString::fromLatin1(answer), QString::fromLatin1(request)));
         return CommandEffect::None;
     }},
    {"refuse", "SYMBOL on|off", "answer every write to SYMBOL as a refused value", 2, 2,
     [](const QStringList &a, SimulatedTransmitter &t, LineBehaviour &) {
         const QByteArray symbol = a[0].toLatin1();
         if (!SimulatedTransmitter::Symbols().contains(symbol))
             throw ESimulator(QStringLiteral("refuse: '%1' is not a device symbol").arg(a[0]));
         t.SetRefused(symbol, Switch(a[1]));
         return CommandEffect::None;
     }},
    {"lf-only", "on|off", "end answers with LF alone, without CR", 1, 1,
     [](const QStringList &a, SimulatedTransmitter &, LineBehaviour &b) {
         b.SetLfOnly(Switch(a[0]));
         return CommandEffect::None;
     }},
    {"split", "on [BYTES [PAUSE_MS]]|off",
     "send answers in pieces of BYTES (3) with PAUSE_MS (20) between them", 1, 3,
     [](const QStringList &a, SimulatedTransmitter &, LineBehaviour &b) {
         const bool on = Switch(a[0]);
         // "off" must stand alone, so "split off 3" throws.
         if (!on && a.size() > 1)
             throw BadArgument();
         // Missing words fall back to the defaults: "split on" uses both defaults, and "split on
         // 5" keeps the default pause.
         const int bytes = a.size() > 1 ? Whole(a[1]) : LineBehaviour::DefaultSplitBytes;
         const int pause = a.size() > 2 ? Whole(a[2]) : LineBehaviour::DefaultSplitPauseMs;
         // A piece size of 0 is refused because SetSplit reads 0 as off, as the "on ? bytes : 0"
         // call below shows.
         if (bytes == 0)
             throw BadArgument();
         b.SetSplit(on ? bytes : 0, pause);
         return CommandEffect::None;
     }},
    {"late", "N|always MS|off",
     "send the next N answers MS late; the answers behind them wait", 1, 2,
     [](const QStringList &a, SimulatedTransmitter &, LineBehaviour &b) {
         const int count = Count(a[0]);
         // A count of 0 ("off" or "0") must stand alone, and any other count needs MS. So "late 2"
         // and "late off 5" throw, while "late 2 300" sets the delay.
         if ((count == 0) != (a.size() == 1))
             throw BadArgument();
         b.SetLate(count, count == 0 ? 0 : Whole(a[1]));
         return CommandEffect::None;
     }},
    {"fault", "inp.br|noise|break|off", "the sensor fault that p.v reports", 1, 1,
     [](const QStringList &a, SimulatedTransmitter &t, LineBehaviour &) {
         // "off" is handled here because SensorFaultFromWord only maps the fault words.
         if (a[0] == QLatin1String("off")) {
             t.SetSensorFault(SimulatedTransmitter::SensorFault::None);
             return CommandEffect::None;
         }
         const auto fault = SimulatedTransmitter::SensorFaultFromWord(a[0].toLatin1());
         if (!fault)
             throw BadArgument();
         t.SetSensorFault(*fault);
         return CommandEffect::None;
     }},
    {"input", "PERCENT|auto",
     "fix the input at PERCENT of its range (outside 0..100 saturates), or drift", 1, 1,
     [](const QStringList &a, SimulatedTransmitter &t, LineBehaviour &) {
         if (a[0] == QLatin1String("auto")) {
             t.SetInput(std::nullopt);
             return CommandEffect::None;
         }
         // Only plain decimals with an optional sign pass, such as "12", "-3.5", ".5" or "7.";
         // "1e2" is refused.
         static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
         if (!number.match(a[0]).hasMatch())
             throw BadArgument();
         t.SetInput(a[0].toDouble());
         return CommandEffect::None;
     }},
    {"init", "N", "answer \"init\" to the next N p.v reads, as after power-up", 1, 1,
     [](const QStringList &a, SimulatedTransmitter &t, LineBehaviour &) {
         t.SetInitReads(Whole(a[0]));
         return CommandEffect::None;
     }},
    {"checksum", "on|off", "bad check sum: \"error\" reads -1 until \"error 0\" is written", 1, 1,
     [](const QStringList &a, SimulatedTransmitter &t, LineBehaviour &) {
         t.SetChecksumError(Switch(a[0]));
         return CommandEffect::None;
     }},
    {"echo", "on|off", "return every received byte at once, as a two-wire line does", 1, 1,
     [](const QStringList &a, SimulatedTransmitter &, LineBehaviour &b) {
         // Echo and DelayMs are public fields of LineBehaviour, set directly without a setter.
         b.Echo = Switch(a[0]);
         return CommandEffect::None;
     }},
    {"delay", "MS", "the device's processing time before each answer", 1, 1,
     [](const QStringList &a, SimulatedTransmitter &, LineBehaviour &b) {
         b.DelayMs = Whole(a[0]);
         return CommandEffect::None;
     }},
    {"close", "", "close the line, as a pulled USB adapter: the other side gets an error", 0, 0,
     [](const QStringList &, SimulatedTransmitter &, LineBehaviour &) { return CommandEffect::CloseLine; }},
};

// Trimmed, so an entry with no arguments, such as "close", gives its name without a trailing
// blank.
QString Usage(const CommandEntry &AEntry)
{
    return QStringLiteral("%1 %2").arg(QLatin1String(AEntry.Name), QLatin1String(AEntry.Arguments)).trimmed();
}

} // namespace

CommandEffect RunCommand(const QString &ACommand, SimulatedTransmitter &ATransmitter, LineBehaviour &ABehaviour)
{
    // Any run of whitespace separates words, so leading, trailing and doubled blanks or tabs are
    // ignored.
    QStringList words = ACommand.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    if (words.isEmpty())
        throw ESimulator(QStringLiteral("empty command"));
    const QString name = words.takeFirst();
    for (const CommandEntry &entry : Commands) {
        if (name != QLatin1String(entry.Name))
            continue;
        try {
            // The argument count is checked inside the try, so a wrong count also yields the usage
            // message.
            if (words.size() < entry.MinArgs || words.size() > entry.MaxArgs)
                throw BadArgument();
            return entry.Run(words, ATransmitter, ABehaviour);
        } catch (const BadArgument &) {
            throw ESimulator(QStringLiteral("usage: %1").arg(Usage(entry)));
        }
    }
    // Reached only when no entry has this name.
    throw ESimulator(QStringLiteral("unknown command '%1'").arg(name));
}

QString CommandHelp()
{
    QString text;
    // Each command takes two lines: the usage line indented two spaces, and its description
    // indented six.
    for (const CommandEntry &entry : Commands)
        text += QStringLiteral("  %1\n      %2\n").arg(Usage(entry), QLatin1String(entry.Does));
    return text;
}
