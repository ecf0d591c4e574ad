#pragma once

#include "trend/TrendModel.h"

#include <QDateTime>
#include <QFile>
#include <QString>
#include <QStringList>

// What the monitor window writes: the recording of every reading as it
// arrives, and the visible span of the trend.

// The columns of both: those of the command-line tool's poll, then the output
// the transmitter should produce for the reading and its unit.
QStringList TrendCsvColumns();

// A file name for a recording or export taken at ATime: the tag (the work
// file's name without its folder and extension, "velmor" without a work
// file), then the date and time, then AnExtension.
QString ProposedTrendFileName(const QString &AWorkFile, const QDateTime &ATime, const QString &AnExtension);

// The folder file dialogs start in: the work folder option when set, else the
// work file's folder, else the home folder.
QString TrendFolder();

// Records readings into a CSV file, one line per reading, each flushed to the
// file at once so that a crash loses at most the reading under way.
class TReadingRecorder {
public:
    bool IsRecording() const { return FFile.isOpen(); }
    QString FileName() const { return FFile.fileName(); }
    // Replaces AFileName with the heading; raises Exception with the
    // system's reason when the file cannot be written.
    void Start(const QString &AFileName);
    void Stop();
    // One reading's fields; raises Exception with the system's reason, after
    // stopping, when the line cannot be written.
    void Write(const QStringList &AFields);

private:
    void WriteLine(const QString &ALine);
    QFile FFile;
};

// The visible span AFrom..ATo in AColumnCount steps as CSV, one line per step
// that holds readings or a gap: its start time, the mean process value and
// expected output (empty for a gap).
QString TrendSpanCsv(const TTrendModel &AModel, qint64 AFrom, qint64 ATo, int AColumnCount, const QString &APVUnit,
                     const QString &AnOutputUnit);
