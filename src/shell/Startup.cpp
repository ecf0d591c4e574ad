/*
 * Carries out the start-up decisions declared beside it. The lock file lives in the runtime
 * folder, and the remembered work file is kept in the start-up settings. The instance lock tells
 * the first copy from the others, and ChooseStartFile turns the command line, that answer and the
 * remembered name into the file to open. Messages are posted to the event loop so that they are
 * shown only after the start-up has returned to it.
 */
#include "shell/Startup.h"

#include "shell/Application.h"
#include "settings/ProgramSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <QStandardPaths>

QString InstanceLockFileName()
{
    QString Folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // Some systems have no runtime folder, so the lock goes into the temporary folder instead.
    if (Folder.isEmpty())
        Folder = QDir::tempPath();
    return QDir(Folder).filePath(QStringLiteral("velmor.lock"));
}

QString RememberedWorkFile()
{
    return StartupSettings::WorkFile.Load();
}

void RememberWorkFile(const QString &AFileName)
{
    StartupSettings::WorkFile.Save(AFileName);
}

bool TInstanceLock::Acquire(const QString &AFileName)
{
    auto Lock = std::make_unique<QLockFile>(AFileName);
    // A stale time of 0 keeps a long-running first copy's lock from counting as stale by age
    // alone; removeStaleLockFile below then only takes over a lock whose holder is gone.
    Lock->setStaleLockTime(0);
    // Neither attempt waits: another copy that holds the lock makes this one a second copy at
    // once.
    if (Lock->tryLock(0) || (Lock->removeStaleLockFile() && Lock->tryLock(0)))
        FLock = std::move(Lock);
    else
        FLock.reset();
    return FirstCopy();
}

TStartFile ChooseStartFile(const QString &ACommandLineFile, bool AFirstCopy, const QString &ARemembered)
{
    if (!ACommandLineFile.isEmpty())
        return {ACommandLineFile, {}};
    // A second copy never falls back to the remembered file.
    if (!AFirstCopy || ARemembered.isEmpty())
        return {};
    if (!QFileInfo(ARemembered).isFile())
        return {{}, QDir::toNativeSeparators(ARemembered)};
    return {ARemembered, {}};
}

void TDeferredMessages::Post(std::function<void()> AShow) const
{
    // Queued, so AShow runs from the event loop once the start-up's own work has returned to it.
    QMetaObject::invokeMethod(FContext, std::move(AShow), Qt::QueuedConnection);
}

void TDeferredMessages::PostCurrentException() const
{
    // The exception is captured now, while it is being handled; the lambda runs later, outside any
    // handler.
    Post([Error = std::current_exception()] { TApplication::ShowException(Error); });
}
