#pragma once

class TMainForm;

// Plugs the working windows, Find Transmitter, the help and the version check into the main
// window: one factory per window kind. A kind without a factory opens nothing.
void RegisterWorkingWindows(TMainForm &AMainForm);
