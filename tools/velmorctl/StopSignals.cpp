/*
 * Turns SIGINT and SIGTERM into a flag plus one byte in a self-pipe, so code waiting in poll() or
 * an event loop on WakeFd wakes up, and ignores SIGPIPE. The constructor clears the flag and
 * installs the handlers; the destructor restores the saved actions and closes the pipe.
 */
#include "velmorctl/StopSignals.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t Stopped = 0;
int StopPipe[2] = {-1, -1};

void RequestStop(int)
{
    Stopped = 1;
    const char byte = 0;
    // The write end is nonblocking, so on a full pipe the byte is dropped instead of blocking the
    // handler; the flag alone still records the stop.
    [[maybe_unused]] const ssize_t written = ::write(StopPipe[1], &byte, 1);
}

} // namespace

TStopSignals::TStopSignals()
{
    Stopped = 0;
    // Without a pipe, WakeFd returns -1 and only the flag tells of a stop.
    if (::pipe2(StopPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        StopPipe[0] = StopPipe[1] = -1;
    struct sigaction stop {};
    stop.sa_handler = RequestStop;
    stop.sa_flags = SA_RESTART;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGINT, &stop, &FOldInt);
    sigaction(SIGTERM, &stop, &FOldTerm);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &FOldPipe);
}

TStopSignals::~TStopSignals()
{
    sigaction(SIGINT, &FOldInt, nullptr);
    sigaction(SIGTERM, &FOldTerm, nullptr);
    sigaction(SIGPIPE, &FOldPipe, nullptr);
    for (int &fd : StopPipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

bool TStopSignals::IsStopped()
{
    return Stopped != 0;
}

int TStopSignals::WakeFd()
{
    return StopPipe[0];
}
