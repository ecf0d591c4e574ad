/*
 * Turns the operations' signals into register events. CommandTaken decides which event the
 * following kinds belong to: the open command event, a new one, or the polling run's. KindStarted
 * stamps the event's start, port and speed. KindFinished adds request counts, readings, the
 * message and the work-file snapshots, and ChainEnded settles the result. FCurrent points at
 * FCommand or FPolling. An event reaches the recorder only through Close, and only once a kind of
 * it has started. Between BeginCommand and EndCommand, CommandTaken opens nothing and ChainEnded
 * leaves FCommand open, so several chains share one event.
 */
#include "register/OperationsRecording.h"

#include "model/Configuration.h"
#include "register/RegisterRecorder.h"
#include "l10n/Resources.h"

#include <algorithm>

namespace {

// The configuration as a work file holds it.
QString WorkFileText(const TConfiguration &AConfiguration)
{
    // Each line of GetValue(false) ends in CR LF, the last included: lines "A" and "B" give
    // "A\r\nB\r\n"; no lines give empty text.
    QString Text;
    for (const QString &Line : AConfiguration.GetValue(false))
        Text += Line + QStringLiteral("\r\n");
    return Text;
}

QString ErrorMessage(const std::exception_ptr &AnError)
{
    // Rethrowing lets the handlers pick the message by type. Exception is tried before
    // std::exception, and anything else gets the generic final-failure text.
    try {
        std::rethrow_exception(AnError);
    } catch (const Exception &E) {
        return E.Message();
    } catch (const std::exception &E) {
        return QString::fromLocal8Bit(E.what());
    } catch (...) {
        return MainForm_FinalFailStr;
    }
}

} // namespace

QString RegisterKindName(TTransmitterCommand ACommand)
{
    // tcPV only breaks out, so the switch still names every enumerator, and any value outside the
    // enumeration also falls through to "pv".
    switch (ACommand) {
    case tcDefaults:
        return QStringLiteral("defaults");
    case tcLoad:
        return QStringLiteral("download");
    case tcSave:
        return QStringLiteral("upload");
    case tcLoadOutputCalibration:
        return QStringLiteral("read-calibration");
    case tcCalibrate:
        return QStringLiteral("calibrate");
    case tcOutputMin:
        return QStringLiteral("output-min");
    case tcOutputMax:
        return QStringLiteral("output-max");
    case tcOutputSet:
        return QStringLiteral("output");
    case tcAutoMode:
        return QStringLiteral("auto");
    case tcPV:
        break;
    }
    return QStringLiteral("pv");
}

TOperationsRecording::TOperationsRecording(TTransmitterOperations &AOperations, TRegisterRecorder &ARecorder,
                                           const QString &AProgram, std::function<QString()> AWorkFile,
                                           QObject *AParent)
    : QObject(AParent), FOperations(AOperations), FRecorder(ARecorder), FProgram(AProgram),
      FWorkFile(std::move(AWorkFile))
{
    // Only these four signals are followed; progress and the refresh signals play no part in the
    // events.
    connect(&AOperations, &TTransmitterOperations::CommandTaken, this, &TOperationsRecording::CommandTaken);
    connect(&AOperations, &TTransmitterOperations::KindStarted, this, &TOperationsRecording::KindStarted);
    connect(&AOperations, &TTransmitterOperations::KindFinished, this, &TOperationsRecording::KindFinished);
    connect(&AOperations, &TTransmitterOperations::ChainEnded, this, &TOperationsRecording::ChainEnded);
}

TOperationsRecording::~TOperationsRecording()
{
    // The operations went while a command was on the line (the program
    // closed): it did not end as given.
    if (FCommand && FCommand->Running) {
        // Only a non-polling command still on the line is marked; a polling run closes with what
        // it counted.
        FCommand->Failed = true;
        FCommand->Event.Message = Register_InterruptedStr;
        FCommand->Event.DurationMs = FCommand->Clock.elapsed();
    }
    // Close records only events that started, so a command opened but never on the line leaves
    // nothing.
    Close(FCommand);
    Close(FPolling);
}

void TOperationsRecording::BeginCommand(const QString &AKind)
{
    // A command event still open, such as a write waiting for its read-back, is recorded before
    // the group opens its own.
    Close(FCommand);
    Open(FCommand, AKind);
    // While grouped, CommandTaken opens nothing and ChainEnded keeps FCommand, so every chain
    // until EndCommand feeds this event.
    FGrouped = true;
    FCurrent = &FCommand;
}

void TOperationsRecording::EndCommand()
{
    FGrouped = false;
    // The group's event is recorded here and nowhere else, since ChainEnded skips it while
    // FGrouped holds.
    Close(FCommand);
    FCurrent = nullptr;
}

void TOperationsRecording::Open(std::optional<TOpenEvent> &AnEvent, const QString &AKind)
{
    // emplace replaces any earlier event and resets every flag and the clock. The work file is
    // asked for now, so the tag is the file's as the event begins.
    AnEvent.emplace();
    AnEvent->Event = NewRegisterEvent(AKind, FWorkFile(), FProgram);
}

void TOperationsRecording::Close(std::optional<TOpenEvent> &AnEvent)
{
    // A command declined before anything reached the line is no event.
    if (AnEvent && AnEvent->Started) {
        // Failed picks the result only at this point; every earlier step just sets or keeps the
        // flag.
        AnEvent->Event.Result = AnEvent->Failed ? RegisterResultFailed : RegisterResultOk;
        FRecorder.Record(AnEvent->Event);
    }
    // The slot is emptied even when nothing was recorded, so the next Open starts afresh.
    AnEvent.reset();
}

