// velmorctl download, upload, defaults, output, auto and pv: the program's
// transmitter commands, run over the serial line with the same queries,
// repetitions and time-outs as the program's own.
#include "velmorctl/Commands.h"

#include "serial/ComPort.h"
#include "compare/ConfigurationCompare.h"
#include "operations/FailureDiagnosis.h"
#include "model/Configuration.h"
#include "base/NumberText.h"
#include "register/OperationsRecording.h"
#include "model/ReadingCsv.h"
#include "register/RegisterLocation.h"
#include "register/RegisterRecorder.h"
#include "l10n/Resources.h"
#include "serial/SerialPortList.h"
#include "velmorctl/StopSignals.h"
#include "model/TextTools.h"
#include "operations/TransmitterOperations.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTextStream>
#include <QTimer>

#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <optional>
#include <poll.h>
#include <unistd.h>

namespace {

// A command's arguments: positional ones and the options every transmitter
// command takes.
struct TArguments {
    QStringList Positional;
    QString Port;
    QString Baud;
    bool Trace = false;
    bool NoRecord = false;
    bool Force = false;
    bool Csv = false;
    std::optional<qint64> Count;
    QString Against;            // diff: another work file instead of the transmitter
    bool OnlyChanged = false;   // upload: only what differs
    std::optional<QString> Backup; // upload --only-changed: the as-found copy's folder
};

// The options beyond the common ones that a command takes.
enum TOptionSet { osNone, osPv, osDiff, osUpload };

// A failure that ends the command with its exit status and message.
struct TFailure {
    int Status;
    QString Message;
};

const char *const CommonOptions =
    "  --port PORT   the port (a COM name or a device path) instead of the work file's\n"
    "  --baud BPS    9600 or 1200 instead of the work file's speed\n"
    "  --trace       write every byte sent and received to standard error\n"
    "  --no-record   leave the command out of the device register\n";

const char *const ForceOption =
    "  --force       replace FILE even when it is no work file\n";

TArguments ParseArguments(const char *AName, const QStringList &AArgs, TOptionSet AnOptions, bool AForceOption)
{
    const bool pvOptions = AnOptions == osPv;
    TArguments result;
    const auto value = [&](qsizetype &i) {
        if (i + 1 >= AArgs.size())
            throw TFailure{ExitUsage, QStringLiteral("%1: %2 needs a value").arg(QLatin1String(AName), AArgs[i])};
        return AArgs[++i];
    };
    for (qsizetype i = 0; i < AArgs.size(); ++i) {
        const QString &arg = AArgs[i];
        if (arg == QLatin1String("--port")) {
            result.Port = value(i);
        } else if (arg == QLatin1String("--baud")) {
            result.Baud = value(i);
            if (result.Baud != QLatin1String("9600") && result.Baud != QLatin1String("1200"))
                throw TFailure{ExitUsage, QStringLiteral("%1: --baud takes 9600 or 1200").arg(QLatin1String(AName))};
        } else if (arg == QLatin1String("--trace")) {
            result.Trace = true;
        } else if (arg == QLatin1String("--no-record")) {
            result.NoRecord = true;
        } else if (AForceOption && arg == QLatin1String("--force")) {
            result.Force = true;
        } else if ((pvOptions || AnOptions == osDiff) && arg == QLatin1String("--csv")) {
            result.Csv = true;
        } else if (AnOptions == osDiff && arg == QLatin1String("--against")) {
            result.Against = value(i);
        } else if (AnOptions == osUpload && arg == QLatin1String("--only-changed")) {
            result.OnlyChanged = true;
        } else if (AnOptions == osUpload && arg == QLatin1String("--backup")) {
            result.Backup = value(i);
        } else if (pvOptions && arg == QLatin1String("--count")) {
            bool ok = false;
            result.Count = value(i).toLongLong(&ok);
            if (!ok || *result.Count < 1)
                throw TFailure{ExitUsage,
                               QStringLiteral("%1: --count takes a whole number of at least 1").arg(QLatin1String(AName))};
        } else if (arg.startsWith(QLatin1Char('-')) && arg.size() > 1 && !TextToNumber(arg)) { // "-5" is a value
            throw TFailure{ExitUsage, QStringLiteral("%1: unknown option '%2'; see 'velmorctl %1 --help'")
                                          .arg(QLatin1String(AName), arg)};
        } else {
            result.Positional << arg;
        }
    }
    return result;
}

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

// The transmitter operations on the line the arguments name: the program's
// own chain, with the same queries, repetitions and time-outs. The check-sum
// question is never answered with the factory settings here: the command
// fails instead. What the session does goes into the device register (this
// computer's, pushed on to the shared one) unless --no-record; a register
// that cannot be written is told on standard error and changes nothing else.
class TSession {
public:
    explicit TSession(const TArguments &AArguments)
    {
        if (!AArguments.NoRecord) {
            // Opening the register pushes what earlier runs left queued.
            FRecorder = std::make_unique<TRegisterRecorder>(LocalRegisterPath(), SharedRegisterUri());
            QObject::connect(FRecorder.get(), &TRegisterRecorder::Problem, [](const QString &AMessage) {
                PrintError(AMessage);
            });
            FRecording = std::make_unique<TOperationsRecording>(
                FOperations, *FRecorder, QStringLiteral("velmorctl " VELMOR_VERSION),
                [file = QFileInfo(AArguments.Positional.first()).absoluteFilePath()] { return file; });
        }
        const QString port = !AArguments.Port.isEmpty() ? AArguments.Port
                             : Configuration->ComPort->IsSetValue() ? Configuration->ComPort->Value()
                                                                    : QString();
        if (port.isEmpty())
            throw TFailure{ExitFailed, MainForm_NoComPortStr};
        // A work file may come from anywhere: it names a port, as the program
        // stores it, never a device to be opened and written to. A device
        // path is taken only from --port, which the person typed.
        if (AArguments.Port.isEmpty() && !IsComName(port))
            throw TFailure{ExitUsage, FormatText(Velmorctl_WorkFilePortStr, {QuotedValue(port)})};
        const QString speed = Configuration->BaudRate->IsSetValue() ? Configuration->BaudRate->Value() : QString();
        if (speed.isEmpty() && AArguments.Baud.isEmpty())
            throw TFailure{ExitUsage, Velmorctl_NoBaudRateStr};
        const int baud = !AArguments.Baud.isEmpty()           ? AArguments.Baud.toInt()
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
                throw TFailure{ExitFailed,
                               FormatText(MainForm_CantOpenComStr, {port}) + QStringLiteral(": ") + E.Message()};
            }
        });
        if (AArguments.Trace)
            QObject::connect(&connection, &TTransmitterConnection::LineRecord, &FLoop,
                             [](const TLineRecord &ARecord) {
                                 const QString line = TraceLine(ARecord);
                                 if (line.isEmpty())
                                     return;
                                 QTextStream err(stderr);
                                 err << line << '\n';
                             });
        // A command given after another is taken once the one before has
        // started, as when a person gives it while the first one runs.
        QObject::connect(&FOperations, &TTransmitterOperations::KindStarted, &FLoop, [this] {
            if (!FNext.isEmpty())
                FOperations.Give(FNext.takeFirst());
        });
        QObject::connect(&FOperations, &TTransmitterOperations::ChainEnded, &FLoop, [this](TChainEnd AReason) {
            FEnd = AReason;
            FLoop.quit();
        });
        if (TStopSignals::WakeFd() >= 0) {
            FStopNotifier = std::make_unique<QSocketNotifier>(TStopSignals::WakeFd(), QSocketNotifier::Read);
            QObject::connect(FStopNotifier.get(), &QSocketNotifier::activated, &FLoop, [this] {
                char bytes[16];
                while (::read(TStopSignals::WakeFd(), bytes, sizeof bytes) > 0) {
                }
                FOperations.Stop();
            });
        }
    }

    ~TSession()
    {
        if (!FRecorder)
            return;
        FRecording.reset();
        FRecorder->WaitForIdle();
        // The recorder's problems arrive as queued signals.
        QCoreApplication::sendPostedEvents(FRecorder.get());
    }
    TSession(const TSession &) = delete;
    TSession &operator=(const TSession &) = delete;

    TTransmitterOperations &Operations() { return FOperations; }
    const TFailureDiagnosis &Diagnosis() const { return FDiagnosis; }

    // Several chains as one event of the register (read, write, read back).
    void BeginCommand(const QString &AKind)
    {
        if (FRecording)
            FRecording->BeginCommand(AKind);
    }
    void EndCommand()
    {
        if (FRecording)
            FRecording->EndCommand();
    }

    // Runs the commands, one after another, as one chain, and tells how it
    // ended.
    TChainEnd Run(std::initializer_list<TTransmitterCommand> ACommands)
    {
        if (TStopSignals::IsStopped())
            return ceStopped;
        FNext = ACommands;
        FOperations.Give(FNext.takeFirst());
        FOperations.Start();
        if (FOperations.IsActive())
            FLoop.exec();
        return FEnd;
    }

    // Fails unless the chain completed and the transmitter does not report
    // corrupted parameters (error -1).
    void Check(TChainEnd AnEnd) const
    {
        if (AnEnd == ceStopped)
            throw TFailure{ExitFailed, Velmorctl_InterruptedStr};
        if (AnEnd == ceFailed) {
            throw TFailure{ExitFailed, FDiagnosis.Message(QStringLiteral("\n"))};
        }
        if (ChecksumFault(FOperations.Configuration()))
            throw TFailure{ExitFailed, FormatText(Velmorctl_CorruptedStr,
                                                  {MainForm_FinalFailStr, Configuration->ErrorState->Meaning()})};
        if (FOperations.Error())
            std::rethrow_exception(FOperations.Error());
    }

    void RunAll(std::initializer_list<TTransmitterCommand> ACommands) { Check(Run(ACommands)); }

    // What the transmitter's "error" read says when it names a setting out
    // of range (codes above 0); empty otherwise.
    static QString ErrorStateWarning()
    {
        const TCodeParameter *error = Configuration->ErrorState;
        if (!error->IsSetValue() || error->Number() <= 0)
            return QString();
        return FormatText(Velmorctl_TransmitterErrorStr, {error->Value(), error->Meaning()});
    }

