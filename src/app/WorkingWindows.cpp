#include "WorkingWindows.h"

#include "MainForm.h"
#include "MonitorForm.h"
#include "OptionsForm.h"

void RegisterWorkingWindows(TMainForm &AMainForm)
{
    AMainForm.SetChildFormFactory(cfOptions, [] { return new TOptionsForm; });
    AMainForm.SetChildFormFactory(cfMonitor, [] { return new TMonitorForm; });
}
