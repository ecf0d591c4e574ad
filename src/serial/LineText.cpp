#include "LineText.h"

#include "Exception.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace {
const char LineCodePage[] = "Windows-1251";

[[noreturn]] void RaiseNoCodePage()
{
    throw Exception(QStringLiteral("The %1 code page is not available").arg(QLatin1String(LineCodePage)));
}
}

QByteArray LineBytes(const QString &AText)
{
    QStringEncoder Encoder(LineCodePage);
    if (!Encoder.isValid())
        RaiseNoCodePage();
    QByteArray Bytes = Encoder(AText);
    if (Encoder.hasError())
        throw Exception(QStringLiteral("\"%1\" holds characters that cannot be sent to the transmitter")
                            .arg(AText));
    return Bytes;
}

QString LineText(const QByteArray &ABytes)
{
    QStringDecoder Decoder(LineCodePage);
    if (!Decoder.isValid())
        RaiseNoCodePage();
    return Decoder(ABytes);
}
