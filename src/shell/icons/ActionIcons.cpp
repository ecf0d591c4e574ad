#include "ActionIcons.h"

#include "Exception.h"

#include <QCoreApplication>
#include <array>

QIcon ActionIcon(int APictureNumber)
{
    if (APictureNumber < 0 || APictureNumber >= ActionIconCount)
        throw Exception(QStringLiteral("There is no tool-bar picture number %1; the pictures are numbered 0 to %2")
                            .arg(APictureNumber)
                            .arg(ActionIconCount - 1));
    // One icon per picture for the whole run: every new icon renders its
    // pixmaps again into the global pixmap cache under keys of its own, so a
    // window opened and closed again and again would fill that cache.
    static std::array<QIcon, ActionIconCount> Icons;
    static const bool Released = [] {
        qAddPostRoutine([] { Icons.fill(QIcon()); }); // before the application's display goes
        return true;
    }();
    Q_UNUSED(Released);
    QIcon &Icon = Icons[size_t(APictureNumber)];
    if (Icon.isNull())
        Icon = QIcon(QStringLiteral(":/velmor/icons/action%1.svg").arg(APictureNumber, 2, 10, QLatin1Char('0')));
    return Icon;
}

QIcon ApplicationIcon()
{
    return QIcon(ApplicationIconPath());
}

QString ApplicationIconPath()
{
    return QStringLiteral(":/velmor/icons/velmor.svg");
}