private:
    QEventLoop FLoop;
    TTransmitterOperations FOperations{*Configuration};
    // Connected before any command's own handlers, while the failed process exists.
    TFailureDiagnosis FDiagnosis{FOperations, Velmorctl_TryFindStr};
    std::unique_ptr<TRegisterRecorder> FRecorder;
    std::unique_ptr<TOperationsRecording> FRecording;
    std::unique_ptr<QSocketNotifier> FStopNotifier;
    QList<TTransmitterCommand> FNext;
    TChainEnd FEnd = ceCompleted;
};

// Writes AText to standard output; false once a stop was asked for or the
// output is closed. A write blocked on a full pipe (its reader stopped
// reading) would restart after a signal and wait until the pipe drains, so
// it waits in poll() on standard output and the stop pipe together and writes
// only what a writable pipe takes without blocking (PIPE_BUF at a time).
bool WriteOut(const QString &AText)
{
    const QByteArray bytes = AText.toUtf8();
    for (qsizetype done = 0; done < bytes.size();) {
        if (TStopSignals::IsStopped()) // its wake-up byte may have been taken already
            return false;
        pollfd fds[2] = {{STDOUT_FILENO, POLLOUT, 0}, {TStopSignals::WakeFd(), POLLIN, 0}};
        if (::poll(fds, TStopSignals::WakeFd() >= 0 ? 2 : 1, -1) < 0 && errno != EINTR)
            return false;
        if (TStopSignals::IsStopped())
            return false;
        if (!(fds[0].revents & (POLLOUT | POLLERR | POLLHUP)))
            continue;
        const ssize_t written = ::write(STDOUT_FILENO, bytes.constData() + done,
                                        size_t(std::min<qsizetype>(bytes.size() - done, PIPE_BUF)));
        if (written < 0 && errno != EINTR && errno != EAGAIN)
            return false; // nobody reads the output any more (velmorctl pv ... | head -2)
        done += std::max<ssize_t>(written, 0);
    }
    return true;
}

