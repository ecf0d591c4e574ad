#pragma once

class TMainForm;

// Compare with Transmitter and Compare with File: each opens the compare
// window (one at a time, living as long as the main window at most).
void RegisterCompareWindow(TMainForm &AMainForm);
