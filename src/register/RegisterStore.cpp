/*
 * Stores operation events in a register: a SQLite file on this computer (OpenLocal) or a
 * PostgreSQL database (OpenShared). Both openers migrate the schema before handing the store out.
 * Each write runs inside a TRegisterTransaction, so an event lands together with its snapshots,
 * checks, device span and outbox entry, or none of these lands. Every insert uses ON CONFLICT, so
 * writing the same event twice leaves one copy. Reads add the filter to a fixed condition and map
 * each row back through EventFromRow. The outbox lists events not yet pushed: QueuedEvents reads
 * them in full and Dequeue removes them.
 */
#include "register/RegisterStore.h"

#include "register/RegisterLocation.h"
#include "register/RegisterSchema.h"
#include "register/RegisterSql.h"
#include "l10n/Resources.h"
#include "model/TextTools.h"

#include <QAtomicInt>
#include <QHash>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace {

// Qt keys connections by name, so each store gets its own "velmor-register-N"; the atomic counter
// keeps names distinct when stores are opened on several threads.
QAtomicInt ConnectionCount;

// The column order that EventValues binds and EventFromRow reads by index; all three must change
// together.
const QString EventColumns = QStringLiteral(
    "uuid, time, tag, kind, result, message, technician, computer_user, program, port, speed, work_file,"
    " request_count, duration_ms, readings, failures, ambient");

QString RoleName(TSnapshotRole ARole)
{
    // Any role other than AsFound is stored as "as-left".
    return ARole == TSnapshotRole::AsFound ? QStringLiteral("as-found") : QStringLiteral("as-left");
}

QVariant OptionalInt(const std::optional<int> &AValue)
{
    // A typed null int is bound as SQL NULL and takes Run's non-text branch, so an absent value is
    // not stored as an empty text.
    return AValue ? QVariant(*AValue) : QVariant(QMetaType::fromType<int>());
}

QVariantList EventValues(const TRegisterEvent &AnEvent)
{
    // 17 values, in the order of EventColumns.
    return {AnEvent.Uuid,       RegisterTimeText(AnEvent.Time), AnEvent.Tag,         AnEvent.Kind,
            AnEvent.Result,     AnEvent.Message,                AnEvent.Technician,  AnEvent.ComputerUser,
            AnEvent.Program,    AnEvent.Port,                   AnEvent.Speed,       AnEvent.WorkFile,
            AnEvent.RequestCount, AnEvent.DurationMs,           OptionalInt(AnEvent.Readings),
            OptionalInt(AnEvent.Failures), AnEvent.Ambient};
}

// One row in the order of EventColumns.
TRegisterEvent EventFromRow(const QSqlQuery &ARow)
{
    TRegisterEvent Event;
    Event.Uuid = ARow.value(0).toString();
    Event.Time = RegisterTimeFromText(ARow.value(1).toString());
    Event.Tag = ARow.value(2).toString();
    Event.Kind = ARow.value(3).toString();
    Event.Result = ARow.value(4).toString();
    Event.Message = ARow.value(5).toString();
    Event.Technician = ARow.value(6).toString();
    Event.ComputerUser = ARow.value(7).toString();
    Event.Program = ARow.value(8).toString();
    Event.Port = ARow.value(9).toString();
    Event.Speed = ARow.value(10).toInt();
    Event.WorkFile = ARow.value(11).toString();
    Event.RequestCount = ARow.value(12).toInt();
    Event.DurationMs = ARow.value(13).toLongLong();
    // isNull tells a stored NULL from 0, so an event without readings reads back with an empty
    // optional, not 0.
    if (!ARow.isNull(14))
        Event.Readings = ARow.value(14).toInt();
    if (!ARow.isNull(15))
        Event.Failures = ARow.value(15).toInt();
    Event.Ambient = ARow.value(16).toString();
    return Event;
}

