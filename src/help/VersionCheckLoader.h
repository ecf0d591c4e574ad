#pragma once

#include <QString>
#include <QUrl>
#include <functional>

class QObject;

// Starts the version check (TVersionChecker) from its module, which is loaded
// on the first call: the network libraries stay out of the program's start.
// AOnNewer is called with the published version when it is newer than
// ACurrentVersion. The checker is returned (deleting it abandons the check);
// nullptr when the module cannot be loaded, which ends the check silently as
// any other failure of it does.
QObject *StartVersionCheck(const QString &ACurrentVersion, const QUrl &AnURL,
                           const std::function<void(const QString &)> &AOnNewer);
