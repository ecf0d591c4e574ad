/*
 * Drives the control commands through RunCommand against a fresh SimulatedTransmitter and
 * LineBehaviour, then replays requests through Serve. Serve asks LineBehaviour whether to stay
 * silent or be late, and lets it shape the transmitter's answer into pieces. Each data row lists
 * commands, requests and the expected rendering of what is sent, so one string carries silence,
 * lateness, framing and split pauses. Bad commands must throw ESimulator with an exact message and
 * leave both objects as a fresh pair would be. CommandHelp must mention each listed command name.
 */
#include "velmor-sim/LineBehaviour.h"
#include "velmor-sim/SimulatedTransmitter.h"
#include "velmor-sim/SimulatorCommands.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// The control commands and the line faults they switch on: which requests
// are answered, and with which bytes.
class TestSimulatorCommands : public QObject {
    Q_OBJECT

    // What leaves the device for each request: the pieces joined by "|",
    // "-" when it stays silent, and "+MS" in front when it leaves late.
    static QList<QByteArray> Serve(SimulatedTransmitter &ATransmitter, LineBehaviour &ABehaviour,
                                   const QList<QByteArray> &ARequests)
    {
        QList<QByteArray> sent;
        for (const QByteArray &request : ARequests) {
            // Silence is asked first and skips the rest of the loop, so a silent request neither
            // consumes a pending late delay nor reaches Answer. The "silent for two" row relies on
            // this: the unanswered "pnt 2" leaves the value at 0.
            if (ABehaviour.TakeSilence()) {
                sent << "-";
                continue;
            }
            // Lateness is taken before shaping, once per answered request. With "late 1 600" the
            // first answer renders as "+600 ..." and the next one has no prefix.
            const int late = ABehaviour.TakeLateMs();
            // Shape gets the request as well as the transmitter's answer, since the no-symbol
            // fault depends on which symbol was asked. The answer is computed even when it will be
            // garbled or split.
            const LineBehaviour::Frame frame = ABehaviour.Shape(request, ATransmitter.Answer(request));
            QByteArray bytes = late > 0 ? "+" + QByteArray::number(late) + " " : QByteArray();
            bytes += frame.Pieces.join('|');
            // The pause is rendered only when the frame has more than one piece. For example,
            // "split on 4 150" cuts the 11-byte "inp pt100\r\n" into "inp ", "pt10" and "0\r\n",
            // giving "inp |pt10|0\r\n /150".
            if (frame.Pieces.size() > 1)
                bytes += " /" + QByteArray::number(frame.PauseMs);
            sent << bytes;
        }
        return sent;
    }

private Q_SLOTS:
    void faults_data()
    {
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<QList<QByteArray>>("requests");
        QTest::addColumn<QList<QByteArray>>("sent");
        // Garbage is taken from LineBehaviour itself, so the rows hold no copy of its bytes; it
        // appears as a prefix in front of the normal answer.
        const QByteArray garbage = LineBehaviour::Garbage;

        // With no fault, answers end in CR LF; a bare symbol reads its value, and a write answers
        // with the symbol and the value written.
        QTest::newRow("no fault") << QStringList{} << QList<QByteArray>{"inp", "pnt 1"}
                                  << QList<QByteArray>{"inp pt100\r\n", "pnt 1\r\n"};
        // Three requests meet a count of two: the first two are silent, and the write in the
        // second is not carried out, so the third reads 0.
        QTest::newRow("silent for two") << QStringList{u"silent 2"_s} << QList<QByteArray>{"inp", "pnt 2", "pnt"}
                                        << QList<QByteArray>{"-", "-", "pnt 0\r\n"};
        // A later "off" cancels "always" before any request is served.
        QTest::newRow("silent always, then off")
            << QStringList{u"silent always"_s, u"silent off"_s} << QList<QByteArray>{"inp"}
            << QList<QByteArray>{"inp pt100\r\n"};
        QTest::newRow("silent always") << QStringList{u"silent always"_s} << QList<QByteArray>{"inp", "inp", "inp"}
                                       << QList<QByteArray>{"-", "-", "-"};
        // The garbage count is consumed per request just like silence: one garbled answer, then
        // the plain one.
        QTest::newRow("garbage once") << QStringList{u"garbage 1"_s} << QList<QByteArray>{"inp", "inp"}
                                      << QList<QByteArray>{garbage + "inp pt100\r\n", "inp pt100\r\n"};
        // Garbage goes in front of any answer, including the device's reply to an unknown request.
        QTest::newRow("garbage always")
            << QStringList{u"garbage always"_s} << QList<QByteArray>{"unit", "foo"}
            << QList<QByteArray>{garbage + "unit c\r\n", garbage + "invalid command.\r\n"};
        // lf-only replaces the CR LF ending with a bare LF.
        QTest::newRow("lf only") << QStringList{u"lf-only on"_s} << QList<QByteArray>{"inp", "unit"}
                                 << QList<QByteArray>{"inp pt100\n", "unit c\n"};
        QTest::newRow("lf only, off again")
            << QStringList{u"lf-only on"_s, u"lf-only off"_s} << QList<QByteArray>{"inp"}
            << QList<QByteArray>{"inp pt100\r\n"};
        // Without arguments, the expected row shows three-byte pieces with a 20 ms pause: "unit
        // c\r\n" becomes "uni", "t c" and "\r\n".
        QTest::newRow("split by default") << QStringList{u"split on"_s} << QList<QByteArray>{"unit"}
                                          << QList<QByteArray>{"uni|t c|\r\n /20"};
        QTest::newRow("split in fours") << QStringList{u"split on 4 150"_s} << QList<QByteArray>{"inp"}
                                        << QList<QByteArray>{"inp |pt10|0\r\n /150"};
        QTest::newRow("split off") << QStringList{u"split on 2"_s, u"split off"_s} << QList<QByteArray>{"inp"}
                                   << QList<QByteArray>{"inp pt100\r\n"};
        // The count applies only to requests for the named symbol. The "unit" between them uses
        // none of it, while the read and the write of inp each use one and lose the leading
        // symbol. The fourth request, after the count is spent, shows that the write did take
        // effect.
        QTest::newRow("no symbol twice for one symbol")
            << QStringList{u"nosymbol inp 2"_s} << QList<QByteArray>{"inp", "unit", "inp t.c.k", "inp"}
            << QList<QByteArray>{"pt100\r\n", "unit c\r\n", "t.c.k\r\n", "inp t.c.k\r\n"};
        // With init 5 the value reads as "init", and "always" strips the symbol from each answer.
        QTest::newRow("no symbol always") << QStringList{u"nosymbol p.v always"_s, u"init 5"_s}
                                          << QList<QByteArray>{"p.v", "p.v"}
                                          << QList<QByteArray>{"init\r\n", "init\r\n"};
        QTest::newRow("no symbol off") << QStringList{u"nosymbol inp always"_s, u"nosymbol inp off"_s}
                                       << QList<QByteArray>{"inp"} << QList<QByteArray>{"inp pt100\r\n"};
        QTest::newRow("late, then in time") << QStringList{u"late 1 600"_s} << QList<QByteArray>{"inp", "inp"}
                                            << QList<QByteArray>{"+600 inp pt100\r\n", "inp pt100\r\n"};
        QTest::newRow("late off") << QStringList{u"late always 50"_s, u"late off"_s} << QList<QByteArray>{"inp"}
                                  << QList<QByteArray>{"inp pt100\r\n"};
        // Silence and lateness are both pending for the first request. Silence wins, and the late
        // delay waits for the next answered request, because Serve takes silence before lateness.
        QTest::newRow("silent requests are not late")
            << QStringList{u"silent 1"_s, u"late 1 100"_s} << QList<QByteArray>{"inp", "unit"}
            << QList<QByteArray>{"-", "+100 unit c\r\n"};
        // Three faults act on one answer: the expected frame has the garbage prefix in its first
        // piece, "pnt 0" in the middle and a bare LF as the last piece, with a 1 ms pause.
        QTest::newRow("faults together") << QStringList{u"garbage 1"_s, u"lf-only on"_s, u"split on 5 1"_s}
                                         << QList<QByteArray>{"pnt"}
                                         << QList<QByteArray>{garbage + "|pnt 0|\n /1"};
        // Faults are read through p.v after "init 0"; the fault's status word replaces the value.
        QTest::newRow("sensor fault") << QStringList{u"init 0"_s, u"fault noise"_s} << QList<QByteArray>{"p.v"}
                                      << QList<QByteArray>{"p.v noise\r\n"};
        // fault off restores measuring: input 100 then reads as 850, here and in
        // commandsAreAnswered.
        QTest::newRow("sensor fault off") << QStringList{u"init 0"_s, u"fault break"_s, u"fault off"_s, u"input 100"_s}
                                          << QList<QByteArray>{"p.v"} << QList<QByteArray>{"p.v 850\r\n"};
        // An input below 0 percent is not rejected; the value reads as the low saturation word.
        QTest::newRow("input saturates") << QStringList{u"init 0"_s, u"input -5"_s} << QList<QByteArray>{"p.v"}
                                         << QList<QByteArray>{"p.v sat.lo\r\n"};
        // With checksum on, "error" reads -1 until the request "error 0" writes 0; after that,
        // reads return 0.
        QTest::newRow("check sum") << QStringList{u"checksum on"_s} << QList<QByteArray>{"error", "error 0", "error"}
                                   << QList<QByteArray>{"error -1\r\n", "error 0\r\n", "error 0\r\n"};
        QTest::newRow("check sum off") << QStringList{u"checksum on"_s, u"checksum off"_s} << QList<QByteArray>{"error"}
                                       << QList<QByteArray>{"error 0\r\n"};
        // set changes a setting directly rather than over the line, and the requests then read the
        // new values.
        QTest::newRow("set a setting") << QStringList{u"set grad 5"_s, u"set inp t.c.k"_s}
                                       << QList<QByteArray>{"grad", "inp"}
                                       << QList<QByteArray>{"grad 5\r\n", "inp t.c.k\r\n"};
        // A refused symbol answers "invalid value." to a write and keeps its value, 0 for grad
        // here. Reads of it, and writes to other symbols such as f.b, go through.
        QTest::newRow("refuse writes") << QStringList{u"refuse grad on"_s} << QList<QByteArray>{"grad 5", "grad", "f.b 2"}
                                       << QList<QByteArray>{"invalid value.\r\n", "grad 0\r\n", "f.b 2\r\n"};
        QTest::newRow("refuse off") << QStringList{u"refuse grad on"_s, u"refuse grad off"_s}
                                    << QList<QByteArray>{"grad 5"} << QList<QByteArray>{"grad 5\r\n"};
        // Leading, trailing and repeated blanks between words are ignored.
        QTest::newRow("extra blanks") << QStringList{u"  silent   1  "_s} << QList<QByteArray>{"inp", "inp"}
                                      << QList<QByteArray>{"-", "inp pt100\r\n"};
    }