int Fail(const TFailure &AFailure)
{
    PrintError(AFailure.Message);
    return AFailure.Status;
}

// What sets one transmitter command apart from the others.
struct TCommandForm {
    const char *Name;
    const char *Help;          // usage and description, before the common options
    qsizetype ExtraArguments;  // positional arguments after FILE
    TOptionSet Options;        // beyond the common ones
    bool FileMayBeMissing;     // creates the work file
};

// Answers --help, or reads the arguments and the work file into the global
// configuration and runs ABody(arguments, file name), turning failures into
// the exit status.
template <typename TBody>
int RunTransmitterCommand(const TCommandForm &AForm, const QStringList &AArgs, TBody ABody)
{
    if (AArgs.contains(QLatin1String("--help")) || AArgs.contains(QLatin1String("-h"))) {
        PrintOut(QLatin1String(AForm.Help) + QLatin1String(CommonOptions)
                 + QLatin1String(AForm.FileMayBeMissing ? ForceOption : ""));
        return ExitOk;
    }
    TConfigurationModule module;
    TStopSignals stopSignals;
    try {
        const TArguments arguments = ParseArguments(AForm.Name, AArgs, AForm.Options, AForm.FileMayBeMissing);
        if (arguments.Positional.size() != 1 + AForm.ExtraArguments)
            throw TFailure{ExitUsage, QStringLiteral("%1: wrong number of arguments; see 'velmorctl %1 --help'")
                                          .arg(QLatin1String(AForm.Name))};
        const QString file = arguments.Positional.first();
        LoadWorkFile(file, AForm.FileMayBeMissing, arguments.Force);
        return ABody(arguments, file);
    } catch (const TFailure &F) {
        return Fail(F);
    } catch (const Exception &E) {
        return Fail({ExitFailed, E.Message()});
    }
}

