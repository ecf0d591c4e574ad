#include "velmor-sim/SimulatorLine.h"

#include "velmor-sim/LineBehaviour.h"
#include "velmor-sim/SimulatedTransmitter.h"
#include "velmor-sim/SimulatorCommands.h"

#include <QDateTime>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <sys/inotify.h>
#include <termios.h>
#include <unistd.h>

namespace {

// A device buffers little: a longer line is answered "invalid command." and
// logged cut to this length.
constexpr qsizetype MaxRequestBytes = 256;

constexpr qint64 NsPerMs = 1000000;
constexpr qint64 MaxTimerMs = 3600 * 1000;

// 8E1: start bit, 8 data bits, parity bit, stop bit.
constexpr qint64 BitsPerCharacter = 11;

QString SystemError(const QString &AWhat)
{
    return QStringLiteral("%1: %2").arg(AWhat, qt_error_string(errno));
}

// Raw bytes in and out, 8 data bits, even parity, one stop bit, no flow control.
void MakeRaw(termios &ASettings)
{
    cfmakeraw(&ASettings);
    ASettings.c_cflag &= ~(CSIZE | PARODD | CSTOPB | CRTSCTS);
    ASettings.c_cflag |= CS8 | PARENB | CLOCAL | CREAD;
    ASettings.c_cc[VMIN] = 1;
    ASettings.c_cc[VTIME] = 0;
}

// The request for the log, byte for byte, except that a CR or LF inside it
// (never the CR LF that ended it) is written as \r or \n, so that one
// request stays one log line.
QByteArray LogText(const QByteArray &ARequest)
{
    QByteArray text = ARequest;
    text.replace('\r', "\\r");
    text.replace('\n', "\\n");
    return text;
}

} // namespace

SimulatorLine::SimulatorLine(SimulatedTransmitter &ATransmitter, LineBehaviour &ABehaviour, QObject *AParent)
    : QObject(AParent), FTransmitter(ATransmitter), FBehaviour(ABehaviour)
{
    FPumpTimer.setSingleShot(true);
    FPumpTimer.setTimerType(Qt::PreciseTimer);
    connect(&FPumpTimer, &QTimer::timeout, this, &SimulatorLine::Pump);
    FClock.start();
}

SimulatorLine::~SimulatorLine()
{
    Close();
}

QString SimulatorLine::OpenPseudoTerminal()
{
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0)
        throw ESimulator(SystemError(QStringLiteral("cannot create a pseudo-terminal")));
    char name[256];
    if (grantpt(master) != 0 || unlockpt(master) != 0 || ptsname_r(master, name, sizeof name) != 0) {
        const QString message = SystemError(QStringLiteral("cannot prepare the pseudo-terminal"));
        ::close(master);
        throw ESimulator(message);
    }
    // Holding the other side open ourselves keeps the line up while the
    // program closes and reopens its port, and lets us set it raw, so the
    // terminal layer neither echoes nor turns CR into LF.
    const int held = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios settings{};
    if (held < 0 || tcgetattr(held, &settings) != 0) {
        const QString message = SystemError(QStringLiteral("cannot open %1").arg(QString::fromLocal8Bit(name)));
        if (held >= 0)
            ::close(held);
        ::close(master);
        throw ESimulator(message);
    }
    MakeRaw(settings);
    cfsetspeed(&settings, FBehaviour.Baud == 1200 ? B1200 : B9600);
    tcsetattr(held, TCSANOW, &settings);
    Close();
    FHeldFd = held;
    tcgetattr(held, &FHeldSettings); // as the terminal layer took them
    StartServing(master);
    WatchClients(name);
    return QString::fromLocal8Bit(name);
}

void SimulatorLine::WatchClients(const QByteArray &APath)
{
    FClients = 0;
    FWatchFd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (FWatchFd >= 0 && inotify_add_watch(FWatchFd, APath.constData(), IN_OPEN | IN_CLOSE) < 0) {
        ::close(FWatchFd);
        FWatchFd = -1;
    }
    if (FWatchFd < 0) {
        qWarning("velmor-sim: %s; a client that leaves its own line settings behind may keep the next "
                 "one from opening the line",
                 qPrintable(SystemError(QStringLiteral("cannot watch %1").arg(QString::fromLocal8Bit(APath)))));
        return;
    }
    FWatchNotifier = std::make_unique<QSocketNotifier>(FWatchFd, QSocketNotifier::Read);
    connect(FWatchNotifier.get(), &QSocketNotifier::activated, this, &SimulatorLine::ClientsChanged);
}

