#pragma once

class TShellContext;

// The device register in the program: the recorder the transmitter
// operations call (its problems shown in red in the status bar) and the
// register window under Windows, both living as long as the program.
void RegisterDeviceRegister(TShellContext &AContext);