// Prints what the transmitter's "error" read means when it names a setting
// out of range; true when it did.
bool WarnOfErrorState()
{
    const QString warning = TSession::ErrorStateWarning();
    if (!warning.isEmpty())
        PrintError(warning);
    return !warning.isEmpty();
}

void SaveWorkFile(const QString &AFileName)
{
    try {
        Configuration->SaveToFile(AFileName);
    } catch (const Exception &E) {
        throw TFailure{ExitUsage, E.Message()};
    }
}

// diff: the transmitter could not be read.
constexpr int ExitUnreadable = 3;

// The session's chains for the compare functions: a failed chain is false,
// with its message kept; an interrupted one ends the command.
TChainRunner Runner(TSession &ASession, QString &AFailure)
{
    return [&ASession, &AFailure](std::initializer_list<TTransmitterCommand> ACommands) {
        const TChainEnd end = ASession.Run(ACommands);
        if (end == ceStopped)
            throw TFailure{ExitFailed, Velmorctl_InterruptedStr};
        try {
            ASession.Check(end);
            return true;
        } catch (const TFailure &F) {
            AFailure = F.Message;
            return false;
        }
    };
}

// The transmitter's configuration, or a failure with AStatus.
TValueSet ReadSnapshot(TSession &ASession, int AStatus)
{
    QString failure;
    const std::optional<TValueSet> snapshot = ReadTransmitterSnapshot(*Configuration, Runner(ASession, failure));
    if (!snapshot)
        throw TFailure{AStatus, FormatText(OperationsCompare_ReadFailedStr, {failure})};
    return *snapshot;
}

