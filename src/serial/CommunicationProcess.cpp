/*
 * Runs transmitter queries through the exchange machinery. The base process owns a frame exchanger
 * bound to the given line, timer and tap. The programmable process wraps that exchanger in a
 * programmable exchanger, turns each prepared query into request lines, copies the answers back
 * and counts down the runs. The transmitter configuration looks up, by its state, how to prepare
 * each query and whether its answers confirm writes. A rejected load starts the next run from
 * inside the exchanger's finish, until the runs are used up, and every end reaches the owner
 * through Finish.
 */
#include "serial/CommunicationProcess.h"

#include "model/Configuration.h"
#include "l10n/Resources.h"
#include "model/TextTools.h"

TCommunicationProcess::TCommunicationProcess(TSerialLine *AComPort, QTimer *ATimer,
                                             const TFrameExchanger::TTap &ATap,
                                             const TFinishEvent &AnOnFinish)
    : FFrameExchanger(new TFrameExchanger(this)), FOnFinish(AnOnFinish)
{
    FFrameExchanger->SetComPort(AComPort);
    FFrameExchanger->SetTimer(ATimer);
    FFrameExchanger->SetTap(ATap);
}

TCommunicationProcess::~TCommunicationProcess()
{
    // The exchanger is also a child of this object; deleting it explicitly also takes it off the
    // children list, so QObject's own cleanup does not delete it a second time.
    delete FFrameExchanger;
}

void TCommunicationProcess::Finish(bool ASuccess)
{
    if (FOnFinish)
        FOnFinish(this, ASuccess);
}

TProgramableCommunicationProcess::TProgramableCommunicationProcess(TSerialLine *AComPort, QTimer *ATimer,
                                                                   const TFrameExchanger::TTap &ATap,
                                                                   const TFinishEvent &AnOnFinish)
    : TCommunicationProcess(AComPort, ATimer, ATap, AnOnFinish),
      FProgrammableExchanger(new TProgrammableExchanger(this))
{
    FProgrammableExchanger->SetFrameExchanger(FrameExchanger());
    FProgrammableExchanger->SetOnFinish([this](QObject *Sender) { MyProgrammableExchangerFinish(Sender); });
}

TProgramableCommunicationProcess::~TProgramableCommunicationProcess()
{
    // Before the frame exchanger goes: nothing may fire into a half-destroyed
    // process.
    delete FProgrammableExchanger;
}

void TProgramableCommunicationProcess::Start(int AMaxRepetitions)
{
    // A count below one is refused here; the parameterless Start() alone treats a used-up count as
    // a failed finish.
    if (AMaxRepetitions < 1)
        throw Exception(QStringLiteral("TProgramableCommunicationProcess.Start - Illegal value"));
    FRepetitions = AMaxRepetitions;
    Start();
}

void TProgramableCommunicationProcess::Start()
{
    // Example: Start(2) where both runs are rejected. After run 1 the count drops to 1 and Start
    // runs again; after run 2 it drops to 0, and this branch finishes with false.
    if (FRepetitions <= 0) {
        Finish(false);
        return;
    }
    FLastMessage.clear();
    FLineFailed = false;
    // Prepare may narrow the query through the filter, so FOnQuerySize sees its final size before
    // the lines are copied.
    Prepare(FQuery);
    if (FOnQuerySize)
        FOnQuerySize(this);
    FProgramm.clear();
    for (const TQueryLine &line : std::as_const(FQuery))
        FProgramm.append(line.Line);
    try {
        // A line that is already unusable throws here. The reason and the line failure are stored
        // for LastMessage and LineFailed before the exception reaches the caller.
        FProgrammableExchanger->Exchange(FProgramm);
    } catch (const EComPort &E) {
        FLastMessage = E.Message();
        FLineFailed = true;
        throw;
    }
}

bool TProgramableCommunicationProcess::LineFailed() const
{
    return FLineFailed;
}

void TProgramableCommunicationProcess::MyProgrammableExchangerFinish(QObject *Sender)
{
    // FProgramm now holds the answers in place of the requests. They go back into the query's
    // lines, which keep their parameters.
    for (qsizetype i = 0; i < FQuery.size() && i < FProgramm.size(); ++i)
        FQuery[i].Line = FProgramm[i];
    if (FProgrammableExchanger->State() == pesFail) {
        // A lost line says why; time-outs leave the message to the caller.
        FLastMessage = FProgrammableExchanger->LastError();
        FLineFailed = FProgrammableExchanger->LineFailed();
        Finish(false);
        return;
    }
    // Only an exchange that got through uses up a run; a failed one has already finished the
    // process above without touching the count.
    --FRepetitions;
    ProgrammableExchangerFinish(Sender);
}