// Rows go in by the many, one statement per chunk: on a server that saves
// a round trip per row. A chunk stays within the fewest bound values any of
// the databases takes (SQLite before 3.32: 999).
void InsertRows(QSqlDatabase &ADatabase, const QString &AName, const QString &AHead, const QString &ATail,
                const QList<QVariantList> &ARows)
{
    // Without this, ARows.first() would be read on an empty list.
    if (ARows.isEmpty())
        return;
    constexpr qsizetype MaxBoundValues = 999;
    // Every row is taken to have as many values as the first.
    const qsizetype Columns = ARows.first().size();
    // Events have 17 columns, so 999 / 17 = 58 rows (986 values) go per statement; snapshots and
    // devices have 3, so 333 rows.
    const qsizetype PerStatement = MaxBoundValues / Columns;
    // For 3 columns: "(?, ?, ?)".
    const QString Row = QLatin1Char('(') + QStringLiteral("?, ").repeated(Columns - 1) + QStringLiteral("?)");
    for (qsizetype First = 0; First < ARows.size(); First += PerStatement) {
        const qsizetype Count = std::min(PerStatement, ARows.size() - First);
        QVariantList Values;
        Values.reserve(Count * Columns);
        for (qsizetype Index = First; Index < First + Count; ++Index)
            Values += ARows.at(Index);
        // Head, then "(?, ?, ?), (?, ?, ?)" for two rows, then the ON CONFLICT tail.
        Run(ADatabase, AName, AHead + QStringList(Count, Row).join(QStringLiteral(", ")) + ATail, Values);
    }
}

// "%text%" for LIKE, with the pattern characters in the text taken literally.
QString LikePattern(const QString &AText)
{
    QString Escaped = AText;
    // Backslashes are doubled first, or the escapes added for "%" and "_" would be escaped again:
    // "50%_a" becomes "%50\%\_a%".
    Escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('%'), QStringLiteral("\\%"))
        .replace(QLatin1Char('_'), QStringLiteral("\\_"));
    // Lowercased because the queries compare with LOWER(column).
    return QLatin1Char('%') + Escaped.toLower() + QLatin1Char('%');
}

} // namespace

TRegisterStore::TRegisterStore(const QString &ADriver, const QString &AName)
    : FName(AName), FConnection(QStringLiteral("velmor-register-%1").arg(ConnectionCount.fetchAndAddRelaxed(1)))
{
    FDatabase = QSqlDatabase::addDatabase(ADriver, FConnection);
    // addDatabase returns an invalid handle when Qt has no plugin for the driver.
    if (!FDatabase.isValid())
        throw ERegister(FormatText(Register_CannotUseStr, {FName, FormatText(Register_NoDriverStr, {ADriver})}));
}

TRegisterStore::~TRegisterStore()
{
    FDatabase.close();
    // The member handle is dropped before removeDatabase, which expects no handle to be left on
    // the connection.
    FDatabase = QSqlDatabase();
    QSqlDatabase::removeDatabase(FConnection);
}

std::unique_ptr<TRegisterStore> TRegisterStore::OpenLocal(const QString &APath)
{
    // Built first, so a missing driver is reported before any folder is created.
    std::unique_ptr<TRegisterStore> Store(new TRegisterStore(QStringLiteral("QSQLITE"), APath));
    // The register's folder may not exist yet on a new computer.
    if (!QDir().mkpath(QFileInfo(APath).absolutePath()))
        throw ERegister(FormatText(Register_CannotUseStr, {APath, Register_NoFolderStr}));
    Store->FDatabase.setDatabaseName(APath);
    // Readers never wait for a writer in WAL mode; writers wait for each
    // other this long.
    Store->FDatabase.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!Store->FDatabase.open())
        throw ERegister(FormatText(Register_CannotUseStr, {APath, Store->FDatabase.lastError().text()}));
    // Only a database found to be a register of ours (or empty) is touched.
    Store->Migrate();
    // A committed transaction survives the process being killed at any
    // moment (WAL with NORMAL syncing loses nothing but to a power cut).
    // On a read-only file these fail quietly: it is read as it is.
    QSqlQuery(QStringLiteral("PRAGMA journal_mode=WAL"), Store->FDatabase);
    QSqlQuery(QStringLiteral("PRAGMA synchronous=NORMAL"), Store->FDatabase);
    return Store;
}

