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
