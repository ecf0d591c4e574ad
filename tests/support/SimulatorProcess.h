#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// velmor-sim for end-to-end tests: started on a pseudo-terminal of its own,
// logging every request, steered through its standard input. The binary is
// the one named by the VELMOR_SIM environment variable.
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
    // The requests received so far, as the simulator logged them (without
    // their time stamps), read as Windows-1251.
    QStringList Requests() const;

private:
    QByteArray ReadOutputLine();

    QTemporaryDir FDir;
    QProcess FProcess;
    QString FPath;
};
