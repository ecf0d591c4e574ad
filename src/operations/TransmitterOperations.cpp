#include "operations/TransmitterOperations.h"

#include "model/Configuration.h"
#include "operations/OutputCalibration.h"
#include "l10n/Resources.h"
#include "model/TextTools.h"

#include <QScopeGuard>

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

// Whole runs of a query whose answers the configuration rejects.
constexpr int QueryRuns = 3;

// Pending kinds are served in this order: the factory settings first, so that
// "restore defaults" writes them before the configuration is read back, then
// the order of the kinds.
constexpr TTransmitterConfigurationState RunOrder[] = {
    lcsDefaultConfiguration, lcsLoadConfiguration,    lcsChangeConfiguration, lcsOutputSet, lcsAutoMode,
    lcsLoadOutputProperties, lcsOutputCalibrate,      lcsOutputMin,           lcsOutputMax, lcsPV};

struct TStatusTexts {
    const QString *Initial;
    const QString *Final;
};

// By kind, from lcsLoadConfiguration on.
const TStatusTexts StatusTexts[] = {
    {&MainForm_LoadStr, &MainForm_FinalLoadStr},
    {&MainForm_SaveStr, &MainForm_FinalSaveStr},
    {&MainForm_DefaultsStr, &MainForm_FinalDefaultsStr},
    {&MainForm_OutputSetStr, &MainForm_FinalOutputSetStr},
    {&MainForm_AutoModeStr, &MainForm_FinalAutoModeStr},
    {&MainForm_OutputPropertiesStr, &MainForm_FinalOutputPropertiesStr},
    {&MainForm_OutputCalibrateStr, &MainForm_FinalOutputCalibrateStr},
    {&MainForm_OutputMinStr, &MainForm_FinalOutputMinStr},
    {&MainForm_OutputMaxStr, &MainForm_FinalOutputMaxStr},
    {&MainForm_PVStr, &MainForm_FinalPVStr},
};
static_assert(std::size(StatusTexts) == lcsPV);

} // namespace

bool ChecksumFault(const TConfiguration &AConfiguration)
{
    return AConfiguration.ErrorState->IsSetValue() && AConfiguration.ErrorState->Number() == -1;
}

TTransmitterOperations::TTransmitterOperations(TConfiguration &AConfiguration, QObject *AParent)
    : QObject(AParent), FConfiguration(AConfiguration), FConnection(AConfiguration)
{
    FReadingWait.setSingleShot(true);
    FReadingWait.setTimerType(Qt::PreciseTimer);
    FReadingWait.callOnTimeout(this, [this] { ContinueChain(); });
}

TTransmitterOperations::~TTransmitterOperations()
{
    if (!IsActive())
        return;
    FConnection.DestroyProcess();
    FConnection.Close();
}

void TTransmitterOperations::Give(TTransmitterCommand ACommand)
{
    if (FPending.test(ACommand))
        return;
    if (ACommand == tcOutputSet)
        FOutputPercent.reset();
    MarkPending(ACommand);
}

void TTransmitterOperations::GiveOutputPercent(double APercent)
{
    // The per cent is in place before anyone learns of the command: the
    // program's Set Output action, checked by PendingChanged, starts the
    // chain at once.
    FOutputPercent = APercent;
    if (!FPending.test(tcOutputSet))
        MarkPending(tcOutputSet);
}

void TTransmitterOperations::MarkPending(TTransmitterCommand ACommand)
{
    FPending.set(ACommand);
    emit PendingChanged(ACommand, true);
}

void TTransmitterOperations::Withdraw(TTransmitterCommand ACommand)
{
    if (!FPending.test(ACommand))
        return;
    FPending.reset(ACommand);
    emit PendingChanged(ACommand, false);
}

void TTransmitterOperations::ReportError(std::exception_ptr AnError)
{
    if (!FError)
        FError = AnError;
}

void TTransmitterOperations::Request(std::initializer_list<TTransmitterConfigurationState> AKinds)
{
    for (TTransmitterConfigurationState kind : AKinds)
        FRequest.set(kind);
}

void TTransmitterOperations::TakeNextCommand()
{
    int command = 0;
    while (command < TransmitterCommandCount && !FPending.test(command))
        ++command;
    switch (command) {
    case tcDefaults:
        Request({lcsDefaultConfiguration, lcsLoadConfiguration});
        break;
    case tcLoad:
        Request({lcsLoadConfiguration});
        break;
    case tcSave:
        Request({lcsChangeConfiguration});
        break;
    case tcLoadOutputCalibration:
        Request({lcsLoadOutputProperties});
        break;
    case tcCalibrate:
        Request({lcsLoadOutputProperties, lcsOutputCalibrate});
        break;
    case tcOutputMin:
        Request({lcsOutputMin});
        break;
    case tcOutputMax:
        Request({lcsOutputMax});
        break;
    case tcOutputSet:
        // The query is prepared (again on each repetition) from the
        // configuration: the per cent goes there for this command.
        FConfiguration.OutputPercent = std::exchange(FOutputPercent, std::nullopt);
        Request({lcsOutputSet});
        break;
    case tcAutoMode:
        Request({lcsAutoMode});
        break;
    case tcPV: {
        // The display needs the input's range and unit: polling that starts
        // without a reading reads the configuration first. Once a chain
        // polls, the configuration is known; a reading that failed and left
        // no value does not read it again, which would ask about unsaved
        // changes in the middle of polling and, with the transmitter still
        // silent, end polling with an error.
        if (!IsPolling() && !FConfiguration.ProcessValue->IsSetValue())
            Request({lcsLoadConfiguration});
        Request({lcsPV});
        break;
    }
    default:
        return;
    }
    emit CommandTaken(TTransmitterCommand(command));
    // Polling stays pending: it reads again after every reading.
    if (command != tcPV)
        Withdraw(TTransmitterCommand(command));
}