QString DeviceText(const TCompareRow &ARow)
{
    return ARow.Device.value_or(OperationsCompare_UnreadableStr);
}

// The differing rows as a table with a heading, columns padded to their
// widest entry, or as comma-separated lines.
QString DifferenceTable(const QList<TCompareRow> &ARows, bool AnOtherFile, bool ACsv)
{
    QList<QStringList> lines{{OperationsCompare_ParameterStr,
                              AnOtherFile ? OperationsCompare_OtherFileStr : OperationsCompare_TransmitterStr,
                              OperationsCompare_WorkFileStr, OperationsCompare_DefaultStr}};
    for (const TCompareRow &row : ARows)
        if (row.State != crEqual)
            lines.append({row.Parameter->Name(), DeviceText(row), row.WorkFile, row.Default});
    QString result;
    if (ACsv) {
        for (const QStringList &line : std::as_const(lines))
            result += CsvLine(line);
        return result;
    }
    QList<qsizetype> widths(lines.first().size(), 0);
    for (const QStringList &line : std::as_const(lines))
        for (qsizetype i = 0; i < line.size(); ++i)
            widths[i] = std::max(widths[i], line[i].size());
    for (const QStringList &line : std::as_const(lines)) {
        QString text;
        for (qsizetype i = 0; i < line.size(); ++i)
            text += i + 1 < line.size() ? line[i].leftJustified(widths[i] + 2) : line[i];
        result += text + QLatin1Char('\n');
    }
    return result;
}

QString WriteRowText(const TWriteRow &ARow)
{
    const QString name = ARow.Parameter->Name();
    const QString held = ARow.ReadBack.value_or(QString());
    switch (ARow.Result) {
    case wrWritten:
        return FormatText(OperationsCompare_WrittenStr, {name, held});
    case wrKept:
        return FormatText(OperationsCompare_KeptStr, {name, held});
    case wrOther:
        return FormatText(OperationsCompare_OtherStr, {name, ARow.Wanted, held});
    case wrUnverified:
        break;
    }
    return FormatText(OperationsCompare_UnverifiedStr, {name});
}

// upload --only-changed: reads first, keeps the as-found copy, writes only
// what differs and lets the read-back tell what the transmitter took.
int UploadOnlyChanged(const TArguments &AArguments, const QString &AFile)
{
    TSession session(AArguments);
    // The read, the write and the read-back are one event (as found, as
    // left); the session's end records it, however the command ends.
    session.BeginCommand(QStringLiteral("compare-and-write"));
    const TValueSet before = ReadSnapshot(session, ExitFailed);
    QList<TParameter *> chosen;
    for (const TCompareRow &row : CompareRows(*Configuration, before))
        if (row.State != crEqual)
            chosen.append(row.Parameter);
    if (chosen.isEmpty()) {
        PrintOut(OperationsCompare_NothingDiffersStr + QLatin1Char('\n'));
        return int(ExitOk);
    }
    // Nothing is written unless the transmitter's configuration is kept.
    const QStringList folders =
        AArguments.Backup ? QStringList{*AArguments.Backup} : QStringList{AsFoundFolderBeside(AFile), AsFoundDataFolder()};
    QString copy;
    try {
        copy = SaveAsFoundCopy(*Configuration, before, folders, QDateTime::currentDateTimeUtc());
    } catch (const Exception &E) {
        throw TFailure{ExitUsage, E.Message()};
    }
    PrintOut(FormatText(OperationsCompare_AsFoundStr, {copy}) + QLatin1Char('\n'));
    QString failure;
    bool allTaken = true;
    for (const TWriteRow &row : WriteSelected(*Configuration, session.Operations(), Runner(session, failure), chosen, before)) {
        PrintOut(WriteRowText(row) + QLatin1Char('\n'));
        allTaken = allTaken && row.Result == wrWritten;
    }
    if (!failure.isEmpty())
        PrintError(failure);
    return int(allTaken ? ExitOk : ExitFailed);
}

} // namespace

