// The main window's serial port: the line the transmitter operations use,
// opening it from the options, its lock while open, and the port menu.

#include "Configuration.h"
#include "MainFormPrivate.h"
#include "PortMenu.h"
#include "Resources.h"
#include "TextTools.h"

#include <QMenu>

// --- Serial port ----------------------------------------------------------------

TSerialLine *TMainForm::ComPort() const
{
    return d->ComPort;
}

void TMainForm::SetComPort(TSerialLine *ALine)
{
    TSerialLine *Line = ALine ? ALine : &d->OwnComPort;
    if (Line == d->ComPort)
        return;
    d->ComPort->SetOnBeforeOpen(nullptr);
    d->ComPort->SetOnAfterClose(nullptr);
    d->ComPort = Line;
    d->ConnectComPort(Line);
}

QTimer *TMainForm::Timer1() const
{
    return &d->Timer1;
}

bool TMainForm::ComPortLocked() const
{
    return d->ComPortLocked;
}

void TMainForm::OpenComPort()
{
    if (!Configuration->ComPort->IsSetValue() || Configuration->ComPort->Value().isEmpty())
        throw Exception(MainForm_NoComPortStr);
    const QString PortName = Configuration->ComPort->Value();
    d->ComPort->SetPort(PortName);
    const QString BaudRate = Configuration->BaudRate->IsSetValue() ? Configuration->BaudRate->Value() : QString();
    if (BaudRate == QLatin1String("1200 bps"))
        d->ComPort->SetBaudRate(1200);
    else if (BaudRate == QLatin1String("9600 bps"))
        d->ComPort->SetBaudRate(9600);
    else
        // Where the speed is chosen, in the work file's language.
        throw Exception(QStringLiteral("Invalid Communication Baud Rate\r\n\r\n") +
                        FormatText(MainForm_BaudRatePlaceStr,
                                   {QString(MainForm_WindowsMenu_Caption).remove(QLatin1Char('&')),
                                    QString(MainForm_OptionsFormAction_Caption).remove(QLatin1Char('&')),
                                    QString(OptionsForm_BaudRateLabel_Caption).remove(QLatin1Char('&'))}));
    try {
        d->ComPort->SetConnected(true);
    } catch (const EComPort &Error) {
        d->ComPortAfterClose();
        // The line's own reason tells the technician what to do about it.
        throw Exception(FormatText(MainForm_CantOpenComStr, {PortName}) + QStringLiteral("\r\n\r\n") +
                        Error.Message());
    }
    // The transmitter's moment after power comes up is kept by the line's
    // first write (PowerUpMs), on a timer instead of a sleeping GUI thread.
}

void TMainForm::TPrivate::ComPortBeforeOpen()
{
    ComPortLocked = true;
    ComMenu->menuAction()->setEnabled(false);
    emit q->ComPortLockChanged(true);
}

void TMainForm::TPrivate::ComPortAfterClose()
{
    RebuildPortsMenu();
    ComPortLocked = false;
    ComMenu->menuAction()->setEnabled(true);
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
    q->UpdateContent();
    if (TChildForm *Options = Form(cfOptions))
        Options->UpdateContent();
}
