#pragma once

#include <QString>
#include <QStringList>

// Fills a catalogue text: each "%s" or "%d" takes the next argument in turn,
// "%%" is a percent sign. The catalogue's texts are written in this form in
// both languages, with their arguments in the same order.
QString FormatText(const QString &AFormat, const QStringList &AArguments);

// AText without blanks and control characters at either end: how values are
// taken from work-file lines and from the transmitter's answers.
QString TrimBlanks(const QString &AText);

// A value as messages quote it: whole when short, else its first characters
// and "…", so that a huge value makes no huge message (which a message box
// would take seconds to lay out).
QString QuotedValue(const QString &AValue);

// AText fit for a terminal: control characters (escape sequences, line
// breaks, the C1 range) written as "<1B>", so that a name from a file can
// neither drive the terminal nor fake a line of a table.
QString VisibleControls(const QString &AText);

// A catalogue caption without its accelerator mark ("&Low Limit").
QString PlainCaption(const QString &ACaption);