int RunDownload(const QStringList &AArgs)
{
    static const TCommandForm Form{"download",
                                   "Usage: velmorctl download FILE [OPTIONS]\n"
                                   "Reads the transmitter's configuration and saves it into the work file\n"
                                   "FILE (created from the program's defaults when missing). The work\n"
                                   "file's options decide which parameters are read. On failure FILE is\n"
                                   "left as it was.\n",
                                   0, osNone, true};
    return RunTransmitterCommand(Form, AArgs, [](const TArguments &arguments, const QString &file) {
        TSession session(arguments);
        session.RunAll({tcLoad});
        SaveWorkFile(file);
        PrintOut(MainForm_FinalLoadStr + QLatin1Char('\n'));
        WarnOfErrorState();
        return int(ExitOk);
    });
}

int RunUpload(const QStringList &AArgs)
{
    static const TCommandForm Form{"upload",
                                   "Usage: velmorctl upload FILE [OPTIONS]\n"
                                   "Writes the configuration of the work file FILE into the transmitter,\n"
                                   "reads it back and lists every parameter the transmitter holds with\n"
                                   "another value than the file (exit status 1 then). FILE is not changed.\n"
                                   "  --only-changed  read the transmitter first and write only the parameters\n"
                                   "                that differ; the transmitter's configuration is saved first\n"
                                   "                as FILE's folder/as-found/NAME-UTC time.trs (or the data\n"
                                   "                folder); each written parameter is read back and reported\n"
                                   "  --backup DIR  with --only-changed: save that copy into DIR instead\n",
                                   0, osUpload, false};
    return RunTransmitterCommand(Form, AArgs, [](const TArguments &arguments, const QString &file) {
        if (arguments.Backup && !arguments.OnlyChanged)
            throw TFailure{ExitUsage, QStringLiteral("upload: --backup needs --only-changed")};
        if (arguments.OnlyChanged)
            return UploadOnlyChanged(arguments, file);
        // What the file asks for, before the transmitter's confirmations
        // replace it.
        QList<QPair<TParameter *, QString>> wanted;
        {
            TQuery query;
            Configuration->PrepareChangeTransmitterConfigurationQuery(query);
            for (const TQueryLine &line : std::as_const(query))
                if (line.Line != line.Parameter->Symbol()) // written, not only read
                    wanted.append({line.Parameter, line.Parameter->Value()});
        }
        TSession session(arguments);
        session.RunAll({tcSave, tcLoad});
        QString differences;
        for (const auto &[parameter, value] : std::as_const(wanted))
            if (parameter->Value() != value)
                differences += FormatText(Velmorctl_DifferenceStr,
                                          {parameter->Name(), QuotedValue(value), QuotedValue(parameter->Value())})
                               + QLatin1Char('\n');
        if (!differences.isEmpty()) {
            PrintOut(differences);
            PrintError(ConfigurationUnit_TryLoad_m3);
            return int(ExitFailed);
        }
        // Taken as written, but a filter setting is out of the range the
        // transmitter works in.
        if (WarnOfErrorState())
            return int(ExitFailed);
        PrintOut(MainForm_FinalSaveStr + QLatin1Char('\n'));
        return int(ExitOk);
    });
}

