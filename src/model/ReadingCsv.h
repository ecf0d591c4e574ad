#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// Process-value readings as comma-separated lines, the form in which both the
// command-line tool's poll and the monitor window's recording write them: a
// heading, then one line per reading, each starting with its local time in
// ISO 8601 with milliseconds.

// The columns every reading log starts with.
inline const QStringList ReadingCsvColumns{QStringLiteral("time"), QStringLiteral("value"), QStringLiteral("unit")};

// A field as it goes into a line: quoted, with its quotes doubled, when it
// holds a comma, a quote or a line break (a message of several lines). A
// text that a spreadsheet would take for a formula (starting with "=", "+",
// "-", "@", a tab or a carriage return, longer than that one character and
// not a number) gets an apostrophe
// in front, so that a tag or a name typed by anyone is shown, never run.
QString CsvField(const QString &AText);
// The fields, each as CsvField makes it, joined by commas and ended by a line
// feed.
QString CsvLine(const QStringList &AFields);
// The time column of a reading taken at ATime.
QString ReadingTimeText(const QDateTime &ATime);
