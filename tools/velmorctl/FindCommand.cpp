// velmorctl find: probes the serial ports for a transmitter, with readings
// only, and prints what each port showed at each speed.
#include "velmorctl/CommandTable.h"
#include "velmorctl/OutputWriter.h"

#include "model/Configuration.h"
#include "find/PortProbe.h"
#include "model/ReadingCsv.h"
#include "l10n/Resources.h"
#include "velmorctl/StopSignals.h"

#include <QEventLoop>
#include <QSocketNotifier>

#include <algorithm>
#include <unistd.h>

namespace {

const char *const FindHelp =
    "Usage: velmorctl find [--csv] [--port PORT]...\n"
    "Looks for a transmitter on every serial port present, all ports at once:\n"
    "at 9600 and then 1200 bit/s, the echo probe and one reading of the input\n"
    "type. Nothing is written into any device, and every port is left closed\n"
    "with the settings it had. One line per port and speed: the port, the\n"
    "speed, the outcome (answered, answered with echo, echo only, garbled,\n"
    "silent, busy, no permission, vanished) and what it showed.\n"
    "  --csv         comma-separated lines with a heading, for a spreadsheet\n"
    "  --port PORT   probe only this port (a COM name or a device path); repeatable\n"
    "Exit status: 0 when a transmitter answered, 1 when none did.\n";

// A speed of 0 prints as "-": 9600 gives "9600", 0 gives "-".
QString SpeedText(int ABaudRate)
{
    return ABaudRate ? QString::number(ABaudRate) : QStringLiteral("-");
}

} // namespace

int RunFind(const QStringList &AArgs)
{
    // Created first, so Ctrl+C or SIGTERM during the scan wakes the notifier below; it lives until
    // the command returns.
    TStopSignals stopSignals;
    bool csv = false;
    QList<TProbePort> ports;
    for (qsizetype i = 0; i < AArgs.size(); ++i) {
        const QString &arg = AArgs[i];
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            PrintOut(QLatin1String(FindHelp));
            return ExitOk;
        } else if (arg == QLatin1String("--csv")) {
            csv = true;
        } else if (arg == QLatin1String("--port") && i + 1 < AArgs.size()) {
            const QString port = AArgs[++i];
            // COM names are upper-cased ("com3" becomes "COM3"); a device path starting with '/'
            // is kept as typed, and the typed text is the second field.
            ports.append({port.startsWith(QLatin1Char('/')) ? port : port.toUpper(), port});
        } else {
            PrintError(QStringLiteral("find: unknown argument '%1'; see 'velmorctl find --help'").arg(arg));
            return ExitUsage;
        }
    }
    // Without any --port, every present port is probed.
    if (ports.isEmpty())
        ports = PresentPorts();
    // The input types' names, as the program shows them.
    TConfigurationModule module;
    // The first built-in language names the outcomes and input types; there is no work file to
    // ask.
    SelectLanguage(LanguageID[0]);
    Configuration->UpdateResources();

    // Lines as the rows come, with columns as wide as their widest entry.
    qsizetype nameWidth = 0;
    for (const TProbePort &port : std::as_const(ports))
        nameWidth = std::max(nameWidth, port.Description.size());
    qsizetype outcomeWidth = 0;
    // Widths come from every port description and every one of the eight outcome texts before any
    // row arrives, so rows printed as they come still line up.
    for (TProbeOutcome outcome : {TProbeOutcome::Answered, TProbeOutcome::AnsweredWithEcho, TProbeOutcome::EchoOnly,
                                  TProbeOutcome::Garbled, TProbeOutcome::Silent, TProbeOutcome::Busy,
                                  TProbeOutcome::NoPermission, TProbeOutcome::Vanished})
        outcomeWidth = std::max(outcomeWidth, ProbeOutcomeText(outcome).size());
    if (csv)
        PrintOut(CsvLine({QStringLiteral("port"), QStringLiteral("description"), QStringLiteral("speed"),
                          QStringLiteral("outcome"), QStringLiteral("detail")}));

    QEventLoop loop;
    bool answered = false;
    // The first callback gets each row: answered stays true once any row answered. Negative field
    // widths left-justify, and trimmed() drops the trailing padding when Detail is empty. The
    // second callback ends the loop when the scan is done.
    TPortScan scan(
        ports,
        [&](const TProbeRow &ARow) {
            answered = answered || ARow.Answered();
            const QString outcome = ProbeOutcomeText(ARow.Outcome);
            if (csv)
                PrintOut(CsvLine({ARow.Port.Name, ARow.Port.Description, SpeedText(ARow.BaudRate), outcome,
                                  ARow.Detail}));
            else
                PrintOut(QStringLiteral("%1  %2  %3  %4")
                             .arg(ARow.Port.Description, -int(nameWidth))
                             .arg(SpeedText(ARow.BaudRate), -4)
                             .arg(outcome, -int(outcomeWidth))
                             .arg(ARow.Detail)
                             .trimmed()
                         + QLatin1Char('\n'));
        },
        [&] { loop.quit(); });
    QSocketNotifier stop(TStopSignals::WakeFd(), QSocketNotifier::Read);
    // The signal handler's byte makes the pipe readable: the scan is cancelled and the loop left.
    QObject::connect(&stop, &QSocketNotifier::activated, &loop, [&] {
        scan.Cancel();
        loop.quit();
    });
    scan.Start();
    // A scan that finished within Start has already called quit, which exec would not see;
    // entering the loop then would never return.
    if (scan.Running())
        loop.exec();
    // A stop wins over a result: even with a transmitter found the status is 1.
    if (TStopSignals::IsStopped()) {
        PrintError(Velmorctl_InterruptedStr);
        return ExitFailed;
    }
    return answered ? ExitOk : ExitFailed;
}
