/*
 * Writes the monitor window's CSV files. A recording appends each reading as a line and flushes it
 * at once. An export turns the trend's columns into one text. Both share one heading, and the
 * helpers here propose a file name and a starting folder for the file dialogs.
 */
#include "trend/TrendFiles.h"

#include "model/Configuration.h"
#include "base/Exception.h"
#include "model/ReadingCsv.h"

#include <QDir>
#include <QFileInfo>

QStringList TrendCsvColumns()
{
    return ReadingCsvColumns + QStringList{QStringLiteral("output"), QStringLiteral("output unit")};
}

QString ProposedTrendFileName(const QString &AWorkFile, const QDateTime &ATime, const QString &AnExtension)
{
    const QString tag = AWorkFile.isEmpty() ? QStringLiteral("velmor") : QFileInfo(AWorkFile).completeBaseName();
    // The time format ends in a dot, so AnExtension is passed without one.
    return tag + ATime.toString(QStringLiteral(" yyyy-MM-dd HH-mm-ss.")) + AnExtension;
}

QString TrendFolder()
{
    const TStringParameter *folder = Configuration->WorkFolder;
    // An option that is set but empty falls through to the work file's folder.
    if (folder->IsSetValue() && !folder->Value().isEmpty())
        return folder->Value();
    if (!Configuration->FileName().isEmpty())
        return QFileInfo(Configuration->FileName()).absolutePath();
    return QDir::homePath();
}

void TReadingRecorder::Start(const QString &AFileName)
{
    // Stopping first closes a recording that is still open.
    Stop();
    FFile.setFileName(AFileName);
    // Truncate replaces a file that already exists.
    if (!FFile.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        throw Exception(FFile.errorString());
    // If the heading cannot be written, WriteLine closes the file and throws.
    WriteLine(CsvLine(TrendCsvColumns()));
}

void TReadingRecorder::Stop()
{
    FFile.close();
}

void TReadingRecorder::Write(const QStringList &AFields)
{
    WriteLine(CsvLine(AFields));
}

void TReadingRecorder::WriteLine(const QString &ALine)
{
    const QByteArray bytes = ALine.toUtf8();
    // A short write and a failed flush both count as failures.
    if (FFile.write(bytes) != bytes.size() || !FFile.flush()) {
        const QString reason = FFile.errorString();
        // The reason is taken before closing, and closing makes IsRecording false, so the caller
        // sees the recording as stopped.
        FFile.close();
        throw Exception(reason);
    }
}

QString TrendSpanCsv(const TTrendModel &AModel, qint64 AFrom, qint64 ATo, int AColumnCount, const QString &APVUnit,
                     const QString &AnOutputUnit)
{
    QString text = CsvLine(TrendCsvColumns());
    for (const TTrendColumn &column : AModel.Columns(AFrom, ATo, AColumnCount)) {
        // Columns with neither readings nor a gap are left out. A gap-only column gives a line
        // with empty value and output.
        if (!column.PV.Count && !column.Gap)
            continue;
        const QString time = ReadingTimeText(QDateTime::fromMSecsSinceEpoch(column.Start));
        // Fifteen significant digits keep the mean about as precise as a double holds it.
        const QString value = column.PV.Count ? QString::number(column.PV.Mean(), 'g', 15) : QString();
        const QString output = column.Output.Count ? QString::number(column.Output.Mean(), 'g', 15) : QString();
        text += CsvLine({time, value, APVUnit, output, AnOutputUnit});
    }
    return text;
}