void TTransmitterConfiguration::StartProcess(TTransmitterConfigurationState AWhat, int ARepetitions)
{
    FState = AWhat;
    Start(ARepetitions);
}

namespace {

using TPrepare = void (TConfiguration::*)(TQuery &);

struct TQueryKind {
    TPrepare Prepare;
    bool IsChange; // the query writes; its answers confirm the writes
};

// By TTransmitterConfigurationState, from lcsLoadConfiguration on.
const TQueryKind QueryKinds[] = {
    {&TConfiguration::PrepareLoadTransmitterConfigurationQuery, false},
    {&TConfiguration::PrepareChangeTransmitterConfigurationQuery, true},
    {&TConfiguration::PrepareSetDefaultTransmitterConfigurationQuery, true},
    {&TConfiguration::PrepareOutputSetTramsmitterConfigurationQuery, true},
    {&TConfiguration::PrepareAutoModeTransmitterConfigurationQuery, true},
    {&TConfiguration::PrepareLoadOutputPropertiesTramsmitterConfigurationQuery, false},
    {&TConfiguration::PrepareOutputCalibrationTramsmitterConfigurationQuery, true},
    {&TConfiguration::PrepareOutputMinTramsmitterConfigurationQuery, true},
    {&TConfiguration::PrepareOutputMaxTramsmitterConfigurationQuery, true},
    {&TConfiguration::PreparePVQuery, false},
};
// The table starts at lcsLoadConfiguration with one entry per state up to lcsPV, so its size must
// equal lcsPV and QueryKind can index it with AState - 1.
static_assert(std::size(QueryKinds) == lcsPV);

const TQueryKind *QueryKind(TTransmitterConfigurationState AState)
{
    // lcsUnknown and anything outside the table give no kind; lcsPV maps to the last entry, at
    // index lcsPV - 1.
    if (AState <= lcsUnknown || AState > lcsPV)
        return nullptr;
    return &QueryKinds[AState - 1];
}

} // namespace

void TTransmitterConfiguration::Prepare(TQuery &AQuery)
{
    const TQueryKind *kind = QueryKind(FState);
    if (!kind)
        throw Exception(QStringLiteral("The Object is in Unknown State"));
    (FConfiguration.*kind->Prepare)(AQuery);
    // The filter sees the query the configuration has fully prepared for the current state.
    if (FQueryFilter)
        FQueryFilter(FState, AQuery);
}

void TTransmitterConfiguration::ProgrammableExchangerFinish(QObject *)
{
    const TQueryKind *kind = QueryKind(FState);
    if (!kind)
        throw Exception(QStringLiteral("TTransmitterConfiguration - Internal Error"));
    try {
        // TryLoad returns empty text when the answers are accepted, otherwise the rejection. An
        // exception's message counts as a rejection too, so both lead to another run.
        FLastMessage = FConfiguration.TryLoad(FQuery, kind->IsChange);
    } catch (const Exception &E) {
        FLastMessage = E.Message();
    }
    if (FLastMessage.isEmpty()) {
        Finish(true);
        return;
    }
    // The next run starts inside the line's event: an error while building
    // or sending it ends the process instead of leaving it waiting forever.
    try {
        Start();
    } catch (const Exception &E) {
        FLastMessage = E.Message(); // Start() has set FLineFailed for a failed line
        // With the count at zero, any later Start() finishes at once instead of sending.
        FRepetitions = 0;
        Finish(false);
    }
}

QString TTransmitterConfiguration::CutOffWriteReport() const
{
    if (FState != lcsChangeConfiguration || !LineFailed())
        return QString();
    // The lines before the one being exchanged were answered; the final
    // reading of the error state confirms no setting.
    QStringList confirmed;
    // Capped at the query's size, so at() stays in range.
    const qsizetype answered = std::min<qsizetype>(ProgrammableExchanger()->Index(), FQuery.size());
    for (qsizetype i = 0; i < answered; ++i) {
        const TQueryLine &line = FQuery.at(i);
        // Lines with no parameter or an empty answer are left out.
        if (line.Parameter && line.Parameter != FConfiguration.ErrorState && !line.Line.isEmpty())
            confirmed << line.Parameter->Name();
    }
    return FormatText(Transmitter_WriteCutOffStr,
                      {confirmed.isEmpty() ? Transmitter_NothingConfirmedStr : confirmed.join(QStringLiteral(", "))});
}
