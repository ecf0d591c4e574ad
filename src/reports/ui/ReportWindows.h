#pragma once

class TShellContext;

// The loop check window in the program: its command in the Configuration
// menu and the window itself, on the program's transmitter operations.
void RegisterLoopCheck(TShellContext &AContext);

