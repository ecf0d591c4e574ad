/*
 * Runs a list of transmitter commands through a local event loop. The first command is given at
 * once, each KindStarted signal hands over the next, and ChainEnded records its reason and quits
 * the loop. The result stays empty if ChainEnded never arrived.
 */
#include "operations/CommandChainRun.h"

#include <QSignalBlocker>

std::optional<TChainEnd> RunCommandChain(TTransmitterOperations &AOperations,
                                         const QList<TTransmitterCommand> &ACommands,
                                         const TCommandChainOptions &AnOptions)
{
    QEventLoop loop;
    QList<TTransmitterCommand> next = ACommands;
    std::optional<TChainEnd> end;
    const auto give = [&AOperations, &AnOptions](TTransmitterCommand ACommand) {
        // A null blocker blocks nothing. With CallersOwn, the operations' signals are held back
        // only while Give runs.
        const QSignalBlocker blocker(AnOptions.CallersOwn ? &AOperations : nullptr);
        AOperations.Give(ACommand);
    };
    QObject::connect(&AOperations, &TTransmitterOperations::KindStarted, &loop, [&next, &give] {
        if (!next.isEmpty())
            give(next.takeFirst());
    });
    QObject::connect(&AOperations, &TTransmitterOperations::ChainEnded, &loop, [&loop, &end](TChainEnd AReason) {
        end = AReason;
        loop.quit();
    });
    // ACommands must hold at least one command, since the first is taken here unchecked.
    give(next.takeFirst());
    AOperations.Start();
    // The loop runs only while the operations are active after Start.
    if (AOperations.IsActive())
        loop.exec(AnOptions.Waiting);
    return end;
}
