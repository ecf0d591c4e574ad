/*
 * Opens a pseudo-terminal master in the constructor and keeps its descriptor until CloseMaster or
 * destruction. Write and Read work on the master directly, and Read polls so it gives up after
 * AWaitMs of silence.
 */
#include "support/Pty.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

TPty::TPty()
{
    // The slave path is set only when open, grant and unlock all succeed, so an empty Slave
    // reports any failure.
    FMaster = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (FMaster >= 0 && grantpt(FMaster) == 0 && unlockpt(FMaster) == 0)
        FSlave = QString::fromLocal8Bit(ptsname(FMaster));
}

TPty::~TPty()
{
    CloseMaster();
}

void TPty::CloseMaster()
{
    if (FMaster >= 0)
        ::close(FMaster);
    FMaster = -1;
}

bool TPty::Write(const QByteArray &ABytes) const
{
    return ::write(FMaster, ABytes.constData(), size_t(ABytes.size())) == ABytes.size();
}

QByteArray TPty::Read(qsizetype ACount, int AWaitMs) const
{
    QByteArray bytes;
    // Each pass waits at most AWaitMs and reads up to 256 bytes, so the result can hold more than
    // ACount bytes.
    while (bytes.size() < ACount) {
        pollfd fd{FMaster, POLLIN, 0};
        if (::poll(&fd, 1, AWaitMs) != 1)
            break;
        char buffer[256];
        const ssize_t count = ::read(FMaster, buffer, sizeof buffer);
        if (count <= 0)
            break;
        bytes.append(buffer, count);
    }
    return bytes;
}
