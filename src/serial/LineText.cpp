#include "LineText.h"

#include "CodePage.h"
#include "Exception.h"
#include "Resources.h"
#include "TextTools.h"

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
