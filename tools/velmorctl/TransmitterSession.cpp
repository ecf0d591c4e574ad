// The connection of velmorctl's transmitter commands: the work file, the
// port policy, the device register, stop signals and the trace.
#include "velmorctl/TransmitterSession.h"

#include "l10n/Resources.h"
#include "model/Configuration.h"
#include "model/TextTools.h"
#include "operations/CommandChainRun.h"
#include "register/OperationsRecording.h"
#include "register/RegisterLocation.h"
#include "register/RegisterRecorder.h"
#include "serial/SerialPortList.h"
#include "velmorctl/CommandTable.h"
#include "velmorctl/OutputWriter.h"
#include "velmorctl/StopSignals.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <unistd.h>

namespace {

const char *const CommonOptions =
    "  --port PORT   the port (a COM name or a device path) instead of the work file's\n"
    "  --baud BPS    9600 or 1200 instead of the work file's speed\n"
    "  --trace       write every byte sent and received to standard error\n"
    "  --no-record   leave the command out of the device register\n";

const char *const ForceOption =
    "  --force       replace FILE even when it is no work file\n";

// Loads the work file into the global configuration, with the messages in
// the file's language. Where the command creates the file, it may be missing
// (the creation defaults stand then); an existing file that is no work file
// is only replaced when forced, and not loaded then.
void LoadWorkFile(const QString &AFileName, bool ACreates, bool AForce)
{
    SelectWorkFileLanguage(AFileName);
    const QFileInfo info(AFileName);
    if (info.isDir())
        throw TFailure{ExitUsage, FormatText(Velmorctl_FolderStr, {AFileName})};
    if (ACreates && !info.exists())
        return;
    try {
        if (ACreates && !Configuration->NamesAParameter(ReadTextLines(AFileName))) {
            if (AForce)
                return;
            throw TFailure{ExitUsage, FormatText(Velmorctl_NotAWorkFileStr, {AFileName})};
        }
        Configuration->LoadFromFile(AFileName);
    } catch (const Exception &E) {
        throw TFailure{ExitUsage, E.Message()};
    }
}

// "COM" and a port number, in any letter case.
bool IsComName(const QString &APort)
{
    try {
        TSerialPort::CheckPortName(APort.toUpper());
        return true;
    } catch (const Exception &) {
        return false;
    }
}

int Fail(const TFailure &AFailure)
{
    PrintError(AFailure.Message);
    return AFailure.Status;
}

} // namespace

TSession::TSession(const TArguments &AArguments)
    : FOperations(*Configuration), FDiagnosis(FOperations, Velmorctl_TryFindStr)
{
    if (!AArguments.Has("--no-record")) {
        // Opening the register pushes what earlier runs left queued.
        FRecorder = std::make_unique<TRegisterRecorder>(LocalRegisterPath(), SharedRegisterUri());
        QObject::connect(FRecorder.get(), &TRegisterRecorder::Problem, [](const QString &AMessage) {
            PrintError(AMessage);
        });
        FRecording = std::make_unique<TOperationsRecording>(
            FOperations, *FRecorder, QStringLiteral("velmorctl " VELMOR_VERSION),
            [file = QFileInfo(AArguments.Positional.first()).absoluteFilePath()] { return file; });
    }
    const QString portOption = AArguments.Value("--port");
    const QString baudOption = AArguments.Value("--baud");
    const QString port = !portOption.isEmpty()                ? portOption
                         : Configuration->ComPort->IsSetValue() ? Configuration->ComPort->Value()
                                                                : QString();
    if (port.isEmpty())
        throw TFailure{ExitFailed, MainForm_NoComPortStr};
    // A work file may come from anywhere: it names a port, as the program
    // stores it, never a device to be opened and written to. A device
    // path is taken only from --port, which the person typed.
    if (portOption.isEmpty() && !IsComName(port))
        throw TFailure{ExitUsage, FormatText(Velmorctl_WorkFilePortStr, {QuotedValue(port)})};
    const QString speed = Configuration->BaudRate->IsSetValue() ? Configuration->BaudRate->Value() : QString();
    if (speed.isEmpty() && baudOption.isEmpty())
        throw TFailure{ExitUsage, Velmorctl_NoBaudRateStr};
    const int baud = !baudOption.isEmpty()                  ? baudOption.toInt()
                     : speed == QLatin1String("9600 bps") ? 9600
                     : speed == QLatin1String("1200 bps") ? 1200
                                                          : 0;
    TTransmitterConnection &connection = FOperations.Connection();
    connection.Line()->SetPort(port);
    connection.Line()->SetBaudRate(baud); // raises "Invalid Communication Baud Rate" for any other
    connection.SetOpener([port](TSerialLine &ALine) {
        try {
            ALine.SetConnected(true);
        } catch (const Exception &E) {
            throw TFailure{ExitFailed, FormatText(MainForm_CantOpenComStr, {port}) + QStringLiteral(": ") + E.Message()};
        }
    });
    if (AArguments.Has("--trace"))
        QObject::connect(&connection, &TTransmitterConnection::LineRecord, &connection, &WriteTrace);
    if (TStopSignals::WakeFd() >= 0) {
        FStopNotifier = std::make_unique<QSocketNotifier>(TStopSignals::WakeFd(), QSocketNotifier::Read);
        QObject::connect(FStopNotifier.get(), &QSocketNotifier::activated, FStopNotifier.get(), [this] {
            char bytes[16];
            while (::read(TStopSignals::WakeFd(), bytes, sizeof bytes) > 0) {
            }
            FOperations.Stop();
        });
    }
}

