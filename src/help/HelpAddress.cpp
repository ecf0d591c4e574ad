#include "help/HelpAddress.h"

QString HelpLocationToAddress(const QString &ALocation, const QString &AHeader)
{
    if (ALocation.startsWith(HelpScheme))
        return AHeader + ALocation.mid(HelpScheme.size());
    return ALocation;
}

QString HelpAddressToLocation(const QString &AnAddress, const QString &AHeader)
{
    if (!AHeader.isEmpty() && AnAddress.startsWith(AHeader))
        return HelpScheme + AnAddress.mid(AHeader.size());
    return AnAddress;
}

QString RestoredHelpAddress(const QString &ALocation, const QString &AHeader)
{
    if (ALocation.startsWith(HelpScheme) || ALocation.startsWith(QLatin1String(VELMOR_WEBSITE)))
        return HelpLocationToAddress(ALocation, AHeader);
    return AHeader + QStringLiteral("index.html");
}
