// velmor-sim: a transmitter on a pseudo-terminal (or a given serial device),
// for tests, demonstrations and training without the hardware.

#include "velmor-sim/LineBehaviour.h"
#include "velmor-sim/PortLinkRegistration.h"
#include "velmor-sim/SimulatedTransmitter.h"
#include "velmor-sim/SimulatorCommands.h"
#include "velmor-sim/SimulatorLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

// The self-pipe that carries signals into the event loop. The handler writes to end 1, and a
// notifier on end 0 quits the loop. Both ends stay -1 until main's pipe() succeeds.
int SignalPipe[2] = {-1, -1};

// Runs in signal context, so it does nothing but write(), which may be called there. It writes one
// byte holding the signal number. The result is dropped because nothing could be done about a
// failed write here. Only the byte's arrival matters: the notifier quits the loop without reading
// it.
void OnSignal(int ASignal)
{
    const char byte = char(ASignal);
    [[maybe_unused]] const ssize_t n = ::write(SignalPipe[1], &byte, 1);
}

// Flushes at once because standard output to a pipe is fully buffered. Without the flush, a parent
// waiting for the device path or for a command's answer would see nothing.
void PrintLine(const QString &AText)
{
    std::fputs((AText + QLatin1Char('\n')).toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
}

// Standard error is unbuffered by default, so no flush is needed.
void PrintError(const QString &AText)
{
    std::fputs(QStringLiteral("velmor-sim: %1\n").arg(AText).toLocal8Bit().constData(), stderr);
}

// Qt's generated option list comes first, then the line rules, the transmitter's description from
// Describe() and the command help from CommandHelp().
QString HelpText(const QCommandLineParser &AParser)
{
    return AParser.helpText()
        + QStringLiteral(
              "\nThe first line on standard output is the device path where the program\n"
              "connects (with --device: the path served). The simulator ends on SIGINT,\n"
              "SIGTERM or when its standard input is closed, removing the --as link.\n\n"
              "Line: a request is the bytes up to CR LF; the answer is one line ended by\n"
              "CR LF. With a speed, a request counts as arrived after its characters'\n"
              "time on the line and the answer leaves at the line rate, 11 bits per\n"
              "character (8E1); --delay is the device's processing time before it answers.\n"
              "A request longer than 256 bytes is answered \"invalid command.\".\n"
              "The log holds one line per request: a local time stamp (ISO 8601 with\n"
              "milliseconds), a TAB and the request's bytes exactly as received,\n"
              "without its CR LF; only a CR or LF inside a request is written as \\r\n"
              "or \\n.\n\n")
        + SimulatedTransmitter::Describe()
        + QStringLiteral(
              "\nCommands, one per line on standard input (also with --command at start).\n"
              "Each is answered on standard output with \"ok\" or \"error: \" and the reason.\n"
              "N counts the coming requests or answers the fault applies to.\n")
        + CommandHelp();
}

// Reads control commands from standard input, one per line, and answers each
// with one line on standard output.
class CommandInput : public QObject {
public:
    // The notifier on descriptor 0 is built in the initialiser list and calls Read each time input
    // is readable. Because main creates this object only once the line is open, commands are
    // handled only while it is served.
    CommandInput(SimulatedTransmitter &ATransmitter, LineBehaviour &ABehaviour, SimulatorLine &ALine)
        : FTransmitter(ATransmitter), FBehaviour(ABehaviour), FLine(ALine),
          FNotifier(STDIN_FILENO, QSocketNotifier::Read)
    {
        connect(&FNotifier, &QSocketNotifier::activated, this, &CommandInput::Read);
    }

private:
    // Each call makes one blocking read of up to 4096 bytes. It then runs every complete line,
    // keeps the rest and handles end of input.
    void Read()
    {
        char buffer[4096];
        // One read per wake-up: standard input stays blocking, as it may be
        // shared with the shell.
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        // The SIGINT and SIGTERM handlers are installed without SA_RESTART, so a signal breaks the
        // read with EINTR. The call returns, and the signal pipe ends the loop.
        if (n < 0 && errno == EINTR)
            return;
        // End of file (0) and any other read error are both taken as standard input closed. The
        // notifier is disabled so it does not keep firing at end of file, a last line without LF
        // is still run, and the program quits.
        if (n <= 0) {
            FNotifier.setEnabled(false);
            if (!FPending.trimmed().isEmpty())
                Run(FPending);
            QCoreApplication::quit();
            return;
        }
        // A partial line stays in FPending until its LF arrives. Example: reading "A\nB" runs "A"
        // and keeps "B"; a following "C\n" then runs "BC".
        FPending.append(buffer, n);
        qsizetype end;
        while ((end = FPending.indexOf('\n')) >= 0) {
            const QByteArray line = FPending.left(end);
            FPending.remove(0, end + 1);
            // Blank or whitespace-only lines get no answer at all.
            if (!line.trimmed().isEmpty())
                Run(line);
        }
    }

    // Gives every command exactly one line of answer, "ok" or "error: " with the message. The line
    // is closed here for CommandEffect::CloseLine because RunCommand only receives the transmitter
    // and the behaviour. Only ESimulator is caught.
    void Run(const QByteArray &ALine)
    {
        try {
            if (RunCommand(QString::fromLocal8Bit(ALine), FTransmitter, FBehaviour) == CommandEffect::CloseLine)
                FLine.Close();
            PrintLine(QStringLiteral("ok"));
        } catch (const ESimulator &e) {
            PrintLine(QStringLiteral("error: ") + e.Message());
        }
    }

    SimulatedTransmitter &FTransmitter;
    LineBehaviour &FBehaviour;
    SimulatorLine &FLine;
    QSocketNotifier FNotifier;
    // The bytes read after the last LF.
    QByteArray FPending;
};

// toInt fails on empty text, non-digits and values beyond int range, and negatives are refused. So
// "12" gives 12, while "-3" or "1.5" throws a message naming the option.
int Whole(const QString &AText, const QString &AOption)
{
    bool ok = false;
    const int value = AText.toInt(&ok);
    if (!ok || value < 0)
        throw ESimulator(QStringLiteral("--%1 wants a whole number of 0 or more, not '%2'").arg(AOption, AText));
    return value;
}

} // namespace

