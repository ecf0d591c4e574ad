// The main window's side of its windows' context.

#include "shell/BatchCommunicationProcess.h"
#include "model/Configuration.h"
#include "shell/MainFormPrivate.h"
#include "serial/SerialPortList.h"
#include "shell/ShellDialogs.h"

TConfiguration &TMainFormContext::WorkConfiguration() const
{
    // The program's one work file.
    return *Configuration;
}

// Valid only between CreateBatchCommunicationProcess and DestroyBatchCommunicationProcess, which
// resets the process pointer to nullptr.
TTransmitterOperations &TMainFormContext::Operations() const
{
    return FMainForm.BatchCommunicationProcess()->Operations();
}

bool TMainFormContext::RunOwnChain(std::initializer_list<TTransmitterCommand> ACommands)
{
    return FMainForm.BatchCommunicationProcess()->RunOwnChain(ACommands);
}

TShellDialogs &TMainFormContext::Dialogs() const
{
    // The leading :: picks the global Dialogs(), not this member, which would call itself.
    return ::Dialogs();
}

TSerialPortList &TMainFormContext::Ports() const
{
    return SerialPortList;
}

void TMainFormContext::GrabConfiguration()
{
    // With the configuration window closed nothing is copied; otherwise its values go into the
    // configuration inside GrabChildForm's grab bracket.
    if (TChildForm *Form = FMainForm.ConfigurationForm())
        FMainForm.GrabChildForm(Form);
}
