/*
 * Starts velmor-sim as a separate process through TSimulatorProcess, talks to it over the
 * pseudo-terminal path it prints, and steers faults through its standard input with Command. The
 * local Simulator wrapper opens that path raw and reads by polling in 50 ms steps until enough CR
 * LF pairs arrive or GiveUpMs passes, so a missing answer fails a comparison rather than hanging.
 * Other tests open the line themselves with termios settings like client libraries use. Some run
 * the binary named by VELMOR_SIM directly to check options, exit codes and stderr, and others
 * check the COM links under PortLinkFolder that --as creates and removes.
 */
#include "serial/ComPort.h"
#include "serial/PortLinks.h"
#include "support/Pty.h"
#include "support/SimulatorProcess.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Waits longer than any answer can take on a loaded machine; only a fault
// makes a test wait this long.
constexpr int GiveUpMs = TSimulatorProcess::GiveUpMs;

// velmor-sim as the program meets it: started as a process, spoken to over
// the device path it prints, steered through its standard input.
class Simulator : public TSimulatorProcess {
public:
    // An empty path means the process reported no device. The constructor then leaves FLine at -1
    // and IsReady false, so each test checks IsReady before talking.
    explicit Simulator(const QStringList &AArgs) : TSimulatorProcess(AArgs)
    {
        if (Path().isEmpty())
            return;
        FLine = ::open(Path().toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (FLine < 0)
            return;
        termios settings{};
        tcgetattr(FLine, &settings);
        // Raw mode keeps this end's terminal layer from echoing or translating CR and LF, so the
        // bytes compared are exactly those the simulator wrote.
        cfmakeraw(&settings);
        tcsetattr(FLine, TCSANOW, &settings);
    }

    ~Simulator()
    {
        if (FLine >= 0)
            ::close(FLine);
    }

    bool IsReady() const { return FLine >= 0; }

    void Write(const QByteArray &ABytes) const
    {
        // One write must take the whole request; a short or failed write fails the test at once.
        QCOMPARE_EQ(::write(FLine, ABytes.constData(), size_t(ABytes.size())), ABytes.size());
    }

    // Reads from the line until the bytes hold ALines CR LF pairs.
    QByteArray ReadLines(int ALines) const
    {
        QByteArray bytes;
        QElapsedTimer waited;
        waited.start();
        // Counting CR LF pairs rather than bytes lets one call wait for an echo plus an answer.
        // Bytes after the last pair that arrive in the same read stay in the result.
        while (bytes.count("\r\n") < ALines && waited.elapsed() < GiveUpMs) {
            pollfd fd{FLine, POLLIN, 0};
            // Each poll waits at most 50 ms, so the GiveUpMs check runs often even when nothing
            // arrives.
            if (::poll(&fd, 1, 50) <= 0)
                continue;
            char buffer[256];
            const ssize_t n = ::read(FLine, buffer, sizeof buffer);
            // A read returning 0 or an error after POLLIN means the line was hung up, and the
            // bytes read so far are returned.
            if (n <= 0)
                break;
            bytes.append(buffer, n);
        }
        return bytes;
    }

    // Sends one request line and returns what came back up to the ALines-th
    // CR LF.
    QByteArray Exchange(const QByteArray &ARequest, int ALines = 1) const
    {
        Write(ARequest + "\r\n");
        return ReadLines(ALines);
    }

    int LineFd() const { return FLine; }

private:
    // Holds -1 until the constructor opens the path; the destructor closes it only when open.
    int FLine = -1;
};

} // namespace

// velmor-sim run as the program and its tests meet it, over a real
// pseudo-terminal.
class TestSimulatorLine : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;