int RunDefaults(const QStringList &AArgs)
{
    static const TCommandForm Form{"defaults",
                                   "Usage: velmorctl defaults FILE [OPTIONS]\n"
                                   "Restores the transmitter's factory settings (\"error 0\"), then reads\n"
                                   "its configuration back into the work file FILE (created when missing).\n",
                                   0, osNone, true};
    return RunTransmitterCommand(Form, AArgs, [](const TArguments &arguments, const QString &file) {
        TSession session(arguments);
        // The factory settings repair corrupted parameters: the error is
        // checked once the configuration has been read back.
        session.RunAll({tcDefaults});
        SaveWorkFile(file);
        PrintOut(MainForm_FinalDefaultsStr + QLatin1Char('\n'));
        WarnOfErrorState();
        return int(ExitOk);
    });
}

int RunOutput(const QStringList &AArgs)
{
    static const TCommandForm Form{"output",
                                   "Usage: velmorctl output FILE VALUE [OPTIONS]\n"
                                   "Switches the transmitter's output to manual mode and sets it to VALUE,\n"
                                   "in the output unit of the work file FILE (for example 12 for 12 mA\n"
                                   "with the range 4 to 20 mA). 'velmorctl auto' ends manual mode.\n",
                                   1, osNone, false};
    return RunTransmitterCommand(Form, AArgs, [](const TArguments &arguments, const QString &) {
        // Checked before anything is sent: the transmitter refuses a level
        // outside 0..100 % only after manual mode is on.
        try {
            const QString value = arguments.Positional[1];
            Configuration->AnalogOutputSetValue->SetValue(value);
            const double low = Configuration->AnalogOutputLow->Number();
            const double high = Configuration->AnalogOutputHigh->Number();
            const double number = Configuration->AnalogOutputSetValue->Number();
            if (!(number >= std::min(low, high) && number <= std::max(low, high)))
                throw TFailure{ExitUsage, FormatText(Velmorctl_OutputOutOfRangeStr,
                                                     {QuotedValue(value), NumberToText(std::min(low, high)),
                                                      NumberToText(std::max(low, high)),
                                                      Configuration->AnalogOutputMeasureUnit->Value()})};
        } catch (const Exception &E) {
            throw TFailure{ExitUsage, E.Message()};
        }
        TSession session(arguments);
        session.RunAll({tcOutputSet});
        PrintOut(MainForm_FinalOutputSetStr + QLatin1Char('\n'));
        return int(ExitOk);
    });
}

int RunAuto(const QStringList &AArgs)
{
    static const TCommandForm Form{"auto",
                                   "Usage: velmorctl auto FILE [OPTIONS]\n"
                                   "Switches the transmitter's output back to automatic mode.\n",
                                   0, osNone, false};
    return RunTransmitterCommand(Form, AArgs, [](const TArguments &arguments, const QString &) {
        TSession session(arguments);
        session.RunAll({tcAutoMode});
        PrintOut(MainForm_FinalAutoModeStr + QLatin1Char('\n'));
        return int(ExitOk);
    });
}

