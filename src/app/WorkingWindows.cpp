#include "WorkingWindows.h"

#include "ConfigurationForm.h"
#include "HelpResource.h"
#include "HelpServer.h"
#include "HelpWindowLoader.h"
#include "MainForm.h"
#include "MonitorForm.h"
#include "OptionsForm.h"
#include "OutputCalibrationForm.h"
#include "Resources.h"
#include "ShellDialogs.h"
#include "VersionChecker.h"

void RegisterWorkingWindows(TMainForm &AMainForm)
{
    AMainForm.SetChildFormFactory(cfConfiguration, [] { return new TConfigurationForm; });
    AMainForm.SetChildFormFactory(cfOutputCalibration, [] { return new TOutputCalibrationForm; });
    AMainForm.SetChildFormFactory(cfOptions, [] { return new TOptionsForm; });
    AMainForm.SetChildFormFactory(cfMonitor, [] { return new TMonitorForm; });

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
    AMainForm.SetChildFormFactory(cfHelp, LoadHelpForm);
    AMainForm.SetVersionCheckerFactory([](TMainForm &AForm) -> QObject * {
        auto *Checker = new TVersionChecker(QStringLiteral(VELMOR_VERSION),
                                            QUrl(QStringLiteral(VELMOR_WEBSITE "admin/velmor.xml")));
        QObject::connect(Checker, &TVersionChecker::NewerVersion, &AForm, &TMainForm::NewVersionFound);
        return Checker;
    });
}
