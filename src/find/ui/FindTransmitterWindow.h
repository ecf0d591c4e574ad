#pragma once

class TShellContext;

// Find Transmitter in the program: its command opens the window (one at a
// time, living as long as the program), which searches at once and sets
// the port and speed the person takes.
void RegisterFindTransmitter(TShellContext &AContext);
