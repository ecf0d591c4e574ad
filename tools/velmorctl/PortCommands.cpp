// velmorctl ports: the serial ports present, as the program's port menu
// shows them.
#include "velmorctl/CommandTable.h"
#include "velmorctl/OutputWriter.h"

#include "serial/PortLinks.h"
#include "serial/SerialPortList.h"

int RunPorts(const QStringList &AArgs)
{
    bool dosNames = false;
    // Arguments are taken in order: an unknown one before --help is an error, and --help stops at
    // once.
    for (const QString &arg : AArgs) {
        if (arg == QLatin1String("--dos-names")) {
            dosNames = true;
        } else if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            PrintOut(QStringLiteral(
                         "Usage: velmorctl ports [--dos-names]\n"
                         "Lists the serial ports present, one a line in port order, with their\n"
                         "descriptions as \"<description> (COMn)\"; --dos-names gives the bare COM names.\n"
                         "Pin an adapter to a number with a link named comN in\n  %1\n")
                         .arg(PortLinkFolder()));
            return ExitOk;
        } else {
            PrintError(QStringLiteral("ports: unknown argument '%1'; see 'velmorctl ports --help'").arg(arg));
            return ExitUsage;
        }
    }
    // --dos-names turns off SetupAPI, giving the bare COM names.
    SerialPortList.SetDontUseSetupAPI(dosNames);
    TPortEntries entries;
    SerialPortList.GetAvailablePorts(entries);
    QString lines;
    // Each entry gives one line; with no ports present the output is empty.
    for (const TPortEntry &entry : std::as_const(entries))
        lines += entry.Text + QLatin1Char('\n');
    PrintOut(lines);
    return ExitOk;
}
