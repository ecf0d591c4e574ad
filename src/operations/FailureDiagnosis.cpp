#include "operations/FailureDiagnosis.h"

#include "serial/CommunicationProcess.h"
#include "serial/LineDiagnosis.h"
#include "operations/TransmitterOperations.h"

namespace {

// The first request whose answer was refused, and that answer.
QString RefusalText(const TProgramableCommunicationProcess &AProcess)
{
    const TQuery &query = AProcess.Query();
    const QStringList &answers = AProcess.Answers();
    for (qsizetype i = 0; i < query.size() && i < answers.size(); ++i)
        if (!query[i].Line.isEmpty())
            return LineDiagnosisText(TLineShowed::Refused, query[i].Line, answers[i]);
    return QString();
}

// The echo probe goes out before a program's first request, which is the
// request to name: the probe's own text would mean nothing to the person.
QString FirstRequest(const TProgramableCommunicationProcess &AProcess)
{
    for (const TQueryLine &line : AProcess.Query())
        if (!line.Line.isEmpty())
            return line.Line;
    return RequestText(AProcess.FrameExchanger()->Sent());
}

} // namespace

QString FailureDiagnosis(const TProgramableCommunicationProcess &AProcess, const QString &AFindHint)
{
    if (AProcess.LineFailed())
        return QString();
    // Every line was answered: the configuration refused an answer.
    if (AProcess.ProgrammableExchanger()->State() == pesSuccess)
        return RefusalText(AProcess);
    const TFrameExchanger &exchanger = *AProcess.FrameExchanger();
    const TLineShowed showed = LineShowed(exchanger);
    const QString request =
        exchanger.State() == fesHardwareEchoTimeout ? FirstRequest(AProcess) : RequestText(exchanger.Sent());
    const QString text = LineDiagnosisText(showed, request);
    // An echo shows the port is right: the transmitter behind it is silent.
    return showed == TLineShowed::EchoOnly ? text : text + QLatin1Char(' ') + AFindHint;
}

TFailureDiagnosis::TFailureDiagnosis(TTransmitterOperations &AOperations, const QString &AFindHint)
    : FOperations(AOperations), FFindHint(AFindHint)
{
    connect(&AOperations, &TTransmitterOperations::KindFinished, this, [this](auto, bool ASucceed) {
        const TTransmitterConfiguration *process = FOperations.Connection().Process();
        FDiagnosis = !ASucceed && process ? FailureDiagnosis(*process, FFindHint) : QString();
    });
}

QString TFailureDiagnosis::Message(const QString &ASeparator) const
{
    QString message = FOperations.FailureMessage();
    if (!FDiagnosis.isEmpty())
        message += ASeparator + FDiagnosis;
    // A write cut off halfway: which settings the transmitter took.
    if (!FOperations.CutOffReport().isEmpty())
        message += ASeparator + FOperations.CutOffReport();
    return message;
}
