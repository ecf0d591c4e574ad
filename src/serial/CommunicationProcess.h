#pragma once

#include "serial/FrameExchanger.h"
#include "serial/ProgrammableExchanger.h"
#include "model/TransmitterQuery.h"

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>

class TConfiguration;

// How a process ends: the process, and whether its query succeeded.
using TFinishEvent = std::function<void(QObject *Sender, bool ASuccess)>;

// Ties the exchange machinery to the configuration: owns a frame exchanger on
// the given line and timer and reports the end of each start once. The
// frame exchanger's OnFinish is left to the derived process to take.
class TCommunicationProcess : public QObject {
public:
    // ATap receives what the frame exchanger sees on the line; none switches it off.
    TCommunicationProcess(TSerialLine *AComPort, QTimer *ATimer, const TFrameExchanger::TTap &ATap,
                          const TFinishEvent &AnOnFinish);
    ~TCommunicationProcess() override;

    TFrameExchanger *FrameExchanger() const { return FFrameExchanger; }

    virtual void Start() = 0;

protected:
    void Finish(bool ASuccess);

private:
    TFrameExchanger *FFrameExchanger;
    TFinishEvent FOnFinish;
};

// A process that runs a whole query through a programmable exchanger and
// runs it again, up to a given number of runs, while the answers are
// rejected.
class TProgramableCommunicationProcess : public TCommunicationProcess {
public:
    TProgramableCommunicationProcess(TSerialLine *AComPort, QTimer *ATimer, const TFrameExchanger::TTap &ATap,
                                     const TFinishEvent &AnOnFinish);
    ~TProgramableCommunicationProcess() override;

    // Runs the query at most AMaxRepetitions times (at least once).
    void Start(int AMaxRepetitions);
    // One run: builds the query afresh and sends it.
    void Start() override;

    TProgrammableExchanger *ProgrammableExchanger() const { return FProgrammableExchanger; }
    // The query of the current run; after the exchange, the answers.
    const TQuery &Query() const { return FQuery; }
    // The last run's answers, by the query's lines: after a run whose answers
    // were refused, Query() holds the refused lines' requests again and this
    // what the transmitter answered to them.
    const QStringList &Answers() const { return FProgramm; }
    void SetOnQuerySize(const TNotifyEvent &AHandler) { FOnQuerySize = AHandler; }
    // Why the last run failed, for the user: the configuration's rejection
    // text, or the line's error; empty after a success or mere time-outs.
    const QString &LastMessage() const { return FLastMessage; }
    // True when the last finish failed because the line itself failed (the port vanished, was closed or
    // cannot be used), not because answers were missing or wrong. LastMessage() then holds the reason.
    bool LineFailed() const;

protected:
    virtual void Prepare(TQuery &AQuery) = 0;
    virtual void ProgrammableExchangerFinish(QObject *Sender) = 0;

    TQuery FQuery;
    int FRepetitions = 0;
    QString FLastMessage;
    bool FLineFailed = false;

private:
    void MyProgrammableExchangerFinish(QObject *Sender);

    TProgrammableExchanger *FProgrammableExchanger;
    // The request lines as the exchanger runs them; the answers are copied
    // back into FQuery, whose lines carry their parameters.
    QStringList FProgramm;
    TNotifyEvent FOnQuerySize;
};

// Runs the queries of a configuration, one kind per start: prepares them from
// its parameters and loads the answers into them.
class TTransmitterConfiguration : public TProgramableCommunicationProcess {
public:
    TTransmitterConfiguration(TConfiguration &AConfiguration, TSerialLine *AComPort, QTimer *ATimer,
                              const TFrameExchanger::TTap &ATap, const TFinishEvent &AnOnFinish)
        : TProgramableCommunicationProcess(AComPort, ATimer, ATap, AnOnFinish), FConfiguration(AConfiguration)
    {
    }

    void StartProcess(TTransmitterConfigurationState AWhat, int ARepetitions);
    TTransmitterConfigurationState State() const { return FState; }
    // After a configuration write that the line cut off: that the transmitter
    // may hold part old, part new settings, and the settings it confirmed
    // before the line ended. Empty for any other end.
    QString CutOffWriteReport() const;
    // Narrows each query after it is prepared (keeps only some of its lines);
    // none sends the whole query.
    using TQueryFilter = std::function<void(TTransmitterConfigurationState AKind, TQuery &AQuery)>;
    void SetQueryFilter(TQueryFilter AFilter) { FQueryFilter = std::move(AFilter); }

protected:
    void Prepare(TQuery &AQuery) override;
    void ProgrammableExchangerFinish(QObject *Sender) override;

private:
    TConfiguration &FConfiguration;
    TTransmitterConfigurationState FState = lcsUnknown;
    TQueryFilter FQueryFilter;
};