    void faults()
    {
        QFETCH(QStringList, commands);
        QFETCH(QList<QByteArray>, requests);
        QFETCH(QList<QByteArray>, sent);
        SimulatedTransmitter transmitter;
        LineBehaviour behaviour;
        // Each command in these rows only changes state, so RunCommand must report no effect on
        // the line.
        for (const QString &command : commands)
            QCOMPARE(RunCommand(command, transmitter, behaviour), CommandEffect::None);
        // Both objects carry the state from the commands into Serve. A fresh pair per row keeps
        // counts from leaking between rows.
        QCOMPARE(Serve(transmitter, behaviour, requests), sent);
    }

    // Echo and delay are plain fields on LineBehaviour that the commands set directly. Close is
    // the one command here that reports an effect, CloseLine, for the caller to act on.
    void lineSettings()
    {
        SimulatedTransmitter transmitter;
        LineBehaviour behaviour;
        RunCommand(QStringLiteral("echo on"), transmitter, behaviour);
        RunCommand(QStringLiteral("delay 42"), transmitter, behaviour);
        QVERIFY(behaviour.Echo);
        QCOMPARE(behaviour.DelayMs, 42);
        RunCommand(QStringLiteral("echo off"), transmitter, behaviour);
        QVERIFY(!behaviour.Echo);
        QCOMPARE(RunCommand(QStringLiteral("close"), transmitter, behaviour), CommandEffect::CloseLine);
    }

