// velmorctl's transmitter commands end to end: the built binary against
// velmor-sim over a real pseudo-terminal.

#include "support/Pty.h"
#include "support/SimulatorProcess.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QDir>
#include <QRegularExpression>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

struct TResult {
    int Status = -1;
    QString Out;
    QString Err;
};

TResult Velmorctl(const QStringList &AArgs, const QProcessEnvironment &AnEnvironment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(AnEnvironment);
    process.start(qEnvironmentVariable("VELMORCTL"), AArgs);
    TResult result;
    if (!process.waitForFinished(60000))
        return result;
    result.Status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.Out = QString::fromUtf8(process.readAllStandardOutput());
    result.Err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

QByteArray ReadFile(const QString &AFileName)
{
    QFile file(AFileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteFile(const QString &AFileName, const QByteArray &ABytes)
{
    QFile file(AFileName);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(ABytes), ABytes.size());
}

// AText with each "name = value" line of AValues put in place of the line of
// that name, or appended.
QByteArray Patched(QByteArray AText, const QList<QPair<QByteArray, QByteArray>> &AValues)
{
    for (const auto &[name, value] : AValues) {
        const QByteArray line = name + " = " + value + "\r\n";
        const qsizetype at =
            AText.startsWith(QByteArray(name + " = ")) ? 0 : AText.indexOf(QByteArray("\n" + name + " = "));
        if (at < 0) {
            AText += line;
            continue;
        }
        const qsizetype start = at == 0 ? 0 : at + 1;
        AText.replace(start, AText.indexOf('\n', start) + 1 - start, line);
    }
    return AText;
}

// A whole work file as the program creates it, with a port speed.
QByteArray CreatedFile(const QList<QPair<QByteArray, QByteArray>> &AValues)
{
    Velmorctl({u"new"_s, u"--force"_s, u"created.trs"_s});
    return Patched(ReadFile(QStringLiteral("created.trs")), QList<QPair<QByteArray, QByteArray>>{
                                                                {"Baud Rate", "9600 bps"}} + AValues);
}

const QByteArray Probe = "нещо грешно";

// The writes among the requests (a device symbol, a blank, a value), each
// once.
QStringList Writes(const QStringList &ARequests)
{
    return WithoutRepeats(ARequests).filter(QRegularExpression(QStringLiteral("^[a-z.]+ ")));
}

const QStringList DefaultLoad{u"inp"_s, u"pnt"_s, u"unit"_s, u"i.cor"_s, u"grad"_s, u"f.b"_s, u"f.t"_s, u"o.lo"_s,
                              u"o.hi"_s, u"o.er"_s, u"error"_s};

} // namespace

class TestTransmitterCommands : public QObject {
    Q_OBJECT
private slots:
    void downloadWritesWhatTheDeviceHolds();
    void downloadFailureLeavesTheFile();
    void downloadReplacesOnlyWorkFiles();
    void uploadListsWhatTheDeviceDidNotTake();
    void uploadAccepted();
    void settingOutOfTheWorkingRange();
    void corruptedParametersAndDefaults();
    void outputAndAuto();
    void pvPolling();
    void uploadCutOffTellsWhatWasTaken();
    void pvEndsWhenTheLineIsLost();
    void stoppedCommandsRestoreThePort_data();
    void stoppedCommandsRestoreThePort();
    void pvEndsWhenItsOutputIsClosed();
    void pvStopsWhileItsOutputIsFull_data();
    void pvStopsWhileItsOutputIsFull();
    void wrongSpeedFails();
    void specialFilesAreRefused();
    void traceOnStandardError();
    void failuresInTheWorkFileLanguage();
    void usageAndFileErrors_data();
    void usageAndFileErrors();
    void diffTablesAndExitCodes();
    void diffAgainstAnotherFile();
    void uploadOnlyChanged();
    void onlyChangedBackupFolders();
};

void TestTransmitterCommands::downloadWritesWhatTheDeviceHolds()
{
    TSimulatorProcess sim;
    QVERIFY(!sim.Path().isEmpty());
    const QString file = QStringLiteral("download.trs");
    QFile::remove(file);
    // The device first gets something else than the program's defaults.
    WriteFile(QStringLiteral("setup.trs"), CreatedFile({{"Input Type", "t.c.k"}, {"Point Position", "1"},
                                                        {"Filter Band", "20"}}));
    QCOMPARE(Velmorctl({u"upload"_s, u"setup.trs"_s, u"--port"_s, sim.Path(), u"--baud"_s, u"9600"_s}).Status, 0);
    const qsizetype uploaded = sim.Requests().size();

    const TResult r = Velmorctl({u"download"_s, file, u"--port"_s, sim.Path(), u"--baud"_s, u"9600"_s});
    QCOMPARE(r.Status, 0);
    QCOMPARE(r.Out, QStringLiteral("The configuration has been downloaded successfully\n"));
    QCOMPARE(WithoutRepeats(sim.Requests().mid(uploaded)), QStringList{QString::fromUtf8(Probe)} + DefaultLoad);
    const QByteArray text = ReadFile(file);
    QVERIFY2(text.contains("Input Type = t.c.k\r\nPoint Position = 1\r\n"), text.constData());
    QVERIFY(text.contains("Error State = 0\r\n"));
    QVERIFY(text.contains("Filter Band = 20\r\n"));
    QVERIFY(!text.contains("\n\n"));
}

void TestTransmitterCommands::downloadFailureLeavesTheFile()
{
    TSimulatorProcess sim;
    QVERIFY(!sim.Path().isEmpty());
    const QString file = QStringLiteral("kept.trs");
    const QByteArray before = "Input Type = t.c.k\r\nFilter Band = 20\r\nBaud Rate = 9600 bps\r\n";
    WriteFile(file, before);
    QCOMPARE(sim.Command("silent always"), QByteArray("ok"));
    const TResult r = Velmorctl({u"download"_s, file, u"--port"_s, sim.Path()});
    QCOMPARE(r.Status, 1);
    QVERIFY2(r.Err.contains(QLatin1String("The communication with transmitter was not correct. Try again!")),
             qPrintable(r.Err));
    // What the line showed, and where to look for the transmitter.
    QVERIFY2(r.Err.contains(QLatin1String("Nothing came back to \"")), qPrintable(r.Err));
    QVERIFY2(r.Err.contains(QLatin1String("\"velmorctl find\" tries every port")), qPrintable(r.Err));
    QCOMPARE(ReadFile(file), before);
}

// A file that names none of the work file's parameters is someone's notes,
// not a work file: replaced only when forced.
void TestTransmitterCommands::downloadReplacesOnlyWorkFiles()
{
    TSimulatorProcess sim;
    QVERIFY(!sim.Path().isEmpty());
    const QString file = QStringLiteral("notes.txt");
    const QByteArray notes = "shopping list\r\nmilk = 2 l\r\n";
    WriteFile(file, notes);
    TResult r = Velmorctl({u"download"_s, file, u"--port"_s, sim.Path(), u"--baud"_s, u"9600"_s});
    QCOMPARE(r.Status, 2);
    QVERIFY2(r.Err.contains(QLatin1String("notes.txt holds none of the work file's names; use --force")),
             qPrintable(r.Err));
    QCOMPARE(ReadFile(file), notes);
    QVERIFY(sim.Requests().isEmpty());

    r = Velmorctl({u"download"_s, file, u"--port"_s, sim.Path(), u"--baud"_s, u"9600"_s, u"--force"_s});
    QCOMPARE(r.Status, 0);
    QVERIFY(ReadFile(file).startsWith("Output Type = i.4.20\r\n"));
}

void TestTransmitterCommands::uploadListsWhatTheDeviceDidNotTake()
{
    TSimulatorProcess sim({u"--baud"_s, u"1200"_s});
    QVERIFY(!sim.Path().isEmpty());
    const QString file = QStringLiteral("upload.trs");
    // With no decimals shown the device confirms 0.25 as 0.
    const QByteArray before = CreatedFile({{"Input Type", "t.c.j"}, {"Input Correction", "0.25"}, {"Filter Band", "20"}});
    WriteFile(file, before);
    const TResult r = Velmorctl({u"upload"_s, file, u"--port"_s, sim.Path(), u"--baud"_s, u"1200"_s});
    QCOMPARE(r.Status, 1);
    QCOMPARE(r.Out, QStringLiteral("Input Correction: file 0.25, transmitter 0\n"));
    QCOMPARE(ReadFile(file), before);
    const QStringList requests = sim.Requests();
    QVERIFY(requests.contains(QStringLiteral("inp t.c.j")));
    QVERIFY(requests.contains(QStringLiteral("f.b 20")));
    QVERIFY(requests.contains(QStringLiteral("i.cor 0.25")));
    // Written, then read back: the probe only once.
    QCOMPARE(requests.count(QString::fromUtf8(Probe)), 1);
    const qsizetype lastWrite = requests.lastIndexOf(QRegularExpression(QStringLiteral("\\S+ .*"))); // whole-line match
    QCOMPARE(WithoutRepeats(requests.mid(requests.indexOf(DefaultLoad.first(), lastWrite))), DefaultLoad);
}

void TestTransmitterCommands::uploadAccepted()
{
    TSimulatorProcess sim;
    QVERIFY(!sim.Path().isEmpty());
    const QString file = QStringLiteral("accepted.trs");
    WriteFile(file, Patched(CreatedFile({{"Point Position", "2"}, {"Input Correction", "0.25"}, {"Gradient", "3"}}),
                            {{"Analog Input Selection Enabled", ""}}));
    const TResult r = Velmorctl({u"upload"_s, file, u"--port"_s, sim.Path()});
    QCOMPARE(r.Status, 0);
    QCOMPARE(r.Out, QStringLiteral("The configuration has been uploaded successfully\n"));
    // Without input selection the input type is read, not written.
    QVERIFY(sim.Requests().contains(QStringLiteral("pnt 2")));
    QVERIFY(!sim.Requests().filter(QRegularExpression(QStringLiteral("^inp "))).size());
}

// The transmitter takes a gradient of 150 but works outside its range and
// says so in "error": shown after a download, a failure of an upload.
void TestTransmitterCommands::settingOutOfTheWorkingRange()
{
    TSimulatorProcess sim;
    QVERIFY(!sim.Path().isEmpty());
    const QString file = QStringLiteral("gradient.trs");
    WriteFile(file, CreatedFile({{"Gradient", "150"}}));
    TResult r = Velmorctl({u"upload"_s, file, u"--port"_s, sim.Path()});
    QCOMPARE(r.Status, 1);
    QVERIFY2(r.Err.contains(QLatin1String(
                 "The transmitter reports \"error 1\": The transient filter gradient is out of range")),
             qPrintable(r.Err));
    QVERIFY(!r.Out.contains(QLatin1String("successfully")));

    r = Velmorctl({u"download"_s, file, u"--port"_s, sim.Path()});
    QCOMPARE(r.Status, 0);
    QCOMPARE(r.Out, QStringLiteral("The configuration has been downloaded successfully\n"));
    QVERIFY2(r.Err.contains(QLatin1String("\"error 1\": The transient filter gradient is out of range")),
             qPrintable(r.Err));
    QVERIFY(ReadFile(file).contains("Error State = 1\r\n"));
}

void TestTransmitterCommands::corruptedParametersAndDefaults()
{
    TSimulatorProcess sim;
    QVERIFY(!sim.Path().isEmpty());
    const QString file = QStringLiteral("defaults.trs");
    QFile::remove(file);
    QCOMPARE(sim.Command("checksum on"), QByteArray("ok"));
    TResult r = Velmorctl({u"download"_s, file, u"--port"_s, sim.Path(), u"--baud"_s, u"9600"_s});
    QCOMPARE(r.Status, 1);
    QVERIFY2(r.Err.contains(QLatin1String("Wrong transmitter parameters")), qPrintable(r.Err));
    QVERIFY(!QFile::exists(file));

    r = Velmorctl({u"defaults"_s, file, u"--port"_s, sim.Path(), u"--baud"_s, u"9600"_s});
    QCOMPARE(r.Status, 0);
    QCOMPARE(r.Out, QStringLiteral("The default configuration has been downloaded successfully\n"));
    QVERIFY(ReadFile(file).contains("Error State = 0\r\n"));
    const QStringList requests = sim.Requests();
    const qsizetype reset = requests.lastIndexOf(QStringLiteral("error 0"));
    QVERIFY(reset > 0);
    QCOMPARE(WithoutRepeats(requests.mid(reset + 1)), DefaultLoad);
}

void TestTransmitterCommands::outputAndAuto()
{
    TSimulatorProcess sim;
    QVERIFY(!sim.Path().isEmpty());
    const QString file = QStringLiteral("output.trs");
    WriteFile(file, CreatedFile({}));
    TResult r = Velmorctl({u"output"_s, file, u"12"_s, u"--port"_s, sim.Path()});
    QCOMPARE(r.Status, 0);
    QCOMPARE(r.Out, QStringLiteral("The transmitter output has been set successfully\n"));
    r = Velmorctl({u"auto"_s, file, u"--port"_s, sim.Path()});
    QCOMPARE(r.Status, 0);
    QCOMPARE(r.Out, QStringLiteral("Transmitter is in automatic mode.\n"));
    const QStringList requests = sim.Requests();
    QCOMPARE(WithoutRepeats(requests.filter(QRegularExpression(QStringLiteral("^(manual|mc)")))),
             (QStringList{u"manual yes"_s, u"mc 50"_s, u"manual no"_s}));

    // Refused before anything is sent.
    const qsizetype sent = sim.Requests().size();
    const QList<QPair<QString, QString>> refused{
        {u"twelve"_s, u"twelve is out of range for parameter Analog Output Set Value"_s},
        {u"30"_s, u"30 is outside the output range 4 to 20 mA"_s},
        {u"3.999"_s, u"3.999 is outside the output range 4 to 20 mA"_s},
        {u"1e308"_s, u"1e308 is outside the output range 4 to 20 mA"_s},
        {u"1e999"_s, u"1e999 is out of range for parameter Analog Output Set Value"_s},
    };
    for (const auto &[value, message] : refused) {
        r = Velmorctl({u"output"_s, file, value, u"--port"_s, sim.Path()});
        QCOMPARE(r.Status, 2);
        QVERIFY2(r.Err.contains(message), qPrintable(r.Err));
    }
    QCOMPARE(sim.Requests().size(), sent);
    r = Velmorctl({u"output"_s, file, u"20"_s, u"--port"_s, sim.Path()});
    QCOMPARE(r.Status, 0);
    QVERIFY(sim.Requests().mid(sent).contains(QStringLiteral("mc 100")));
}

void TestTransmitterCommands::pvPolling()
{
    TSimulatorProcess sim;
    QVERIFY(!sim.Path().isEmpty());
    const QString file = QStringLiteral("pv.trs");
    WriteFile(file, "Baud Rate = 9600 bps\r\n");
    // As many "init" answers as a reading has runs: even when a late answer
    // makes the first reading ask again, it reads "init".
    QCOMPARE(sim.Command("init 3"), QByteArray("ok"));
    TResult r = Velmorctl({u"pv"_s, file, u"--count"_s, u"3"_s, u"--csv"_s, u"--port"_s, sim.Path()});
    QCOMPARE(r.Status, 0);
    const QStringList lines = r.Out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines[0], QStringLiteral("time,value,unit"));
    QVERIFY2(lines[1].endsWith(QStringLiteral(",init,°C")), qPrintable(lines[1]));
    const QRegularExpression reading(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT[\\d:.]+,(-?\\d+|init),°C$"));
    QVERIFY2(reading.match(lines[2]).hasMatch(), qPrintable(lines[2]));
    QVERIFY2(reading.match(lines[3]).hasMatch(), qPrintable(lines[3]));
    // After the configuration nothing but readings: at least one request for
    // each, more where an answer came late.
    const QStringList requests = sim.Requests();
    const qsizetype firstReading = requests.indexOf(QStringLiteral("p.v"));
    QVERIFY(firstReading > 0);
    QVERIFY(requests.size() - firstReading >= 3);
    QCOMPARE(WithoutRepeats(requests.mid(firstReading)), QStringList{QStringLiteral("p.v")});

    // A failed reading is reported and polling goes on when the work file
    // says so ...
    QCOMPARE(sim.Command("fault noise"), QByteArray("ok"));
    // Rejected in all three runs of the first reading.
    QCOMPARE(sim.Command("nosymbol p.v 3"), QByteArray("ok"));
    WriteFile(file, "Baud Rate = 9600 bps\r\nSuppress In Data Acquisition = yes\r\n");
    r = Velmorctl({u"pv"_s, file, u"--count"_s, u"2"_s, u"--port"_s, sim.Path()});
    QCOMPARE(r.Status, 0);
    QVERIFY2(r.Out.trimmed().endsWith(QStringLiteral("noise °C")), qPrintable(r.Out));
    QCOMPARE(r.Out.count(QLatin1Char('\n')), 1);
    QVERIFY(!r.Err.isEmpty());
    // ... and ends the command otherwise.
    QCOMPARE(sim.Command("nosymbol p.v always"), QByteArray("ok"));
    WriteFile(file, "Baud Rate = 9600 bps\r\n");
    r = Velmorctl({u"pv"_s, file, u"--count"_s, u"2"_s, u"--port"_s, sim.Path()});
    QCOMPARE(r.Status, 1);
    QVERIFY2(r.Err.contains(QLatin1String("Attempting reading Process Value")), qPrintable(r.Err));
}

// The line ends in the middle of an upload: the message warns of a mixed
// configuration and names the settings the transmitter confirmed, in the
// order they were written; never all of them.
void TestTransmitterCommands::uploadCutOffTellsWhatWasTaken()
{
    TSimulatorProcess sim;
    QVERIFY(!sim.Path().isEmpty());
    const QString file = QStringLiteral("cutoff.trs");
    WriteFile(file, CreatedFile({}));
    // Slow answers leave time to pull the line while the upload runs.
    QCOMPARE(sim.Command("late always 200"), QByteArray("ok"));
    QProcess upload;
    upload.start(qEnvironmentVariable("VELMORCTL"), {u"upload"_s, file, u"--port"_s, sim.Path()});
    QVERIFY(QTest::qWaitFor([&] { return sim.Requests().size() >= 6; }, TSimulatorProcess::GiveUpMs));
    QCOMPARE(sim.Command("close"), QByteArray("ok"));
    QVERIFY(upload.waitForFinished(TSimulatorProcess::GiveUpMs));
    QCOMPARE(upload.exitCode(), 1);
    const QString error = QString::fromUtf8(upload.readAllStandardError());
    QVERIFY2(error.contains(QLatin1String("no longer available")), qPrintable(error));
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("mixed configuration, part old and part new\\. Settings it confirmed "
                                          "before the line ended: (.*)\\. Upload"))
            .match(error);
    QVERIFY2(match.hasMatch(), qPrintable(error));
    const QStringList written{u"Input Type"_s, u"Point Position"_s, u"Analog Input Measure Unit"_s,
                              u"Input Correction"_s, u"Gradient"_s, u"Filter Band"_s, u"Filter Depth"_s,
                              u"Output Low Equivalent"_s, u"Output High Equivalent"_s, u"Output On Error"_s};
    const QStringList confirmed = match.captured(1).split(QStringLiteral(", "));
    QVERIFY2((confirmed.size() < written.size() && written.mid(0, confirmed.size()) == confirmed)
                 || match.captured(1) == QLatin1String("none"),
             qPrintable(match.captured(1)));
}

