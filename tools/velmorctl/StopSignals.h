#pragma once

#include <csignal>

// While it exists, Ctrl+C and SIGTERM end the command through its normal
// path, and a closed standard output (a pipe whose reader ended) makes
// writing fail instead of killing the process. Either way the port is
// closed and the settings it had before are restored: a port left as the
// command had set it may keep the next program from opening it.
class TStopSignals {
public:
    TStopSignals();
    ~TStopSignals();
    TStopSignals(const TStopSignals &) = delete;
    TStopSignals &operator=(const TStopSignals &) = delete;

    static bool IsStopped();
    // Readable once a stop was asked for; -1 when no pipe could be made.
    static int WakeFd();

private:
    struct sigaction FOldInt {};
    struct sigaction FOldTerm {};
    struct sigaction FOldPipe {};
};
