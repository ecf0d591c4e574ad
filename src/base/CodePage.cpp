/*
 * Converts text to and from the Windows-1251 code page with Qt's string converters. Both
 * directions raise Exception when Qt has no converter for that name, and encoding gives no result
 * when a character cannot be encoded.
 */
#include "base/CodePage.h"

#include "base/Exception.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace {
const char Windows1251[] = "Windows-1251";

void CheckAvailable(const QStringConverter &AConverter)
{
    if (!AConverter.isValid())
        throw Exception(QStringLiteral("The %1 code page is not available").arg(QLatin1String(Windows1251)));
}
} // namespace

std::optional<QByteArray> ToWindows1251(const QString &AText)
{
    QStringEncoder Encoder(Windows1251);
    CheckAvailable(Encoder);
    QByteArray Bytes = Encoder(AText);
    // hasError is set when a character of AText has no Windows-1251 byte, and then the partial
    // bytes are dropped.
    if (Encoder.hasError())
        return std::nullopt;
    return Bytes;
}

QString FromWindows1251(const QByteArray &ABytes)
{
    QStringDecoder Decoder(Windows1251);
    CheckAvailable(Decoder);
    return Decoder(ABytes);
}