// Even with failed readings tolerated, a lost line ends polling with the
// reason instead of failing every following reading at once.
void TestTransmitterCommands::pvEndsWhenTheLineIsLost()
{
    TSimulatorProcess sim;
    QVERIFY(!sim.Path().isEmpty());
    const QString file = QStringLiteral("lost.trs");
    WriteFile(file, "Baud Rate = 9600 bps\r\nSuppress In Data Acquisition = yes\r\n");
    QProcess pv;
    pv.start(qEnvironmentVariable("VELMORCTL"), {u"pv"_s, file, u"--port"_s, sim.Path()});
    QVERIFY(QTest::qWaitFor([&] { return pv.canReadLine(); }, TSimulatorProcess::GiveUpMs));
    QCOMPARE(sim.Command("close"), QByteArray("ok"));
    QVERIFY(pv.waitForFinished(TSimulatorProcess::GiveUpMs));
    QCOMPARE(pv.exitStatus(), QProcess::NormalExit);
    QCOMPARE(pv.exitCode(), 1);
    // Said once, as the last word; a reading that failed before (an answer
    // late on a loaded machine) may have been reported, and polling went on.
    const QStringList errors = QString::fromUtf8(pv.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
    QVERIFY(!errors.isEmpty());
    QCOMPARE(errors.filter(QLatin1String("no longer available")).size(), 1);
    QVERIFY2(errors.last().contains(QLatin1String("no longer available")), qPrintable(errors.last()));
}

// Interrupted while waiting for an answer, a command still closes the port
// and so puts back the settings the port had before it.
void TestTransmitterCommands::stoppedCommandsRestoreThePort_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("Ctrl+C") << SIGINT;
    QTest::newRow("SIGTERM") << SIGTERM;
}

