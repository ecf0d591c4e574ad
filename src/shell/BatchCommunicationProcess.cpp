/*
 * Ties the transmitter operations to the main window. The constructor installs the callbacks that
 * the operations call during a chain: Prepare before each kind, ConfirmCalibration, AskForDefaults
 * for check-sum trouble, and the polling interval. Connect then turns the operations' signals into
 * status texts, the progress bar, window refreshes and error boxes. FOwnChain is true only while
 * RunOwnChain runs. It makes Prepare, AskForDefaults and the exchange refresh stand aside, so the
 * caller's own chain neither asks questions nor touches the working windows.
 */
#include "shell/BatchCommunicationProcess.h"

#include "shell/Application.h"
#include "operations/CommandChainRun.h"
#include "model/Configuration.h"
#include "shell/MainForm.h"
#include "base/NumberText.h"
#include "settings/ProgramSettings.h"
#include "l10n/Resources.h"
#include "shell/ShellDialogs.h"
#include "model/TextTools.h"

#include <QProgressBar>
#include <QScopedValueRollback>

#include <optional>

namespace {

// The status bar draws a text after this markup in navy (running) or red
// (finished).
const QString Navy = QStringLiteral("<color>navy</color>");
// The text of a kind that finished successfully is prefixed with this markup.
const QString Red = QStringLiteral("<color>red</color>");

} // namespace

TBatchCommunicationProcess::TBatchCommunicationProcess(TMainForm *AMainForm)
    : FMainForm(AMainForm), FOperations(*Configuration), FDiagnosis(FOperations, FindTransmitter_TryFindStr)
{
    FOperations.SetPreparation([this](TTransmitterConfigurationState AKind) { return Prepare(AKind); });
    FOperations.SetCalibrationConfirmation(
        [this](const TCalibrationChange &AChange) { return ConfirmCalibration(AChange); });
    FOperations.SetChecksumDecision([this] { return AskForDefaults(); });
    // The interval is read from the settings on every call, so a changed setting applies without
    // rebuilding anything.
    FOperations.SetPollingInterval([] { return qint64(PollingSettings::Interval.Load()); });
    Connect();
}

bool TBatchCommunicationProcess::Prepare(TTransmitterConfigurationState AKind)
{
    TOutputCalibrationFormBase *calibrationForm = FMainForm->OutputCalibrationForm();
    // During the caller's own chain, every kind goes on at once, with no unsaved-changes question
    // and no grabbing of windows.
    if (FOwnChain)
        return true;
    switch (AKind) {
    case lcsLoadConfiguration:
        // A load from the transmitter goes on only when CheckModified agrees.
        return FMainForm->CheckModified(cmsLoadFromTransmitter);
    case lcsChangeConfiguration:
        // Grabbing copies the configuration window's edited values into the configuration before
        // the configuration is changed.
        if (TChildForm *form = FMainForm->ConfigurationForm())
            FMainForm->GrabChildForm(form);
        break;
    case lcsOutputSet:
        if (calibrationForm) {
            // The read edits are disabled while the output is set; the OutputWasSet handler
            // enables them again.
            calibrationForm->UpdateReadEdits(false);
            FMainForm->GrabChildForm(calibrationForm);
        }
        break;
    case lcsLoadOutputProperties:
        if (calibrationForm)
            calibrationForm->UpdateReadEdits(false);
        break;
    case lcsOutputCalibrate:
        if (calibrationForm)
            FMainForm->GrabChildForm(calibrationForm);
        break;
    default:
        break;
    }
    return true;
}

// Where the options ask for it, the person confirms the new codes.
bool TBatchCommunicationProcess::ConfirmCalibration(const TCalibrationChange &AChange)
{
    TConfiguration *c = Configuration;
    // A clamped change only informs the person; the confirmation still follows.
    if (AChange.Clamped)
        Dialogs().Inform(MainForm_CannotCalibrateStr);
    // When the option is set to yes, the change is accepted without asking.
    if (c->SuppressCalibrationConfirmation->IsSetYes())
        return true;
    // The question shows the old minimum and maximum from the change, the new values from the
    // configuration and the read values low and high.
    const QString question =
        MainForm_CalibrateConfirmation + QStringLiteral("\r\n\r\n") +
        FormatText(MainForm_CalibrationChangeStr,
                   {NumberToText(AChange.OldMin), c->AnalogOutputMin->Value(), NumberToText(AChange.OldMax),
                    c->AnalogOutputMax->Value(), c->AnalogOutputReadValueLow->Value(),
                    c->AnalogOutputReadValueHigh->Value()});
    return Dialogs().Confirm(question, TShellDialogs::dbOkCancel) == TShellDialogs::daOk;
}

TChecksumAnswer TBatchCommunicationProcess::AskForDefaults()
{
    // The caller's own chain cancels, so corrupted parameters are reported and never replaced by
    // the defaults.
    if (FOwnChain)
        return caCancel;
    if (Configuration->SuppressDefaultsConfirmation->IsSetYes())
        return caDefaults;
    // Yes writes the defaults, No tries again, and any other answer cancels.
    switch (Dialogs().Confirm(MainForm_Fail, TShellDialogs::dbYesNoCancel)) {
    case TShellDialogs::daYes:
        return caDefaults;
    case TShellDialogs::daNo:
        return caAgain;
    default:
        return caCancel;
    }
}

