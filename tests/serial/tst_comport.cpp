/*
 * Tests TComPort against a pseudo-terminal: the line settings as read back from the master end,
 * bytes in both directions with rx events, input discards, open failures and their messages,
 * COM-name links shared with port discovery, and a device that vanishes. Each test builds its own
 * TPty and line. WaitRxFlag spins the event loop until the line's rx callback fires. The
 * open-failure cases change file modes and, as root, the effective user and group, restoring both
 * before any assertion can end the test.
 */
#include "serial/ComPort.h"
#include "l10n/Resources.h"
#include "support/ExceptionText.h"
#include "serial/PortLinks.h"
#include "support/Pty.h"
#include "serial/SerialPortList.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {
// The first received event, or false when none came.
bool WaitRxFlag(TComPort &ALine)
{
    // qWaitFor spins the event loop in which the line reports arrivals, so bytes written just
    // before this call are still caught.
    bool Flagged = false;
    ALine.SetOnRxFlag([&](QObject *) { Flagged = true; });
    return QTest::qWaitFor([&] { return Flagged; }, 5000);
}
}

class TestComPort : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { SelectLanguage(LanguageID[0]); }

    void lineSettings_data()
    {
        // Each row pairs a baud rate with the termios speed constant the open line must carry.
        QTest::addColumn<int>("baud");
        QTest::addColumn<speed_t>("speed");
        QTest::newRow("9600") << 9600 << speed_t(B9600);
        QTest::newRow("1200") << 1200 << speed_t(B1200);
    }

    void lineSettings()
    {
        QFETCH(int, baud);
        QFETCH(speed_t, speed);

        TPty Pty;
        TComPort Line;
        Line.SetPort(Pty.Slave());
        Line.SetBaudRate(baud);
        Line.SetConnected(true);
        QVERIFY(Line.Connected());
        // The two ends of a pseudo-terminal share one set of line settings.
        termios Settings{};
        QCOMPARE(tcgetattr(Pty.Master(), &Settings), 0);
        QCOMPARE(cfgetospeed(&Settings), speed);
        QCOMPARE(cfgetispeed(&Settings), speed);
        QCOMPARE(Settings.c_cflag & CSIZE, tcflag_t(CS8));
        // A pseudo-terminal keeps no parity bit (the kernel clears PARENB on
        // it), but the parity's sense stays as the line set it: even.
        QVERIFY(!(Settings.c_cflag & PARODD));
        QVERIFY(!(Settings.c_cflag & CSTOPB));
        QVERIFY(!(Settings.c_cflag & CRTSCTS));
        QVERIFY(!(Settings.c_iflag & (IXON | IXOFF)));
        // Bytes pass unchanged: no translation of CR or LF either way.
        QVERIFY(!(Settings.c_iflag & (ICRNL | INLCR | IGNCR)));
        QVERIFY(!(Settings.c_oflag & OPOST));
        QVERIFY(!(Settings.c_lflag & (ICANON | ECHO)));
    }

    void badBaudRate()
    {
        TComPort Line;
        // 4800 is refused with this text, and the rate already set, the default 9600, is kept.
        QCOMPARE(ExceptionText([&] { Line.SetBaudRate(4800); }), QStringLiteral("Invalid Communication Baud Rate"));
        QCOMPARE(Line.BaudRate(), 9600);
    }

    void bytesBothWays()
    {
        TPty Pty;
        TComPort Line;
        int Opens = 0, Closes = 0;
        Line.SetOnBeforeOpen([&](QObject *) { ++Opens; });
        Line.SetOnAfterClose([&](QObject *) { ++Closes; });
        Line.SetPort(Pty.Slave());
        Line.SetConnected(true);
        QCOMPARE(Opens, 1);

        // Bytes above 0x7F must pass unchanged, as the raw line settings require.
        const QByteArray Request("\xED\xE5\xF9\xEE inp\r\n");
        Line.WriteStr(Request);
        QCOMPARE(Pty.Read(Request.size()), Request);

        QVERIFY(Pty.Write("12.5\r\n3"));
        QVERIFY(WaitRxFlag(Line));
        // All 7 bytes are counted, including the trailing 3 that has no line end. ReadStr takes a
        // prefix and leaves the rest in the buffer.
        QCOMPARE(Line.InputCount(), 7);
        QCOMPARE(Line.ReadStr(3), QByteArray("12."));
        QCOMPARE(Line.ReadStr(Line.InputCount()), QByteArray("5\r\n3"));
        QCOMPARE(Line.InputCount(), 0);

        Line.SetConnected(false);
        QCOMPARE(Closes, 1);
        // Once closed, writing and asking for the input count both raise instead of returning.
        QVERIFY_THROWS_EXCEPTION(EComPort, Line.WriteStr("x"));
        QVERIFY_THROWS_EXCEPTION(EComPort, (void)Line.InputCount());
    }

    // Bytes the program has not taken yet, in its own buffer or still in the
    // driver, are gone after a discard; bytes arriving later are kept.
    void discardInput()
    {
        TPty Pty;
        TComPort Line;
        Line.SetPort(Pty.Slave());
        Line.SetConnected(true);
        // The first rx event shows the line is reading before the second batch is written.
        QVERIFY(Pty.Write("old\r\n"));
        QVERIFY(WaitRxFlag(Line));
        QVERIFY(Pty.Write("older\r\n"));
        // Give the kernel time to move the bytes to the line's side without
        // letting the program read them.
        QThread::msleep(100);
        // Both the program's buffer and the driver's queue must be emptied, since "older" may sit
        // in either.
        Line.DiscardInput();
        QCOMPARE(Line.InputCount(), 0);
        QVERIFY(Pty.Write("new\r\n"));
        QVERIFY(WaitRxFlag(Line));
        QCOMPARE(Line.ReadStr(Line.InputCount()), QByteArray("new\r\n"));
    }

    void openFailures_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("expected");

        // Each row names a setup and a text the error must contain; the port's name must appear as
        // well.
        QTest::newRow("no such device") << "missing" << "does not exist";
        QTest::newRow("no such COM name") << "COM250" << "does not exist";
        QTest::newRow("held by another program") << "held" << "in use by another program";
        QTest::newRow("the group may use it") << "group" << "Add your user to the group";
        QTest::newRow("only the owner may use it") << "owner" << "Only its owner (";
        QTest::newRow("not a serial port") << "null" << "is not a serial port";
        QTest::newRow("a regular file") << "file" << "is not a serial port";
    }

    void openFailures()
    {
        QFETCH(QString, what);
        QFETCH(QString, expected);

        TPty Pty;
        TComPort Holder;
        TComPort Line;
        int Closes = 0;
        Line.SetOnAfterClose([&](QObject *) { ++Closes; });
        QString Port = Pty.Slave();
        QString Group;
        if (what == "missing"_L1)
            Port = QDir::temp().filePath(QStringLiteral("ttyNothing"));
        if (what == "COM250"_L1)
            Port = what;
        if (what == "held"_L1) {
            Holder.SetPort(Port);
            // Holder opens the pty first, so Line's open meets a port that is already in use.
            Holder.SetConnected(true);
        }
        if (what == "null"_L1)
            Port = QStringLiteral("/dev/null");
        if (what == "file"_L1) {
            Port = QDir::temp().filePath(QStringLiteral("plain-file"));
            QFile Plain(Port);
            // A regular file exists here, so the open gets past the missing-file case and fails as
            // not a serial port.
            QVERIFY(Plain.open(QIODevice::WriteOnly));
        }
        bool Demoted = false;
        if (what == "group"_L1 || what == "owner"_L1) {
            struct stat Status {};
            QCOMPARE(::stat(QFile::encodeName(Port).constData(), &Status), 0);
            if (what == "group"_L1)
                Group = QString::fromLocal8Bit(getgrgid(Status.st_gid)->gr_name);
            // Root may open anything: it tries as nobody instead.
            const bool Root = geteuid() == 0;
            // Without root, 0060 and 0 refuse the owning user even in the group case, because the
            // owner bits come first. As root the owner keeps read and write, and nobody, being
            // neither owner nor group member, is refused.
            const mode_t Mode = what == "group"_L1 ? (Root ? 0660 : 0060) : (Root ? 0600 : 0);
            QCOMPARE(::chmod(QFile::encodeName(Port).constData(), Mode), 0);
            if (Root) {
                // The group changes before the user: once the effective user is unprivileged,
                // setegid would no longer be permitted.
                QCOMPARE(::setegid(65534), 0);
                QCOMPARE(::seteuid(65534), 0);
                Demoted = true;
            }
        }
        Line.SetPort(Port);
        QString Message;
        try {
            Line.SetConnected(true);
        } catch (const EComPort &E) {
            Message = E.Message();
        }
        if (Demoted) {
            // The user goes back to root first, because setegid(0) needs that privilege.
            QCOMPARE(::seteuid(0), 0);
            QCOMPARE(::setegid(0), 0);
        }
        QVERIFY2(Message.contains(expected), qPrintable(Message));
        // A COM name is reported as given, and a path as the path.
        QVERIFY2(Message.contains(what == "COM250"_L1 ? QStringLiteral("COM250") : Port), qPrintable(Message));
        if (!Group.isEmpty())
            QVERIFY2(Message.contains(QLatin1Char('"') + Group + QLatin1Char('"')), qPrintable(Message));
        if (what == "owner"_L1)
            QVERIFY2(Message.contains(QStringLiteral("udev")) && !Message.contains(QStringLiteral("group \"")),
                     qPrintable(Message));
        QVERIFY(!Line.Connected());
        // A failed open reports no close, since no open ever happened.
        QCOMPARE(Closes, 0);
        if (what == "held"_L1) {
            // Free again once the holder lets go.
            Holder.SetConnected(false);
            // Opening succeeds once the holder closes, so the failed attempt left nothing behind.
            Line.SetConnected(true);
            QVERIFY(Line.Connected());
        }
    }

    // A COM name opens the device it stands for, and the line and port
    // discovery's accessibility check each see the other's hold.
    void comNameAndPortDiscovery()
    {
        TPty Pty;
        QVERIFY(QDir().mkpath(PortLinkFolder()));
        const QString Link = PortLinkFolder() + QStringLiteral("/com9");
        // The lower-case link com9 is what the name COM9 resolves through to the pty.
        QVERIFY(QFile::link(Pty.Slave(), Link));
        TSerialPortList List;
        TSerialPort *Port = List.GetPortByName(QStringLiteral("COM9"));
        QVERIFY(Port);

        TComPort Line;
        Line.SetPort(QStringLiteral("COM9"));
        Line.SetConnected(true);
        Line.WriteStr("inp\r\n");
        QCOMPARE(Pty.Read(5), QByteArray("inp\r\n"));
        // Port discovery sees the line's hold: the port is not accessible while the line is open
        // and accessible again after it closes.
        QVERIFY(!Port->IsAccessable());
        Line.SetConnected(false);
        QVERIFY(Port->IsAccessable());

        // The reverse direction: a hold taken through discovery blocks the line, and the message
        // gives both the COM name and the device path.
        Port->SetConnected(true);
        try {
            Line.SetConnected(true);
            QFAIL("opened a port held by another");
        } catch (const EComPort &E) {
            QVERIFY2(E.Message().contains(QStringLiteral("COM9 (%1) is in use").arg(Pty.Slave())), qPrintable(E.Message()));
        }
        Port->SetConnected(false);
        // Removes the link so that later tests start without it.
        QFile::remove(Link);
    }

    // The device vanishes while open: no hang, no crash; the line reports
    // the close, and every later use raises with the reason.
    void deviceVanishes()
    {
        TPty Pty;
        TComPort Line;
        int Closes = 0;
        Line.SetOnAfterClose([&](QObject *) { ++Closes; });
        Line.SetPort(Pty.Slave());
        Line.SetConnected(true);
        // Closing the master makes the slave end hang up, as a pulled adapter would.
        Pty.CloseMaster();
        // The line notices the hang-up only while the event loop runs, which QTRY does as it
        // polls.
        QTRY_VERIFY_WITH_TIMEOUT(!Line.Connected(), 5000);
        QCOMPARE(Closes, 1);
        try {
            Line.WriteStr("inp\r\n");
            QFAIL("no error raised");
        } catch (const EComPort &E) {
            QVERIFY2(E.Message().contains(QStringLiteral("no longer available")), qPrintable(E.Message()));
        }
        QVERIFY_THROWS_EXCEPTION(EComPort, Line.DiscardInput());
        Line.SetConnected(false); // already closed: nothing more to report
        QCOMPARE(Closes, 1);
    }

    // The device vanishes just before a write: the write raises.
    void writeToVanishedDevice()
    {
        TPty Pty;
        TComPort Line;
        Line.SetPort(Pty.Slave());
        Line.SetConnected(true);
        // No event loop runs between closing the master and the write, so the write itself has to
        // detect the loss.
        Pty.CloseMaster();
        QVERIFY_THROWS_EXCEPTION(EComPort, Line.WriteStr("inp\r\n"));
    }
};

QTEST_GUILESS_MAIN(TestComPort)
#include "tst_comport.moc"
