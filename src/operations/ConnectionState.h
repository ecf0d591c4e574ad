#pragma once

#include "serial/FrameExchanger.h"
#include "operations/TransmitterOperations.h"

#include <QDateTime>
#include <QObject>

enum TConnectionStateKind {
    csIdle,    // no chain runs, and the last exchange was answered (or none was made)
    csTalking, // a chain is exchanging lines with the transmitter
    csFailed   // the last exchange got no answer, or the line failed
};

// What the status bar says about the line: idle, talking or failed, and the
// time of the last good answer. Follows the operations' line records and the
// ends of their chains. A failure stands until the transmitter answers again
// or a new request goes out; a request repeated after a time-out keeps it.
class TConnectionState : public QObject {
    Q_OBJECT
public:
    explicit TConnectionState(QObject *AParent = nullptr) : QObject(AParent) {}

    void Watch(TTransmitterOperations &AnOperations);

    TConnectionStateKind State() const { return FState; }
    // Invalid until the first answer.
    const QDateTime &LastAnswer() const { return FLastAnswer; }

    void Record(const TLineRecord &ARecord);
    void ChainEnded(TChainEnd AReason);

    // In words, in the selected language: "Talking to the transmitter",
    // "Last answer 14:03:27".
    QString StateText() const;
    QString LastAnswerText() const;

signals:
    void Changed();

private:
    void Set(TConnectionStateKind AState);

    TConnectionStateKind FState = csIdle;
    QDateTime FLastAnswer;
};
