#pragma once

#include "register/RegisterEvent.h"
#include "operations/TransmitterOperations.h"

#include <QElapsedTimer>
#include <QObject>

#include <functional>
#include <optional>

class TRegisterRecorder;

// The register's kind name of a transmitter command: "download", "upload",
// "defaults", "output", "auto", "pv", ... (velmorctl's names where it has the
// command).
QString RegisterKindName(TTransmitterCommand ACommand);

// Records what the transmitter operations do: one event per command the
// chain takes, with its result also when it failed, and one per polling run
// (start, length, readings, failed readings), not one per reading. A read
// that a write's command asks for right after the write (velmorctl upload's
// read-back) belongs to the write's event. A command leaves the
// configuration in work-file form as its "as left" where it read or wrote it
// (a download: what was read; an upload: what was written, or read back).
//
// Commands that span several chains (a compare that reads, then writes the
// differences and reads them back) are grouped by the caller: everything
// between BeginCommand and EndCommand is one event, whose "as found" is the
// first read before any write.
//
// The program and velmorctl connect the same way; the events only go to the
// recorder, which never fails the operation.
class TOperationsRecording : public QObject {
    Q_OBJECT
public:
    // AProgram: "velmor 2.6" or "velmorctl 2.6"; AWorkFile: the work file's
    // path when an event begins (its base name is the device's tag).
    TOperationsRecording(TTransmitterOperations &AOperations, TRegisterRecorder &ARecorder, const QString &AProgram,
                         std::function<QString()> AWorkFile, QObject *AParent = nullptr);
    // What is still open is recorded as it stands.
    ~TOperationsRecording() override;

    void BeginCommand(const QString &AKind);
    void EndCommand();

private:
    // One event being gathered: the command's, or the polling run's.
    struct TOpenEvent {
        TRegisterEvent Event;
        QElapsedTimer Clock;
        bool Started = false; // a kind of it has run on the line
        bool Failed = false;
        bool Written = false; // a write has run: a read now is a read-back
        bool Running = false; // one of its kinds is on the line
    };

    void CommandTaken(TTransmitterCommand ACommand);
    void KindStarted(TTransmitterConfigurationState AKind);
    void KindFinished(TTransmitterConfigurationState AKind, bool ASucceed, const QString &AText);
    void ChainEnded(TChainEnd AReason);
    void Open(std::optional<TOpenEvent> &AnEvent, const QString &AKind);
    void Close(std::optional<TOpenEvent> &AnEvent);

    TTransmitterOperations &FOperations;
    TRegisterRecorder &FRecorder;
    QString FProgram;
    std::function<QString()> FWorkFile;
    std::optional<TOpenEvent> FCommand;
    std::optional<TOpenEvent> FPolling;
    // The event the running kind belongs to.
    std::optional<TOpenEvent> *FCurrent = nullptr;
    bool FGrouped = false;
};
