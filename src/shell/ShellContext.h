#pragma once

#include "shell/Commands.h"
#include "serial/SerialPortList.h"
#include "shell/ShellDialogs.h"

// What a working window needs of the program, handed to its factory: the
// commands it puts on its tool bar, the dialogs, the port list. The last two
// are, for now, the program's current ones (the dialog seam's, the one port
// list); the configuration is still reached through the global.
class TShellContext {
public:
    explicit TShellContext(const TCommands &ACommands) : FCommands(ACommands) {}

    QAction *Command(TCommandId AnId) const { return FCommands.Action(AnId); }
    TShellDialogs &Dialogs() const { return ::Dialogs(); }
    TSerialPortList &Ports() const { return SerialPortList; }

private:
    const TCommands &FCommands;
};
