#pragma once

class TMainForm;

// The loop check window in the program: its command in the Configuration
// menu and the window itself, on the main window's transmitter operations.
void RegisterLoopCheck(TMainForm &AMainForm);