void TestTransmitterCommands::stoppedCommandsRestoreThePort()
{
    QFETCH(int, signal);
    TPty pty;
    QVERIFY(!pty.Slave().isEmpty());
    // Held open, as the simulator does, the line keeps what a client leaves.
    const int held = ::open(pty.Slave().toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    QVERIFY(held >= 0);
    termios before{};
    QCOMPARE(tcgetattr(held, &before), 0);
    cfmakeraw(&before);
    QCOMPARE(tcsetattr(held, TCSANOW, &before), 0);
    QCOMPARE(tcgetattr(held, &before), 0);

    WriteFile(QStringLiteral("stopped.trs"), "Baud Rate = 9600 bps\r\n");
    QProcess command;
    command.start(qEnvironmentVariable("VELMORCTL"), {u"download"_s, u"stopped.trs"_s, u"--port"_s, pty.Slave()});
    // The echo probe goes out and is never answered.
    QCOMPARE(pty.Read(13, TSimulatorProcess::GiveUpMs).size(), 13);
    QCOMPARE(::kill(pid_t(command.processId()), signal), 0);
    QVERIFY(command.waitForFinished(TSimulatorProcess::GiveUpMs));
    QCOMPARE(command.exitStatus(), QProcess::NormalExit);
    QCOMPARE(command.exitCode(), 1);
    QVERIFY(!QFile::exists(QStringLiteral("stopped.trs.tmp")));

    termios after{};
    QCOMPARE(tcgetattr(held, &after), 0);
    ::close(held);
    QCOMPARE(after.c_iflag, before.c_iflag);
    QCOMPARE(after.c_cflag, before.c_cflag);
    QCOMPARE(after.c_lflag, before.c_lflag);
    QCOMPARE(after.c_cc[VMIN], before.c_cc[VMIN]);
}

// velmorctl pv ... | head -2: once nobody reads the readings, polling ends
// normally instead of the process being killed with the port open.
void TestTransmitterCommands::pvEndsWhenItsOutputIsClosed()
{
    TSimulatorProcess sim;
    QVERIFY(!sim.Path().isEmpty());
    WriteFile(QStringLiteral("head.trs"), "Baud Rate = 9600 bps\r\n");
    QProcess shell;
    shell.start(QStringLiteral("bash"), {u"-c"_s,
                                         u"\"$0\" pv head.trs --port \"$1\" | head -2; exit ${PIPESTATUS[0]}"_s,
                                         qEnvironmentVariable("VELMORCTL"), sim.Path()});
    QVERIFY(shell.waitForFinished(TSimulatorProcess::GiveUpMs));
    QCOMPARE(shell.readAllStandardOutput().count('\n'), 2);
    QCOMPARE(shell.exitCode(), 0); // 141 when killed by SIGPIPE
}

// A reader that stops reading fills the pipe and leaves pv blocked in its
// write: a signal still ends it at once, through its normal path.
void TestTransmitterCommands::pvStopsWhileItsOutputIsFull_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("Ctrl+C") << SIGINT;
    QTest::newRow("SIGTERM") << SIGTERM;
}

