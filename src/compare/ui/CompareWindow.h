#pragma once

class TShellContext;

// Compare with Transmitter and Compare with File: each opens the compare
// window (one at a time, living as long as the program at most).
void RegisterCompareWindow(TShellContext &AContext);
