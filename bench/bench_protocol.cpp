// How close the program's exchanges come to what the line allows: a full
// configuration download and process-value polling against velmor-sim at
// 9600 and 1200 bit/s, each beside the line's minimum for the bytes that
// crossed it. Prints one row per speed and operation; asserts nothing.
//
// The minimum counts 11 bits per character (8E1) of every request and answer,
// the probe and its reply, the 20 ms pause before each request line, and what
// was left of the transmitter's power-up time after the port opened. The
// simulator runs with no processing time of its own, so what exceeds the
// minimum is the program's (and the operating system's) cost.
//
// The last row of each speed polls through the operations core, as the
// program and velmorctl do (a queued step between readings, one process per
// chain); its minimum is the direct polling's, plus the new process's probe.
//
// "compare, write two" is the compare window's Write Selected on a fresh
// transmitter with two settings changed: the comparison's read, then the two
// settings written and read back, three chains on the operations core. Its
// bytes are the simulator's log replayed on a transmitter of our own (each
// request with the answer it got), and every chain opens the line anew: its
// power-up time and its probe count once per chain.

#include "serial/ComPort.h"
#include "serial/CommunicationProcess.h"
#include "model/Configuration.h"
#include "compare/ConfigurationCompare.h"
#include "l10n/Resources.h"
#include "velmor-sim/SimulatedTransmitter.h"
#include "support/SimulatorProcess.h"
#include "operations/TransmitterOperations.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int BitsPerCharacter = 11;
constexpr int ProbeBytes = 13;
constexpr int ProbeReplyBytes = 18;

struct TRun {
    qint64 ElapsedNs = 0;
    qint64 Bytes = 0;    // characters on the line, both ways
    qint64 Requests = 0; // request lines, each after its pause
    qint64 PowerUpMs = 0; // waited for before the first write
    bool Ok = true;
};

void Report(const char *AName, int ABaud, const TRun &ARun, int ATimes)
{
    const double measured = ARun.ElapsedNs / 1e6;
    const double minimum = ARun.PowerUpMs + ARun.Requests * double(RequestPauseMs)
        + ARun.Bytes * BitsPerCharacter * 1000.0 / ABaud;
    std::printf("%-22s %5d  %6d  %10.1f  %10.1f  %5.3f", AName, ABaud, ATimes, measured, minimum, measured / minimum);
    if (ATimes > 1)
        std::printf("  %6.2f polls/s (line: %.2f)", ATimes * 1000.0 / measured, ATimes * 1000.0 / minimum);
    std::printf("%s\n", ARun.Ok ? "" : "  FAILED");
}

