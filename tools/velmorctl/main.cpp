// velmorctl: the transmitter tool for scripts, batch configuration and the
// terminal. Every command is a thin layer over the program's libraries.
#include "velmorctl/CommandTable.h"
#include "velmorctl/OutputWriter.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextStream>
#include <algorithm>
#include <memory>

// Writes the general usage: a fixed heading, then one synopsis line per entry of Commands, then
// the exit statuses. main sends it to standard error when no command is given and to standard
// output when help is asked for.
static void Usage(QTextStream &AOut)
{
    AOut << "Usage: velmorctl COMMAND [ARGUMENTS]\n"
            "Configures Velmor process transmitters from the command line.\n\n"
            "Commands:\n";
    for (const Command &c : Commands)
        AOut << "  " << c.Synopsis << '\n';
    AOut << "\n'velmorctl COMMAND --help' describes one command.\n"
            "Exit status: 0 success, 1 the transmitter operation failed, 2 usage or file error.\n";
}

int main(int argc, char *argv[])
{
    // The command decides which application object it needs, before there
    // is one to parse the arguments.
    const bool needsGui = argc > 1 && std::any_of(Commands.begin(), Commands.end(), [argv](const Command &c) {
                              // Only argv[1] is compared, so the command name has to come first
                              // for its application object to be chosen.
                              return c.NeedsGui && qstrcmp(argv[1], c.Name) == 0;
                          });
    // A command that needs the GUI classes then runs without a display; a QT_QPA_PLATFORM the
    // caller has already set is kept.
    if (needsGui && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::unique_ptr<QCoreApplication> application = needsGui ? std::make_unique<QGuiApplication>(argc, argv)
                                                                   : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication &app = *application;
    QCoreApplication::setApplicationName(QStringLiteral("velmorctl"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VELMOR_VERSION));

    QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        QTextStream err(stderr);
        Usage(err);
        return ExitUsage;
    }
    // Only the command's own arguments stay in args, and c.Run receives them.
    const QString name = args.takeFirst();
    if (name == QLatin1String("--help") || name == QLatin1String("-h") || name == QLatin1String("help")) {
        QTextStream out(stdout);
        Usage(out);
        return ExitOk;
    }
    if (name == QLatin1String("--version")) {
        PrintOut(QStringLiteral("velmorctl " VELMOR_VERSION "\n"));
        return ExitOk;
    }
    // Names are compared case-sensitively, and the first match in Commands runs.
    for (const Command &c : Commands)
        if (name == QLatin1String(c.Name))
            return c.Run(args);
    PrintError(QStringLiteral("unknown command '%1'; see 'velmorctl --help'").arg(name));
    return ExitUsage;
}
