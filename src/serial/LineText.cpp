/*
 * Converts texts to and from the line's Windows-1251 bytes, and refuses to send a text the code
 * page cannot hold.
 */
#include "serial/LineText.h"

#include "base/CodePage.h"
#include "base/Exception.h"
#include "l10n/Resources.h"
#include "model/TextTools.h"

QByteArray LineBytes(const QString &AText)
{
    const std::optional<QByteArray> Bytes = ToWindows1251(AText);
    if (!Bytes)
        throw Exception(FormatText(SerialPort_UnsendableStr, {QuotedValue(AText)}));
    return *Bytes;
}

QString LineText(const QByteArray &ABytes)
{
    return FromWindows1251(ABytes);
}