void TestTransmitterCommands::pvStopsWhileItsOutputIsFull()
{
    QFETCH(int, signal);
    TSimulatorProcess sim;
    QVERIFY(!sim.Path().isEmpty());
    WriteFile(QStringLiteral("full.trs"), "Baud Rate = 9600 bps\r\n");
    const QString fifo = QDir::current().absoluteFilePath(QStringLiteral("full.fifo"));
    QFile::remove(fifo);
    QCOMPARE(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    // Opened for reading and never read; a pipe of two pages fills after a
    // few hundred readings.
    const int reader = ::open(fifo.toLocal8Bit().constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    QVERIFY(reader >= 0);
    const int page = int(::sysconf(_SC_PAGESIZE));
    const int capacity = ::fcntl(reader, F_SETPIPE_SZ, 2 * page);
    QVERIFY(capacity > page);
    QProcess pv;
    pv.setStandardOutputFile(fifo);
    pv.start(qEnvironmentVariable("VELMORCTL"), {u"pv"_s, u"full.trs"_s, u"--port"_s, sim.Path()});
    QVERIFY(pv.waitForStarted());
    // The pipe's last page is in use, and pv asks the simulator for no
    // further readings: it waits for the pipe.
    const auto queued = [reader] {
        int bytes = 0;
        return ::ioctl(reader, FIONREAD, &bytes) == 0 ? bytes : -1;
    };
    QTRY_VERIFY_WITH_TIMEOUT(queued() > capacity - page, 120000);
    qsizetype requests = -1;
    const auto requestsStopped = [&] {
        QTest::qWait(1000);
        const qsizetype now = sim.Requests().size();
        return std::exchange(requests, now) == now;
    };
    QTRY_VERIFY_WITH_TIMEOUT(requestsStopped(), 120000);
    QCOMPARE(::kill(pid_t(pv.processId()), signal), 0);
    const bool ended = pv.waitForFinished(TSimulatorProcess::GiveUpMs);
    if (!ended) {
        pv.kill();
        pv.waitForFinished();
    }
    ::close(reader);
    QVERIFY2(ended, "pv went on waiting for its reader");
    QCOMPARE(pv.exitStatus(), QProcess::NormalExit);
    QCOMPARE(pv.exitCode(), 0);
    QCOMPARE(pv.readAllStandardError(), QByteArray());
}

// A line at another speed than the transmitter's carries only noise: the
// exchange fails as with a wrong speed setting on a real device.
// The transmitter at 9600 bit/s: at 1200 bit/s an exchange and its
// answer would take most of the 500 ms the program waits, which a loaded
// machine can exceed.
void TestTransmitterCommands::wrongSpeedFails()
{
    TSimulatorProcess sim({u"--baud"_s, u"9600"_s});
    QVERIFY(!sim.Path().isEmpty());
    WriteFile(QStringLiteral("speed.trs"), "Baud Rate = 1200 bps\r\n");
    TResult r = Velmorctl({u"auto"_s, u"speed.trs"_s, u"--port"_s, sim.Path()});
    QCOMPARE(r.Status, 1);
    QVERIFY2(r.Err.contains(QLatin1String("The communication with transmitter was not correct")), qPrintable(r.Err));
    QVERIFY2(r.Err.contains(QLatin1String("were garbled: the speed is probably wrong")), qPrintable(r.Err));
    r = Velmorctl({u"auto"_s, u"speed.trs"_s, u"--port"_s, sim.Path(), u"--baud"_s, u"9600"_s});
    QCOMPARE(r.Status, 0);
}

// A named pipe would block the command before it could even be stopped, a
// device such as /dev/zero fill the memory: neither is read.
void TestTransmitterCommands::specialFilesAreRefused()
{
    const QString pipe = QStringLiteral("pipe.trs");
    QFile::remove(pipe);
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    for (const QStringList &args :
         {QStringList{u"download"_s, pipe, u"--port"_s, u"/dev/null"_s, u"--baud"_s, u"9600"_s},
          QStringList{u"pv"_s, u"/dev/zero"_s, u"--port"_s, u"/dev/null"_s, u"--baud"_s, u"9600"_s}}) {
        const TResult r = Velmorctl(args);
        QCOMPARE(r.Status, 2);
        QVERIFY2(r.Err.contains(QLatin1String("it is not an ordinary file")), qPrintable(r.Err));
    }
    QVERIFY(QFileInfo(pipe).isFile() == false);
    QFile::remove(pipe);
}

void TestTransmitterCommands::traceOnStandardError()
{
    TSimulatorProcess sim;
    QVERIFY(!sim.Path().isEmpty());
    const TResult r = Velmorctl({u"download"_s, u"trace.trs"_s, u"--port"_s, sim.Path(), u"--baud"_s, u"9600"_s,
                                 u"--trace"_s});
    QCOMPARE(r.Status, 0);
    const QRegularExpression send(QStringLiteral("^\\d+ : TFrameExchanger\\.Exchange Send: inp\\r\\n$"),
                                  QRegularExpression::MultilineOption);
    QVERIFY2(r.Err.contains(send), qPrintable(r.Err.left(400)));
    QVERIFY(r.Err.contains(QLatin1String("TFrameExchanger.ComPortRxFlag HardwareEcho: no")));
}

void TestTransmitterCommands::failuresInTheWorkFileLanguage()
{
    TSimulatorProcess sim;
    QVERIFY(!sim.Path().isEmpty());
    QCOMPARE(sim.Command("silent always"), QByteArray("ok"));
    const QString file = QStringLiteral("bulgarian.trs");
    WriteFile(file, "Language = bulgarian\r\nBaud Rate = 9600 bps\r\n");
    TResult r = Velmorctl({u"auto"_s, file, u"--port"_s, sim.Path()});
    QCOMPARE(r.Status, 1);
    QVERIFY2(r.Err.contains(QStringLiteral("Не можа да се осъществи коректна комуникация с трансмитера")),
             qPrintable(r.Err));
    r = Velmorctl({u"auto"_s, file, u"--port"_s, QStringLiteral("/dev/velmor-no-such-port")});
    QCOMPARE(r.Status, 1);
    QVERIFY2(r.Err.contains(QStringLiteral("/dev/velmor-no-such-port не се отваря")), qPrintable(r.Err));
    r = Velmorctl({u"auto"_s, file, u"--port"_s, QStringLiteral("/dev/null")});
    QCOMPARE(r.Status, 1);
    QVERIFY2(r.Err.contains(QStringLiteral("/dev/null не се отваря: /dev/null не е сериен порт")), qPrintable(r.Err));
    WriteFile(file, "Language = bulgarian\r\n");
    r = Velmorctl({u"auto"_s, file});
    QCOMPARE(r.Status, 1);
    QVERIFY2(r.Err.contains(QStringLiteral("Няма избран комуникационен порт")), qPrintable(r.Err));
}

void TestTransmitterCommands::usageAndFileErrors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");
    QTest::newRow("no file") << QStringList{u"download"_s} << QByteArray() << "wrong number of arguments";
    QTest::newRow("unknown option") << QStringList{u"pv"_s, u"f.trs"_s, u"--fast"_s} << QByteArray()
                                    << "unknown option '--fast'";
    QTest::newRow("bad count") << QStringList{u"pv"_s, u"f.trs"_s, u"--count"_s, u"0"_s} << QByteArray() << "--count";
    QTest::newRow("bad baud") << QStringList{u"auto"_s, u"f.trs"_s, u"--baud"_s, u"4800"_s} << QByteArray()
                              << "9600 or 1200";
    QTest::newRow("missing file") << QStringList{u"upload"_s, u"absent.trs"_s} << QByteArray() << "absent.trs";
    QTest::newRow("unknown short option") << QStringList{u"pv"_s, u"f.trs"_s, u"-x"_s} << QByteArray()
                                          << "unknown option '-x'";
    QTest::newRow("no baud rate") << QStringList{u"auto"_s, u"f.trs"_s, u"--port"_s, u"/dev/null"_s}
                                  << QByteArray("Filter Band = 10\r\n") << "give --baud 9600 or --baud 1200";
    QTest::newRow("a folder") << QStringList{u"download"_s, u"."_s} << QByteArray() << ". is a folder";
    QTest::newRow("bad work file") << QStringList{u"pv"_s, u"f.trs"_s, u"--port"_s, u"/dev/null"_s}
                                   << QByteArray("Filter Band = ten\r\n")
                                   << "ten is out of range for parameter Filter Band";
    // A work file names a port, never a device to open and write to; the
    // person's own --port may name one.
    QTest::newRow("device in the work file") << QStringList{u"auto"_s, u"f.trs"_s}
                                             << QByteArray("Baud Rate = 9600 bps\r\nCommunication Port = /dev/ptmx\r\n")
                                             << "\"Communication Port\" is /dev/ptmx, which is no COM name";
    QTest::newRow("diff against nothing") << QStringList{u"diff"_s, u"f.trs"_s, u"--against"_s, u"absent.trs"_s}
                                          << QByteArray("Filter Band = 10\r\n") << u"absent.trs"_s;
    QTest::newRow("backup alone") << QStringList{u"upload"_s, u"f.trs"_s, u"--backup"_s, u"."_s}
                                  << QByteArray("Filter Band = 10\r\n") << u"--backup needs --only-changed"_s;
    QTest::newRow("huge value") << QStringList{u"output"_s, u"f.trs"_s, QString(100000, QLatin1Char('7')) + u'x'}
                                << QByteArray("Baud Rate = 9600 bps\r\n")
                                << QString(40, QLatin1Char('7')) + QStringLiteral("… is out of range");
}

void TestTransmitterCommands::usageAndFileErrors()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    if (!content.isEmpty())
        WriteFile(QStringLiteral("f.trs"), content);
    const TResult r = Velmorctl(args);
    QCOMPARE(r.Status, 2);
    QVERIFY2(r.Err.contains(message), qPrintable(r.Err));
}

