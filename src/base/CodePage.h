#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Windows-1251, the Cyrillic single-byte code page of the transmitter's line
// and of the work files older installations read. Both raise Exception when
// the system lacks the code page.

// AText in Windows-1251; none when a character has no place in it.
std::optional<QByteArray> ToWindows1251(const QString &AText);
QString FromWindows1251(const QByteArray &ABytes);