void TTransmitterOperations::Start()
{
    // A command given while a preparation's question is open stays pending:
    // the answer belongs to the command that asked, and the chain takes the
    // new one when it asks for more.
    if (FPreparing)
        return;
    if (IsActive()) {
        // Between two readings the line is free for the command just given.
        if (FReadingWait.isActive())
            ContinueChain();
        return;
    }
    try {
        if (PrepareKind())
            CreateProcess();
        else
            DropRequests();
    } catch (...) {
        DropRequests();
        throw;
    }
}

void TTransmitterOperations::Stop()
{
    if (IsActive())
        EndChain(ceStopped);
}

bool TTransmitterOperations::PrepareKind()
{
    FPreparing = true;
    const auto prepared = qScopeGuard([this] { FPreparing = false; });
    if (FRequest.none())
        TakeNextCommand();
    const auto next = std::find_if(std::begin(RunOrder), std::end(RunOrder),
                                   [this](TTransmitterConfigurationState AKind) { return FRequest.test(AKind); });
    if (next == std::end(RunOrder))
        return false;
    FProcessType = *next;
    FRequest.reset(FProcessType);
    if ((FPreparation && !FPreparation(FProcessType)) ||
        (FProcessType == lcsOutputCalibrate && !PrepareCalibration())) {
        FCancelled = true;
        return false;
    }
    const TStatusTexts &texts = StatusTexts[FProcessType - 1];
    FInitialText = *texts.Initial;
    FFinalText = *texts.Final;
    return true;
}

// The new codes, confirmed by the caller. The confirmation comes once the
// transmitter's present codes have been read, so that it shows what will
// change; declined, the codes stay as they were and nothing is written.
bool TTransmitterOperations::PrepareCalibration()
{
    TConfiguration *c = &FConfiguration;
    const TCalibrationChange change{c->AnalogOutputMin->Number(), c->AnalogOutputMax->Number(), false};
    TCalibrationChange computed = change;
    computed.Clamped = !CalibrateOutputCodes(FConfiguration);
    if (!FCalibrationConfirmation || FCalibrationConfirmation(computed))
        return true;
    c->AnalogOutputMin->SetNumber(change.OldMin);
    c->AnalogOutputMax->SetNumber(change.OldMax);
    return false;
}

void TTransmitterOperations::CreateProcess()
{
    FConnection.Open();
    FDefaultsWritten = false;
    FCancelled = false;
    FError = nullptr;
    FFailureMessage.clear();
    FCutOffReport.clear();
    try {
        FConnection.CreateProcess([this](QObject *ASender, bool ASuccess) { ProcessFinished(ASender, ASuccess); });
        StartKind();
    } catch (...) {
        EndChain(ceError);
        throw;
    }
}

void TTransmitterOperations::StartKind()
{
    emit KindStarted(FProcessType, FInitialText);
    if (FProcessType == lcsPV)
        FLastReading.start();
    TTransmitterConfiguration *process = FConnection.Process();
    // Only reading and writing the configuration take long enough to show
    // progress.
    if (FProcessType == lcsLoadConfiguration || FProcessType == lcsChangeConfiguration) {
        process->SetOnQuerySize([this, process](QObject *) { emit Progress(0, int(process->Query().size())); });
        process->ProgrammableExchanger()->SetOnProgress([this, process](QObject *) {
            emit Progress(int(process->ProgrammableExchanger()->Index()), int(process->Query().size()));
        });
    }
    process->StartProcess(FProcessType, QueryRuns);
}

void TTransmitterOperations::EndChain(TChainEnd AReason)
{
    FReadingWait.stop();
    FConnection.DestroyProcess();
    FConnection.Close();
    DropRequests();
    emit ChainEnded(AReason);
}

void TTransmitterOperations::DropRequests()
{
    // What was still pending belonged to the chain that ended; it must not
    // run ahead of the next command given.
    FRequest.reset();
    for (int command = 0; command < TransmitterCommandCount; ++command)
        Withdraw(TTransmitterCommand(command));
    emit PendingDropped();
}

void TTransmitterOperations::ProcessFinished(QObject *ASender, bool ASuccess)
{
    if (ASender != FConnection.Process())
        throw Exception(QStringLiteral("TBatchCommunicationProcess.CommunicationProcessFinished - bad Sender"));
    // The process is inside its own line or timer event here: it is restarted
    // or released only from the queued call.
    QMetaObject::invokeMethod(this, [this, ASuccess] { KindEnded(ASuccess); }, Qt::QueuedConnection);
}

