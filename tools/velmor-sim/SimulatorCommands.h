#pragma once

#include "base/Exception.h"

#include <QString>

class LineBehaviour;
class SimulatedTransmitter;

// A control command or an option of the simulator that cannot be carried out.
class ESimulator : public Exception {
public:
    using Exception::Exception;
};

// What a command leaves for the line side to do.
enum class CommandEffect { None, CloseLine };

// Carries out one control command line ("silent 2", "fault noise", ...), as
// typed on standard input or given with --command. Raises ESimulator with a
// message naming the problem and changes nothing when the line is not a
// valid command.
CommandEffect RunCommand(const QString &ACommand, SimulatedTransmitter &ATransmitter, LineBehaviour &ABehaviour);

// The command list for --help, one command per entry with what it does.
QString CommandHelp();
