/*
 * Resolves CreateVersionChecker from the version check module and starts a checker with it; when
 * resolution fails, the error text is dropped and nullptr is returned.
 */
#include "help/VersionCheckLoader.h"

#include "base/ProgramModule.h"
#include "help/VersionCheckModule.h"

QObject *StartVersionCheck(const QString &ACurrentVersion, const QUrl &AnURL,
                           const std::function<void(const QString &)> &AOnNewer)
{
    QString error;
    const auto create = reinterpret_cast<TCreateVersionChecker>(
        ResolveProgramModule(QStringLiteral(VELMOR_VERSION_CHECK_MODULE), "CreateVersionChecker", error));
    return create ? create(ACurrentVersion, AnURL, AOnNewer) : nullptr;
}