// The device holds other settings than the work file: the table names them,
// the exit status tells whether anything differs or the device is unreadable,
// and nothing is written.
void TestTransmitterCommands::diffTablesAndExitCodes()
{
    TSimulatorProcess sim;
    QVERIFY(!sim.Path().isEmpty());
    const QString work = QStringLiteral("diff-work.trs");
    WriteFile(work, CreatedFile({}));
    TResult r = Velmorctl({u"diff"_s, work, u"--port"_s, sim.Path()});
    QCOMPARE(r.Status, 0);
    QCOMPARE(r.Out, QString());

    WriteFile(QStringLiteral("setup.trs"), CreatedFile({{"Point Position", "1"}, {"Filter Band", "20"}}));
    QCOMPARE(Velmorctl({u"upload"_s, u"setup.trs"_s, u"--port"_s, sim.Path()}).Status, 0);
    const qsizetype uploaded = sim.Requests().size();
    r = Velmorctl({u"diff"_s, work, u"--port"_s, sim.Path()});
    QCOMPARE(r.Status, 1);
    QCOMPARE(r.Out, QStringLiteral("Parameter       Transmitter  Work file  Factory default\n"
                                   "Point Position  1            0          0\n"
                                   "Filter Band     20           10         10\n"));
    r = Velmorctl({u"diff"_s, work, u"--port"_s, sim.Path(), u"--csv"_s});
    QCOMPARE(r.Status, 1);
    QCOMPARE(r.Out.split(QLatin1Char('\n')).mid(1, 2),
             (QStringList{QStringLiteral("Point Position,1,0,0"), QStringLiteral("Filter Band,20,10,10")}));
    QCOMPARE(Writes(sim.Requests().mid(uploaded)), QStringList());

    QCOMPARE(sim.Command("silent always"), QByteArray("ok"));
    r = Velmorctl({u"diff"_s, work, u"--port"_s, sim.Path()});
    QCOMPARE(r.Status, 3);
    QVERIFY2(r.Err.contains(QLatin1String("The transmitter's configuration could not be read")), qPrintable(r.Err));
    QVERIFY(!QFileInfo::exists(QStringLiteral("as-found")));
}

