#pragma once

#include "register/RegisterEvent.h"

#include <QList>
#include <QSqlDatabase>
#include <memory>
#include <optional>

// A device as the register knows it.
struct TRegisterDevice {
    QString Tag;
    QDateTime FirstSeen;
    QDateTime LastSeen;
    QString Location;
    QString Notes;
    int EventCount = 0;
};

// Which events to read: all by default, newest first.
struct TRegisterFilter {
    QString Tag;      // one device's
    QDateTime Since;  // from this time on
    QString Text;     // the tag, kind, result, technician or message contains it
    int Limit = 0;    // at most this many, 0 for all
    bool OldestFirst = false;
};

// Which snapshot of an event.
enum class TSnapshotRole { AsFound, AsLeft };

// One register database: this computer's SQLite file or a plant's
// PostgreSQL database, with the same tables. The tables are created or
// migrated when it opens. Not shared between threads: each thread opens its
// own. Every failure raises ERegister with a message naming the register.
class TRegisterStore {
public:
    // The SQLite register at APath (its folder is created). A locked,
    // read-only, corrupt or newer database raises and is left as it is; a
    // read-only one opens for reading when its tables are current.
    static std::unique_ptr<TRegisterStore> OpenLocal(const QString &APath);
    // The PostgreSQL register at AUri (see ParsePostgresUri).
    static std::unique_ptr<TRegisterStore> OpenShared(const QString &AUri);
    ~TRegisterStore();

    // The path, or the URI without its password.
    const QString &Name() const { return FName; }
    bool IsShared() const;
    QSqlDatabase &Database() { return FDatabase; }

    // Records AnEvent with its snapshots and its device in one transaction;
    // with AQueue it also waits in the outbox for the shared register. An
    // event already there (same UUID) is left as it is.
    void AddEvent(const TRegisterEvent &AnEvent, bool AQueue);
    // Adds events pushed from another register in one transaction; those
    // already here are skipped, so a repeated push doubles nothing.
    void AddPushedEvents(const QList<TRegisterEvent> &AnEvents);

    QList<TRegisterEvent> Events(const TRegisterFilter &AFilter) const;
    // Devices whose tag, location or notes contain AText (all for none), by tag.
    QList<TRegisterDevice> Devices(const QString &AText = QString()) const;
    QString Snapshot(const QString &AUuid, TSnapshotRole ARole) const;
    // The event with that UUID, its snapshots and checks filled in; none
    // when there is no such event.
    std::optional<TRegisterEvent> Event(const QString &AUuid) const;
    // The checks recorded with an event, in the order they were recorded.
    QList<TRegisterCheck> Checks(const QString &AUuid) const;

    // Gives every event of AOldTag the tag ANewTag; when that device exists
    // the two become one (first and last seen spanning both).
    void RenameTag(const QString &AOldTag, const QString &ANewTag);
    void SetDeviceNotes(const QString &ATag, const QString &ALocation, const QString &ANotes);

    // The outbox: the oldest AMax queued events with their snapshots.
    QList<TRegisterEvent> QueuedEvents(int AMax) const;
    QList<TRegisterEvent> QueuedEvents(const TRegisterFilter &AFilter) const;
    int QueuedCount() const;
    void Dequeue(const QStringList &AUuids);

private:
    TRegisterStore(const QString &ADriver, const QString &AName);
    void Migrate();
    QList<TRegisterEvent> ReadEvents(const QString &ACondition, const TRegisterFilter &AFilter,
                                     const QVariantList &AConditionValues = {}) const;
    void InsertEvents(const QList<TRegisterEvent> &AnEvents);
    void TouchDevice(const QString &ATag, const QString &AFirst, const QString &ALast);
    // Rows of tag, first and last seen; each tag once.
    void TouchDevices(const QList<QVariantList> &ASpans);

    QString FName;
    QString FConnection;
    mutable QSqlDatabase FDatabase;
};
