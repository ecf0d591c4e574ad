// How closely velmor-sim paces its line: the measured time of known
// exchanges against the time their characters need on a real 8E1 line.
// Prints one row per speed and exchange; it asserts nothing.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QList>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int BitsPerCharacter = 11; // start, 8 data, even parity, stop
constexpr int DelayMs = 5;           // the device's processing time, passed to the simulator
constexpr int Repeats = 7;

struct Exchange {
    const char *Name;
    QList<QByteArray> Requests;
    QList<QByteArray> Answers; // what the simulator answers, for the line time
};

// Reads until ALines CR LF pairs came, or gives up after ten seconds.
bool ReadLines(int AFd, int ALines)
{
    QByteArray bytes;
    QElapsedTimer waited;
    waited.start();
    while (bytes.count("\r\n") < ALines) {
        if (waited.elapsed() > 10000)
            return false;
        pollfd fd{AFd, POLLIN, 0};
        if (::poll(&fd, 1, 100) <= 0)
            continue;
        char buffer[512];
        const ssize_t n = ::read(AFd, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        bytes.append(buffer, n);
    }
    return true;
}

// One request after the other, each sent when the answer before it came,
// as the program does; the median of several runs, in milliseconds.
double Measure(int AFd, const Exchange &AExchange)
{
    QList<double> runs;
    for (int r = 0; r < Repeats; ++r) {
        QElapsedTimer clock;
        clock.start();
        for (const QByteArray &request : AExchange.Requests) {
            const QByteArray line = request + "\r\n";
            if (::write(AFd, line.constData(), size_t(line.size())) != line.size() || !ReadLines(AFd, 1))
                return -1;
        }
        runs << clock.nsecsElapsed() / 1e6;
    }
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

double LineTimeMs(const Exchange &AExchange, int ABaud)
{
    qsizetype characters = 0;
    for (const QByteArray &request : AExchange.Requests)
        characters += request.size() + 2;
    for (const QByteArray &answer : AExchange.Answers)
        characters += answer.size() + 2;
    return characters * BitsPerCharacter * 1000.0 / ABaud + AExchange.Requests.size() * DelayMs;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QList<Exchange> exchanges{
        {"one read", {"inp"}, {"inp pt100"}},
        {"one write", {"i.lo 12.5"}, {"i.lo 13"}},
        {"load query",
         {"inp", "pnt", "unit", "i.cor", "grad", "f.b", "f.t", "o.lo", "o.hi", "o.er", "error"},
         {"inp pt100", "pnt 0", "unit c", "i.cor 0", "grad 0", "f.b 10", "f.t 30", "o.lo 0", "o.hi 400",
          "o.er low", "error 0"}},
    };

    std::printf("%-6s %-11s %12s %12s %10s\n", "baud", "exchange", "line ms", "measured ms", "ratio");
    for (const int baud : {9600, 1200}) {
        QProcess sim;
        sim.start(QStringLiteral(VELMOR_SIM_PATH), {QStringLiteral("--baud"), QString::number(baud),
                                                    QStringLiteral("--delay"), QString::number(DelayMs)});
        if (!sim.waitForReadyRead(10000) || !sim.canReadLine()) {
            std::fprintf(stderr, "velmor-sim did not start\n");
            return 1;
        }
        const QByteArray path = sim.readLine().trimmed();
        const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY);
        termios settings{};
        if (fd < 0 || tcgetattr(fd, &settings) != 0) {
            std::fprintf(stderr, "cannot open %s\n", path.constData());
            return 1;
        }
        cfmakeraw(&settings);
        tcsetattr(fd, TCSANOW, &settings);
        for (const Exchange &exchange : exchanges) {
            const double line = LineTimeMs(exchange, baud);
            const double measured = Measure(fd, exchange);
            if (measured < 0) {
                std::fprintf(stderr, "no answer at %d bit/s\n", baud);
                return 1;
            }
            std::printf("%-6d %-11s %12.1f %12.1f %10.3f\n", baud, exchange.Name, line, measured, measured / line);
        }
        ::close(fd);
        sim.closeWriteChannel();
        sim.waitForFinished(10000);
    }
    return 0;
}