void TBatchCommunicationProcess::Connect()
{
    TTransmitterOperations *operations = &FOperations;
    TMainForm *mainForm = FMainForm;
    // A window's refresh error ends the chain; it must not travel back
    // through the signal machinery.
    const auto refresh = [operations](auto AStep) {
        return [operations, AStep](auto... AnArguments) {
            try {
                AStep(AnArguments...);
            } catch (...) {
                operations->ReportError(std::current_exception());
            }
        };
    };
    QObject::connect(operations, &TTransmitterOperations::KindStarted, mainForm,
                     [mainForm](TTransmitterConfigurationState, const QString &AText) {
                         mainForm->SetStatusText(Navy + AText);
                     });
    QObject::connect(operations, &TTransmitterOperations::Progress, mainForm, [mainForm](int AValue, int ATotal) {
        QProgressBar *bar = mainForm->ProgressBar();
        // The range is set on each report, because the total can differ from one kind to the next.
        bar->setRange(0, ATotal);
        bar->setValue(AValue);
        bar->show();
    });
    QObject::connect(operations, &TTransmitterOperations::ConfigurationExchanged, mainForm, [this, refresh, mainForm] {
        // Windows are not refreshed with values exchanged by the caller's own chain.
        if (FOwnChain)
            return;
        // Both windows are refreshed, even when the first one fails.
        if (TChildForm *form = mainForm->ConfigurationForm())
            refresh([form] { form->UpdateContent(); })();
        if (TMonitorFormBase *form = mainForm->MonitorForm())
            refresh([form] { form->UpdateContent(); })();
    });
    QObject::connect(operations, &TTransmitterOperations::OutputWasSet, mainForm, refresh([mainForm] {
                         if (TOutputCalibrationFormBase *form = mainForm->OutputCalibrationForm())
                             form->UpdateReadEdits(true);
                     }));
    QObject::connect(operations, &TTransmitterOperations::OutputPropertiesRead, mainForm, refresh([mainForm] {
                         if (TOutputCalibrationFormBase *form = mainForm->OutputCalibrationForm())
                             form->UpdateContent();
                     }));
    QObject::connect(operations, &TTransmitterOperations::OutputCalibrated, mainForm, refresh([mainForm] {
                         if (TOutputCalibrationFormBase *form = mainForm->OutputCalibrationForm()) {
                             form->ClearReadEdits();
                             form->UpdateReadEdits(true);
                             form->UpdateContent();
                         }
                     }));
    // A successful reading updates only the process value, while a failed one redraws the whole
    // monitor.
    QObject::connect(operations, &TTransmitterOperations::ReadingTaken, mainForm,
                     refresh([mainForm](bool ASucceed) {
                         TMonitorFormBase *form = mainForm->MonitorForm();
                         if (form && ASucceed)
                             form->UpdatePV();
                         else if (form)
                             form->UpdateContent();
                     }));
    QObject::connect(operations, &TTransmitterOperations::OutputModeKnown, mainForm,
                     [mainForm](bool AManual) { mainForm->SetOutputManual(AManual); });
    QObject::connect(operations, &TTransmitterOperations::KindFinished, mainForm,
                     [mainForm](TTransmitterConfigurationState, bool ASucceed, const QString &AText) {
                         mainForm->ProgressBar()->hide();
                         // A successful kind leaves its text in red, and a failed one clears the
                         // status bar.
                         mainForm->SetStatusText(ASucceed ? Red + AText : QString());
                     });
    QObject::connect(operations, &TTransmitterOperations::ChainEnded, mainForm,
                     [this](TChainEnd AReason) { ShowEnd(AReason); });
}

void TBatchCommunicationProcess::ShowEnd(TChainEnd AReason)
{
    // The progress bar is hidden whatever ended the chain.
    FMainForm->ProgressBar()->hide();
    if (AReason == ceFailed) {
        const QString message = FDiagnosis.Message(QStringLiteral("\r\n\r\n"));
        // A single Cancel button: the operation is over, there is nothing to confirm.
        Dialogs().ShowError(message, TShellDialogs::ebCancel);
    }
    // An error passed to ReportError by a refresh is shown as well, apart from the failure box.
    if (FOperations.Error())
        TApplication::ShowException(FOperations.Error());
}

bool TBatchCommunicationProcess::RunOwnChain(std::initializer_list<TTransmitterCommand> ACommands)
{
    // Raises instead of queueing while another chain runs.
    if (FOperations.IsActive())
        throw Exception(CompareForm_BusyStr);
    // FOwnChain is restored on return and when an exception leaves, so later chains behave
    // normally.
    QScopedValueRollback ownChain(FOwnChain, true);
    // Given without a command's check mark: this chain is none of them, and
    // their handlers are not to start it.
    const std::optional<TChainEnd> end =
        RunCommandChain(FOperations, ACommands, {.Waiting = QEventLoop::ExcludeUserInputEvents, .CallersOwn = true});
    // A chain that never started returns false and shows nothing.
    if (!end) // nothing started
        return false;
    // A cancelled chain, or a completed one that leaves a check-sum fault, gets this box. A failed
    // chain is reported by ShowEnd.
    if (*end == ceCancelled || (*end == ceCompleted && ChecksumFault(FOperations.Configuration())))
        Dialogs().ShowError(MainForm_FinalFailStr);
    // True only for a completed chain with no check-sum fault.
    return *end == ceCompleted && !ChecksumFault(FOperations.Configuration());
}
