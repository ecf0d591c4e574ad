#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>

// How the line around the transmitter behaves: its speed, the hardware echo,
// the device's processing delay, and the faults that turn a good answer into
// a missing, late or mangled one. Pure state and rules; the line side asks it
// what to send.
class LineBehaviour {
public:
    // A count of coming answers a fault applies to, or this for all of them.
    static constexpr int Always = -1;

    // The bytes a garbled answer starts with: no CR LF, no device symbol.
    static const QByteArray Garbage;

    // Pieces and pause of "split on" without numbers.
    static constexpr int DefaultSplitBytes = 3;
    static constexpr int DefaultSplitPauseMs = 20;

    // An answer as it leaves the device: the pieces, each after a pause.
    struct Frame {
        QList<QByteArray> Pieces;
        int PauseMs = 0; // between two pieces
    };

    int Baud = 9600; // 0: no pacing
    int DelayMs = 5; // processing time from a request's end to its answer
    bool Echo = false;

    void SetSilent(int ACount) { FSilent = ACount; }
    void SetGarbage(int ACount) { FGarbage = ACount; }
    void SetNoSymbol(const QByteArray &ASymbol, int ACount);
    void SetLfOnly(bool AOn) { FLfOnly = AOn; }
    // APieceBytes 0 sends every answer in one piece.
    void SetSplit(int APieceBytes, int APauseMs);
    // The next ACount answers leave AExtraMs later than the device would
    // send them. Answers keep their order: one held back holds back the
    // answers behind it.
    void SetLate(int ACount, int AExtraMs);

    // The extra time before the answer about to be sent, in milliseconds.
    // Counts the answer against "late N".
    int TakeLateMs();

    // True when the device is to miss this request: it neither carries it out
    // nor answers. Counts the request against "silent N".
    bool TakeSilence();

    // The bytes that answer ARequest, given the device's answer line AAnswer
    // (without CR LF), after the faults that are on. Counts the answer against
    // "garbage N" and "nosymbol SYMBOL N".
    Frame Shape(const QByteArray &ARequest, const QByteArray &AAnswer);

private:
    int FSilent = 0;
    int FGarbage = 0;
    QHash<QByteArray, int> FNoSymbol;
    bool FLfOnly = false;
    int FSplitBytes = 0;
    int FSplitPauseMs = 0;
    int FLate = 0;
    int FLateMs = 0;
};