void TestTransmitterCommands::diffAgainstAnotherFile()
{
    const QString work = QStringLiteral("against-work.trs");
    const QString other = QStringLiteral("against-other.trs");
    WriteFile(work, CreatedFile({{"Gradient", "5"}}));
    WriteFile(other, CreatedFile({{"Gradient", "7"}}));
    const TResult r = Velmorctl({u"diff"_s, work, u"--against"_s, other});
    QCOMPARE(r.Status, 1);
    QCOMPARE(r.Out, QStringLiteral("Parameter  Other file  Work file  Factory default\n"
                                   "Gradient   7           5          0\n"));
    QCOMPARE(Velmorctl({u"diff"_s, work, u"--against"_s, work}).Status, 0);
}

// Read first, keep the as-found copy (what a download makes), write only
// what differs and report from the read-back: 0.25 without decimals shown
// is confirmed as the 0 the device held.
void TestTransmitterCommands::uploadOnlyChanged()
{
    TSimulatorProcess sim;
    QVERIFY(!sim.Path().isEmpty());
    WriteFile(QStringLiteral("setup.trs"), CreatedFile({{"Gradient", "5"}, {"Filter Band", "20"}}));
    QCOMPARE(Velmorctl({u"upload"_s, u"setup.trs"_s, u"--port"_s, sim.Path()}).Status, 0);
    QTemporaryDir dir;
    const QString work = dir.filePath(QStringLiteral("pump.trs"));
    const QByteArray workBytes = CreatedFile({{"Input Correction", "0.25"}});
    WriteFile(work, workBytes);
    const QString downloaded = dir.filePath(QStringLiteral("downloaded.trs"));
    WriteFile(downloaded, workBytes);
    QCOMPARE(Velmorctl({u"download"_s, downloaded, u"--port"_s, sim.Path()}).Status, 0);
    const qsizetype before = sim.Requests().size();

    const TResult r = Velmorctl({u"upload"_s, work, u"--only-changed"_s, u"--port"_s, sim.Path()});
    QCOMPARE(r.Status, 1);
    const QStringList copies = QDir(dir.filePath(QStringLiteral("as-found"))).entryList(QDir::Files);
    QCOMPARE(copies.size(), 1);
    QVERIFY2(QRegularExpression(QStringLiteral("^pump-\\d{8}-\\d{6}\\.trs$")).match(copies.first()).hasMatch(),
             qPrintable(copies.first()));
    const QString copy = dir.filePath(QStringLiteral("as-found/") + copies.first());
    QCOMPARE(ReadFile(copy), ReadFile(downloaded));
    QCOMPARE(ReadFile(work), workBytes);
    QCOMPARE(r.Out, QStringLiteral("As-found copy of the transmitter's configuration: %1\n"
                                   "Input Correction: not written, the transmitter kept 0\n"
                                   "Gradient: written, the transmitter holds 0\n"
                                   "Filter Band: written, the transmitter holds 10\n")
                        .arg(copy));
    // The whole configuration read, then only the differing writes (the
    // change query ends reading the error code), then those read back.
    const QStringList sent = sim.Requests().mid(before);
    const QStringList writes{u"i.cor 0.25"_s, u"grad 0"_s, u"f.b 10"_s};
    QCOMPARE(Writes(sent), writes);
    const QStringList afterRead = sent.mid(sent.indexOf(writes.first()));
    // The read-back is a chain of its own (it runs also after a failed
    // write): the line is opened, and probed, once more.
    QCOMPARE(WithoutRepeats(afterRead), (writes + QStringList{u"error"_s, QString::fromUtf8(Probe), u"i.cor"_s, u"grad"_s, u"f.b"_s}));
    QCOMPARE(afterRead.last(), QStringLiteral("error"));
    QCOMPARE(WithoutRepeats(sent.mid(0, sent.indexOf(writes.first()))), (QStringList{QString::fromUtf8(Probe)} + DefaultLoad));

    // A file whose values the device holds: nothing is written, no copy made.
    WriteFile(work, CreatedFile({}));
    const TResult again = Velmorctl({u"upload"_s, work, u"--only-changed"_s, u"--port"_s, sim.Path()});
    QCOMPARE(again.Status, 0);
    QCOMPARE(again.Out, QStringLiteral("The transmitter holds every value of the work file; nothing was written.\n"));
    QCOMPARE(QDir(dir.filePath(QStringLiteral("as-found"))).entryList(QDir::Files).size(), 1);
}

