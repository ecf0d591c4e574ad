// The communication log's share of memory while the process value is polled
// flat out at 9600 bit/s from a simulated transmitter on a pseudo-terminal,
// for ten minutes (or the seconds given as the first argument): the
// process's resident memory when polling starts, when the log is full
// (10,000 rows) and each minute after, beside the goal for the whole program
// (under 100 MB). Prints figures; asserts nothing.

#include "log/CommunicationLog.h"
#include "model/Configuration.h"
#include "l10n/Resources.h"
#include "operations/TransmitterOperations.h"
#include "support/SimulatorProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <cstdio>

namespace {

double ResidentMiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    return statm.readAll().split(' ').value(1).toLongLong() * 4096 / 1048576.0;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("VELMOR_SIM", VELMOR_SIM_PATH);
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? QByteArray(argv[1]).toInt() : 600;
    SelectLanguage(LanguageID[0]);
    TSimulatorProcess simulator({QStringLiteral("--baud"), QStringLiteral("9600")});
    if (simulator.Path().isEmpty()) {
        std::printf("the simulator did not start, nothing measured\n");
        return 0;
    }
    TConfigurationModule module;
    Configuration->ComPort->SetValue(simulator.Path());
    Configuration->BaudRate->SetValue(QStringLiteral("9600 bps"));
    Configuration->SuppressTransmitterLoadChangeConfirmation->SetYes();
    Configuration->SuppressInDataAcquisition->SetYes();
    TTransmitterOperations operations(*Configuration);
    TCommunicationLog log;
    QObject::connect(&operations.Connection(), &TTransmitterConnection::LineRecord, &log, &TCommunicationLog::Add);

    std::printf("resident at start: %.1f MiB\n", ResidentMiB());
    operations.Give(tcPV);
    operations.Start();
    QElapsedTimer wall;
    wall.start();
    bool full = false;
    qint64 nextMinute = 60'000;
    while (wall.elapsed() < seconds * 1000LL && operations.IsActive()) {
        QTest::qWait(200);
        if (!full && log.rowCount() >= log.Capacity()) {
            full = true;
            std::printf("log full (%d rows) after %.0f s: resident %.1f MiB\n", log.rowCount(),
                        wall.elapsed() / 1000.0, ResidentMiB());
        }
        if (wall.elapsed() >= nextMinute) {
            std::printf("%3lld min: %d rows, resident %.1f MiB (goal for the whole program < 100 MB)\n",
                        nextMinute / 60'000, log.rowCount(), ResidentMiB());
            std::fflush(stdout);
            nextMinute += 60'000;
        }
    }
    if (!operations.IsActive())
        std::printf("polling ended early (the line failed)\n");
    std::printf("after %.0f s: %d rows, resident %.1f MiB\n", wall.elapsed() / 1000.0, log.rowCount(), ResidentMiB());
    operations.Stop();
    QTest::qWaitFor([&] { return !operations.IsActive(); }, 5000);
    return 0;
}