std::unique_ptr<TRegisterStore> TRegisterStore::OpenShared(const QString &AUri)
{
    // Parsing first raises for a text that is not such a URI, before a connection is set up.
    const TPostgresAddress Address = ParsePostgresUri(AUri);
    // The store's name, used in every message, is the URI with its password masked.
    std::unique_ptr<TRegisterStore> Store(new TRegisterStore(QStringLiteral("QPSQL"), RedactedUri(AUri)));
    QSqlDatabase &Database = Store->FDatabase;
    Database.setHostName(Address.Host);
    // Without a port the driver's default stays.
    if (Address.Port > 0)
        Database.setPort(Address.Port);
    Database.setDatabaseName(Address.Database);
    Database.setUserName(Address.User);
    Database.setPassword(Address.Password);
    // The "name=value;name=value" pairs collected from the URI's other parameters.
    Database.setConnectOptions(Address.Options);
    if (!Database.open()) {
        const QSqlError Error = Database.lastError();
        // A separate message from the one for a register that cannot be used, since the events
        // then wait on this computer.
        throw ERegister(FormatText(Register_CannotReachStr, {Store->FName, Error.databaseText().trimmed()}));
    }
    // Server messages below warning level are not sent to the client.
    QSqlQuery(QStringLiteral("SET client_min_messages TO WARNING"), Database);
    Store->Migrate();
    return Store;
}

void TRegisterStore::Migrate()
{
    // Always to the newest version this program knows.
    MigrateRegister(FDatabase, FName);
}

bool TRegisterStore::IsShared() const
{
    return FDatabase.driverName() == QLatin1StringView("QPSQL");
}

void TRegisterStore::InsertEvents(const QList<TRegisterEvent> &AnEvents)
{
    QList<QVariantList> Events;
    QList<QVariantList> Snapshots;
    for (const TRegisterEvent &Event : AnEvents) {
        Events.append(EventValues(Event));
        // Pointers to the texts, so the loop does not copy them. An empty snapshot gets no row;
        // Snapshot() then returns an empty text.
        for (const auto &[Role, Text] : {std::pair(TSnapshotRole::AsFound, &Event.AsFound),
                                         std::pair(TSnapshotRole::AsLeft, &Event.AsLeft)})
            if (!Text->isEmpty())
                Snapshots.append({Event.Uuid, RoleName(Role), *Text});
    }
    // ON CONFLICT makes a second insert of a known UUID do nothing, so an event pushed again is
    // not doubled.
    InsertRows(FDatabase, FName, QStringLiteral("INSERT INTO events (") + EventColumns + QStringLiteral(") VALUES "),
               QStringLiteral(" ON CONFLICT (uuid) DO NOTHING"), Events);
    InsertRows(FDatabase, FName, QStringLiteral("INSERT INTO snapshots (event_uuid, role, text) VALUES "),
               QStringLiteral(" ON CONFLICT (event_uuid, role) DO NOTHING"), Snapshots);
    // Checks and their points go in one statement per row.
    for (const TRegisterEvent &Event : AnEvents)
        for (const TRegisterCheck &Check : Event.Checks) {
            Run(FDatabase, FName,
                QStringLiteral("INSERT INTO checks (event_uuid, run, range_low, range_high, unit, tolerance)"
                               " VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (event_uuid, run) DO NOTHING"),
                {Event.Uuid, Check.Run, Check.Low, Check.High, Check.Unit, Check.Tolerance});
            for (qsizetype i = 0; i < Check.Points.size(); ++i) {
                const TRegisterCheckPoint &Point = Check.Points.at(i);
                Run(FDatabase, FName,
                    QStringLiteral("INSERT INTO check_points (event_uuid, run, position, point, expected, reading, verdict)"
                                   " VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT (event_uuid, run, position) DO NOTHING"),
                    {Event.Uuid, Check.Run, int(i), Point.Point, Point.Expected,
                     Point.Reading ? QVariant(*Point.Reading) : QVariant(QMetaType::fromType<double>()), Point.Verdict});
            }
        }
}

void TRegisterStore::TouchDevice(const QString &ATag, const QString &AFirst, const QString &ALast)
{
    TouchDevices({{ATag, AFirst, ALast}});
}

void TRegisterStore::TouchDevices(const QList<QVariantList> &ASpans)
{
    // Each entry is {tag, first, last}. A known tag has its span widened: a stored span A..C
    // meeting B..D keeps whichever first is smaller and whichever last is larger, giving A..D when
    // A < B.
    InsertRows(FDatabase, FName, QStringLiteral("INSERT INTO devices (tag, first_seen, last_seen) VALUES "),
        QStringLiteral(
            " ON CONFLICT (tag) DO UPDATE SET"
            " first_seen = CASE WHEN excluded.first_seen < devices.first_seen"
            " THEN excluded.first_seen ELSE devices.first_seen END,"
            " last_seen = CASE WHEN excluded.last_seen > devices.last_seen"
            " THEN excluded.last_seen ELSE devices.last_seen END"),
        ASpans);
}

