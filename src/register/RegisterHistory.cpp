/*
 * Pushes the local outbox to the shared register and merges both registers for display. With both
 * registers open, queued local events not yet on the server are added to the lists, and lookups
 * try the local register before the shared one.
 */
#include "register/RegisterHistory.h"

#include "model/ReadingCsv.h"

#include <QSet>

int PushQueued(TRegisterStore &ALocal, TRegisterStore &AShared, int ABatch)
{
    int Pushed = 0;
    // The loop ends only when the outbox returns an empty batch; any ERegister propagates
    // uncaught. With 1200 queued and ABatch 500, it pushes 500, 500 and 200, then returns 1200.
    for (;;) {
        const QList<TRegisterEvent> Batch = ALocal.QueuedEvents(ABatch);
        if (Batch.isEmpty())
            return Pushed;
        // Adding before dequeueing means a failure between the two leaves the batch queued, to be
        // sent again.
        AShared.AddPushedEvents(Batch);
        QStringList Uuids;
        for (const TRegisterEvent &Event : Batch)
            Uuids.append(Event.Uuid);
        ALocal.Dequeue(Uuids);
        Pushed += Batch.size();
    }
}

TRegisterView::TRegisterView(const QString &ALocalPath, const QString &ASharedUri)
    : FSharedWanted(!ASharedUri.isEmpty())
{
    // A local register that fails to open is only noted; the shared one is still tried.
    try {
        FLocal = TRegisterStore::OpenLocal(ALocalPath);
    } catch (const ERegister &Error) {
        FProblems.append(Error.Message());
    }
    if (ASharedUri.isEmpty())
        return;
    try {
        FShared = TRegisterStore::OpenShared(ASharedUri);
    } catch (const ERegister &Error) {
        FProblems.append(Error.Message());
        return;
    }
    // Pushing only happens when the shared register opened; a missing local register makes
    // Synchronize return false at once.
    Synchronize();
}

bool TRegisterView::Synchronize()
{
    if (!FLocal || !FShared)
        return false;
    try {
        PushQueued(*FLocal, *FShared);
        return true;
    } catch (const ERegister &Error) {
        FProblems.append(Error.Message());
        return false;
    }
}

QList<TRegisterEvent> TRegisterView::Events(const TRegisterFilter &AFilter) const
{
    if (!FShared) {
        if (!FLocal)
            return {};
        QList<TRegisterEvent> Events = FLocal->Events(AFilter);
        // Pending is marked only when a shared register is configured. Without one, nothing is
        // ever pushed, so no mark is set.
        if (FSharedWanted) {
            QSet<QString> Queued;
            for (const TRegisterEvent &Event : FLocal->QueuedEvents(AFilter))
                Queued.insert(Event.Uuid);
            for (TRegisterEvent &Event : Events)
                Event.Pending = Queued.contains(Event.Uuid);
        }
        return Events;
    }
    QList<TRegisterEvent> Events = FShared->Events(AFilter);
    if (FLocal) {
        // A queued event may have reached the server by a push that was cut
        // off before it left the outbox: show it once.
        QSet<QString> Shown;
        for (const TRegisterEvent &Event : Events)
            Shown.insert(Event.Uuid);
        // Queued events already in the shared list are skipped by UUID, so each appears once.
        for (const TRegisterEvent &Event : FLocal->QueuedEvents(AFilter))
            if (!Shown.contains(Event.Uuid))
                Events.append(Event);
        // Newest first; equal times are ordered by UUID, descending, so the order does not depend
        // on which register listed an event first.
        std::stable_sort(Events.begin(), Events.end(), [](const TRegisterEvent &A, const TRegisterEvent &B) {
            return A.Time != B.Time ? A.Time > B.Time : A.Uuid > B.Uuid;
        });
        // The limit is applied again because appended queued events can exceed what the shared
        // register returned.
        if (AFilter.Limit > 0 && Events.size() > AFilter.Limit)
            Events.resize(AFilter.Limit);
    }
    return Events;
}

