#pragma once

class TMainForm;

// The communication log in the program: the log, filled from now to the end
// of the main window whether its window is open or not, and its window under
// Windows (outside the work file).
void RegisterCommunicationLog(TMainForm &AMainForm);
