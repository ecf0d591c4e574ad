#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct TLineRecord;

// What velmorctl writes: messages on standard error, results on standard
// output, tables and the line's trace.

// Writes a message to standard error, one line.
void PrintError(const QString &AMessage);
// Writes text to standard output as it stands (UTF-8).
void PrintOut(const QString &AText);
// Writes AText to standard output while the command may be stopped; false
// once a stop was asked for or nobody reads the output any more.
bool WriteOut(const QString &AText);

// The rows as lines, each column padded to its widest entry.
QString ColumnText(const QList<QStringList> &ARows);

// Writes what went over the line to standard error (--trace).
void WriteTrace(const TLineRecord &ARecord);
