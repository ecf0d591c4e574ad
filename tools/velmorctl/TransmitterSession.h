#pragma once

#include "operations/FailureDiagnosis.h"
#include "operations/TransmitterOperations.h"
#include "velmorctl/ArgumentTable.h"

#include <QSocketNotifier>

#include <functional>
#include <initializer_list>
#include <memory>

class TOperationsRecording;
class TRegisterRecorder;

// The transmitter operations on the line the arguments name: the program's
// own chain, with the same queries, repetitions and time-outs. The check-sum
// question is never answered with the factory settings here: the command
// fails instead. What the session does goes into the device register (this
// computer's, pushed on to the shared one) unless --no-record; a register
// that cannot be written is told on standard error and changes nothing else.
// Ctrl+C and SIGTERM stop the running chain; --trace writes what goes over
// the line to standard error.
class TSession {
public:
    // Raises a TFailure when no port or speed can be taken.
    explicit TSession(const TArguments &AArguments);
    ~TSession();
    TSession(const TSession &) = delete;
    TSession &operator=(const TSession &) = delete;

    TTransmitterOperations &Operations() { return FOperations; }
    const TFailureDiagnosis &Diagnosis() const { return FDiagnosis; }

    // Several chains as one event of the register (read, write, read back),
    // recorded once the session ends.
    void BeginCommand(const QString &AKind);

    // Runs the commands, one after another, as one chain, and tells how it
    // ended.
    TChainEnd Run(std::initializer_list<TTransmitterCommand> ACommands);
    // Raises a TFailure unless the chain completed and the transmitter does
    // not report corrupted parameters (error -1).
    void Check(TChainEnd AnEnd) const;
    void RunAll(std::initializer_list<TTransmitterCommand> ACommands) { Check(Run(ACommands)); }

private:
    TTransmitterOperations FOperations;
    // Connected before any command's own handlers, while the failed process exists.
    TFailureDiagnosis FDiagnosis;
    std::unique_ptr<TRegisterRecorder> FRecorder;
    std::unique_ptr<TOperationsRecording> FRecording;
    std::unique_ptr<QSocketNotifier> FStopNotifier;
};

// What sets one transmitter command apart from the others beside its
// options (ArgumentTable.cpp).
struct TCommandForm {
    const char *Name;
    const char *Help;      // usage and description, before the common options
    bool FileMayBeMissing; // creates the work file
};

// Answers --help, or reads the arguments and the work file into the global
// configuration and runs ABody(arguments, file name), turning failures into
// the exit status; Ctrl+C and SIGTERM stop it cleanly meanwhile.
int RunTransmitterCommand(const TCommandForm &AForm, const QStringList &AArgs,
                          const std::function<int(const TArguments &AArguments, const QString &AFile)> &ABody);
