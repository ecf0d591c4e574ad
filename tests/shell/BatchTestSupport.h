#pragma once

// What the transmitter-operation tests share: a minimal output calibration
// window that records what it is asked, and a main window on the program's
// configuration with the dialogs answering.

#include "shell/ChildForm.h"
#include "model/Configuration.h"
#include "shell/MainForm.h"
#include "l10n/Resources.h"
#include "shell/ScriptedDialogs.h"
#include "shell/TestForms.h"

#include <QAction>
#include <QStringList>

#include <optional>

// A catalogue text by its name, in a language by index (0 English).
inline QString CatalogueText(const QString &AName, int ALanguage = 0)
{
    for (const TTextEntry *e = TextCatalogBegin(); e != TextCatalogEnd(); ++e)
        if (QLatin1String(e->Name) == AName)
            return QString::fromUtf8(e->Texts[ALanguage]);
    return {};
}

// The output calibration window as far as the transmitter operations see it:
// it records what they ask of it. The main window owns it once created.
class TRecordingCalibrationForm : public TOutputCalibrationFormBase {
public:
    explicit TRecordingCalibrationForm(TOutputCalibrationFormState AState = fsNormal)
        : TOutputCalibrationFormBase(MainForm->Context(), cfOutputCalibration, Configuration->OutputCalibrationFormLeft,
                                     Configuration->OutputCalibrationFormTop)
    {
        FState = AState;
        Created();
    }

    QStringList Calls;

    void UpdateContent() override { Calls << QStringLiteral("UpdateContent"); }
    void UpdateResources() override {}
    void Grab() override { Calls << QStringLiteral("Grab"); }
    void SetState(TOutputCalibrationFormState AState) override
    {
        if (AState == FState)
            return;
        FState = AState;
        emit StateChange();
    }
    void UpdateReadEdits(bool AEnable) override
    {
        Calls << (AEnable ? QStringLiteral("UpdateReadEdits(true)") : QStringLiteral("UpdateReadEdits(false)"));
    }
    void ClearReadEdits() override { Calls << QStringLiteral("ClearReadEdits"); }
};

// The program's configuration, English texts, the dialogs answering and the
// main window; the line is the test's to hand in.
struct TMainWindowFixture {
    TConfigurationModule Module;
    TScriptedDialogs Dialogs;
    TMainForm *Form;

    TMainWindowFixture()
    {
        SelectLanguage(QStringLiteral("english"));
        Configuration->UpdateResources();
        Form = new TMainForm;
        // Polling shows its readings in a monitor window, which it opens.
        Form->SetChildFormFactory(cfMonitor, [](TShellContext &AContext) {
            return new TTestMonitorForm(AContext, cfMonitor, Configuration->MonitorFormLeft,
                                        Configuration->MonitorFormTop);
        });
        // A configuration read does not stop to ask about unsaved changes
        // unless a test wants it to.
        Configuration->SuppressTransmitterLoadChangeConfirmation->SetYes();
        Configuration->BaudRate->SetValue(QStringLiteral("9600 bps"));
        // Every command on offer.
        Configuration->ManualModeEnabled->SetYes();
        Configuration->CalibrationEnabled->SetYes();
        Configuration->FineAdjustmentEnabled->SetYes();
        Configuration->SetModified(false);
        Form->UpdateContent();
    }
    ~TMainWindowFixture() { delete Form; }
    TMainWindowFixture(const TMainWindowFixture &) = delete;
    TMainWindowFixture &operator=(const TMainWindowFixture &) = delete;

    bool Idle() const { return !Form->BatchCommunicationProcess()->IsActive(); }
    // Opens the calibration window as ready to calibrate, with the output
    // values measured at its two ends (none: not measured).
    TRecordingCalibrationForm *OpenCalibrationWindow(std::optional<double> AReadLow, std::optional<double> AReadHigh)
    {
        auto *form = new TRecordingCalibrationForm;
        Form->OutputCalibrationFormCalibrationState(true);
        if (AReadLow)
            Configuration->AnalogOutputReadValueLow->SetNumber(*AReadLow);
        if (AReadHigh)
            Configuration->AnalogOutputReadValueHigh->SetNumber(*AReadHigh);
        return form;
    }
    bool AnyCommunicationActionChecked() const
    {
        for (QAction *action : Form->Actions(QStringLiteral("Communication")))
            if (action->isChecked())
                return true;
        return false;
    }
};
