// The monitor window's trend under a shift's load: 750,000 readings (8 h at
// 26 readings a second) fed into the trend model, the memory it holds, one
// repaint of the trend 1600 pixels wide (median and 99th percentile over many
// repaints) in each time window, and the program's CPU time while it polls a
// simulated transmitter flat out at 9600 bit/s with the trend shown. Prints
// figures beside the goals (under 50 MiB, under 5 ms, under 15 % of one
// core); asserts nothing. Run offscreen: QT_QPA_PLATFORM=offscreen.

#include "model/Configuration.h"
#include "l10n/LanguageFlags.h"
#include "shell/MainForm.h"
#include "windows/MonitorForm.h"
#include "l10n/Resources.h"
#include "support/SimulatorProcess.h"
#include "trend/TrendModel.h"
#include "trend/ui/TrendView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Resident memory of the process, in bytes.
qint64 ResidentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toLongLong() * 4096;
}

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void Repaints(const TTrendModel &AModel, qint64 AWindow, const char *AName)
{
    TTrendView view(AModel);
    view.resize(1600, 300);
    view.Viewport().SetWindow(AWindow);
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<double> times;
    for (int i = 0; i < 300; ++i) {
        QElapsedTimer timer;
        timer.start();
        view.render(&image);
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    std::printf("repaint 1600 px, %-6s  median %6.2f ms  p99 %6.2f ms  (goal < 5 ms)\n", AName,
                times[times.size() / 2], times[times.size() * 99 / 100]);
}

void PollingCpu()
{
    TSimulatorProcess simulator({QStringLiteral("--baud"), QStringLiteral("9600"), QStringLiteral("--as"),
                                 QStringLiteral("COM9")});
    if (simulator.Path().isEmpty()) {
        std::printf("polling: the simulator did not start\n");
        return;
    }
    TConfigurationModule module;
    TMainForm form;
    form.SetChildFormFactory(cfMonitor, [](TShellContext &AContext) { return new TMonitorForm(AContext); });
    Configuration->CheckNewerVersionEnabled->ClearValue();
    Configuration->ComPort->SetValue(QStringLiteral("COM9"));
    Configuration->BaudRate->SetValue(QStringLiteral("9600 bps"));
    Configuration->SuppressTransmitterLoadChangeConfirmation->SetYes();
    Configuration->SuppressInDataAcquisition->SetYes();
    form.show();
    form.Command(ciMonitorForm)->trigger();
    auto *monitor = static_cast<TMonitorForm *>(form.MonitorForm());
    monitor->SetTrendShown(true);
    form.Command(ciPV)->trigger();
    // Past the configuration download and the transmitter's start.
    if (!QTest::qWaitFor([] { return Configuration->ProcessValue->IsSetValue(); }, 20000)) {
        std::printf("polling flat out: no reading within 20 s, nothing measured\n");
        form.Command(ciPV)->trigger();
        return;
    }
    const int before = monitor->Trend().Statistics(0, QDateTime::currentMSecsSinceEpoch() + 1000).Count;
    const double cpu = CpuSeconds();
    QElapsedTimer wall;
    wall.start();
    QTest::qWait(20000);
    const double used = CpuSeconds() - cpu;
    const double seconds = wall.nsecsElapsed() / 1e9;
    const int readings = monitor->Trend().Statistics(0, QDateTime::currentMSecsSinceEpoch() + 1000).Count - before;
    std::printf("polling flat out at 9600 bit/s, trend shown: %.1f readings/s, CPU %.1f %% of one core "
                "(goal < 15 %%)\n",
                readings / seconds, 100 * used / seconds);
    form.Command(ciPV)->trigger();
    QTest::qWait(500);
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("VELMOR_SIM", VELMOR_SIM_PATH);
    // The polling rate and the trend's settings go to a folder of the run's
    // own, not to the user's settings.
    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit());
    QApplication app(argc, argv);
    SelectLanguage(LanguageID[0]);

    const qint64 residentBefore = ResidentBytes();
    auto model = std::make_unique<TTrendModel>();
    constexpr int Readings = 750'000;
    constexpr qint64 Start = 1'765'000'000'000;
    QElapsedTimer feed;
    feed.start();
    for (int i = 0; i < Readings; ++i) {
        const qint64 time = Start + qint64(i) * 1000 / 26;
        if (i % 5000 == 4999)
            model->AddGap(time);
        else
            model->AddReading(time, 300 + 25 * std::sin(i / 2000.0), 12 + std::sin(i / 2000.0));
    }
    const double feedMs = feed.nsecsElapsed() / 1e6;
    const double held = double(TTrendModel::LevelCount) * TTrendModel::BucketsPerLevel * sizeof(TTrendBucket);
    std::printf("fed %d readings in %.0f ms (%.2f us each)\n", Readings, feedMs, feedMs * 1000 / Readings);
    std::printf("trend memory: %.2f MiB held, resident growth %.2f MiB  (goal < 50 MiB)\n", held / 1048576,
                (ResidentBytes() - residentBefore) / 1048576.0);

    Repaints(*model, TTrendModel::Windows[0], "1 min");
    Repaints(*model, TTrendModel::Windows[1], "10 min");
    Repaints(*model, TTrendModel::Windows[2], "1 h");
    Repaints(*model, TTrendModel::Windows[3], "8 h");
    model.reset();

    PollingCpu();
    return 0;
}