void SimulatorLine::ClientsChanged()
{
    alignas(inotify_event) char buffer[4096];
    bool closed = false;
    for (;;) {
        const ssize_t n = ::read(FWatchFd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        for (ssize_t at = 0; at < n;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            if (event->mask & IN_OPEN)
                ++FClients;
            if (event->mask & IN_CLOSE) {
                --FClients;
                closed = true;
            }
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    if (!closed || FClients > 0 || FHeldFd < 0)
        return;
    // The last client has gone. A client that did not restore the line's
    // settings (killed, or a library that never does) leaves them to the
    // next, which then may not even open the line. A partial request and
    // answers it did not read are not the next client's either.
    FClients = 0;
    tcsetattr(FHeldFd, TCSANOW, &FHeldSettings);
    tcflush(FHeldFd, TCIOFLUSH);
    FRequest.clear();
    FRequestTooLong = false;
    FPrevious = 0;
}

void SimulatorLine::OpenDevice(const QString &APath)
{
    const QByteArray path = APath.toLocal8Bit();
    const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw ESimulator(SystemError(QStringLiteral("cannot open %1").arg(APath)));
    termios settings{};
    if (tcgetattr(fd, &settings) != 0) {
        ::close(fd);
        throw ESimulator(QStringLiteral("%1 is not a serial device").arg(APath));
    }
    MakeRaw(settings);
    if (FBehaviour.Baud != 0)
        cfsetspeed(&settings, FBehaviour.Baud == 1200 ? B1200 : B9600);
    if (tcsetattr(fd, TCSANOW, &settings) != 0) {
        const QString message = SystemError(QStringLiteral("cannot set up %1").arg(APath));
        ::close(fd);
        throw ESimulator(message);
    }
    tcflush(fd, TCIOFLUSH);
    Close();
    StartServing(fd);
}

void SimulatorLine::StartServing(int AFd)
{
    fcntl(AFd, F_SETFL, fcntl(AFd, F_GETFL) | O_NONBLOCK);
    FFd = AFd;
    FReadNotifier = std::make_unique<QSocketNotifier>(AFd, QSocketNotifier::Read);
    connect(FReadNotifier.get(), &QSocketNotifier::activated, this, &SimulatorLine::ReadLine);
}

void SimulatorLine::Close()
{
    FPumpTimer.stop();
    FReadNotifier.reset();
    FWatchNotifier.reset();
    if (FWatchFd >= 0)
        ::close(FWatchFd);
    FWatchFd = -1;
    if (FFd >= 0)
        ::close(FFd);
    if (FHeldFd >= 0)
        ::close(FHeldFd);
    FFd = FHeldFd = -1;
    FReceived.clear();
    FOutgoing.clear();
    FRequest.clear();
    FRequestTooLong = false;
    FPrevious = 0;
}

void SimulatorLine::SetLogFile(const QString &APath)
{
    FLog.close();
    FLog.setFileName(APath);
    if (!FLog.open(QIODevice::WriteOnly | QIODevice::Append))
        throw ESimulator(QStringLiteral("cannot open the log %1: %2").arg(APath, FLog.errorString()));
}

qint64 SimulatorLine::CharacterNs() const
{
    return FBehaviour.Baud > 0 ? BitsPerCharacter * 1000000000 / FBehaviour.Baud : 0;
}

void SimulatorLine::ReadLine()
{
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(FFd, buffer, sizeof buffer);
        if (n > 0) {
            const qint64 now = FClock.nsecsElapsed();
            const qint64 character = CharacterNs();
            if (character == 0) {
                FReceived.push_back({QByteArray(buffer, n), now});
                continue;
            }
            for (ssize_t i = 0; i < n; ++i) {
                FReceiveFreeNs = std::max(FReceiveFreeNs, now) + character;
                FReceived.push_back({QByteArray(1, buffer[i]), FReceiveFreeNs});
            }
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        const QString message = n == 0 ? QStringLiteral("the line was hung up")
                                       : SystemError(QStringLiteral("the line failed"));
        Close();
        Q_EMIT LineLost(message);
        return;
    }
    Pump();
}

void SimulatorLine::Pump()
{
    const qint64 now = FClock.nsecsElapsed();
    while (!FReceived.empty() && FReceived.front().DueNs <= now) {
        const Timed arrived = FReceived.front();
        FReceived.pop_front();
        for (const char byte : arrived.Bytes)
            Receive(byte, arrived.DueNs);
    }
    QByteArray out;
    while (!FOutgoing.empty() && FOutgoing.front().DueNs <= now) {
        out += FOutgoing.front().Bytes;
        FOutgoing.pop_front();
    }
    qsizetype written = 0;
    while (written < out.size()) {
        const ssize_t n = ::write(FFd, out.constData() + written, size_t(out.size() - written));
        if (n > 0) {
            written += n;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // No flow control on this line: what the other side does not
            // take in is lost, as on a real one.
            qWarning("velmor-sim: %lld bytes lost, the other side is not reading",
                     static_cast<long long>(out.size() - written));
            break;
        } else {
            const QString message = SystemError(QStringLiteral("the line failed"));
            Close();
            Q_EMIT LineLost(message);
            return;
        }
    }
    ArmTimer();
}

void SimulatorLine::ArmTimer()
{
    qint64 next = -1;
    if (!FReceived.empty())
        next = FReceived.front().DueNs;
    if (!FOutgoing.empty() && (next < 0 || FOutgoing.front().DueNs < next))
        next = FOutgoing.front().DueNs;
    if (next < 0) {
        FPumpTimer.stop();
        return;
    }
    const qint64 waitNs = std::max<qint64>(0, next - FClock.nsecsElapsed());
    // The timer takes an int of milliseconds; a very long wait (a huge
    // "delay" or "late") is made of several, as Pump re-arms it.
    const qint64 waitMs = std::min<qint64>((waitNs + NsPerMs - 1) / NsPerMs, MaxTimerMs);
    FPumpTimer.start(std::chrono::milliseconds(waitMs));
}

void SimulatorLine::Receive(char AByte, qint64 AtNs)
{
    if (FBehaviour.Echo)
        Send(QByteArray(1, AByte), AtNs);
    if (AByte == '\n' && FPrevious == '\r') {
        QByteArray request = FRequest;
        const bool tooLong = FRequestTooLong;
        if (!tooLong)
            request.chop(1);
        FRequest.clear();
        FRequestTooLong = false;
        FPrevious = 0;
        RequestComplete(request, tooLong, AtNs);
        return;
    }
    FPrevious = AByte;
    if (FRequest.size() <= MaxRequestBytes)
        FRequest += AByte;
    else
        FRequestTooLong = true;
}

bool SimulatorLine::SpeedMismatch() const
{
    // Only a pseudo-terminal tells the speed its client set; on a real line
    // a wrong speed garbles the bytes by itself.
    if (FBehaviour.Baud == 0 || FHeldFd < 0)
        return false;
    termios client{};
    if (tcgetattr(FFd, &client) != 0)
        return false;
    return cfgetospeed(&client) != (FBehaviour.Baud == 1200 ? B1200 : B9600);
}

QByteArray SimulatorLine::Noise(qsizetype ALength)
{
    // What a device sends back when it samples a line at the wrong speed:
    // bytes without meaning, without a CR LF that would frame them.
    QByteArray bytes(ALength, '\0');
    for (char &byte : bytes) {
        FNoiseSeed = FNoiseSeed * 1103515245u + 12345u;
        byte = char(0x80 | (FNoiseSeed >> 16 & 0x7F));
    }
    return bytes;
}

// A pseudo-terminal drops even parity from every setting. A client that asks
// for 8E1 on a line holding already all its other settings (those a previous
// client left, when the next one opened before we could put ours back) changes
// nothing the terminal keeps, and the C library then fails the call with
// EINVAL: pyserial's open. So a line in use carries a flag without effect in
// raw output (ONLCR while OPOST is off), which such a client clears again: its
// set-up is always a change. Done as a request arrives, so it is there before
// the client has its answer and may close.
void SimulatorLine::KeepClientSetUpAChange()
{
    termios settings{};
    if (FHeldFd < 0 || tcgetattr(FHeldFd, &settings) != 0 || (settings.c_oflag & (OPOST | ONLCR)) != 0)
        return;
    settings.c_oflag |= ONLCR;
    tcsetattr(FHeldFd, TCSANOW, &settings);
}

void SimulatorLine::RequestComplete(const QByteArray &ARequest, bool ATooLong, qint64 AtNs)
{
    KeepClientSetUpAChange();
    Log(ARequest);
    if (FBehaviour.TakeSilence())
        return;
    FTransmitter.SetClock(FClock.elapsed());
    // At another speed than the client's the device understands nothing,
    // changes nothing and its answer arrives as noise.
    const bool mismatch = SpeedMismatch();
    const QByteArray answer = mismatch  ? Noise(ARequest.size() + 2)
                              : ATooLong ? SimulatedTransmitter::InvalidCommand
                                         : FTransmitter.Answer(ARequest);
    const LineBehaviour::Frame frame = mismatch ? LineBehaviour::Frame{{answer}, 0} : FBehaviour.Shape(ARequest, answer);
    const qint64 character = CharacterNs();
    // An answer never overtakes one still on its way, however late that one is.
    const qint64 readyNs = AtNs + (qint64(FBehaviour.DelayMs) + FBehaviour.TakeLateMs()) * NsPerMs;
    qint64 start = std::max(FSendFreeNs, readyNs);
    for (const QByteArray &piece : frame.Pieces) {
        if (character == 0) {
            FSendFreeNs = start;
            Send(piece, start);
        } else {
            for (const char byte : piece) {
                FSendFreeNs = start + character;
                start = FSendFreeNs;
                Send(QByteArray(1, byte), FSendFreeNs);
            }
        }
        start = FSendFreeNs + frame.PauseMs * NsPerMs;
    }
}

void SimulatorLine::Send(const QByteArray &ABytes, qint64 ADueNs)
{
    // Echoed bytes go out when they arrive, so they may come before an answer
    // still on its way; keep the queue in the order of the due times.
    const auto at = std::upper_bound(FOutgoing.begin(), FOutgoing.end(), ADueNs,
                                     [](qint64 due, const Timed &t) { return due < t.DueNs; });
    FOutgoing.insert(at, {ABytes, ADueNs});
}

void SimulatorLine::Log(const QByteArray &ARequest)
{
    if (!FLog.isOpen())
        return;
    FLog.write(QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toLatin1() + '\t' + LogText(ARequest)
               + '\n');
    FLog.flush();
}
