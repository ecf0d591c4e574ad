#include "WorkingWindows.h"

#include "MainForm.h"

void RegisterWorkingWindows(TMainForm &AMainForm)
{
    // One line per window kind, for example:
    //   AMainForm.SetChildFormFactory(cfMonitor, [] { return new TMonitorForm; });
    (void)AMainForm;
}
