#pragma once

#include "reports/LoopCheck.h"

#include <QStringList>

// The course of a loop check on the line, without the line: which request
// lines go out, and that the output goes back to automatic mode whatever
// ends the run (its end, a cancel, closing the window, a failed request).
// The window sends what the calls return through the transmitter operations
// and reports back how it went; it shows a warning while OutputForced().
class TLoopCheckSequence {
public:
    enum class TState {
        Idle,       // nothing sent; the output is the transmitter's own
        Driving,    // the lines of Current() are on their way
        Reading,    // the output stands at Current(); a reading is awaited
        Restoring,  // "manual no" is on its way
    };

    explicit TLoopCheckSequence(TLoopCheckRun &ARun);

    TState State() const { return FState; }
    // The point driven or awaiting a reading; -1 before the first.
    qsizetype Current() const { return FCurrent; }
    // Whether the transmitter may hold a forced output: from the first line
    // of manual mode sent until "manual no" was taken.
    bool OutputForced() const { return FOutputForced; }

    // Starts the run at its first point (or at AnIndex): the lines to send.
    QStringList Start(qsizetype AnIndex = 0);
    // The lines sent were taken: the output stands at the point.
    void Sent();
    // The reading typed for the current point (ParseReading's rules; an
    // empty text leaves the point open and raises nothing). Returns the
    // lines for the next point, or "manual no" after the last.
    QStringList Read(const QString &AText);
    // Cancel, closing the window, or a failed request: "manual no" when the
    // output may be forced, nothing otherwise.
    QStringList Stop();
    // "manual no" was taken: the output is the transmitter's own again.
    void Restored();

private:
    QStringList Drive(qsizetype AnIndex);

    TLoopCheckRun &FRun;
    TState FState = TState::Idle;
    qsizetype FCurrent = -1;
    bool FOutputForced = false;
};
