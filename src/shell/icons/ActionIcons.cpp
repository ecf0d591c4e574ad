#include "ActionIcons.h"

#include "Exception.h"

QIcon ActionIcon(int APictureNumber)
{
    if (APictureNumber < 0 || APictureNumber >= ActionIconCount)
        throw Exception(QStringLiteral("There is no tool-bar picture number %1; the pictures are numbered 0 to %2")
                            .arg(APictureNumber)
                            .arg(ActionIconCount - 1));
    return QIcon(QStringLiteral(":/velmor/icons/action%1.svg").arg(APictureNumber, 2, 10, QLatin1Char('0')));
}

QIcon ApplicationIcon()
{
    return QIcon(ApplicationIconPath());
}

QString ApplicationIconPath()
{
    return QStringLiteral(":/velmor/icons/velmor.svg");
}
