#pragma once

#include <QByteArray>
#include <QString>

// Texts cross the serial line as Windows-1251 bytes, the transmitter's own
// code page.

// Raises Exception when the text holds a character the code page lacks:
// sending a substitute would make the transmitter act on a different text.
QByteArray LineBytes(const QString &AText);
QString LineText(const QByteArray &ABytes);
