#include "help/VersionCheckModule.h"

#include "help/VersionChecker.h"

extern "C" Q_DECL_EXPORT QObject *CreateVersionChecker(const QString &ACurrentVersion, const QUrl &AnURL,
                                                       const std::function<void(const QString &)> &AOnNewer)
{
    auto *checker = new TVersionChecker(ACurrentVersion, AnURL);
    QObject::connect(checker, &TVersionChecker::NewerVersion, checker, AOnNewer);
    return checker;
}

// The module's function has the type the loader casts it to.
static_assert(std::is_same_v<decltype(&CreateVersionChecker), TCreateVersionChecker>);