void TRegisterStore::AddEvent(const TRegisterEvent &AnEvent, bool AQueue)
{
    // Event, snapshots, checks, device and outbox entry commit together, so an event is never
    // stored without its outbox row when AQueue is set.
    TRegisterTransaction Transaction(FDatabase, FName);
    InsertEvents({AnEvent});
    const QString Time = RegisterTimeText(AnEvent.Time);
    // A single event spans one instant on its device.
    TouchDevice(AnEvent.Tag, Time, Time);
    if (AQueue)
        Run(FDatabase, FName, QStringLiteral("INSERT INTO outbox (uuid) VALUES (?) ON CONFLICT (uuid) DO NOTHING"),
            {AnEvent.Uuid});
    Transaction.Commit();
}

void TRegisterStore::AddPushedEvents(const QList<TRegisterEvent> &AnEvents)
{
    TRegisterTransaction Transaction(FDatabase, FName);
    // One device row per tag and push, spanning its events.
    InsertEvents(AnEvents);
    // Events are grouped by tag so each tag appears once in the device upsert: PostgreSQL refuses
    // an ON CONFLICT DO UPDATE that would update the same row twice in one statement.
    QMap<QString, std::pair<QString, QString>> Spans;
    for (const TRegisterEvent &Event : AnEvents) {
        const QString Time = RegisterTimeText(Event.Time);
        auto Span = Spans.find(Event.Tag);
        if (Span == Spans.end())
            Spans.insert(Event.Tag, {Time, Time});
        else
            *Span = {std::min(Span->first, Time), std::max(Span->second, Time)};
    }
    QList<QVariantList> Devices;
    for (auto Span = Spans.cbegin(); Span != Spans.cend(); ++Span)
        Devices.append({Span.key(), Span->first, Span->second});
    TouchDevices(Devices);
    Transaction.Commit();
}

QList<TRegisterEvent> TRegisterStore::ReadEvents(const QString &ACondition, const TRegisterFilter &AFilter,
                                                 const QVariantList &AConditionValues) const
{
    // ACondition is SQL written inside this class; every value, including its own, is bound.
    QString Statement = QStringLiteral("SELECT ") + EventColumns + QStringLiteral(" FROM events WHERE ") + ACondition;
    QVariantList Values = AConditionValues;
    if (!AFilter.Tag.isEmpty()) {
        Statement += QStringLiteral(" AND tag = ?");
        Values.append(AFilter.Tag);
    }
    if (AFilter.Since.isValid()) {
        Statement += QStringLiteral(" AND time >= ?");
        Values.append(RegisterTimeText(AFilter.Since));
    }
    if (!AFilter.Text.isEmpty()) {
        Statement += QStringLiteral(" AND (");
        const QLatin1StringView Columns[] = {QLatin1StringView("tag"), QLatin1StringView("kind"),
                                             QLatin1StringView("result"), QLatin1StringView("technician"),
                                             QLatin1StringView("message")};
        for (const QLatin1StringView Column : Columns) {
            // Puts " OR " between the column tests but not before the first.
            if (Column != Columns[0])
                Statement += QStringLiteral(" OR ");
            // Each of the five tests gets its own bound copy of the pattern.
            Statement += QStringLiteral("LOWER(%1) LIKE ? ESCAPE '\\'").arg(Column);
            Values.append(LikePattern(AFilter.Text));
        }
        Statement += QLatin1Char(')');
    }
    // The UUID breaks ties between equal times, so the order is the same on every read.
    Statement += AFilter.OldestFirst ? QStringLiteral(" ORDER BY time, uuid") : QStringLiteral(" ORDER BY time DESC, uuid DESC");
    // A limit of 0 or less reads every matching row.
    if (AFilter.Limit > 0) {
        Statement += QStringLiteral(" LIMIT ?");
        Values.append(AFilter.Limit);
    }
    QSqlQuery Query = Run(FDatabase, FName, Statement, Values);
    QList<TRegisterEvent> Events;
    while (Query.next())
        Events.append(EventFromRow(Query));
    return Events;
}

QList<TRegisterEvent> TRegisterStore::Events(const TRegisterFilter &AFilter) const
{
    return ReadEvents(QStringLiteral("1 = 1"), AFilter);
}

