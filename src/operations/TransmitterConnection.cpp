#include "operations/TransmitterConnection.h"

#include "model/Configuration.h"
#include "l10n/Resources.h"
#include "model/TextTools.h"

TTransmitterConnection::TTransmitterConnection(TConfiguration &AConfiguration) : FConfiguration(AConfiguration)
{
    FAnswerTimer.setInterval(ResponseTimeoutMs);
    Hook(FLine, true);
}

TTransmitterConnection::~TTransmitterConnection()
{
    FProcess.reset();
    // A handed-in line outlives the connection: it must not call back.
    Hook(FLine, false);
}

void TTransmitterConnection::Hook(TSerialLine *ALine, bool AHooked)
{
    ALine->SetOnBeforeOpen(AHooked ? TNotifyEvent([this](QObject *) { emit LineOpening(); }) : TNotifyEvent());
    ALine->SetOnAfterClose(AHooked ? TNotifyEvent([this](QObject *) { emit LineClosed(); }) : TNotifyEvent());
}

void TTransmitterConnection::SetLine(TSerialLine *ALine)
{
    TSerialLine *line = ALine ? ALine : &FOwnPort;
    if (line == FLine)
        return;
    Hook(FLine, false);
    FLine = line;
    Hook(FLine, true);
}

void TTransmitterConnection::Open()
{
    if (FOpener)
        FOpener(*FLine);
    else
        OpenConfiguredPort();
}

void TTransmitterConnection::Close()
{
    FLine->SetConnected(false);
}

void TTransmitterConnection::OpenConfiguredPort()
{
    if (!FConfiguration.ComPort->IsSetValue() || FConfiguration.ComPort->Value().isEmpty())
        throw Exception(MainForm_NoComPortStr);
    const QString portName = FConfiguration.ComPort->Value();
    FLine->SetPort(portName);
    const QString baudRate = FConfiguration.BaudRate->IsSetValue() ? FConfiguration.BaudRate->Value() : QString();
    if (baudRate == QLatin1String("1200 bps"))
        FLine->SetBaudRate(1200);
    else if (baudRate == QLatin1String("9600 bps"))
        FLine->SetBaudRate(9600);
    else
        // Where the speed is chosen, in the work file's language.
        throw Exception(QStringLiteral("Invalid Communication Baud Rate\r\n\r\n") +
                        FormatText(MainForm_BaudRatePlaceStr,
                                   {QString(MainForm_WindowsMenu_Caption).remove(QLatin1Char('&')),
                                    QString(MainForm_OptionsFormAction_Caption).remove(QLatin1Char('&')),
                                    QString(OptionsForm_BaudRateLabel_Caption).remove(QLatin1Char('&'))}));
    try {
        FLine->SetConnected(true);
    } catch (const EComPort &error) {
        // The line never opened, so it never tells of its close.
        emit LineClosed();
        // The line's own reason tells the technician what to do about it.
        throw Exception(FormatText(MainForm_CantOpenComStr, {portName}) + QStringLiteral("\r\n\r\n") +
                        error.Message());
    }
    // The transmitter's moment after power comes up is kept by the line's
    // first write (PowerUpMs), on a timer instead of a sleeping thread.
}

TTransmitterConfiguration *TTransmitterConnection::CreateProcess(const TFinishEvent &AnOnFinish)
{
    FProcess = std::make_unique<TTransmitterConfiguration>(
        FConfiguration, FLine, &FAnswerTimer, [this](const TLineRecord &ARecord) { emit LineRecord(ARecord); },
        AnOnFinish);
    FProcess->SetQueryFilter(FQueryFilter);
    return FProcess.get();
}
