#pragma once

#include "register/RegisterEvent.h"

#include <QObject>
#include <QThread>

class TRegisterWriter;

// Records the transmitter operations in the register. The calling thread
// only hands the event over (microseconds); a thread of the recorder's own
// writes it to this computer's register and then pushes the queue to the
// shared one when there is one (at start too; after the server could not be
// reached, events wait half a minute before the next try, Synchronize tries
// at once). Recording never makes an operation fail:
// a register that cannot be written is reported through Problem() and the
// event is dropped, the operation's result stands.
//
// The operations call Record() once per command with its result (the
// snapshots as found and as left where the command read or wrote the
// configuration), and once per polling run at its end (Readings, Failures,
// Time its start, DurationMs its length).
class TRegisterRecorder : public QObject {
    Q_OBJECT
public:
    // ALocalPath: this computer's register; ASharedUri: the plant's, or empty.
    TRegisterRecorder(const QString &ALocalPath, const QString &ASharedUri, QObject *AParent = nullptr);
    // Writes what was handed over, then ends the thread.
    ~TRegisterRecorder() override;

    // Fills in what the event lacks (UUID, time) and hands it over; returns
    // its UUID.
    QString Record(TRegisterEvent AnEvent);
    // Pushes the queue to the shared register now (the "Synchronize" command).
    void Synchronize();
    // Blocks until everything handed over so far is written and pushed as
    // far as it could be (velmorctl before it ends, tests).
    void WaitForIdle();

signals:
    // An event is committed to this computer's register.
    void Recorded(const QString &AUuid);
    // This many queued events reached the shared register.
    void Pushed(int ACount);
    // The register cannot be written, or the shared one cannot be reached
    // (the events then wait on this computer): a message for the status bar.
    void Problem(const QString &AMessage);

private:
    QThread FThread;
    TRegisterWriter *FWriter;
};

// The program's recorder, for the transmitter operations to call; none (no
// recording) until the application sets one. Not owned.
TRegisterRecorder *RegisterRecorder();
void SetRegisterRecorder(TRegisterRecorder *ARecorder);
