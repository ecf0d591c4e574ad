#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// velmor-sim for end-to-end tests: started on a pseudo-terminal of its own,
// logging every request (into a log of its own unless AArgs name one),
// steered through its standard input. The binary is the one named by the
// VELMOR_SIM environment variable.
class TSimulatorProcess {
public:
    // Waits longer than any exchange can take on a loaded machine; only a
    // fault makes a test wait this long.
    static constexpr int GiveUpMs = 10000;

    explicit TSimulatorProcess(const QStringList &AArgs = {QStringLiteral("--baud"), QStringLiteral("0")});
    ~TSimulatorProcess();
    TSimulatorProcess(const TSimulatorProcess &) = delete;
    TSimulatorProcess &operator=(const TSimulatorProcess &) = delete;

    // The device path the program opens; empty when the start failed.
    const QString &Path() const { return FPath; }
    // Sends a command ("silent 2", "checksum on", ...) and returns the
    // simulator's one-line reply ("ok" or why not).
    QByteArray Command(const QByteArray &ACommand);
    // The requests received so far, as the simulator logged them into its
    // own log (without their time stamps), read as Windows-1251.
    QStringList Requests() const;
    // One line of standard output, without its line end; empty when none came.
    QByteArray ReadOutputLine();
    // Waits for the simulator to end; false when it did not.
    bool Finish(int &AExitCode);
    QProcess &Process() { return FProcess; }

private:

    QTemporaryDir FDir;
    QProcess FProcess;
    QString FPath;
};

// The requests with every repetition of an earlier one left out, in the order
// of their first sending. A request whose answer came late (a loaded machine)
// is legitimately sent again; tests that know which requests an operation
// sends compare this, not the exact log.
QStringList WithoutRepeats(const QStringList &ARequests);