// The work file's folder takes no copy: the data folder does; a --backup
// folder that takes none stops the upload before anything is written.
void TestTransmitterCommands::onlyChangedBackupFolders()
{
    TSimulatorProcess sim;
    QVERIFY(!sim.Path().isEmpty());
    QTemporaryDir dir;
    const QString work = dir.filePath(QStringLiteral("valve.trs"));
    WriteFile(work, CreatedFile({{"Gradient", "4"}}));
    WriteFile(dir.filePath(QStringLiteral("as-found")), "in the way"); // permissions do not stop root
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));

    TResult r = Velmorctl({u"upload"_s, work, u"--only-changed"_s, u"--port"_s, sim.Path(), u"--backup"_s,
                           dir.filePath(QStringLiteral("as-found/deeper"))},
                          environment);
    QCOMPARE(r.Status, 2);
    QVERIFY2(r.Err.contains(QLatin1String("Cannot save file")), qPrintable(r.Err));
    QCOMPARE(Writes(sim.Requests()), QStringList()); // nothing written

    r = Velmorctl({u"upload"_s, work, u"--only-changed"_s, u"--port"_s, sim.Path()}, environment);
    QCOMPARE(r.Status, 0);
    const QStringList copies = QDir(dir.filePath(QStringLiteral("data/velmor/as-found"))).entryList(QDir::Files);
    QCOMPARE(copies.size(), 1);
    QVERIFY(r.Out.contains(copies.first()));
    QVERIFY(sim.Requests().contains(QStringLiteral("grad 4")));
}

QTEST_GUILESS_MAIN(TestTransmitterCommands)
#include "tst_transmittercommands.moc"
