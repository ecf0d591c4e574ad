// The main window's serial port: the line the transmitter operations use,
// opening it from the options, its lock while open, and the port menu.

#include "shell/BatchCommunicationProcess.h"
#include "model/Configuration.h"
#include "shell/MainFormPrivate.h"
#include "shell/PortMenu.h"
#include "l10n/Resources.h"
#include "model/TextTools.h"

#include <QMenu>

// --- Serial port ----------------------------------------------------------------

TSerialLine *TMainForm::ComPort() const
{
    return FBatchCommunicationProcess->Operations().Connection().Line();
}

void TMainForm::SetComPort(TSerialLine *ALine)
{
    FBatchCommunicationProcess->Operations().Connection().SetLine(ALine);
}

QTimer *TMainForm::Timer1() const
{
    return FBatchCommunicationProcess->Operations().Connection().AnswerTimer();
}

bool TMainForm::ComPortLocked() const
{
    return d->ComPortLocked;
}

void TMainForm::OpenComPort()
{
    FBatchCommunicationProcess->Operations().Connection().Open();
}

void TMainForm::TPrivate::ComPortBeforeOpen()
{
    ComPortLocked = true;
    ComMenu->menuAction()->setEnabled(false);
    // Probing the ports would compete with the program's own exchange.
    q->Command(ciFindTransmitter)->setEnabled(false);
    emit q->ComPortLockChanged(true);
}

void TMainForm::TPrivate::ComPortAfterClose()
{
    RebuildPortsMenu();
    ComPortLocked = false;
    ComMenu->menuAction()->setEnabled(true);
    q->Command(ciFindTransmitter)->setEnabled(true);
    emit q->ComPortLockChanged(false);
}

// --- Port menu ------------------------------------------------------------------

// The ports present are read afresh each time the menu opens.
void TMainForm::TPrivate::RebuildPortsMenu()
{
    TPortEntries Entries;
    SerialPortList.GetAvailablePorts(Entries);
    FillPortMenu(ComMenu, Entries, Configuration->ComPort->IsSetValue() ? Configuration->ComPort->Value() : QString(),
                 [this](const QString &APortName) { PortMenuClick(APortName); });
}

void TMainForm::TPrivate::PortMenuClick(const QString &APortName)
{
    Configuration->ComPort->SetValue(APortName);
    PortChanged();
}

void TMainForm::TPrivate::PortChanged()
{
    q->UpdateContent();
    if (TChildForm *Options = Form(cfOptions))
        Options->UpdateContent();
}

void TMainForm::UsePort(const QString &APortName, int ABaudRate)
{
    Configuration->ComPort->SetValue(APortName);
    Configuration->BaudRate->SetValue(QStringLiteral("%1 bps").arg(ABaudRate));
    d->PortChanged();
}
