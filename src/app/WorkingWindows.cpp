#include "app/WorkingWindows.h"

#include "compare/ui/CompareWindow.h"
#include "windows/ConfigurationForm.h"
#include "find/ui/FindTransmitterWindow.h"
#include "help/HelpResource.h"
#include "help/HelpServer.h"
#include "help/HelpWindowLoader.h"
#include "shell/MainForm.h"
#include "windows/MonitorForm.h"
#include "windows/OptionsForm.h"
#include "windows/OutputCalibrationForm.h"
#include "l10n/Resources.h"
#include "shell/ShellContext.h"
#include "shell/ShellDialogs.h"
#include "help/VersionCheckLoader.h"

void RegisterWorkingWindows(TMainForm &AMainForm)
{
    AMainForm.SetChildFormFactory(cfConfiguration,
                                  [](TShellContext &AContext) { return new TConfigurationForm(AContext); });
    AMainForm.SetChildFormFactory(cfOutputCalibration,
                                  [](TShellContext &AContext) { return new TOutputCalibrationForm(AContext); });
    AMainForm.SetChildFormFactory(cfOptions, [](TShellContext &AContext) { return new TOptionsForm(AContext); });
    AMainForm.SetChildFormFactory(cfMonitor, [](TShellContext &AContext) { return new TMonitorForm(AContext); });
    RegisterFindTransmitter(AMainForm.Context());
    RegisterCompareWindow(AMainForm.Context());

    // The help: its documents follow the language, its server runs from now
    // to the end of the main window, the window (with the embedded browser)
    // is loaded when first opened.
    SetHelpContentSelector(SelectHelpLanguage);
    auto *HelpServer = new THelpServer;
    QObject::connect(&AMainForm, &QObject::destroyed, [HelpServer] { delete HelpServer; });
    try {
        HelpServer->ActivateHTTPServer();
        AMainForm.SetHelpWebsiteAddressHeader(HelpServer->HelpWebsiteAddressHeader());
    } catch (const EHelpServer &Error) {
        // The program goes on without its own pages; the web site remains.
        Dialogs().ShowError(Error.Message());
    }
    AMainForm.SetChildFormFactory(cfHelp, [](TShellContext &AContext) { return LoadHelpForm(AContext); });
    AMainForm.SetVersionCheckerFactory([](TMainForm &AForm) -> QObject * {
        // The main window deletes the checker before it goes.
        return StartVersionCheck(QStringLiteral(VELMOR_VERSION), QUrl(QStringLiteral(VELMOR_WEBSITE "admin/velmor.xml")),
                                 [&AForm](const QString &AVersion) { AForm.NewVersionFound(AVersion); });
    });
}