QList<TRegisterDevice> TRegisterStore::Devices(const QString &AText) const
{
    QString Statement = QStringLiteral(
        "SELECT tag, first_seen, last_seen, location, notes,"
        " (SELECT COUNT(*) FROM events WHERE events.tag = devices.tag) FROM devices");
    QVariantList Values;
    if (!AText.isEmpty()) {
        Statement += QStringLiteral(" WHERE LOWER(tag) LIKE ? ESCAPE '\\' OR LOWER(location) LIKE ? ESCAPE '\\'"
                                    " OR LOWER(notes) LIKE ? ESCAPE '\\'");
        // One pattern for each of the three tested columns.
        Values = {LikePattern(AText), LikePattern(AText), LikePattern(AText)};
    }
    Statement += QStringLiteral(" ORDER BY tag");
    QSqlQuery Query = Run(FDatabase, FName, Statement, Values);
    QList<TRegisterDevice> Devices;
    while (Query.next())
        Devices.append({Query.value(0).toString(), RegisterTimeFromText(Query.value(1).toString()),
                        RegisterTimeFromText(Query.value(2).toString()), Query.value(3).toString(),
                        Query.value(4).toString(), Query.value(5).toInt()});
    return Devices;
}

QString TRegisterStore::Snapshot(const QString &AUuid, TSnapshotRole ARole) const
{
    QSqlQuery Query = Run(FDatabase, FName, QStringLiteral("SELECT text FROM snapshots WHERE event_uuid = ? AND role = ?"),
                          {AUuid, RoleName(ARole)});
    // An empty text when none is stored, which includes a snapshot that was empty when written.
    return Query.next() ? Query.value(0).toString() : QString();
}

std::optional<TRegisterEvent> TRegisterStore::Event(const QString &AUuid) const
{
    // The default filter adds nothing to the condition; an empty result means no event has this
    // UUID.
    const QList<TRegisterEvent> Events = ReadEvents(QStringLiteral("uuid = ?"), TRegisterFilter(), {AUuid});
    if (Events.isEmpty())
        return std::nullopt;
    TRegisterEvent Event = Events.first();
    Event.AsFound = Snapshot(AUuid, TSnapshotRole::AsFound);
    Event.AsLeft = Snapshot(AUuid, TSnapshotRole::AsLeft);
    Event.Checks = Checks(AUuid);
    return Event;
}

QList<TRegisterCheck> TRegisterStore::Checks(const QString &AUuid) const
{
    QList<TRegisterCheck> Result;
    // The runs in the order a certificate shows them.
    QSqlQuery Query = Run(FDatabase, FName,
                          QStringLiteral("SELECT run, range_low, range_high, unit, tolerance FROM checks"
                                         " WHERE event_uuid = ? ORDER BY CASE run WHEN 'as-found' THEN 0"
                                         " WHEN 'as-left' THEN 1 ELSE 2 END, run"),
                          {AUuid});
    while (Query.next())
        Result.append({Query.value(0).toString(), Query.value(1).toDouble(), Query.value(2).toDouble(),
                       Query.value(3).toString(), Query.value(4).toDouble(), {}});
    for (TRegisterCheck &Check : Result) {
        QSqlQuery Points = Run(FDatabase, FName,
                               QStringLiteral("SELECT point, expected, reading, verdict FROM check_points"
                                              " WHERE event_uuid = ? AND run = ? ORDER BY position"),
                               {AUuid, Check.Run});
        while (Points.next())
            Check.Points.append({Points.value(0).toDouble(), Points.value(1).toDouble(),
                                 Points.value(2).isNull() ? std::nullopt : std::optional(Points.value(2).toDouble()),
                                 Points.value(3).toString()});
    }
    return Result;
}

void TRegisterStore::RenameTag(const QString &AOldTag, const QString &ANewTag)
{
    // Renaming to the same tag or to a blank one does nothing.
    if (AOldTag == ANewTag || ANewTag.trimmed().isEmpty())
        return;
    TRegisterTransaction Transaction(FDatabase, FName);
    QSqlQuery Old = Run(FDatabase, FName,
                        QStringLiteral("SELECT first_seen, last_seen, location, notes FROM devices WHERE tag = ?"),
                        {AOldTag});
    // When the old tag has no device row, nothing changes, its events included.
    if (Old.next()) {
        const QVariantList Row{Old.value(0), Old.value(1), Old.value(2), Old.value(3)};
        // The old row's values are copied out and the query finished before the updates run on the
        // same connection.
        Old.finish();
        Run(FDatabase, FName, QStringLiteral("UPDATE events SET tag = ? WHERE tag = ?"), {ANewTag, AOldTag});
        Run(FDatabase, FName, QStringLiteral("DELETE FROM devices WHERE tag = ?"), {AOldTag});
        // The upsert either creates the new device with the old span or, when the new tag exists,
        // merges the two spans.
        TouchDevice(ANewTag, Row.at(0).toString(), Row.at(1).toString());
        // The merged device keeps its own notes; a renamed one takes the old.
        Run(FDatabase, FName,
            QStringLiteral("UPDATE devices SET location = ?, notes = ? WHERE tag = ? AND location = '' AND notes = ''"),
            {Row.at(2), Row.at(3), ANewTag});
    }
    Transaction.Commit();
}