int RunPv(const QStringList &AArgs)
{
    static const TCommandForm Form{"pv",
                                   "Usage: velmorctl pv FILE [--count N] [--csv] [OPTIONS]\n"
                                   "Reads the transmitter's configuration, then polls its process value\n"
                                   "back to back, one line per reading: time, value or status word\n"
                                   "(init, sat.lo, sat.hi, inp.br, noise, break), unit. Runs until\n"
                                   "interrupted (Ctrl+C) or N readings were taken.\n"
                                   "  --count N     stop after N readings\n"
                                   "  --csv         comma-separated lines with a heading, for a spreadsheet\n"
                                   "A failed reading ends the command unless the work file's option\n"
                                   "\"Suppress In Data Acquisition\" is on; it is then reported and\n"
                                   "polling goes on. A failed line always ends it (exit status 1).\n",
                                   0, osPv, false};
    return RunTransmitterCommand(Form, AArgs, [](const TArguments &arguments, const QString &) {
        TSession session(arguments);
        TTransmitterOperations &operations = session.Operations();
        QString unit;
        bool polling = false;
        qint64 readings = 0;
        // The configuration is read first (polling without a reading does),
        // then the process value until enough readings were taken, nobody
        // reads them any more (velmorctl pv ... | head -2) or a signal came
        // while the output was full.
        QObject::connect(&operations, &TTransmitterOperations::KindStarted, &operations,
                         [&](TTransmitterConfigurationState AKind) {
                             if (AKind != lcsPV || polling)
                                 return;
                             polling = true;
                             unit = Configuration->InputMeasureUnit();
                             if (arguments.Csv)
                                 WriteOut(CsvLine(ReadingCsvColumns)); // a failure shows at the first reading
                         });
        QObject::connect(&operations, &TTransmitterOperations::KindFinished, &operations,
                         [&](TTransmitterConfigurationState AKind, bool ASucceed) {
                             if (AKind != lcsPV)
                                 return;
                             ++readings;
                             const QString time = ReadingTimeText(QDateTime::currentDateTime());
                             bool more = !arguments.Count || readings < *arguments.Count;
                             if (!ASucceed) {
                                 PrintError(session.Diagnosis().Message(QStringLiteral("\n")));
                             } else {
                                 const QString value = Configuration->ProcessValue->Value();
                                 more = WriteOut(arguments.Csv ? CsvLine({time, value, unit})
                                                               : time + QLatin1String("  ") + value
                                                                     + QLatin1Char(' ') + unit + QLatin1Char('\n'))
                                        && more;
                             }
                             if (!more)
                                 operations.Withdraw(tcPV);
                         });
        // A reading is no setting: polling starts from the configuration.
        Configuration->ProcessValue->ClearValue();
        const TChainEnd end = session.Run({tcPV});
        // A failed reading was told when it failed; an interrupted polling
        // ends as asked.
        const bool polled = operations.ProcessType() == lcsPV;
        if (polled && end == ceFailed)
            return int(ExitFailed);
        if (!polled || end != ceStopped)
            session.Check(end);
        return int(ExitOk);
    });
}

int RunDiff(const QStringList &AArgs)
{
    static const TCommandForm Form{"diff",
                                   "Usage: velmorctl diff FILE [--against OTHER] [--csv] [OPTIONS]\n"
                                   "Reads the transmitter's configuration (nothing is written) and prints\n"
                                   "the parameters whose value differs from the work file FILE: name,\n"
                                   "transmitter, work file, factory default. Parameters that FILE's\n"
                                   "options hide are left out. Exit status: 0 nothing differs, 1 something\n"
                                   "does, 2 usage or file error, 3 the transmitter could not be read.\n"
                                   "  --against OTHER  compare with the work file OTHER instead (offline)\n"
                                   "  --csv         comma-separated lines with a heading\n",
                                   0, osDiff, false};
    return RunTransmitterCommand(Form, AArgs, [](const TArguments &arguments, const QString &) {
        TValueSet other;
        if (!arguments.Against.isEmpty()) {
            TConfiguration otherFile;
            try {
                if (QFileInfo(arguments.Against).isDir())
                    throw TFailure{ExitUsage, FormatText(Velmorctl_FolderStr, {arguments.Against})};
                otherFile.LoadFromFile(arguments.Against);
            } catch (const Exception &E) {
                throw TFailure{ExitUsage, E.Message()};
            }
            other = TValueSet::Take(otherFile);
        } else {
            TSession session(arguments);
            session.BeginCommand(QStringLiteral("diff"));
            other = ReadSnapshot(session, ExitUnreadable);
        }
        const QList<TCompareRow> rows = CompareRows(*Configuration, other);
        const bool differs =
            std::any_of(rows.begin(), rows.end(), [](const TCompareRow &ARow) { return ARow.State != crEqual; });
        if (differs)
            PrintOut(DifferenceTable(rows, !arguments.Against.isEmpty(), arguments.Csv));
        return int(differs ? ExitFailed : ExitOk);
    });
}
