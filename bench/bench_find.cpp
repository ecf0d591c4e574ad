// The port probe over four simulated transmitters, one of them at 1200 bit/s:
// the whole scan beside the slowest port probed alone. Near 1 when the ports
// really are probed at once; 4 ports one after the other would give about 2.
#include "serial/PortLinks.h"
#include "find/PortProbe.h"
#include "support/SimulatorProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Milliseconds from the start of a scan of APorts to its end.
qint64 ScanMs(const QList<TProbePort> &APorts)
{
    QEventLoop loop;
    TPortScan scan(APorts, nullptr, [&] { loop.quit(); });
    QElapsedTimer clock;
    clock.start();
    scan.Start();
    if (scan.Running())
        loop.exec();
    return clock.elapsed();
}

qint64 MedianMs(const QList<TProbePort> &APorts, int ARuns)
{
    QList<qint64> times;
    for (int i = 0; i < ARuns; ++i)
        times << ScanMs(APorts);
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The simulators' port links go into a folder of this run's own.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    qputenv("VELMOR_SIM", VELMOR_SIM_PATH);
    TSimulatorProcess a({u"--baud"_s, u"9600"_s, u"--as"_s, u"COM61"_s});
    TSimulatorProcess b({u"--baud"_s, u"9600"_s, u"--as"_s, u"COM62"_s});
    TSimulatorProcess c({u"--baud"_s, u"9600"_s, u"--as"_s, u"COM63"_s});
    TSimulatorProcess slow({u"--baud"_s, u"1200"_s, u"--as"_s, u"COM64"_s});
    QTextStream out(stdout);
    if (a.Path().isEmpty() || b.Path().isEmpty() || c.Path().isEmpty() || slow.Path().isEmpty()) {
        out << "bench_find: velmor-sim did not start\n";
        return 1;
    }
    const QList<TProbePort> slowest{{QStringLiteral("COM64"), QString()}};
    const QList<TProbePort> all{{QStringLiteral("COM61"), QString()}, {QStringLiteral("COM62"), QString()},
                                {QStringLiteral("COM63"), QString()}, slowest.first()};
    constexpr int Runs = 5;
    const qint64 alone = MedianMs(slowest, Runs);
    const qint64 together = MedianMs(all, Runs);
    out << "slowest port alone (1200 bit/s after 9600):  " << alone << " ms (median of " << Runs << ")\n"
        << "four ports at once:                          " << together << " ms\n"
        << "ratio:                                       " << QString::number(double(together) / double(alone), 'f', 2)
        << " (goal: at most 1.2)\n";
    return 0;
}
