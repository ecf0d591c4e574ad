#pragma once

class TShellContext;

// The program settings dialog under Windows, after the working windows.
void RegisterProgramSettings(TShellContext &AContext);
