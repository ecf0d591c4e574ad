#pragma once

// The program's start-up, apart from the window: which copy runs first, which
// work file it opens, and the messages that wait for the window.

#include <QLockFile>
#include <QString>
#include <functional>
#include <memory>

class QObject;

// The file a copy of the program locks while it runs; the first copy holds it.
QString InstanceLockFileName();
// The work file remembered from the last run ("Work File"), and remembering one.
QString RememberedWorkFile();
void RememberWorkFile(const QString &AFileName);

// The lock the first copy of the program holds while it runs. Only the first
// copy opens the remembered work file and remembers one at its end, so that a
// second copy's file (mostly none) does not replace it for the next start.
class TInstanceLock {
public:
    // Takes the lock unless another running copy holds it; a lock left by a
    // copy that crashed is stale and taken over. Answers FirstCopy().
    bool Acquire(const QString &AFileName = InstanceLockFileName());
    bool FirstCopy() const { return FLock != nullptr; }

private:
    std::unique_ptr<QLockFile> FLock;
};

// The work file the start-up opens: one named on the command line in any
// copy; else, in the first copy, the remembered one. A remembered file that
// was moved or deleted since is not opened; Gone names it so the technician
// can be told why the work is not there.
struct TStartFile {
    QString FileName;
    QString Gone;
};
TStartFile ChooseStartFile(const QString &ACommandLineFile, bool AFirstCopy, const QString &ARemembered);

// Messages of the start-up wait until the window is on the screen, so that
// they stand above it and are worded in the language the work file selects:
// each is shown from the event loop, after the start-up's own work.
class TDeferredMessages {
public:
    explicit TDeferredMessages(QObject *AContext) : FContext(AContext) {}
    void Post(std::function<void()> AShow) const;
    // The error being handled, shown through the program's error report.
    void PostCurrentException() const;

private:
    QObject *FContext;
};
