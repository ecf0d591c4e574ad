// The help server under the load of a browser showing pages: 10 keep-alive
// connections fetching the style sheet and a picture as fast as they can.
// Prints requests per second and the median and 99th-percentile latency.
//
//   bench_help_server [SECONDS (4)] [MAX_REQUESTS (400000)]

#include "help/HelpResource.h"
#include "help/HelpServer.h"

#include <QCoreApplication>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <httplib.h>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Number of client threads. Each thread holds its own keep-alive connection and its own latency
// list.
constexpr int Connections = 10;

// The built-in documents where the program has them, otherwise stand-ins of
// a typical size, so that the figures mean the same before the documents
// exist.
THelpTable BenchTable(const char *AStyleSheet, const char *APicture)
{
    // The table is edited through references to its entries. Empty entries at the two paths are
    // filled in place, so the returned table carries the filled entries.
    THelpTable table = HelpResource_english();
    auto &styleSheet = table[HelpResourceIndex(AStyleSheet)];
    auto &picture = table[HelpResourceIndex(APicture)];
    if (!styleSheet) {
        // The line is 49 bytes, so 120 repeats give 5,880 bytes.
        styleSheet = QByteArray("body { font-family: sans-serif; margin: 0 1em; }\n").repeated(120);
        std::printf("style sheet: stand-in of %lld bytes\n", qlonglong(styleSheet->size()));
    }
    if (!picture) {
        // 40 * 1024 gives 40,960 bytes.
        picture = QByteArray(40 * 1024, '\x55');
        std::printf("picture: stand-in of %lld bytes\n", qlonglong(picture->size()));
    }
    std::printf("%s: %lld bytes, %s: %lld bytes\n", AStyleSheet, qlonglong(styleSheet->size()), APicture,
                qlonglong(picture->size()));
    return table;
}

// Takes the element at floor(fraction × size), clamped to the last index. With 1,000 sorted
// values, 0.5 gives index 500 and 0.99 gives index 990. The vector must not be empty; main checks
// this before calling.
double Percentile(const std::vector<double> &ASorted, double AFraction)
{
    return ASorted[std::min(ASorted.size() - 1, size_t(AFraction * double(ASorted.size())))];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    // atof and atol return 0 for text they cannot parse. A first argument of that kind puts the
    // deadline at the start, no request is sent, and main ends with "no request succeeded".
    const double seconds = argc > 1 ? std::atof(argv[1]) : 4.0;
    const long maxRequests = argc > 2 ? std::atol(argv[2]) : 400000;
    const char *const styleSheet = "/css/style.css";
    const char *const picture = "/images/content/main_w.jpg";

    const THelpTable table = BenchTable(styleSheet, picture);
    SelectHelpResource(table);
    THelpServer server;
    // The server is activated before its port is read and before any client thread starts.
    server.ActivateHTTPServer();
    const int port = server.Port();

    // issued counts attempts, failed ones included, and failures counts failed requests; all
    // threads share both. Each thread writes only its own latency vector, so those vectors need no
    // lock.
    std::atomic<long> issued{0};
    std::atomic<long> failures{0};
    std::vector<std::vector<double>> latencies(Connections);
    std::vector<std::thread> clients;
    const Clock::time_point deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    const Clock::time_point start = Clock::now();
    for (int c = 0; c < Connections; ++c) {
        // c is captured by value so each thread keeps its own index. Everything else is captured
        // by reference, which holds because every thread is joined before main's locals go away.
        clients.emplace_back([&, c] {
            httplib::Client client("127.0.0.1", port);
            client.set_keep_alive(true);
            std::vector<double> &own = latencies[c];
            // Reserving an even share of the request limit keeps vector growth out of the timed
            // loop; for example, 400000 / 10 + 1 gives 40,001 slots.
            own.reserve(size_t(maxRequests / Connections) + 1);
            // The deadline is tested before issued is incremented, so no attempt is counted after
            // time runs out. The post-increment compares the old value, so at most maxRequests
            // requests are sent across all threads. Starting n at c means even threads begin with
            // the style sheet and odd threads with the picture, then each alternates.
            for (long n = c; Clock::now() < deadline && issued++ < maxRequests; ++n) {
                const Clock::time_point sent = Clock::now();
                const httplib::Result result = client.Get(n % 2 ? picture : styleSheet);
                const double ms = std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
                // A failed request only raises the failures count and its time is dropped, so
                // latency figures describe successful requests only.
                if (!result || result->status != 200)
                    ++failures;
                else
                    own.push_back(ms);
            }
        });
    }
    for (std::thread &client : clients)
        client.join();
    // Elapsed time is taken after the joins, so it includes requests that were still in flight at
    // the deadline.
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();

    std::vector<double> all;
    for (const std::vector<double> &own : latencies)
        all.insert(all.end(), own.begin(), own.end());
    std::sort(all.begin(), all.end());
    if (all.empty()) {
        std::printf("no request succeeded\n");
        return 1;
    }
    std::printf("%d keep-alive connections, %zu requests in %.2f s, %ld failed\n", Connections, all.size(), elapsed,
                failures.load());
    // The rate counts only successful requests.
    std::printf("requests per second: %.0f   (goal: at least 10000)\n", double(all.size()) / elapsed);
    std::printf("latency median: %.3f ms, 99th percentile: %.3f ms, max: %.3f ms   (goal: p99 under 5 ms)\n",
                Percentile(all, 0.5), Percentile(all, 0.99), all.back());
    // The exit code is 1 if any request failed, even though the figures were printed.
    return failures == 0 ? 0 : 1;
}