// The transmitter's configuration read for a comparison, then two settings
// that differ written and read back, as the compare window does.
TRun CompareAndWriteTwo(TSimulatorProcess &ASim, TComPort &APort)
{
    const QList<QByteArray> changedOnSite{"grad 5", "f.b 20"};
    TRun run;
    for (const QByteArray &change : changedOnSite)
        run.Ok = run.Ok && ASim.Command("set " + change) == "ok";
    const qsizetype logged = ASim.Requests().size();

    TTransmitterOperations operations(*Configuration);
    operations.Connection().SetLine(&APort);
    operations.Connection().SetOpener([](TSerialLine &ALine) { ALine.SetConnected(true); });
    QEventLoop chain;
    TChainEnd end = ceCompleted;
    int chains = 0;
    QObject::connect(&operations, &TTransmitterOperations::ChainEnded, &chain, [&](TChainEnd AReason) {
        end = AReason;
        chain.quit();
    });
    const TChainRunner runChain = [&](std::initializer_list<TTransmitterCommand> ACommands) {
        ++chains;
        operations.Give(*ACommands.begin());
        operations.Start();
        if (operations.IsActive())
            chain.exec();
        return end == ceCompleted;
    };

    QElapsedTimer timer;
    timer.start();
    const std::optional<TValueSet> snapshot = ReadTransmitterSnapshot(*Configuration, runChain);
    QList<TWriteRow> written;
    if (snapshot)
        written = WriteSelected(*Configuration, operations, runChain,
                                {Configuration->Gradient, Configuration->FilterBand}, *snapshot);
    run.ElapsedNs = timer.nsecsElapsed();
    operations.Connection().SetLine(nullptr);
    run.Ok = run.Ok && snapshot && written.size() == 2
             && std::all_of(written.begin(), written.end(), [](const TWriteRow &ARow) { return ARow.Result == wrWritten; });

    SimulatedTransmitter replay;
    for (const QByteArray &change : changedOnSite)
        replay.Answer(change);
    const QString probe = QStringLiteral("нещо грешно");
    for (const QString &request : ASim.Requests().mid(logged)) {
        run.Bytes += request.size() + 2 + replay.Answer(request.toUtf8()).size() + 2;
        if (request != probe)
            ++run.Requests;
    }
    run.PowerUpMs = chains * qint64(PowerUpMs);
    return run;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    qputenv("VELMOR_SIM", VELMOR_SIM_PATH);
    SelectLanguage(LanguageID[0]);
    TConfigurationModule module;

    std::printf("%-22s %5s  %6s  %10s  %10s  %5s\n", "operation", "bit/s", "times", "measured ms", "line min ms",
                "ratio");
    for (const int baud : {9600, 1200}) {
        TSimulatorProcess sim({QStringLiteral("--baud"), QString::number(baud), QStringLiteral("--delay"),
                               QStringLiteral("0")});
        if (sim.Path().isEmpty()) {
            std::fprintf(stderr, "velmor-sim did not start\n");
            return 1;
        }
        TComPort port;
        port.SetPort(sim.Path());
        port.SetBaudRate(baud);
        port.SetConnected(true);
        QTimer timeout;
        timeout.setInterval(ResponseTimeoutMs);
        QEventLoop *running = nullptr;
        TTransmitterConfiguration process(*Configuration, &port, &timeout, nullptr, [&](QObject *, bool) {
            if (running)
                running->quit();
        });
        // The first download of a process probes the line's echo first.
        const auto measure = [&](TTransmitterConfigurationState AKind, int ATimes, bool AProbe) {
            QEventLoop loop;
            running = &loop;
            TRun run;
            TProgrammableExchanger *exchanger = process.ProgrammableExchanger();
            exchanger->SetOnProgress([&](QObject *) {
                const TFrameExchanger *frame = exchanger->FrameExchanger();
                run.Bytes += frame->InputLine().size() + 2 + frame->OutputLine().size() + 2;
                ++run.Requests;
            });
            if (AProbe)
                run.Bytes += ProbeBytes + ProbeReplyBytes;
            QElapsedTimer timer;
            timer.start();
            run.PowerUpMs = std::max<qint64>(0, PowerUpMs - port.OpenFor());
            for (int i = 0; i < ATimes; ++i) {
                process.StartProcess(AKind, 3);
                loop.exec();
            }
            run.ElapsedNs = timer.nsecsElapsed();
            run.Ok = process.LastMessage().isEmpty() && exchanger->State() == pesSuccess;
            exchanger->SetOnProgress(nullptr);
            running = nullptr;
            return run;
        };
        Report("download (with probe)", baud, measure(lcsLoadConfiguration, 1, true), 1);
        Report("download", baud, measure(lcsLoadConfiguration, 1, false), 1);
        const int polls = baud == 9600 ? 100 : 25;
        const TRun direct = measure(lcsPV, polls, false);
        Report("process value", baud, direct, polls);
        port.SetConnected(false);

        TTransmitterOperations operations(*Configuration);
        operations.Connection().SetLine(&port);
        operations.Connection().SetOpener([](TSerialLine &ALine) { ALine.SetConnected(true); });
        int readings = 0;
        QObject::connect(&operations, &TTransmitterOperations::ReadingTaken, &operations, [&](bool ASucceed) {
            if (++readings == polls || !ASucceed)
                operations.Withdraw(tcPV);
        });
        QEventLoop chain;
        QObject::connect(&operations, &TTransmitterOperations::ChainEnded, &chain, &QEventLoop::quit);
        TRun chained = direct;
        chained.Bytes += ProbeBytes + ProbeReplyBytes;
        QElapsedTimer timer;
        timer.start();
        operations.Give(tcPV);
        operations.Start();
        chain.exec();
        chained.ElapsedNs = timer.nsecsElapsed();
        chained.PowerUpMs = PowerUpMs;
        chained.Ok = readings == polls && operations.FailureMessage().isEmpty();
        Report("process value (core)", baud, chained, polls);
        operations.Connection().SetLine(nullptr);
        Report("compare, write two", baud, CompareAndWriteTwo(sim, port), 1);
    }
    return 0;
}
