#include "velmorctl/OutputWriter.h"

#include "serial/FrameExchanger.h"
#include "velmorctl/StopSignals.h"

#include <QTextStream>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <poll.h>
#include <unistd.h>

void PrintError(const QString &AMessage)
{
    QTextStream(stderr) << "velmorctl: " << AMessage << '\n';
}

void PrintOut(const QString &AText)
{
    QTextStream out(stdout);
    out << AText;
}

// A write blocked on a full pipe (its reader stopped reading) would restart
// after a signal and wait until the pipe drains, so this waits in poll() on
// standard output and the stop pipe together and writes only what a writable
// pipe takes without blocking (PIPE_BUF at a time).
bool WriteOut(const QString &AText)
{
    const QByteArray bytes = AText.toUtf8();
    for (qsizetype done = 0; done < bytes.size();) {
        if (TStopSignals::IsStopped()) // its wake-up byte may have been taken already
            return false;
        pollfd fds[2] = {{STDOUT_FILENO, POLLOUT, 0}, {TStopSignals::WakeFd(), POLLIN, 0}};
        if (::poll(fds, TStopSignals::WakeFd() >= 0 ? 2 : 1, -1) < 0 && errno != EINTR)
            return false;
        if (TStopSignals::IsStopped())
            return false;
        if (!(fds[0].revents & (POLLOUT | POLLERR | POLLHUP)))
            continue;
        const ssize_t written = ::write(STDOUT_FILENO, bytes.constData() + done,
                                        size_t(std::min<qsizetype>(bytes.size() - done, PIPE_BUF)));
        if (written < 0 && errno != EINTR && errno != EAGAIN)
            return false; // nobody reads the output any more (velmorctl pv ... | head -2)
        done += std::max<ssize_t>(written, 0);
    }
    return true;
}

QString ColumnText(const QList<QStringList> &ARows)
{
    QList<qsizetype> widths(ARows.first().size(), 0);
    for (const QStringList &row : ARows)
        for (qsizetype column = 0; column < row.size(); ++column)
            widths[column] = std::max(widths[column], row.at(column).size());
    QString text;
    for (const QStringList &row : ARows) {
        QString line;
        for (qsizetype column = 0; column < row.size(); ++column)
            line += column + 1 < row.size() ? row.at(column).leftJustified(widths[column] + 2) : row.at(column);
        text += line + QLatin1Char('\n');
    }
    return text;
}

void WriteTrace(const TLineRecord &ARecord)
{
    const QString line = TraceLine(ARecord);
    if (line.isEmpty())
        return;
    QTextStream err(stderr);
    err << line << '\n';
}