TSession::~TSession()
{
    if (!FRecorder)
        return;
    FRecording.reset();
    FRecorder->WaitForIdle();
    // The recorder's problems arrive as queued signals.
    QCoreApplication::sendPostedEvents(FRecorder.get());
}

void TSession::BeginCommand(const QString &AKind)
{
    if (FRecording)
        FRecording->BeginCommand(AKind);
}

TChainEnd TSession::Run(std::initializer_list<TTransmitterCommand> ACommands)
{
    if (TStopSignals::IsStopped())
        return ceStopped;
    // A command after another is taken once the one before has started, as
    // when a person gives it while the first one runs. No preparation
    // declines a kind here: the chain always starts.
    return RunCommandChain(FOperations, ACommands).value_or(ceCompleted);
}

void TSession::Check(TChainEnd AnEnd) const
{
    if (AnEnd == ceStopped)
        throw TFailure{ExitFailed, Velmorctl_InterruptedStr};
    if (AnEnd == ceFailed)
        throw TFailure{ExitFailed, FDiagnosis.Message(QStringLiteral("\n"))};
    if (ChecksumFault(FOperations.Configuration()))
        throw TFailure{ExitFailed,
                       FormatText(Velmorctl_CorruptedStr, {MainForm_FinalFailStr, Configuration->ErrorState->Meaning()})};
    if (FOperations.Error())
        std::rethrow_exception(FOperations.Error());
}

int RunTransmitterCommand(const TCommandForm &AForm, const QStringList &AArgs,
                          const std::function<int(const TArguments &AArguments, const QString &AFile)> &ABody)
{
    if (AArgs.contains(QLatin1String("--help")) || AArgs.contains(QLatin1String("-h"))) {
        PrintOut(QLatin1String(AForm.Help) + QLatin1String(CommonOptions)
                 + QLatin1String(AForm.FileMayBeMissing ? ForceOption : ""));
        return ExitOk;
    }
    TConfigurationModule module;
    TStopSignals stopSignals;
    try {
        const std::optional<TArguments> arguments = ParseArguments(ArgumentForm(AForm.Name), AArgs);
        if (!arguments)
            return ExitUsage;
        const QString file = arguments->Positional.first();
        LoadWorkFile(file, AForm.FileMayBeMissing, arguments->Has("--force"));
        return ABody(*arguments, file);
    } catch (const TFailure &F) {
        return Fail(F);
    } catch (const Exception &E) {
        return Fail({ExitFailed, E.Message()});
    }
}
