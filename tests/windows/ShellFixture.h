#pragma once

#include "model/Configuration.h"
#include "l10n/LanguageFlags.h"
#include "shell/MainForm.h"
#include "windows/MonitorForm.h"
#include "windows/OptionsForm.h"
#include "l10n/Resources.h"
#include "shell/ScriptedDialogs.h"

#include <memory>

// The program as the monitor and options windows see it: the configuration,
// the main window with these two windows registered, and dialogs answered
// from a script. One per test function.
struct TShellFixture {
    TShellFixture()
    {
        SelectLanguage(QStringLiteral("english"));
        Module = std::make_unique<TConfigurationModule>();
        Dialogs = std::make_unique<TScriptedDialogs>();
        Form = std::make_unique<TMainForm>();
        Configuration->CheckNewerVersionEnabled->ClearValue();
        Form->SetChildFormFactory(cfMonitor, [](TShellContext &AContext) { return new TMonitorForm(AContext); });
        Form->SetChildFormFactory(cfOptions, [](TShellContext &AContext) { return new TOptionsForm(AContext); });
        Configuration->SetModified(false);
    }
    ~TShellFixture()
    {
        Form.reset();
        Dialogs.reset();
        Module.reset();
    }

    TMonitorForm *Monitor() const { return static_cast<TMonitorForm *>(Form->MonitorForm()); }
    TOptionsForm *Options() const { return static_cast<TOptionsForm *>(Form->OptionsForm()); }

    std::unique_ptr<TConfigurationModule> Module;
    std::unique_ptr<TScriptedDialogs> Dialogs;
    std::unique_ptr<TMainForm> Form;
};