// Exit status 2 is for a bad command line, 1 for a failure during start-up or a lost line;
// otherwise it is the event loop's own status.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velmor-sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A simulated process transmitter on a serial line."));
    const QCommandLineOption helpOption({QStringLiteral("h"), QStringLiteral("help")},
                                        QStringLiteral("Show this help: options, requests, ranges, faults, commands."));
    const QCommandLineOption deviceOption(
        QStringLiteral("device"), QStringLiteral("Serve this serial device instead of a new pseudo-terminal."),
        QStringLiteral("PATH"));
    const QCommandLineOption asOption(
        QStringLiteral("as"), QStringLiteral("Register the line as this port (COM1..COM999) among the user's port links."),
        QStringLiteral("COMn"));
    const QCommandLineOption echoOption(QStringLiteral("echo"),
                                        QStringLiteral("Echo every received byte back, as a two-wire line does."));
    const QCommandLineOption baudOption(QStringLiteral("baud"),
                                        QStringLiteral("Line speed 9600 or 1200 bit/s; 0 turns pacing off (default 9600). A client "
                                                       "that sets another speed gets noise instead of answers, as "
                                                       "from a real device."),
                                        QStringLiteral("9600|1200|0"), QStringLiteral("9600"));
    const QCommandLineOption delayOption(
        QStringLiteral("delay"),
        QStringLiteral("Processing time of the device before each answer, in ms (default %1).")
            .arg(LineBehaviour().DelayMs),
        QStringLiteral("MS"));
    const QCommandLineOption logOption(QStringLiteral("log"),
                                       QStringLiteral("Append every request received to this file."),
                                       QStringLiteral("FILE"));
    const QCommandLineOption commandOption(
        QStringLiteral("command"), QStringLiteral("Run this command (see below) before serving; may be repeated."),
        QStringLiteral("COMMAND"));
    parser.addOptions({helpOption, deviceOption, asOption, echoOption, baudOption, delayOption, logOption,
                       commandOption});

    // An unknown option or a value missing after an option ends here with 2, before anything is
    // opened.
    if (!parser.parse(QCoreApplication::arguments())) {
        PrintError(parser.errorText());
        return 2;
    }
    // Help goes to standard output with status 0, and no line is opened.
    if (parser.isSet(helpOption)) {
        std::fputs(HelpText(parser).toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (!parser.positionalArguments().isEmpty()) {
        PrintError(QStringLiteral("unexpected argument '%1'; see --help").arg(parser.positionalArguments().first()));
        return 2;
    }

    // Signals are watched from the start, so that one arriving during
    // start-up still ends the event loop and removes the port link.
    if (::pipe(SignalPipe) != 0) {
        // If the pipe cannot be made, the program exits with 1 before any line or port link
        // exists.
        PrintError(QStringLiteral("cannot watch for signals"));
        return 1;
    }
    // sa_flags stays zero, so there is no SA_RESTART. This is what makes a blocking read of
    // standard input return EINTR, which CommandInput::Read handles.
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // A reader of our standard output that went away must not kill us
    // before the port link is removed.
    std::signal(SIGPIPE, SIG_IGN);
    // Turning the signal into a loop quit lets main return normally, so the objects below are
    // destroyed in order rather than the process dying inside the handler.
    QSocketNotifier signalNotifier(SignalPipe[0], QSocketNotifier::Read);
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &app, [] { QCoreApplication::quit(); });

    // The line holds references to the transmitter and the behaviour, so both are declared before
    // it and outlive it. The registration is declared after the line and is therefore destroyed
    // before it.
    SimulatedTransmitter transmitter;
    LineBehaviour behaviour;
    SimulatorLine line(transmitter, behaviour);
    std::unique_ptr<PortLinkRegistration> link;
    QString path;
    try {
        // The speed is compared as text, so only these three spellings pass; "0" sets Baud to 0,
        // which turns pacing off.
        const QString baud = parser.value(baudOption);
        if (baud != QLatin1String("9600") && baud != QLatin1String("1200") && baud != QLatin1String("0"))
            throw ESimulator(QStringLiteral("--baud takes 9600, 1200 or 0, not '%1'").arg(baud));
        behaviour.Baud = baud.toInt();
        // Without --delay, the LineBehaviour default stays in place.
        if (parser.isSet(delayOption))
            behaviour.DelayMs = Whole(parser.value(delayOption), QStringLiteral("delay"));
        behaviour.Echo = parser.isSet(echoOption);
        // Commands run in the order given, before any line exists. A command that would close the
        // line therefore fails start-up.
        for (const QString &command : parser.values(commandOption))
            if (RunCommand(command, transmitter, behaviour) == CommandEffect::CloseLine)
                throw ESimulator(QStringLiteral("--command close: there is no line to close yet"));

        // Any ESimulator from here on ends with status 1, before the path is printed.
        if (parser.isSet(logOption))
            line.SetLogFile(parser.value(logOption));
        if (parser.isSet(deviceOption)) {
            path = parser.value(deviceOption);
            line.OpenDevice(path);
        } else {
            path = line.OpenPseudoTerminal();
        }
        // The link names the path actually served: the other side of the pseudo-terminal, or the
        // --device path.
        if (parser.isSet(asOption))
            link = std::make_unique<PortLinkRegistration>(parser.value(asOption), path);
    } catch (const ESimulator &e) {
        PrintError(e.Message());
        return 1;
    }

    int result = 0;
    // Connected only after start-up has succeeded. A line lost during the loop prints its message,
    // sets status 1 and quits.
    QObject::connect(&line, &SimulatorLine::LineLost, &app, [&result](const QString &AMessage) {
        PrintError(AMessage);
        result = 1;
        QCoreApplication::quit();
    });

    CommandInput input(transmitter, behaviour, line);
    // The path is printed before the loop starts, as the first line on standard output, so a
    // parent can read it and connect.
    PrintLine(path);
    const int loop = app.exec();
    // A lost line's status 1 takes precedence over the loop's normal 0.
    return result != 0 ? result : loop;
}
