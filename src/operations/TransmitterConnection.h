#pragma once

#include "serial/CommunicationProcess.h"
#include "serial/ComPort.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

// The serial line, the answer timer and the communication process that the
// transmitter operations on one configuration run on. The line is the connection's own port
// unless another one is handed in (tests hand in an in-memory line).
class TTransmitterConnection : public QObject {
    Q_OBJECT
public:
    explicit TTransmitterConnection(TConfiguration &AConfiguration);
    ~TTransmitterConnection() override;
    TTransmitterConnection(const TTransmitterConnection &) = delete;
    TTransmitterConnection &operator=(const TTransmitterConnection &) = delete;

    TSerialLine *Line() const { return FLine; }
    // Not owned; nullptr goes back to the own port.
    void SetLine(TSerialLine *ALine);
    // The answer time-out (ResponseTimeoutMs) lent to the process.
    QTimer *AnswerTimer() { return &FAnswerTimer; }

    // How the line is set up and opened before a chain. The default takes
    // port and speed from the configuration ("Communication Port", "Baud
    // Rate") and raises with a message the technician can act on.
    using TOpener = std::function<void(TSerialLine &ALine)>;
    void SetOpener(TOpener AnOpener) { FOpener = std::move(AnOpener); }
    void Open();
    void Close();

    // Lent to every process created from now on: narrows its queries.
    void SetQueryFilter(TTransmitterConfiguration::TQueryFilter AFilter) { FQueryFilter = std::move(AFilter); }

    // The process of the running chain, none between chains.
    TTransmitterConfiguration *Process() const { return FProcess.get(); }
    TTransmitterConfiguration *CreateProcess(const TFinishEvent &AnOnFinish);
    void DestroyProcess() { FProcess.reset(); }

signals:
    // The line is about to open: the port and speed choices lock.
    void LineOpening();
    // The line closed, or failed to open: the choices unlock.
    void LineClosed();
    // Whatever the process's frame exchanger saw on the line, as it happens:
    // velmorctl's trace and the program's communication log.
    void LineRecord(const TLineRecord &ARecord);

private:
    void Hook(TSerialLine *ALine, bool AHooked);
    void OpenConfiguredPort();

    TConfiguration &FConfiguration;
    TComPort FOwnPort;
    TSerialLine *FLine = &FOwnPort;
    QTimer FAnswerTimer;
    TOpener FOpener;
    TTransmitterConfiguration::TQueryFilter FQueryFilter;
    std::unique_ptr<TTransmitterConfiguration> FProcess;
};
