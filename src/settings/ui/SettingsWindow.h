#pragma once

class TMainForm;

// The program settings dialog under Windows, after the working windows.
void RegisterProgramSettings(TMainForm &AMainForm);
