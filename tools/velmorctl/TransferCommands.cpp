// velmorctl download, upload, defaults and diff: the transmitter's
// configuration read, written and compared, with the same queries,
// repetitions and time-outs as the program's own.
#include "velmorctl/CommandTable.h"

#include "compare/ConfigurationCompare.h"
#include "l10n/Resources.h"
#include "model/Configuration.h"
#include "model/ReadingCsv.h"
#include "model/TextTools.h"
#include "velmorctl/OutputWriter.h"
#include "velmorctl/TransmitterSession.h"

#include <QDateTime>
#include <QFileInfo>

#include <algorithm>

namespace {

// Prints what the transmitter's "error" read says when it names a setting
// out of range (codes above 0); true when it did.
bool WarnOfErrorState()
{
    // An unset error read and codes of 0 or below give no warning and return false; only positive
    // codes are printed.
    const TCodeParameter *error = Configuration->ErrorState;
    if (!error->IsSetValue() || error->Number() <= 0)
        return false;
    PrintError(FormatText(Velmorctl_TransmitterErrorStr, {error->Value(), error->Meaning()}));
    return true;
}

// Saves the global configuration into AFileName; any Exception the save raises becomes a failure
// with ExitUsage and the exception's message, not ExitFailed.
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
    // The lambda holds references to ASession and AFailure, so both must outlive every call the
    // compare functions make through it.
    return [&ASession, &AFailure](std::initializer_list<TTransmitterCommand> ACommands) {
        const TChainEnd end = ASession.Run(ACommands);
        // A stop is checked before Check, so it ends the whole command by throwing, where a failed
        // chain only yields false.
        if (end == ceStopped)
            throw TFailure{ExitFailed, Velmorctl_InterruptedStr};
        try {
            ASession.Check(end);
            return true;
        } catch (const TFailure &F) {
            // Each failed chain overwrites AFailure, so the caller only sees the message of the
            // latest failure.
            AFailure = F.Message;
            return false;
        }
    };
}

// The transmitter's configuration, or a failure with AStatus.
TValueSet ReadSnapshot(TSession &ASession, int AStatus)
{
    QString failure;
    // The runner fills failure when a chain fails; an empty optional from ReadTransmitterSnapshot
    // is what turns the read into a failure here.
    const std::optional<TValueSet> snapshot = ReadTransmitterSnapshot(*Configuration, Runner(ASession, failure));
    // AStatus lets the caller choose the exit status: diff passes ExitUnreadable, upload
    // --only-changed passes ExitFailed.
    if (!snapshot)
        throw TFailure{AStatus, FormatText(OperationsCompare_ReadFailedStr, {failure})};
    return *snapshot;
}

QString DeviceText(const TCompareRow &ARow)
{
    // Device holds no value when the transmitter's value could not be read; the table then shows
    // the unreadable text instead of a blank cell.
    return ARow.Device.value_or(OperationsCompare_UnreadableStr);
}

// The differing rows as a table with a heading, columns padded to their
// widest entry, or as comma-separated lines.
QString DifferenceTable(const QList<TCompareRow> &ARows, bool AnOtherFile, bool ACsv)
{
    // The heading is always the first line, and its second column is named after what FILE is
    // compared with: the other file or the transmitter.
    QList<QStringList> lines{{OperationsCompare_ParameterStr,
                              AnOtherFile ? OperationsCompare_OtherFileStr : OperationsCompare_TransmitterStr,
                              OperationsCompare_WorkFileStr, OperationsCompare_DefaultStr}};
    // Equal rows are skipped, and each kept row follows the heading's column order: name, compared
    // value, work-file value, default.
    for (const TCompareRow &row : ARows)
        if (row.State != crEqual)
            lines.append({row.Parameter->Name(), DeviceText(row), row.WorkFile, row.Default});
    if (!ACsv)
        return ColumnText(lines);
    QString result;
    // The heading goes through CsvLine like every other line, and each result is appended exactly
    // as CsvLine returns it.
    for (const QStringList &line : std::as_const(lines))
        result += CsvLine(line);
    return result;
}