    void badCommands_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("message");

        QTest::newRow("empty") << QStringLiteral("   ") << QStringLiteral("empty command");
        QTest::newRow("unknown") << QStringLiteral("explode") << QStringLiteral("unknown command 'explode'");
        // Command names are matched case-sensitively, and the message quotes the word as typed.
        QTest::newRow("letter case") << QStringLiteral("Silent 1") << QStringLiteral("unknown command 'Silent'");
        // Counts must be whole numbers of zero or more. A negative count, a word, a missing count
        // and an extra argument all get the same usage line.
        QTest::newRow("negative count") << QStringLiteral("silent -1") << QStringLiteral("usage: silent N|always|off");
        QTest::newRow("count not a number") << QStringLiteral("garbage lots") << QStringLiteral("usage: garbage N|always|off");
        QTest::newRow("missing count") << QStringLiteral("silent") << QStringLiteral("usage: silent N|always|off");
        QTest::newRow("too many") << QStringLiteral("silent 1 2") << QStringLiteral("usage: silent N|always|off");
        // nosymbol and refuse reject a symbol the device does not have with their own message
        // rather than the usage line.
        QTest::newRow("not a symbol") << QStringLiteral("nosymbol foo 1") << QStringLiteral("nosymbol: 'foo' is not a device symbol");
        QTest::newRow("switch") << QStringLiteral("lf-only yes") << QStringLiteral("usage: lf-only on|off");
        // split rejects a size of 0, and any argument after off.
        QTest::newRow("split into nothing") << QStringLiteral("split on 0") << QStringLiteral("usage: split on [BYTES [PAUSE_MS]]|off");
        QTest::newRow("split off with size") << QStringLiteral("split off 3") << QStringLiteral("usage: split on [BYTES [PAUSE_MS]]|off");
        // late needs a time unless it is switched off; it refuses a time after off and one below
        // zero.
        QTest::newRow("late without time") << QStringLiteral("late 2") << QStringLiteral("usage: late N|always MS|off");
        QTest::newRow("late off with time") << QStringLiteral("late off 20") << QStringLiteral("usage: late N|always MS|off");
        QTest::newRow("late negative") << QStringLiteral("late 1 -5") << QStringLiteral("usage: late N|always MS|off");
        QTest::newRow("unknown fault") << QStringLiteral("fault fire") << QStringLiteral("usage: fault inp.br|noise|break|off");
        // Only inp.br, noise and break are faults; a status word such as sat.hi is not accepted.
        QTest::newRow("status word that is no fault") << QStringLiteral("fault sat.hi") << QStringLiteral("usage: fault inp.br|noise|break|off");
        QTest::newRow("input with unit") << QStringLiteral("input 5%") << QStringLiteral("usage: input PERCENT|auto");
        QTest::newRow("init negative") << QStringLiteral("init -1") << QStringLiteral("usage: init N");
        QTest::newRow("delay negative") << QStringLiteral("delay -3") << QStringLiteral("usage: delay MS");
        QTest::newRow("close with argument") << QStringLiteral("close now") << QStringLiteral("usage: close");
        // set sends its request to the transmitter and turns the device's refusal into the error
        // message, quoting both the answer and the request.
        QTest::newRow("set out of range") << QStringLiteral("set pnt 7") << QStringLiteral("set: the device answers 'invalid value.' to 'pnt 7'");
        QTest::newRow("set unknown") << QStringLiteral("set foo 1") << QStringLiteral("set: the device answers 'invalid command.' to 'foo 1'");
        QTest::newRow("refuse no symbol") << QStringLiteral("refuse foo on") << QStringLiteral("refuse: 'foo' is not a device symbol");
        QTest::newRow("refuse switch") << QStringLiteral("refuse grad 1") << QStringLiteral("usage: refuse SYMBOL on|off");
        QTest::newRow("checksum") << QStringLiteral("checksum 1") << QStringLiteral("usage: checksum on|off");
    }

    // A bad command is reported and changes nothing.
    void badCommands()
    {
        QFETCH(QString, command);
        QFETCH(QString, message);
        SimulatedTransmitter transmitter;
        LineBehaviour behaviour;
        // RunCommand reports a bad command by throwing ESimulator, so returning normally fails the
        // row.
        try {
            RunCommand(command, transmitter, behaviour);
            QFAIL("no error");
        } catch (const ESimulator &e) {
            QCOMPARE(e.Message(), message);
        }
        // A fresh LineBehaviour gives the default delay to compare against.
        QCOMPARE(behaviour.DelayMs, LineBehaviour().DelayMs);
        // TakeLateMs consumes a pending delay, so it is read once here, before Serve, and must be
        // 0.
        QCOMPARE(behaviour.TakeLateMs(), 0);
        // A plain answer to inp shows that no silence, garbage, framing change, split or no-symbol
        // fault is pending, and that the input type is unchanged.
        QCOMPARE(Serve(transmitter, behaviour, {"inp"}), QList<QByteArray>{"inp pt100\r\n"});
    }

    void helpNamesEveryCommand()
    {
        const QString help = CommandHelp();
        for (const char *name : {"silent", "garbage", "nosymbol", "lf-only", "split", "late", "fault", "input",
                                 "init", "checksum", "echo", "delay", "close"})
            QVERIFY2(help.contains(QStringLiteral("  %1 ").arg(QLatin1String(name)))
                         || help.contains(QStringLiteral("  %1\n").arg(QLatin1String(name))),
                     name);
    }
};

// QTEST_GUILESS_MAIN runs the slots without a GUI application; the moc include supplies the
// Q_OBJECT code for the class defined here.
QTEST_GUILESS_MAIN(TestSimulatorCommands)
#include "tst_simulatorcommands.moc"
