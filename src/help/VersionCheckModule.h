#pragma once

#include <QString>
#include <QUrl>
#include <functional>

class QObject;

// What the version check module exports as "CreateVersionChecker": a
// TVersionChecker started at once, calling AOnNewer when it finds a newer
// version.
using TCreateVersionChecker = QObject *(*)(const QString &ACurrentVersion, const QUrl &AnURL,
                                           const std::function<void(const QString &)> &AOnNewer);
