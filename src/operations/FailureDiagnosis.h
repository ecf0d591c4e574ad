#pragma once

#include <QObject>
#include <QString>

class TProgramableCommunicationProcess;
class TTransmitterOperations;

// What the line showed in the process's failed run, naming the request that
// failed; empty when the line itself failed (its own message says why).
// AFindHint follows a missing or garbled answer: where the person finds the
// port and speed that answer.
QString FailureDiagnosis(const TProgramableCommunicationProcess &AProcess, const QString &AFindHint);

// Follows the operations and keeps what the line showed when a kind failed:
// the process is released when the chain ends, so it is read when the kind
// finishes. Connect it before any handler of KindFinished that reports the
// failure.
class TFailureDiagnosis : public QObject {
public:
    // AFindHint: a text of the catalogue, which follows the selected language.
    TFailureDiagnosis(TTransmitterOperations &AOperations, const QString &AFindHint);

    // The operations' failure message, then what the line showed, then what
    // a write cut off left behind, ASeparator between them.
    QString Message(const QString &ASeparator) const;

private:
    TTransmitterOperations &FOperations;
    const QString &FFindHint;
    QString FDiagnosis;
};
