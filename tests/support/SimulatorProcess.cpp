/*
 * Starts the simulator named by VELMOR_SIM and takes the device path from its first output line.
 * It then steers the simulator over standard input and output: Command writes one line and waits
 * for the one-line reply. Requests reads the request log back from the temporary folder. The
 * destructor closes standard input and waits, killing the process only when it does not end. Every
 * wait is bounded by GiveUpMs.
 */
#include "support/SimulatorProcess.h"

#include "serial/LineText.h"

#include <QElapsedTimer>
#include <QFile>

TSimulatorProcess::TSimulatorProcess(const QStringList &AArgs)
{
    // Only standard output is read here; the simulator's errors go straight to the test's own
    // error output.
    FProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList args = AArgs;
    // Without a log named by the caller, the log goes into the temporary folder, where Requests
    // looks for it.
    if (!args.contains(QLatin1String("--log")))
        args << QStringLiteral("--log") << FDir.filePath(QStringLiteral("requests.log"));
    FProcess.start(qEnvironmentVariable("VELMOR_SIM"), args);
    // When the start fails, FPath stays empty, and Path reports that.
    if (FProcess.waitForStarted(GiveUpMs))
        FPath = QString::fromLocal8Bit(ReadOutputLine());
}

TSimulatorProcess::~TSimulatorProcess()
{
    if (FProcess.state() == QProcess::NotRunning)
        return;
    FProcess.closeWriteChannel();
    if (!FProcess.waitForFinished(GiveUpMs)) {
        FProcess.kill();
        FProcess.waitForFinished(GiveUpMs);
    }
}

QByteArray TSimulatorProcess::ReadOutputLine()
{
    QElapsedTimer waited;
    waited.start();
    // Waits in slices until a whole line is there, never longer than GiveUpMs in all. readLine
    // then returns whatever arrived, possibly nothing.
    while (!FProcess.canReadLine() && waited.elapsed() < GiveUpMs)
        if (!FProcess.waitForReadyRead(int(GiveUpMs - waited.elapsed())))
            break;
    return FProcess.readLine().trimmed();
}

bool TSimulatorProcess::Finish(int &AExitCode)
{
    if (!FProcess.waitForFinished(GiveUpMs))
        return false;
    // A crash gives -1 instead of an exit code.
    AExitCode = FProcess.exitStatus() == QProcess::NormalExit ? FProcess.exitCode() : -1;
    return true;
}

QByteArray TSimulatorProcess::Command(const QByteArray &ACommand)
{
    FProcess.write(ACommand + '\n');
    FProcess.waitForBytesWritten(GiveUpMs);
    return ReadOutputLine();
}

QStringList TSimulatorProcess::Requests() const
{
    QFile log(FDir.filePath(QStringLiteral("requests.log")));
    QStringList requests;
    if (!log.open(QIODevice::ReadOnly))
        return requests;
    // The log holds the request bytes as they crossed the line.
    for (const QByteArray &line : log.readAll().split('\n'))
        if (const qsizetype tab = line.indexOf('\t'); tab >= 0)
            requests << LineText(line.mid(tab + 1));
    return requests;
}

QStringList WithoutRepeats(const QStringList &ARequests)
{
    QStringList result;
    // A first sending is kept and later repeats are dropped, e.g. a, b, a, c gives a, b, c.
    for (const QString &request : ARequests)
        if (!result.contains(request))
            result << request;
    return result;
}