QList<TRegisterDevice> TRegisterView::Devices(const QString &AText) const
{
    if (!FShared)
        return FLocal ? FLocal->Devices(AText) : QList<TRegisterDevice>();
    QList<TRegisterDevice> Devices = FShared->Devices(AText);
    if (!FLocal)
        return Devices;
    // Devices only this computer has touched since the last push.
    QMap<QString, TRegisterDevice> ByTag;
    for (const TRegisterDevice &Device : Devices)
        ByTag.insert(Device.Tag, Device);
    // Every queued event is read, unfiltered. AText is checked only for tags the shared list
    // lacks, case-insensitively, and such a device starts with one event seen at the event's time.
    for (const TRegisterEvent &Event : FLocal->QueuedEvents(TRegisterFilter())) {
        const auto Found = ByTag.find(Event.Tag);
        if (Found == ByTag.end()) {
            if (AText.isEmpty() || Event.Tag.contains(AText, Qt::CaseInsensitive))
                ByTag.insert(Event.Tag, {Event.Tag, Event.Time, Event.Time, QString(), QString(), 1});
            continue;
        }
        Found->FirstSeen = std::min(Found->FirstSeen, Event.Time);
        Found->LastSeen = std::max(Found->LastSeen, Event.Time);
        ++Found->EventCount;
    }
    // QMap returns the devices ordered by tag.
    return ByTag.values();
}

QString TRegisterView::Snapshot(const QString &AUuid, TSnapshotRole ARole) const
{
    // An empty local snapshot, or no local register, falls back to the shared one.
    QString Text = FLocal ? FLocal->Snapshot(AUuid, ARole) : QString();
    if (Text.isEmpty() && FShared)
        Text = FShared->Snapshot(AUuid, ARole);
    return Text;
}

std::optional<TRegisterEvent> TRegisterView::Event(const QString &AUuid) const
{
    std::optional<TRegisterEvent> Event = FLocal ? FLocal->Event(AUuid) : std::nullopt;
    if (!Event && FShared)
        Event = FShared->Event(AUuid);
    return Event;
}

void TRegisterView::RenameTag(const QString &AOldTag, const QString &ANewTag)
{
    // The shared register is renamed first; if it raises, the local one is left as it was.
    if (FShared)
        FShared->RenameTag(AOldTag, ANewTag);
    if (FLocal)
        FLocal->RenameTag(AOldTag, ANewTag);
}

QString RegisterEventsCsv(const QList<TRegisterEvent> &AnEvents)
{
    // Seventeen columns, in the order every row below repeats.
    QString Text = CsvLine({QStringLiteral("uuid"), QStringLiteral("time"), QStringLiteral("tag"),
                            QStringLiteral("kind"), QStringLiteral("result"), QStringLiteral("technician"),
                            QStringLiteral("computer_user"), QStringLiteral("program"), QStringLiteral("port"),
                            QStringLiteral("speed"), QStringLiteral("work_file"), QStringLiteral("request_count"),
                            QStringLiteral("duration_ms"), QStringLiteral("readings"), QStringLiteral("failures"),
                            QStringLiteral("message"), QStringLiteral("pending")});
    // Unset counts, as on events that are not polling runs, give an empty cell rather than 0.
    const auto Optional = [](const std::optional<int> &AValue) {
        return AValue ? QString::number(*AValue) : QString();
    };
    for (const TRegisterEvent &Event : AnEvents)
        Text += CsvLine({Event.Uuid, RegisterTimeText(Event.Time), Event.Tag, Event.Kind, Event.Result,
                         Event.Technician, Event.ComputerUser, Event.Program, Event.Port,
                         QString::number(Event.Speed), Event.WorkFile, QString::number(Event.RequestCount),
                         QString::number(Event.DurationMs), Optional(Event.Readings), Optional(Event.Failures),
                         Event.Message, Event.Pending ? QStringLiteral("yes") : QString()});
    return Text;
}
