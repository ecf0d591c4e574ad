#pragma once

#include "register/RegisterStore.h"

#include <optional>

// Pushes this computer's queued events to the shared register, in batches
// of ABatch, oldest first. A batch leaves the outbox only after the shared
// register has committed it, and a batch sent again adds nothing there (the
// UUID), so an interruption at any point loses nothing and doubles nothing:
// the next push goes on. Returns how many were pushed; raises ERegister when
// either register fails (what was pushed by then stays pushed).
int PushQueued(TRegisterStore &ALocal, TRegisterStore &AShared, int ABatch = 500);

// The register as the register window and velmorctl history show it: with a
// shared register, its events (every computer's) together with this
// computer's events not yet pushed (marked pending); else this computer's,
// those not yet pushed marked when a shared register is configured but cannot
// be reached. A register that cannot be opened is left out and Problems()
// says why.
class TRegisterView {
public:
    // Opens the registers and pushes what is queued.
    TRegisterView(const QString &ALocalPath, const QString &ASharedUri);

    // What could not be opened or pushed, one message each.
    const QStringList &Problems() const { return FProblems; }
    // Neither register could be opened.
    bool IsEmpty() const { return !FLocal && !FShared; }
    // The shared register is in use (not only configured).
    bool IsShared() const { return FShared != nullptr; }

    QList<TRegisterEvent> Events(const TRegisterFilter &AFilter) const;
    QList<TRegisterDevice> Devices(const QString &AText = QString()) const;
    QString Snapshot(const QString &AUuid, TSnapshotRole ARole) const;
    // The event with that UUID (with its snapshots and checks), from this
    // computer's register or the shared one; none when neither holds it.
    std::optional<TRegisterEvent> Event(const QString &AUuid) const;
    // In both registers. Raises ERegister.
    void RenameTag(const QString &AOldTag, const QString &ANewTag);
    // Pushes the queue; false (with a new problem) when that failed.
    bool Synchronize();

private:
    std::unique_ptr<TRegisterStore> FLocal;
    std::unique_ptr<TRegisterStore> FShared;
    bool FSharedWanted;
    QStringList FProblems;
};

// The events as comma-separated lines: a heading, then one event a line with
// its UUID, the time in UTC and a "pending" column.
QString RegisterEventsCsv(const QList<TRegisterEvent> &AnEvents);
