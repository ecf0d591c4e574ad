// Compare before writing: the transmitter's configuration read into a
// snapshot beside the work configuration, the as-found copy, and a write of
// chosen parameters that the transmitter's own read-back judges.
#include "compare/ConfigurationCompare.h"

#include "l10n/Resources.h"
#include "model/TextTools.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

TValueSet TValueSet::Take(const TConfiguration &AConfiguration)
{
    TValueSet result;
    for (const TParameter *parameter : AConfiguration.Parameters())
        result.FValues.append(parameter->IsSetValue() ? std::optional(parameter->Value()) : std::nullopt);
    return result;
}

void TValueSet::Apply(TConfiguration &AConfiguration) const
{
    TUpdateBracket bracket(AConfiguration);
    const QList<TParameter *> &parameters = AConfiguration.Parameters();
    for (qsizetype i = 0; i < parameters.size() && i < FValues.size(); ++i) {
        if (FValues[i])
            parameters[i]->SetValue(*FValues[i]);
        else
            parameters[i]->ClearValue();
    }
}

std::optional<QString> TValueSet::Value(const TConfiguration &AConfiguration, const TParameter *AParameter) const
{
    const qsizetype at = AConfiguration.Parameters().indexOf(AParameter);
    return at >= 0 && at < FValues.size() ? FValues[at] : std::nullopt;
}

TValueGuard::~TValueGuard()
{
    // The values were taken from this configuration and parse again; a
    // destructor must not raise while another exception unwinds.
    try {
        FValues.Apply(FConfiguration);
        if (!FModified)
            FConfiguration.SetModified(false);
    } catch (...) {
    }
}

QList<TParameter *> ComparedParameters(TConfiguration &AConfiguration)
{
    TValueGuard guard(AConfiguration); // preparing a query may set values
    TQuery query;
    AConfiguration.PrepareChangeTransmitterConfigurationQuery(query);
    QList<TParameter *> result;
    for (const TQueryLine &line : std::as_const(query))
        if (line.Line != line.Parameter->Symbol()) // written, not only read
            result.append(line.Parameter);
    return result;
}

QList<TCompareRow> CompareRows(TConfiguration &AConfiguration, const TValueSet &AnOther)
{
    const TConfiguration defaults; // the creation defaults are the factory settings
    const TValueSet defaultValues = TValueSet::Take(defaults);
    QList<TCompareRow> rows;
    for (TParameter *parameter : ComparedParameters(AConfiguration)) {
        TCompareRow row{parameter, AnOther.Value(AConfiguration, parameter),
                        parameter->IsSetValue() ? parameter->Value() : QString(),
                        defaultValues.Value(AConfiguration, parameter).value_or(QString()), crEqual};
        row.State = !row.Device ? crUnreadable : *row.Device == row.WorkFile ? crEqual : crDiffers;
        rows.append(row);
    }
    return rows;
}

namespace {

// While it exists, the connection's queries keep only the lines of
// AKept; the filter goes when it ends.
class TQueryNarrowing {
public:
    TQueryNarrowing(TTransmitterConnection &AConnection, QList<TParameter *> AKept) : FConnection(AConnection)
    {
        FConnection.SetQueryFilter([kept = std::move(AKept)](TTransmitterConfigurationState, TQuery &AQuery) {
            AQuery.removeIf([&kept](const TQueryLine &ALine) { return !kept.contains(ALine.Parameter); });
        });
    }
    ~TQueryNarrowing() { FConnection.SetQueryFilter(nullptr); }
    TQueryNarrowing(const TQueryNarrowing &) = delete;
    TQueryNarrowing &operator=(const TQueryNarrowing &) = delete;

private:
    TTransmitterConnection &FConnection;
};

} // namespace

std::optional<TValueSet> ReadTransmitterSnapshot(TConfiguration &AConfiguration, const TChainRunner &ARun)
{
    TValueGuard guard(AConfiguration);
    {
        // What the load query reads starts without a value: a value the
        // transmitter did not give is never the work file's in disguise.
        TQuery query;
        AConfiguration.PrepareLoadTransmitterConfigurationQuery(query);
        TUpdateBracket bracket(AConfiguration);
        for (const TQueryLine &line : std::as_const(query))
            line.Parameter->ClearValue();
    }
    std::optional<TValueSet> result;
    if (ARun({tcLoad}))
        result = TValueSet::Take(AConfiguration);
    return result;
}