QString WriteRowText(const TWriteRow &ARow)
{
    const QString name = ARow.Parameter->Name();
    // A missing read-back prints as empty text in the written, kept and other messages.
    const QString held = ARow.ReadBack.value_or(QString());
    // wrUnverified leaves the switch, so the unverified message, which takes only the name, is
    // what it produces.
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
    // The read fails with ExitFailed here, unlike diff, so an unreadable transmitter is an
    // ordinary failure for upload.
    const TValueSet before = ReadSnapshot(session, ExitFailed);
    QList<TParameter *> chosen;
    // Every row that is not crEqual is chosen for writing, and the snapshot before is passed on as
    // the reference for the writes.
    for (const TCompareRow &row : CompareRows(*Configuration, before))
        if (row.State != crEqual)
            chosen.append(row.Parameter);
    // When nothing differs, the command ends with ExitOk before any copy is saved or any chain
    // writes.
    if (chosen.isEmpty()) {
        PrintOut(OperationsCompare_NothingDiffersStr + QLatin1Char('\n'));
        return int(ExitOk);
    }
    // Nothing is written unless the transmitter's configuration is kept.
    const QStringList folders =
        AArguments.Has("--backup") ? QStringList{AArguments.Value("--backup")}
                                   : QStringList{AsFoundFolderBeside(AFile), AsFoundDataFolder()};
    QString copy;
    try {
        // --backup gives a single folder; otherwise the folder beside FILE comes before the data
        // folder in the list. A failed save throws a usage failure, so the write loop is never
        // reached.
        copy = SaveAsFoundCopy(*Configuration, before, folders, QDateTime::currentDateTimeUtc());
    } catch (const Exception &E) {
        throw TFailure{ExitUsage, E.Message()};
    }
    // The copy's path is printed before any write, so it is on the output even when the writes
    // fail later.
    PrintOut(FormatText(OperationsCompare_AsFoundStr, {copy}) + QLatin1Char('\n'));
    QString failure;
    bool allTaken = true;
    // Through this runner a failed chain only records its message in failure, so every row
    // WriteSelected returns is still printed.
    for (const TWriteRow &row : WriteSelected(*Configuration, session.Operations(), Runner(session, failure), chosen, before)) {
        PrintOut(WriteRowText(row) + QLatin1Char('\n'));
        // A single row that is not wrWritten (kept, other or unverified) makes the exit status
        // ExitFailed.
        allTaken = allTaken && row.Result == wrWritten;
    }
    // The chain's failure message goes to standard error after all rows have been printed.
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
                                   true};
    return RunTransmitterCommand(Form, AArgs, [](const TArguments &arguments, const QString &file) {
        TSession session(arguments);
        // SaveWorkFile runs only once RunAll has returned, so a failure thrown by the read leaves
        // FILE as it was, which is what the help promises.
        session.RunAll({tcLoad});
        SaveWorkFile(file);
        PrintOut(MainForm_FinalLoadStr + QLatin1Char('\n'));
        // An out-of-range error state is only printed; download still exits with ExitOk.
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
                                   false};
    return RunTransmitterCommand(Form, AArgs, [](const TArguments &arguments, const QString &file) {
        // --backup only affects the compare-and-write path, so on its own it is refused before any
        // session opens the line.
        if (arguments.Has("--backup") && !arguments.Has("--only-changed"))
            throw TFailure{ExitUsage, QStringLiteral("upload: --backup needs --only-changed")};
        if (arguments.Has("--only-changed"))
            return UploadOnlyChanged(arguments, file);
        // What the file asks for, before the transmitter's confirmations
        // replace it.
        QList<QPair<TParameter *, QString>> wanted;
        {
            // The query is prepared only to learn which parameters the write touches; it goes out
            // of scope before the session runs.
            TQuery query;
            Configuration->PrepareChangeTransmitterConfigurationQuery(query);
            for (const TQueryLine &line : std::as_const(query))
                if (line.Line != line.Parameter->Symbol()) // written, not only read
                    wanted.append({line.Parameter, line.Parameter->Value()});
        }
        TSession session(arguments);
        // tcSave writes and tcLoad reads back in one chain, after which each wanted parameter
        // holds the value the transmitter confirmed.
        session.RunAll({tcSave, tcLoad});
        QString differences;
        // Example: if the file wants 5 and the transmitter confirms 4, one line names the
        // parameter with "5" and "4" quoted, and the command exits with ExitFailed.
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
                                   true};
    return RunTransmitterCommand(Form, AArgs, [](const TArguments &arguments, const QString &file) {
        TSession session(arguments);
        // The factory settings repair corrupted parameters: the error is
        // checked once the configuration has been read back.
        session.RunAll({tcDefaults});
        SaveWorkFile(file);
        PrintOut(MainForm_FinalDefaultsStr + QLatin1Char('\n'));
        // As in download, the warning does not change the exit status.
        WarnOfErrorState();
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
                                   false};
    return RunTransmitterCommand(Form, AArgs, [](const TArguments &arguments, const QString &) {
        const QString against = arguments.Value("--against");
        TValueSet other;
        // Only a non-empty --against value selects the offline comparison; otherwise the
        // transmitter is read.
        if (!against.isEmpty()) {
            TConfiguration otherFile;
            try {
                // A folder is refused with its own message before LoadFromFile is tried.
                if (QFileInfo(against).isDir())
                    throw TFailure{ExitUsage, FormatText(Velmorctl_FolderStr, {against})};
                otherFile.LoadFromFile(against);
            } catch (const Exception &E) {
                throw TFailure{ExitUsage, E.Message()};
            }
            // The other file has its own TConfiguration, so the global configuration loaded from
            // FILE stays the reference.
            other = TValueSet::Take(otherFile);
        } else {
            TSession session(arguments);
            // The read is recorded as a diff event, and ReadSnapshot fails with ExitUnreadable, so
            // status 3 marks an unreadable transmitter.
            session.BeginCommand(QStringLiteral("diff"));
            other = ReadSnapshot(session, ExitUnreadable);
        }
        // In both branches, CompareRows compares the global work-file configuration against the
        // other value set.
        const QList<TCompareRow> rows = CompareRows(*Configuration, other);
        const bool differs =
            std::any_of(rows.begin(), rows.end(), [](const TCompareRow &ARow) { return ARow.State != crEqual; });
        // Nothing is printed when every row is equal; the exit status alone tells the result.
        if (differs)
            PrintOut(DifferenceTable(rows, !against.isEmpty(), arguments.Has("--csv")));
        // ExitFailed is the status the help gives for "something differs", and ExitOk for "nothing
        // differs".
        return int(differs ? ExitFailed : ExitOk);
    });
}
