#pragma once

class TShellContext;

// The communication log in the program: the log, filled from now to the end
// of the program whether its window is open or not, and its window under
// Windows (outside the work file).
void RegisterCommunicationLog(TShellContext &AContext);