void TRegisterStore::SetDeviceNotes(const QString &ATag, const QString &ALocation, const QString &ANotes)
{
    // A tag without a device row changes nothing and raises nothing.
    Run(FDatabase, FName, QStringLiteral("UPDATE devices SET location = ?, notes = ? WHERE tag = ?"),
        {ALocation, ANotes, ATag});
}

QList<TRegisterEvent> TRegisterStore::QueuedEvents(int AMax) const
{
    TRegisterFilter Filter;
    Filter.Limit = AMax;
    // Oldest first, so that an interrupted push has sent the oldest.
    Filter.OldestFirst = true;
    QList<TRegisterEvent> Events = QueuedEvents(Filter);
    // The snapshots of the whole batch in one query.
    QHash<QString, TRegisterEvent *> ByUuid;
    QVariantList Uuids;
    for (TRegisterEvent &Event : Events) {
        ByUuid.insert(Event.Uuid, &Event);
        Uuids.append(Event.Uuid);
        // Checks cost one query per event plus one per run, while the snapshots come in the
        // chunked queries below.
        Event.Checks = Checks(Event.Uuid);
    }
    // 500 UUIDs per IN list stays under the 999 bound values SQLite may allow.
    constexpr qsizetype PerStatement = 500;
    for (qsizetype First = 0; First < Uuids.size(); First += PerStatement) {
        const QVariantList Chunk = Uuids.mid(First, PerStatement);
        QSqlQuery Query = Run(FDatabase, FName,
                              QStringLiteral("SELECT event_uuid, role, text FROM snapshots WHERE event_uuid IN (") +
                                  QStringList(Chunk.size(), QStringLiteral("?")).join(u',') + QLatin1Char(')'),
                              Chunk);
        while (Query.next()) {
            // Each returned UUID is one of the chunk's, so the lookup finds its event; the
            // pointers stay valid because Events is not resized after they were taken.
            TRegisterEvent *Event = ByUuid.value(Query.value(0).toString());
            const bool AsFound = Query.value(1).toString() == RoleName(TSnapshotRole::AsFound);
            (AsFound ? Event->AsFound : Event->AsLeft) = Query.value(2).toString();
        }
    }
    return Events;
}

QList<TRegisterEvent> TRegisterStore::QueuedEvents(const TRegisterFilter &AFilter) const
{
    // Pending marks these events as not yet in the shared register.
    QList<TRegisterEvent> Events =
        ReadEvents(QStringLiteral("uuid IN (SELECT uuid FROM outbox)"), AFilter);
    for (TRegisterEvent &Event : Events)
        Event.Pending = true;
    return Events;
}

int TRegisterStore::QueuedCount() const
{
    QSqlQuery Query = Run(FDatabase, FName, QStringLiteral("SELECT COUNT(*) FROM outbox"));
    return Query.next() ? Query.value(0).toInt() : 0;
}

void TRegisterStore::Dequeue(const QStringList &AUuids)
{
    // All chunks are deleted in one transaction, so a failure leaves the whole list queued; UUIDs
    // not in the outbox are ignored.
    TRegisterTransaction Transaction(FDatabase, FName);
    constexpr qsizetype PerStatement = 500;
    for (qsizetype First = 0; First < AUuids.size(); First += PerStatement) {
        const QStringList Uuids = AUuids.mid(First, PerStatement);
        QVariantList Values;
        for (const QString &Uuid : Uuids)
            Values.append(Uuid);
        Run(FDatabase, FName,
            QStringLiteral("DELETE FROM outbox WHERE uuid IN (") + QStringList(Uuids.size(), QStringLiteral("?")).join(u',') +
                QLatin1Char(')'),
            Values);
    }
    Transaction.Commit();
}
