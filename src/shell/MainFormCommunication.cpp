// The main window's transmitter commands: the Communication actions, whose
// check marks mirror the operations' queue of pending commands, and the
// callbacks of the output calibration window.

#include "shell/Application.h"
#include "shell/BatchCommunicationProcess.h"
#include "model/Configuration.h"
#include "shell/MainFormPrivate.h"
#include "l10n/Resources.h"
#include "shell/ShellDialogs.h"

#include <QAction>
#include <QSignalBlocker>

#include <algorithm>
#include <iterator>

namespace {

// The Communication commands in the order their pending requests are served
// (the order of TTransmitterCommand), each with the request it makes.
struct TCommunicationCommand {
    TCommandId Action;
    void (TBatchCommunicationProcess::*Request)();
};

const TCommunicationCommand CommunicationCommands[] = {
    {ciLoadTransmitterDefaults, &TBatchCommunicationProcess::TransmitterDefaults},
    {ciLoadFromTransmitter, &TBatchCommunicationProcess::LoadFromTransmitter},
    {ciSaveToTransmitter, &TBatchCommunicationProcess::SaveToTransmitter},
    {ciLoadOutputCalibrationFromTransmitter,
     &TBatchCommunicationProcess::LoadTransmitterOutputCalibration},
    {ciOutputCalibrate, &TBatchCommunicationProcess::CalibrateTransmitterOutput},
    {ciSaveAnalogOutputMin, &TBatchCommunicationProcess::SaveAnalogOutputMin},
    {ciSaveAnalogOutputMax, &TBatchCommunicationProcess::SaveAnalogOutputMax},
    {ciOutputSet, &TBatchCommunicationProcess::SetTransmitterOutput},
    {ciAutoMode, &TBatchCommunicationProcess::SetTransmitterAutoMode},
    {ciPV, &TBatchCommunicationProcess::PV},
};
static_assert(std::size(CommunicationCommands) == TransmitterCommandCount);


// Makes a command pending the way a click does, but never withdraws it: a
// value changed again while its write is still pending is taken when the
// write runs.
void RequestCommand(QAction *AnAction)
{
    if (!AnAction->isChecked())
        AnAction->trigger();
}

} // namespace

void TMainForm::CreateBatchCommunicationProcess()
{
    FBatchCommunicationProcess = new TBatchCommunicationProcess(this);
    TTransmitterOperations &operations = FBatchCommunicationProcess->Operations();
    // The commands act on their check mark however it turns: a click, a
    // shortcut, a tool button toggled by assistive technology or code. Every
    // one of these emits toggled exactly once, so nothing runs twice, and a
    // command never sits checked without running or being pending in view.
    for (const TCommunicationCommand &command : CommunicationCommands) {
        QAction *action = Command(command.Action);
        connect(action, &QAction::toggled, this, [this, action] {
            // The working windows, going with the main window, turn polling off
            // after the operations have gone.
            if (FBatchCommunicationProcess)
                ShowingErrors([this, action] { CommunicationActionExecute(action); });
        });
    }
    connect(Command(ciOutputBurstMode), &QAction::toggled, this,
            [this] { ShowingErrors([this] { OutputBurstModeActionExecute(); }); });
    // The check marks show the queue: a command taken by the chain, or
    // dropped with it, is unchecked.
    connect(&operations, &TTransmitterOperations::PendingChanged, this,
            [this](TTransmitterCommand ACommand, bool APending) {
                Command(CommunicationCommands[ACommand].Action)->setChecked(APending);
            });
    connect(&operations, &TTransmitterOperations::PendingDropped, this, [this] {
        if (MonitorForm())
            MonitorForm()->UpdateContent();
    });
    connect(&operations, &TTransmitterOperations::ChainEnded, this, [this] {
        // Quitting waited for the output's return to automatic mode.
        if (d->CloseAfterAutoMode) {
            d->CloseAfterAutoMode = false;
            if (!d->OutputManual)
                QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        }
    });
}

void TMainForm::DestroyBatchCommunicationProcess()
{
    delete FBatchCommunicationProcess;
    FBatchCommunicationProcess = nullptr;
}

TBatchCommunicationProcess *TMainForm::BatchCommunicationProcess() const
{
    return FBatchCommunicationProcess;
}

// The check mark has turned: a checked command is a new request, an
// unchecked one was withdrawn (or polling switched off).
void TMainForm::CommunicationActionExecute(QAction *ASender)
{
    const auto command = std::find_if(std::begin(CommunicationCommands), std::end(CommunicationCommands),
                                      [this, ASender](const TCommunicationCommand &ACommand) {
                                          return Command(ACommand.Action) == ASender;
                                      });
    if (!ASender->isChecked()) {
        FBatchCommunicationProcess->Operations().Withdraw(
            TTransmitterCommand(std::distance(std::begin(CommunicationCommands), command)));
        if (ASender == Command(ciPV) && MonitorForm())
            MonitorForm()->UpdateContent();
        return;
    }
    // Polling shows its readings in the monitor window and ends with it: it
    // opens the window, and without one (none in this program) nothing polls.
    if (ASender == Command(ciPV) && !MonitorForm()) {
        d->OpenChildForm(cfMonitor);
        if (!MonitorForm()) {
            Command(ciPV)->setChecked(false);
            return;
        }
    }
    (FBatchCommunicationProcess->*command->Request)();
    FBatchCommunicationProcess->Start();
}

void TMainForm::OutputBurstModeActionExecute()
{
    TOutputCalibrationFormBase *form = OutputCalibrationForm();
    const bool wanted = Command(ciOutputBurstMode)->isChecked();
    if (!form) {
        if (wanted) {
            Command(ciOutputBurstMode)->setChecked(false);
            throw Exception(QStringLiteral("Calibration form is not existed."));
        }
        return;
    }
    const TOutputCalibrationFormState state = form->State();
    if (wanted && state == fsNormal)
        form->SetState(fsBurst);
    else if (!wanted && state == fsBurst)
        form->SetState(fsNormal);
    // The check mark follows the window's state, whatever turned it.
    {
        const QSignalBlocker blocker(Command(ciOutputBurstMode));
        Command(ciOutputBurstMode)->setChecked(form->State() == fsBurst);
    }
    if (wanted && state == fsNormal)
        RequestCommand(Command(ciOutputSet));
}

void TMainForm::OutputCalibrationSetValueChanged()
{
    // In manual mode every new set value goes to the transmitter at once.
    if (Command(ciOutputBurstMode)->isChecked())
        RequestCommand(Command(ciOutputSet));
}

void TMainForm::OutputCalibrationMinEditChange()
{
    RequestCommand(Command(ciSaveAnalogOutputMin));
}

void TMainForm::OutputCalibrationMaxEditChange()
{
    RequestCommand(Command(ciSaveAnalogOutputMax));
}

void TMainForm::OutputCalibrationFormCalibrationState(bool AValue)
{
    Command(ciOutputCalibrate)->setEnabled(AValue);
}

void TMainForm::OutputConfigurationFormStateChange()
{
    TOutputCalibrationFormBase *form = OutputCalibrationForm();
    if (!form)
        return;
    const TOutputCalibrationFormState state = form->State();
    Command(ciOutputSet)->setEnabled(state != fsInitial);
    Command(ciOutputBurstMode)->setEnabled(state != fsInitial);
    Command(ciOutputBurstMode)->setChecked(state == fsBurst);
}
