#pragma once

#include "operations/TransmitterOperations.h"

#include <QEventLoop>
#include <QList>

#include <optional>

// How RunCommandChain gives the commands and waits for the chain's end.
struct TCommandChainOptions {
    // The events handled while waiting: QEventLoop::ExcludeUserInputEvents
    // holds the person's input back, so that no command of theirs joins or
    // starts in between.
    QEventLoop::ProcessEventsFlags Waiting = QEventLoop::AllEvents;
    // The chain is the caller's own: its commands are given with the
    // operations' signals blocked, so that the commands' check marks
    // (PendingChanged) stay as they are and their handlers start nothing.
    bool CallersOwn = false;
};

// Runs ACommands (one at least), one after another, as one chain and returns once it has
// ended, telling how; none when no chain started (a preparation declined the
// first kind). Each command after the first is given once the kind before it
// has started, as a command a person gives while the chain runs: the chain
// takes them in turn. Raises what Start() raises.
std::optional<TChainEnd> RunCommandChain(TTransmitterOperations &AOperations,
                                         const QList<TTransmitterCommand> &ACommands,
                                         const TCommandChainOptions &AnOptions = {});
