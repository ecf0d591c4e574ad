#include "HelpWindowLoader.h"

#include "Exception.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

namespace {

using TCreateHelpForm = TChildForm *(*)();

// Beside the program when installed there, in the library folder of an
// installation, or where the build put it.
QStringList ModuleCandidates()
{
    const QString name = QStringLiteral(VELMOR_HELP_WINDOW_MODULE);
    const QDir programDir(QCoreApplication::applicationDirPath());
    return {programDir.filePath(name), programDir.filePath(QStringLiteral("../lib/velmor/") + name),
            QDir(QStringLiteral(VELMOR_HELP_WINDOW_BUILD_DIR)).filePath(name)};
}

TCreateHelpForm ModuleFactory()
{
    static TCreateHelpForm factory = nullptr;
    if (factory)
        return factory;
    QString errors;
    for (const QString &candidate : ModuleCandidates()) {
        if (!QFile::exists(candidate))
            continue;
        QLibrary module(candidate);
        // Every symbol now, so that a mismatch shows here and not mid-way.
        module.setLoadHints(QLibrary::ResolveAllSymbolsHint);
        factory = reinterpret_cast<TCreateHelpForm>(module.resolve("CreateHelpForm"));
        if (factory)
            return factory; // the module stays loaded until the program ends
        errors += QLatin1Char('\n') + module.errorString();
    }
    throw Exception(QStringLiteral("The help window cannot be opened: its module %1 is missing or damaged.%2")
                        .arg(QStringLiteral(VELMOR_HELP_WINDOW_MODULE), errors));
}

} // namespace

TChildForm *LoadHelpForm()
{
    return ModuleFactory()();
}
