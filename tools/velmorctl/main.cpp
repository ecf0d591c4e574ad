// velmorctl: the transmitter tool for scripts, batch configuration and the
// terminal. Every command is a thin layer over the program's libraries.
#include "velmorctl/Commands.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextStream>
#include <algorithm>
#include <memory>
#include <vector>

// Each command lives in a source file of its own.
static const std::vector<Command> Commands = {
    {"ports", "ports [--dos-names]     the serial ports present, as the program names them", RunPorts},
    {"find", "find [--csv]            look for a transmitter on every port, at both speeds", RunFind},
    {"new", "new [--force] FILE      write a work file holding the creation defaults", RunNew},
    {"show", "show FILE               load a work file and print its lines", RunShow},
    {"download", "download FILE           read the transmitter's configuration into a work file", RunDownload},
    {"upload", "upload FILE             write a work file's configuration into the transmitter", RunUpload},
    {"defaults", "defaults FILE           restore the factory settings and read them back", RunDefaults},
    {"output", "output FILE VALUE       set the output by hand (manual mode)", RunOutput},
    {"auto", "auto FILE               return the output to automatic mode", RunAuto},
    {"pv", "pv FILE [--count N]     poll the process value", RunPv},
    {"diff", "diff FILE [--against F] the differences between the transmitter (or F) and a work file", RunDiff},
    {"report", "report FILE -o PDF      the work file's configuration as a PDF document", RunReport, true},
    {"history", "history [TAG] [--since DATE] [--csv]   the device register's events, newest first", RunHistory},
    {"certificate", "certificate EVENT-ID -o PDF   the certificate of a loop check in the register", RunCertificate, true},
};

void PrintError(const QString &AMessage)
{
    QTextStream(stderr) << "velmorctl: " << AMessage << '\n';
}

void PrintOut(const QString &AText)
{
    QTextStream out(stdout);
    out << AText;
}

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
                              return c.NeedsGui && qstrcmp(argv[1], c.Name) == 0;
                          });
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
    for (const Command &c : Commands)
        if (name == QLatin1String(c.Name))
            return c.Run(args);
    PrintError(QStringLiteral("unknown command '%1'; see 'velmorctl --help'").arg(name));
    return ExitUsage;
}
