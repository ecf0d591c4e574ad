/*
 * The folder lies under the user's generic configuration location.
 */
#include "serial/PortLinks.h"

#include <QStandardPaths>

QString PortLinkFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/velmor/ports");
}