private Q_SLOTS:
    void answersOnThePrintedPath_data()
    {
        QTest::addColumn<QString>("baud");
        // A value of 0 turns pacing off; the rows check the same answers with and without the
        // simulator spacing bytes out at a serial speed.
        QTest::newRow("no pacing") << QStringLiteral("0");
        QTest::newRow("9600") << QStringLiteral("9600");
        QTest::newRow("1200") << QStringLiteral("1200");
    }

    void answersOnThePrintedPath()
    {
        QFETCH(QString, baud);
        Simulator sim({QStringLiteral("--baud"), baud});
        QVERIFY(sim.IsReady());
        QVERIFY2(sim.Path().startsWith(QStringLiteral("/dev/")), qPrintable(sim.Path()));
        QCOMPARE(sim.Exchange("inp"), QByteArray("inp pt100\r\n"));
        // The write in this request persists: the next read of inp returns t.c.k.
        QCOMPARE(sim.Exchange("inp t.c.k"), QByteArray("inp t.c.k\r\n"));
        QCOMPARE(sim.Exchange("inp"), QByteArray("inp t.c.k\r\n"));
        // The hex probe is no known request and gets the unknown-command reply, not silence.
        QCOMPARE(sim.Exchange(QByteArray::fromHex("ede5f9ee20e3f0e5f8edee")), QByteArray("invalid command.\r\n"));
    }

    // A request ends at CR LF only, however the bytes are cut up on the way.
    void framesRequestsAtCrLf()
    {
        Simulator sim({QStringLiteral("--baud"), QStringLiteral("0")});
        QVERIFY(sim.IsReady());
        // The request arrives in three writes, and the lone CR at the end of the second does not
        // end it. Only the LF at the start of the third completes the CR LF, so two lines come
        // back.
        sim.Write("in");
        sim.Write("p\r");
        QCOMPARE(sim.Exchange("\nunit", 2), QByteArray("inp pt100\r\nunit c\r\n"));
        // Two requests in one write are served in order.
        sim.Write("pnt\r\nunit\r\n");
        QCOMPARE(sim.ReadLines(2), QByteArray("pnt 0\r\nunit c\r\n"));
        // LF CR is no line end: the bytes up to the next CR LF form one request, answered once as
        // unknown.
        QCOMPARE(sim.Exchange("pnt\n\rpnt"), QByteArray("invalid command.\r\n"));
        // A line longer than the device takes, even one that starts as a
        // valid request, is refused as a whole; the next one is served.
        QCOMPARE(sim.Exchange("inp " + QByteArray(4000, 'x')), QByteArray("invalid command.\r\n"));
        // Trailing blanks count toward the length, so 300 of them after a valid request are
        // refused the same way.
        QCOMPARE(sim.Exchange("inp " + QByteArray(300, ' ')), QByteArray("invalid command.\r\n"));
        // The refusals leave framing intact: the next short request is answered normally.
        QCOMPARE(sim.Exchange("pnt"), QByteArray("pnt 0\r\n"));
    }

    void echoComesBeforeTheAnswer_data()
    {
        QTest::addColumn<QString>("baud");
        QTest::newRow("no pacing") << QStringLiteral("0");
        QTest::newRow("1200") << QStringLiteral("1200");
    }

    void echoComesBeforeTheAnswer()
    {
        QFETCH(QString, baud);
        Simulator sim({QStringLiteral("--echo"), QStringLiteral("--baud"), baud});
        QVERIFY(sim.IsReady());
        // With echo on, the request comes back with a CR LF before the answer, so two lines are
        // awaited.
        QCOMPARE(sim.Exchange("unit f", 2), QByteArray("unit f\r\nunit f\r\n"));
        const QByteArray probe = QByteArray::fromHex("ede5f9ee20e3f0e5f8edee");
        // Even an unknown request is echoed byte for byte before its reply.
        QCOMPARE(sim.Exchange(probe, 2), probe + "\r\ninvalid command.\r\n");
        // Echo can be switched at run time through standard input; Command returns the reply line,
        // "ok" on success.
        QCOMPARE(sim.Command("echo off"), QByteArray("ok"));
        QCOMPARE(sim.Exchange("unit"), QByteArray("unit f\r\n"));
        QCOMPARE(sim.Command("echo on"), QByteArray("ok"));
        QCOMPARE(sim.Exchange("unit", 2), QByteArray("unit\r\nunit f\r\n"));
    }

    void silenceSkipsRequests()
    {
        // --command runs a control command before the line is served, here silencing the first
        // request.
        Simulator sim({QStringLiteral("--baud"), QStringLiteral("0"), QStringLiteral("--command"),
                       QStringLiteral("silent 1")});
        QVERIFY(sim.IsReady());
        // Sent without waiting: the silent request is not carried out, so pnt still reads 0 below.
        sim.Write("pnt 3\r\n");
        QCOMPARE(sim.Exchange("pnt"), QByteArray("pnt 0\r\n"));
        QCOMPARE(sim.Command("silent 2"), QByteArray("ok"));
        // Both requests are swallowed; if either were answered, its answer would be the line
        // Exchange reads instead of the one for o.er.
        sim.Write("inp\r\nunit\r\n");
        QCOMPARE(sim.Exchange("o.er"), QByteArray("o.er low\r\n"));
        QCOMPARE(sim.Command("silent always"), QByteArray("ok"));
        // Swallowed while silence is always on; the unit answer after off shows that nothing of it
        // was kept and sent later.
        sim.Write("inp\r\n");
        QCOMPARE(sim.Command("silent off"), QByteArray("ok"));
        QCOMPARE(sim.Exchange("unit"), QByteArray("unit c\r\n"));
    }

    // The pieces of a split answer are apart by at least the pause, and
    // together they are the whole answer.
    void splitAnswersArriveWhole()
    {
        Simulator sim({QStringLiteral("--baud"), QStringLiteral("0")});
        QVERIFY(sim.IsReady());
        // Three-byte pieces 100 ms apart turn the 11-byte answer into four pieces with three
        // pauses, hence at least 300 ms.
        QCOMPARE(sim.Command("split on 3 100"), QByteArray("ok"));
        QElapsedTimer took;
        took.start();
        QCOMPARE(sim.Exchange("inp"), QByteArray("inp pt100\r\n"));
        QCOMPARE_GE(took.elapsed(), 3 * 100);
        QCOMPARE(sim.Command("split off"), QByteArray("ok"));
        QCOMPARE(sim.Exchange("unit"), QByteArray("unit c\r\n"));
    }

    // A late answer comes after the program's time-out; the repeated request
    // is answered after it, never before.
    void lateAnswersKeepTheirOrder()
    {
        Simulator sim({QStringLiteral("--baud"), QStringLiteral("9600"), QStringLiteral("--echo")});
        QVERIFY(sim.IsReady());
        // Only the next answered request is delayed, by 600 ms.
        QCOMPARE(sim.Command("late 1 600"), QByteArray("ok"));
        QElapsedTimer took;
        took.start();
        // Both echoes come at once; the two answers only after the delay.
        sim.Write("inp t.c.k\r\n");
        // Four lines arrive: both echoes, the late answer to the write, then the answer to the
        // second inp. That answer already reads the written t.c.k because requests are served in
        // order.
        QCOMPARE(sim.Exchange("inp", 4), QByteArray("inp t.c.k\r\ninp\r\ninp t.c.k\r\ninp t.c.k\r\n"));
        QCOMPARE_GE(took.elapsed(), 600);
        QCOMPARE(sim.Command("late off"), QByteArray("ok"));
        // With late off, the echo and answer come without the delay.
        QCOMPARE(sim.Exchange("pnt", 2), QByteArray("pnt\r\npnt 0\r\n"));
    }

    void logRecordsEveryRequest()
    {
        // The log lives in the temporary folder owned by the test object.
        const QString log = FDir.filePath(QStringLiteral("requests.log"));
        Simulator sim({QStringLiteral("--baud"), QStringLiteral("0"), QStringLiteral("--log"), log,
                       QStringLiteral("--command"), QStringLiteral("silent 1")});
        QVERIFY(sim.IsReady());
        const QByteArray probe = QByteArray::fromHex("ede5f9ee20e3f0e5f8edee");
        // The requests cover a decimal value, the hex probe, a tab, a backslash and a NUL, a lone
        // CR and LF inside a line, and an empty line. The first one is silenced by the start
        // command and must still be logged.
        const QList<QByteArray> requests{"inp", "i.lo 12.5", probe, QByteArray("a\tb\\c\0d", 7), "x\ry\nz", ""};
        for (const QByteArray &request : requests)
            sim.Write(request + "\r\n");
        // The answer to the last request comes after every line was logged.
        QCOMPARE(sim.ReadLines(requests.size() - 1).count("\r\n"), requests.size() - 1);

        QFile file(log);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Each record ends with LF, so splitting leaves one empty element after the last record,
        // which is removed and checked here.
        QList<QByteArray> lines = file.readAll().split('\n');
        QCOMPARE(lines.takeLast(), QByteArray());
        // In the log, a CR or LF inside a request is written as backslash r or backslash n, while
        // tab, backslash and NUL appear as received.
        const QList<QByteArray> expected{"inp", "i.lo 12.5", probe, QByteArray("a\tb\\c\0d", 7), "x\\ry\\nz", ""};
        QCOMPARE(lines.size(), expected.size());
        // The stamp must be a date and time with milliseconds and nothing else.
        static const QRegularExpression stamp(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}$"));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            // The first tab separates the stamp from the request; the stamp holds no tab, so tabs
            // inside the request stay in the rest.
            const qsizetype tab = lines[i].indexOf('\t');
            QVERIFY2(stamp.match(QString::fromLatin1(lines[i].left(tab))).hasMatch(), lines[i].constData());
            QCOMPARE(lines[i].mid(tab + 1), expected[i]);
        }
    }

    void portLinkLivesWithTheSimulator_data()
    {
        QTest::addColumn<bool>("bySignal");
        QTest::newRow("standard input closed") << false;
        QTest::newRow("SIGTERM") << true;
    }

    void portLinkLivesWithTheSimulator()
    {
        QFETCH(bool, bySignal);
        // --as COM9 makes a lowercase com9 link in the port-link folder, and the test first
        // requires that none is there.
        const QString link = PortLinkFolder() + QStringLiteral("/com9");
        QVERIFY(!QFileInfo(link).isSymLink());
        int exitCode = -1;
        {
            Simulator sim({QStringLiteral("--baud"), QStringLiteral("0"), QStringLiteral("--as"),
                           QStringLiteral("COM9")});
            QVERIFY(sim.IsReady());
            QVERIFY(QFileInfo(link).isSymLink());
            // The link points at the same device path the simulator printed.
            QCOMPARE(QFileInfo(link).symLinkTarget(), sim.Path());
            QCOMPARE(sim.Exchange("inp"), QByteArray("inp pt100\r\n"));
            // Both ways of ending, a SIGTERM or the end of standard input, must exit with code 0
            // and remove the link.
            if (bySignal)
                ::kill(pid_t(sim.Process().processId()), SIGTERM);
            else
                sim.Process().closeWriteChannel();
            QVERIFY(sim.Finish(exitCode));
        }
        QCOMPARE(exitCode, 0);
        QVERIFY(!QFileInfo(link).isSymLink());
    }

    // A link left by a simulator that was killed is taken over; a port number
    // someone holds, even for an unplugged adapter, is not.
    void portLinkTakesOnlyAFreeNumber_data()
    {
        QTest::addColumn<QString>("existing");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("taken");
        // A link into /dev/pts whose target is absent counts as left behind and is replaced. A
        // link to an existing node, or to a /dev/serial/by-id path even when that path is missing,
        // keeps the number taken.
        QTest::newRow("killed simulator") << QStringLiteral("com7") << QStringLiteral("/dev/pts/999999") << false;
        QTest::newRow("device present") << QStringLiteral("com7") << QStringLiteral("/dev/null") << true;
        // Names differing only in letter case or by a leading zero count as the same port number;
        // com77 is a different number.
        QTest::newRow("other letter case") << QStringLiteral("COM7") << QStringLiteral("/dev/null") << true;
        QTest::newRow("leading zero") << QStringLiteral("com07") << QStringLiteral("/dev/null") << true;
        QTest::newRow("unplugged adapter") << QStringLiteral("Com7")
                                           << QStringLiteral("/dev/serial/by-id/usb-gone-if00-port0") << true;
        QTest::newRow("other number") << QStringLiteral("com77") << QStringLiteral("/dev/null") << false;
    }

    void portLinkTakesOnlyAFreeNumber()
    {
        QFETCH(QString, existing);
        QFETCH(QString, target);
        QFETCH(bool, taken);
        QVERIFY(QDir().mkpath(PortLinkFolder()));
        const QString existingPath = PortLinkFolder() + QLatin1Char('/') + existing;
        QVERIFY(QFile::link(target, existingPath));
        // The guard removes the planted link however the test ends, including early returns from
        // failed checks.
        const auto cleanup = qScopeGuard([&] { QFile::remove(existingPath); });
        const QString own = PortLinkFolder() + QStringLiteral("/com7");

        QProcess process;
        // The binary is started directly rather than through TSimulatorProcess, so a refusal can
        // be seen as an exit code and stderr.
        process.start(qEnvironmentVariable("VELMOR_SIM"), {QStringLiteral("--baud"), QStringLiteral("0"),
                                                        QStringLiteral("--as"), QStringLiteral("COM7")});
        if (taken) {
            QVERIFY(process.waitForFinished(GiveUpMs));
            QCOMPARE(process.exitCode(), 1);
            // A refusal prints no device path and leaves the other link pointing where it did.
            QVERIFY(process.readAllStandardOutput().isEmpty());
            const QByteArray errors = process.readAllStandardError();
            QVERIFY2(errors.contains("COM7 is taken"), errors.constData());
            QCOMPARE(QFileInfo(existingPath).symLinkTarget(), target);
            return;
        }
        QVERIFY(process.waitForReadyRead(GiveUpMs));
        // The first stdout line is the device path the simulator serves.
        const QString path = QString::fromLocal8Bit(process.readLine().trimmed());
        QCOMPARE(QFileInfo(own).symLinkTarget(), path);
        // When the planted link is com7 itself it has been replaced, so only a differently named
        // link is checked for its old target.
        if (existingPath != own)
            QCOMPARE(QFileInfo(existingPath).symLinkTarget(), target);
        // Closing standard input ends the simulator, which must then remove its own link.
        process.closeWriteChannel();
        QVERIFY(process.waitForFinished(GiveUpMs));
        QCOMPARE(process.exitCode(), 0);
        QVERIFY(!QFileInfo(own).isSymLink());
    }

    void closeHangsUpTheLine()
    {
        const QString link = PortLinkFolder() + QStringLiteral("/com5");
        Simulator sim({QStringLiteral("--baud"), QStringLiteral("0"), QStringLiteral("--as"), QStringLiteral("COM5")});
        QVERIFY(sim.IsReady());
        QCOMPARE(sim.Exchange("inp"), QByteArray("inp pt100\r\n"));
        // close hangs up the line while the process keeps running.
        QCOMPARE(sim.Command("close"), QByteArray("ok"));
        pollfd fd{sim.LineFd(), POLLIN, 0};
        // The open end of the line sees a hangup or an error within GiveUpMs, and reading gives no
        // data.
        QCOMPARE(::poll(&fd, 1, GiveUpMs), 1);
        QVERIFY(fd.revents & (POLLHUP | POLLERR));
        char byte;
        QVERIFY(::read(sim.LineFd(), &byte, 1) <= 0);
        // Still steerable, and ends cleanly.
        QCOMPARE(sim.Command("silent off"), QByteArray("ok"));
        sim.Process().closeWriteChannel();
        int exitCode = -1;
        QVERIFY(sim.Finish(exitCode));
        QCOMPARE(exitCode, 0);
        // Ending after a close still removes the COM5 link.
        QVERIFY(!QFileInfo(link).isSymLink());
    }

    // A client that leaves its line settings behind (killed, or a library
    // that never restores them) keeps no later client from opening the line:
    // once it has gone, the simulator puts its own settings back.
    void clientsLeavingSettingsBehind()
    {
        TSimulatorProcess sim;
        const QByteArray path = sim.Path().toLocal8Bit();
        QVERIFY(!path.isEmpty());
        // Each read opens the line anew, so it sees what the simulator keeps rather than what some
        // other open descriptor set.
        const auto settingsOf = [&](termios &ASettings) {
            const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
            QVERIFY(fd >= 0);
            QCOMPARE(tcgetattr(fd, &ASettings), 0);
            ::close(fd);
        };
        // The simulator's own settings, read before any client changes them, are the reference for
        // each round.
        termios own{};
        settingsOf(own);
        for (int client = 0; client < 3; ++client) {
            QTest::qWait(100); // the simulator hears of the close
            // 8E1 as a scripting library sets it, never restored.
            const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
            QVERIFY(fd >= 0);
            termios left{};
            QCOMPARE(tcgetattr(fd, &left), 0);
            // The flags are assigned rather than changed, leaving parity, ONLCR and a set of echo
            // flags on. The descriptor is then closed without restoring anything.
            left.c_iflag = IGNPAR;
            left.c_oflag = ONLCR;
            left.c_cflag = CS8 | PARENB | CREAD | CLOCAL;
            left.c_lflag = ECHOE | ECHOK | ECHOCTL | ECHOKE;
            left.c_cc[VMIN] = 0;
            left.c_cc[VTIME] = 0;
            cfsetspeed(&left, B9600);
            QCOMPARE(tcsetattr(fd, TCSANOW, &left), 0);
            ::close(fd);
            QTest::qWait(100);

            // TComPort must be able to connect after each such client; an exception's message
            // becomes the failure text.
            TComPort port;
            port.SetPort(sim.Path());
            try {
                port.SetConnected(true);
            } catch (const Exception &E) {
                QFAIL(qPrintable(E.Message()));
            }
            port.SetConnected(false);
            QTest::qWait(100);
            termios now{};
            settingsOf(now);
            // Only input flags, local flags and VMIN are compared with the reference, after the
            // port has disconnected and the simulator has had time to notice.
            QCOMPARE(now.c_iflag, own.c_iflag);
            QCOMPARE(now.c_lflag, own.c_lflag);
            QCOMPARE(now.c_cc[VMIN], own.c_cc[VMIN]);
        }
    }

    // Clients one after another, each opening the line, setting it up as
    // Python's pyserial does (9600 8E1, raw, from the settings it finds),
    // asking once and closing at once: every one of them gets its answer.
    void clientsOneAfterAnother()
    {
        TSimulatorProcess sim({QStringLiteral("--baud"), QStringLiteral("9600")});
        const QByteArray path = sim.Path().toLocal8Bit();
        QVERIFY(!path.isEmpty());
        // Twelve clients take turns. The scope guard closes each one at the end of its pass, or on
        // a failed check, before the next one opens.
        for (int client = 1; client <= 12; ++client) {
            // O_NONBLOCK keeps open and read from waiting; the loop below polls instead.
            const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
            QVERIFY2(fd >= 0, qPrintable(QStringLiteral("client %1: %2").arg(client).arg(qt_error_string(errno))));
            const auto closeLine = qScopeGuard([fd] { ::close(fd); });
            termios settings{};
            QCOMPARE(tcgetattr(fd, &settings), 0);
            settings.c_cflag |= CLOCAL | CREAD;
            settings.c_lflag &= ~(ICANON | ECHO | ECHOE | ECHOK | ECHONL | ISIG | IEXTEN | ECHOCTL | ECHOKE);
            settings.c_oflag &= ~(OPOST | ONLCR | OCRNL);
            settings.c_iflag &= ~(INLCR | IGNCR | ICRNL | IGNBRK | IUCLC | PARMRK | INPCK | ISTRIP);
            settings.c_iflag &= ~(IXON | IXOFF | IXANY);
            settings.c_cflag &= ~(CSIZE | CSTOPB | PARODD | CMSPAR | CRTSCTS);
            // 8 data bits with even parity, changed from what the previous client left rather than
            // set from scratch.
            settings.c_cflag |= CS8 | PARENB;
            settings.c_cc[VMIN] = 0;
            settings.c_cc[VTIME] = 0;
            QCOMPARE(cfsetispeed(&settings, B9600), 0);
            QCOMPARE(cfsetospeed(&settings, B9600), 0);
            QVERIFY2(tcsetattr(fd, TCSANOW, &settings) == 0,
                     qPrintable(QStringLiteral("client %1: %2").arg(client).arg(qt_error_string(errno))));
            // Input already queued is dropped before the request, so the answer read is this
            // client's.
            QCOMPARE(tcflush(fd, TCIFLUSH), 0);
            QCOMPARE(::write(fd, "inp\r\n", 5), 5);
            QByteArray answer;
            QElapsedTimer waited;
            waited.start();
            // Waits for the first CR LF or GiveUpMs. Only the start of the answer is checked, and
            // a failure prints the bytes in hex.
            while (!answer.contains("\r\n") && waited.elapsed() < GiveUpMs) {
                pollfd readable{fd, POLLIN, 0};
                if (::poll(&readable, 1, 50) <= 0)
                    continue;
                char buffer[64];
                const ssize_t n = ::read(fd, buffer, sizeof buffer);
                if (n > 0)
                    answer.append(buffer, n);
            }
            QVERIFY2(answer.startsWith("inp "), qPrintable(QStringLiteral("client %1: %2")
                                                               .arg(client)
                                                               .arg(QString::fromLatin1(answer.toHex(' ')))));
        }
    }

    // A client at another speed than the device's hears noise, without a
    // CR LF, and changes nothing; at the right speed it gets its answer.
    void speedMismatchAnswersNoise()
    {
        // The device runs at 1200 with no answer delay, so a client at 9600 mismatches it.
        TSimulatorProcess sim({QStringLiteral("--baud"), QStringLiteral("1200"), QStringLiteral("--delay"),
                               QStringLiteral("0")});
        const QByteArray path = sim.Path().toLocal8Bit();
        QVERIFY(!path.isEmpty());
        const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        QVERIFY(fd >= 0);
        // What comes back, up to a line end or AEnough bytes.
        const auto exchange = [&](speed_t ASpeed, const QByteArray &ARequest, qsizetype AEnough) {
            termios settings{};
            tcgetattr(fd, &settings);
            cfmakeraw(&settings);
            cfsetspeed(&settings, ASpeed);
            tcsetattr(fd, TCSANOW, &settings);
            [[maybe_unused]] const ssize_t written = ::write(fd, ARequest.constData(), size_t(ARequest.size()));
            QByteArray bytes;
            QElapsedTimer waited;
            waited.start();
            // Reading stops at AEnough bytes or at the first LF, because noise never brings one.
            while (bytes.size() < AEnough && !bytes.contains('\n') && waited.elapsed() < GiveUpMs) {
                pollfd poll{fd, POLLIN, 0};
                if (::poll(&poll, 1, 50) <= 0)
                    continue;
                char buffer[64];
                const ssize_t n = ::read(fd, buffer, sizeof buffer);
                if (n > 0)
                    bytes.append(buffer, n);
            }
            return bytes;
        };
        // The noise has no line end: as many bytes as the request.
        const QByteArray noise = exchange(B9600, "pnt 2\r\n", 7);
        QVERIFY2(!noise.isEmpty() && !noise.contains('\r') && !noise.contains('\n'), noise.toHex().constData());
        QCOMPARE(exchange(B1200, "pnt\r\n", 100), QByteArray("pnt 0\r\n")); // the write was not understood
        ::close(fd);
    }

    // --device serves a node that exists already; when it goes away (an
    // adapter pulled out) the simulator says so and ends with a failure.
    void servesAGivenDevice()
    {
        // The simulator is given the slave end of a pty made here, and the test talks through the
        // master end.
        TPty pty;
        const QString device = pty.Slave();
        QVERIFY(!device.isEmpty());
        QProcess process;
        process.start(qEnvironmentVariable("VELMOR_SIM"),
                      {QStringLiteral("--baud"), QStringLiteral("0"), QStringLiteral("--device"), device});
        QVERIFY(process.waitForReadyRead(GiveUpMs));
        // With --device, the first output line is the given path itself.
        QCOMPARE(QString::fromLocal8Bit(process.readLine().trimmed()), device);

        QVERIFY(pty.Write("unit\r\n"));
        // Reads the 8 bytes of the answer "unit c\r\n".
        QCOMPARE(pty.Read(8, GiveUpMs), QByteArray("unit c\r\n"));

        // Closing the master makes the line fail under the simulator, which must end with exit
        // code 1 and an error naming the line.
        pty.CloseMaster();
        QVERIFY(process.waitForFinished(GiveUpMs));
        QCOMPARE(process.exitCode(), 1);
        const QByteArray errors = process.readAllStandardError();
        QVERIFY2(errors.contains("the line"), errors.constData());
    }

    void commandsAreAnswered()
    {
        Simulator sim({QStringLiteral("--baud"), QStringLiteral("0")});
        QVERIFY(sim.IsReady());
        // A bad command on standard input gets "error: " followed by the same message RunCommand
        // reports.
        QCOMPARE(sim.Command("explode"), QByteArray("error: unknown command 'explode'"));
        QCOMPARE(sim.Command("delay x"), QByteArray("error: usage: delay MS"));
        // A blank line is no command and gets no reply.
        sim.Process().write("\n");
        // If the blank line had drawn a reply, that reply would be read here in place of "ok".
        QCOMPARE(sim.Command("init 0"), QByteArray("ok"));
        QCOMPARE(sim.Command("input 100"), QByteArray("ok"));
        // After init 0 and input 100, p.v reads 850, as in the command tests.
        QCOMPARE(sim.Exchange("p.v"), QByteArray("p.v 850\r\n"));
        QCOMPARE(sim.Command("fault inp.br"), QByteArray("ok"));
        QCOMPARE(sim.Exchange("p.v"), QByteArray("p.v inp.br\r\n"));
        QCOMPARE(sim.Command("checksum on"), QByteArray("ok"));
        QCOMPARE(sim.Exchange("error"), QByteArray("error -1\r\n"));
    }

    void badOptionsStopAtOnce_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("reason");
        // Each bad option or start command must end the process before it serves anything.
        QTest::newRow("speed") << QStringList{QStringLiteral("--baud"), QStringLiteral("300")}
                               << QByteArray("--baud takes 9600, 1200 or 0, not '300'");
        QTest::newRow("delay") << QStringList{QStringLiteral("--delay"), QStringLiteral("-1")}
                               << QByteArray("--delay wants a whole number");
        QTest::newRow("port name") << QStringList{QStringLiteral("--as"), QStringLiteral("ttyS0")}
                                   << QByteArray("'ttyS0' is not a port name like COM9");
        QTest::newRow("device") << QStringList{QStringLiteral("--device"), QStringLiteral("/nonexistent/tty")}
                                << QByteArray("cannot open /nonexistent/tty");
        QTest::newRow("not a serial device") << QStringList{QStringLiteral("--device"), QStringLiteral("/dev/null")}
                                             << QByteArray("/dev/null is not a serial device");
        QTest::newRow("start command") << QStringList{QStringLiteral("--command"), QStringLiteral("silent x")}
                                       << QByteArray("usage: silent N|always|off");
        QTest::newRow("unknown option") << QStringList{QStringLiteral("--speed"), QStringLiteral("9600")}
                                        << QByteArray("Unknown option 'speed'");
        // Arguments that are not options are refused.
        QTest::newRow("argument") << QStringList{QStringLiteral("COM1")} << QByteArray("unexpected argument 'COM1'");
    }

    void badOptionsStopAtOnce()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, reason);
        QProcess process;
        process.start(qEnvironmentVariable("VELMOR_SIM"), args);
        QVERIFY(process.waitForFinished(GiveUpMs));
        // Any non-zero exit code counts. Nothing may go to stdout, since no device path may be
        // printed.
        QVERIFY(process.exitCode() != 0);
        QVERIFY(process.readAllStandardOutput().isEmpty());
        const QByteArray errors = process.readAllStandardError();
        QVERIFY2(errors.contains(reason), errors.constData());
        // No port link may be left behind: the folder is either missing or empty.
        QVERIFY(!QFileInfo(PortLinkFolder()).exists() || QDir(PortLinkFolder()).isEmpty());
    }

    void helpDocumentsRequestsRangesAndCommands()
    {
        QProcess process;
        process.start(qEnvironmentVariable("VELMOR_SIM"), {QStringLiteral("--help")});
        QVERIFY(process.waitForFinished(GiveUpMs));
        QCOMPARE(process.exitCode(), 0);
        const QByteArray help = process.readAllStandardOutput();
        // The help must name each option, the unknown-command reply, example ranges and formats,
        // and the control commands with their argument forms.
        for (const char *text : {"--device", "--as", "--echo", "--baud", "--delay", "--log", "invalid command.",
                                 "t.c.k -20..1300", "min    800: whole numbers 0..4095", "sat.lo", "error 0",
                                 "nosymbol SYMBOL N|always|off", "late N|always MS|off", "split on", "close"})
            QVERIFY2(help.contains(text), text);
    }
};

// QTEST_GUILESS_MAIN runs the slots without a GUI application; the moc include supplies the
// Q_OBJECT code for the class defined here.
QTEST_GUILESS_MAIN(TestSimulatorLine)
#include "tst_simulatorline.moc"