void TOperationsRecording::CommandTaken(TTransmitterCommand ACommand)
{
    // Polling is taken again for every reading, and a polling event is opened only when none is
    // open, so the readings of one run add up in one event until ChainEnded closes it.
    if (ACommand == tcPV) {
        if (!FPolling)
            Open(FPolling, RegisterKindName(tcPV));
        FCurrent = &FPolling;
        return;
    }
    FCurrent = &FCommand;
    // Grouped: the kinds go to the group's event, opened by BeginCommand.
    if (FGrouped)
        return;
    // A read given right after a write reads back what was written.
    if (ACommand == tcLoad && FCommand && FCommand->Written)
        return;
    // Any other command first records the previous command event, then starts its own.
    Close(FCommand);
    Open(FCommand, RegisterKindName(ACommand));
}

void TOperationsRecording::KindStarted(TTransmitterConfigurationState AKind)
{
    // No current event means the kind belongs to nothing being gathered and is not counted.
    if (!FCurrent || !*FCurrent)
        return;
    TOpenEvent &open = **FCurrent;
    if (!open.Started) {
        open.Started = true;
        // The time set by NewRegisterEvent is replaced by the moment the first kind reaches the
        // line. Later kinds of the same event keep it, and the clock, so the duration spans them
        // all.
        open.Event.Time = QDateTime::currentDateTimeUtc();
        open.Clock.start();
        const TSerialLine *line = FOperations.Connection().Line();
        open.Event.Port = line->Port();
        open.Event.Speed = line->BaudRate();
    }
    if (AKind == lcsChangeConfiguration || AKind == lcsDefaultConfiguration)
        open.Written = true;
    open.Running = true;
}

void TOperationsRecording::KindFinished(TTransmitterConfigurationState AKind, bool ASucceed, const QString &AText)
{
    if (!FCurrent || !*FCurrent)
        return;
    TOpenEvent &open = **FCurrent;
    TRegisterEvent &event = open.Event;
    open.Running = false;
    event.DurationMs = open.Clock.elapsed();
    // A failed kind counts one more than Index(), capped at the query's size. With 10 queries, a
    // failure at Index 3 adds 4, and a failure at Index 10 adds 10.
    if (const TTransmitterConfiguration *process = FOperations.Connection().Process())
        event.RequestCount += int(std::min<qsizetype>(process->ProgrammableExchanger()->Index() + (ASucceed ? 0 : 1),
                                                      process->Query().size()));
    if (AKind == lcsPV) {
        // value_or(0) starts both counts at the first reading, so events that never poll keep them
        // unset.
        event.Readings = event.Readings.value_or(0) + (ASucceed ? 1 : 0);
        event.Failures = event.Failures.value_or(0) + (ASucceed ? 0 : 1);
    }
    if (!ASucceed) {
        // A failed reading that polling passes over is counted; the run
        // fails when the failure ends it.
        open.Failed = open.Failed || AKind != lcsPV;
        // The failure message replaces any earlier text; a cut-off report follows it on a new
        // line.
        event.Message = FOperations.FailureMessage();
        if (!FOperations.CutOffReport().isEmpty())
            event.Message += QLatin1Char('\n') + FOperations.CutOffReport();
        return;
    }
    // A kind that succeeded but left the check-sum error (-1) in the configuration fails the
    // event. Its meaning replaces the running text.
    if (ChecksumFault(FOperations.Configuration())) {
        open.Failed = true;
        event.Message = AText + QStringLiteral(": ") + FOperations.Configuration().ErrorState->Meaning();
        return;
    }
    // A read-back keeps the write's text: the event is the write's.
    if (!open.Failed && !(AKind == lcsLoadConfiguration && open.Written))
        event.Message = AText;
    // A polling run reads the configuration only for its display.
    if (FCurrent == &FPolling)
        return;
    // The snapshots are set in this order. A write leaves what was written, and a grouped read
    // before any write leaves the first "as found" only. Every other read, read-backs included,
    // overwrites "as left" with what was read.
    if (AKind == lcsChangeConfiguration)
        event.AsLeft = WorkFileText(FOperations.Configuration());
    else if (AKind == lcsLoadConfiguration && FGrouped && !open.Written && event.AsFound.isEmpty())
        event.AsFound = WorkFileText(FOperations.Configuration());
    else if (AKind == lcsLoadConfiguration)
        event.AsLeft = WorkFileText(FOperations.Configuration());
}

void TOperationsRecording::ChainEnded(TChainEnd AReason)
{
    // The result is settled on the event the last kind belonged to.
    if (FCurrent && *FCurrent) {
        TOpenEvent &open = **FCurrent;
        // Stopping ends a polling run as it should; a command stopped in
        // the middle did not do what it was given for.
        if (open.Running && AReason == ceStopped && FCurrent != &FPolling) {
            open.Failed = true;
            open.Event.Message = Register_InterruptedStr;
            open.Event.DurationMs = open.Clock.elapsed();
        }
        // The message for ceFailed was already set by KindFinished for the failed kind.
        if (AReason == ceFailed)
            open.Failed = true;
        // Only an error the operations kept is turned into the message, by ErrorMessage.
        if (AReason == ceError && FOperations.Error()) {
            open.Failed = true;
            open.Event.Message = ErrorMessage(FOperations.Error());
        }
        // Declined halfway (a calibration not confirmed once the present
        // codes were read): part of it ran, the rest never will.
        if (AReason == ceCancelled && open.Started && !open.Failed && FCurrent != &FPolling) {
            open.Failed = true;
            open.Event.Message = Register_CancelledStr;
        }
        open.Running = false;
    }
    // The polling run always ends with its chain; a grouped command event stays open across
    // chains.
    if (!FGrouped)
        Close(FCommand);
    Close(FPolling);
    // When grouped, FCurrent stays on the group's event, so nothing is lost between chains.
    FCurrent = FGrouped ? &FCommand : nullptr;
}