QString AsFoundFileName(const QString &AFolder, const QString &AWorkFileName, const QDateTime &ATime)
{
    // A configuration never saved has no name of its own yet.
    QString name = QFileInfo(AWorkFileName).completeBaseName();
    if (name.isEmpty())
        name = QStringLiteral("transmitter");
    return QDir(AFolder).filePath(name + QLatin1Char('-')
                                  + ATime.toUTC().toString(QStringLiteral("yyyyMMdd-HHmmss")) + QStringLiteral(".trs"));
}

QString AsFoundFolderBeside(const QString &AWorkFileName)
{
    if (AWorkFileName.isEmpty())
        return QString();
    return QFileInfo(AWorkFileName).absoluteDir().filePath(QStringLiteral("as-found"));
}

QString AsFoundDataFolder()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return base.isEmpty() ? QString() : QDir(base).filePath(QStringLiteral("velmor/as-found"));
}

namespace {

// Claims the copy's name in AFolder, made anew so that no earlier copy is
// replaced: two copies within one second, or of same-named work files from
// different folders, are numbered ("-2", "-3", ...). Raises when the folder
// takes no new file.
QString ClaimAsFoundName(const QString &AFolder, const QString &AWorkFileName, const QDateTime &ATime)
{
    const QString first = AsFoundFileName(AFolder, AWorkFileName, ATime);
    constexpr int MostCopies = 1000;
    for (int number = 1; number <= MostCopies; ++number) {
        const QString name = number == 1 ? first
                                         : first.chopped(4) + QLatin1Char('-') + QString::number(number)
                                               + QStringLiteral(".trs");
        QFile claim(name);
        if (claim.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return name;
        if (!QFileInfo::exists(name) && !QFileInfo(name).isSymLink())
            throw Exception(FormatText(WorkFile_CannotSaveStr, {name, claim.errorString()}));
    }
    throw Exception(FormatText(WorkFile_CannotSaveStr, {first, OperationsCompare_NoFolderStr}));
}

} // namespace

QString SaveAsFoundCopy(TConfiguration &AConfiguration, const TValueSet &ASnapshot, const QStringList &AFolders,
                        const QDateTime &ATime)
{
    TValueGuard guard(AConfiguration);
    ASnapshot.Apply(AConfiguration);
    QString lastError;
    for (const QString &folder : AFolders) {
        if (folder.isEmpty())
            continue;
        try {
            if (!QDir().mkpath(folder))
                throw Exception(FormatText(WorkFile_CannotSaveStr, {AsFoundFileName(folder, AConfiguration.FileName(), ATime),
                                                                   OperationsCompare_NoFolderStr}));
            const QString name = ClaimAsFoundName(folder, AConfiguration.FileName(), ATime);
            try {
                AConfiguration.SaveCopyToFile(name);
            } catch (const Exception &) {
                QFile::remove(name);
                throw;
            }
            return name;
        } catch (const Exception &E) {
            lastError = E.Message();
        }
    }
    throw Exception(lastError.isEmpty() ? OperationsCompare_NoFolderStr : lastError);
}

QList<TWriteRow> WriteSelected(TConfiguration &AConfiguration, TTransmitterOperations &AOperations,
                               const TChainRunner &ARun, const QList<TParameter *> &AChosen, const TValueSet &ABefore)
{
    QList<TWriteRow> rows;
    for (TParameter *parameter : AChosen)
        rows.append({parameter, parameter->Value(), std::nullopt, wrUnverified});
    std::optional<TValueSet> readBack;
    {
        TValueGuard guard(AConfiguration);
        TQueryNarrowing narrowing(AOperations.Connection(), QList<TParameter *>(AChosen) << AConfiguration.ErrorState);
        // The write may stop half-way (a refused value, a lost line): the
        // read-back runs all the same and tells what the transmitter took.
        try {
            ARun({tcSave});
        } catch (const Exception &) {
        }
        // Nothing read back must pass for the work file's value.
        for (TParameter *parameter : AChosen)
            parameter->ClearValue();
        if (ARun({tcLoad}))
            readBack = TValueSet::Take(AConfiguration);
    }
    if (!readBack)
        return rows;
    for (TWriteRow &row : rows) {
        row.ReadBack = readBack->Value(AConfiguration, row.Parameter);
        row.Result = !row.ReadBack                                               ? wrUnverified
                     : *row.ReadBack == row.Wanted                               ? wrWritten
                     : row.ReadBack == ABefore.Value(AConfiguration, row.Parameter) ? wrKept
                                                                                  : wrOther;
    }
    return rows;
}
