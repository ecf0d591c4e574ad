/*
 * Looks for a module file first beside the program and then in the installed modules folder under
 * it. It returns the requested function from the first candidate that yields it.
 */
#include "base/ProgramModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibrary>

QFunctionPointer ResolveProgramModule(const QString &AFileName, const char *ASymbol, QString &AnError)
{
    const QDir programDir(QCoreApplication::applicationDirPath());
    const QStringList candidates{
        programDir.filePath(AFileName),
        QDir(programDir.filePath(QStringLiteral(VELMOR_MODULES_INSTALLED))).filePath(AFileName)};
    AnError.clear();
    for (const QString &candidate : candidates) {
        // A missing file is skipped without a reason, so AnError stays empty when neither
        // candidate exists.
        if (!QFile::exists(candidate))
            continue;
        QLibrary module(candidate);
        // Every symbol now, so that a mismatch shows here and not mid-way.
        module.setLoadHints(QLibrary::ResolveAllSymbolsHint);
        if (const QFunctionPointer function = module.resolve(ASymbol))
            return function;
        // Each failed candidate adds a newline and QLibrary's reason before the search goes on.
        AnError += QLatin1Char('\n') + module.errorString();
    }
    return nullptr;
}