// The deferred end of a kind: refresh, report, then the next kind or the end
// of the chain.
void TTransmitterOperations::KindEnded(bool ASucceed)
{
    // Released meanwhile: nothing is left to do.
    if (!IsActive())
        return;
    TTransmitterConfiguration *process = FConnection.Process();
    process->SetOnQuerySize(nullptr);
    process->ProgrammableExchanger()->SetOnProgress(nullptr);

    FError = nullptr;
    if (ChecksumFault(FConfiguration)) {
        try {
            AskForDefaults();
        } catch (...) {
            ReportError(std::current_exception());
        }
    } else {
        Refresh(ASucceed);
    }
    if (ASucceed)
        NoteSuccess();
    FFailureMessage.clear();
    FCutOffReport.clear();
    if (!ASucceed) {
        FFailureMessage = process->LastMessage().isEmpty() ? MainForm_Break : process->LastMessage();
        // A write cut off halfway leaves the transmitter part old, part new.
        FCutOffReport = process->CutOffWriteReport();
    }
    emit KindFinished(FProcessType, ASucceed, ASucceed ? FFinalText : QString());
    // A failed reading may pass silently while polling, but only when the
    // transmitter's answer was missing or wrong: a line that is gone or
    // unusable stays so, and polling it would go on for ever unseen.
    const bool quietFailure = FProcessType == lcsPV && FConfiguration.SuppressInDataAcquisition->IsSetYes() &&
                              !process->LineFailed();
    if (!ASucceed && !quietFailure)
        EndChain(ceFailed);
    else if (FError)
        EndChain(ceError);
    else
        ContinueChain();
}

void TTransmitterOperations::ContinueChain()
{
    FReadingWait.stop();
    FError = nullptr;
    bool next = false;
    try {
        next = PrepareKind();
        if (next)
            StartOrWait();
    } catch (...) {
        ReportError(std::current_exception());
    }
    if (FError)
        EndChain(ceError);
    else if (!next)
        EndChain(FCancelled ? ceCancelled : ceCompleted);
}

void TTransmitterOperations::StartOrWait()
{
    const qint64 interval = FPollingInterval ? FPollingInterval() : 0;
    const qint64 wait = FProcessType == lcsPV && FLastReading.isValid() ? interval - FLastReading.elapsed() : 0;
    if (wait > 0)
        FReadingWait.start(int(wait));
    else
        StartKind();
}

void TTransmitterOperations::Refresh(bool ASucceed)
{
    switch (FProcessType) {
    case lcsLoadConfiguration:
    case lcsChangeConfiguration:
        emit ConfigurationExchanged();
        break;
    case lcsOutputSet:
        emit OutputWasSet();
        break;
    case lcsLoadOutputProperties:
        emit OutputPropertiesRead();
        break;
    case lcsOutputCalibrate:
        emit OutputCalibrated();
        break;
    case lcsPV:
        // Polling was withdrawn meanwhile: no reading stands.
        if (!ASucceed || !IsPending(tcPV))
            FConfiguration.ProcessValue->ClearValue();
        emit ReadingTaken(ASucceed);
        break;
    default:
        break;
    }
}

// What a kind that succeeded tells beyond its refresh: whether the factory
// settings were written in this chain, the output's mode when the query set or
// read it, and a setting the transmitter reports out of its working range.
void TTransmitterOperations::NoteSuccess()
{
    if (FProcessType == lcsDefaultConfiguration)
        FDefaultsWritten = true;
    const TQuery &query = FConnection.Process()->Query();
    if (std::any_of(query.begin(), query.end(),
                    [this](const TQueryLine &ALine) { return ALine.Parameter == FConfiguration.ManualMode; }))
        emit OutputModeKnown(FConfiguration.ManualMode->IsSetValue() &&
                             FConfiguration.ManualMode->Value() == QLatin1String("yes"));
    const TCodeParameter *error = FConfiguration.ErrorState;
    if (FProcessType == lcsChangeConfiguration && error->IsSetValue() && error->Number() > 0)
        FFinalText = FormatText(MainForm_TransmitterErrorStr, {error->Value(), error->Meaning()});
}

void TTransmitterOperations::AskForDefaults()
{
    // The factory settings did not repair the transmitter: writing them
    // again and again would only wear its memory.
    if (FDefaultsWritten) {
        DropRequests();
        FFinalText = MainForm_FinalFailStr;
        throw Exception(MainForm_DefaultsDidNotHelpStr);
    }
    switch (FChecksumDecision ? FChecksumDecision() : caCancel) {
    case caDefaults:
        // The defaults run first, then the operation again.
        Request({FProcessType, lcsDefaultConfiguration});
        break;
    case caAgain:
        Request({FProcessType});
        break;
    case caCancel:
        // Cancel stops the chain, polling included: the command that asked
        // would otherwise read again and ask again.
        DropRequests();
        FFinalText = MainForm_FinalFailStr;
        FCancelled = true;
        break;
    }
}
