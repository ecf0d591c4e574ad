#pragma once

class TMainForm;

// Find Transmitter in the program: its command opens the window (one at a
// time, living as long as the main window), which searches at once and sets
// the port and speed the person takes.
void RegisterFindTransmitter(TMainForm &AMainForm);
