#include "register/RegisterSchema.h"

#include "register/RegisterEvent.h"
#include "register/RegisterSql.h"
#include "l10n/Resources.h"
#include "model/TextTools.h"

#include <QSqlDatabase>
#include <QSqlQuery>

namespace {

// The statements that bring a register from one version to the next.
const char *const Version1[] = {
    "CREATE TABLE register_meta (name TEXT PRIMARY KEY, value TEXT NOT NULL)",
    "CREATE TABLE devices (tag TEXT PRIMARY KEY, first_seen TEXT NOT NULL, last_seen TEXT NOT NULL,"
    " location TEXT NOT NULL DEFAULT '', notes TEXT NOT NULL DEFAULT '')",
    "CREATE TABLE events (uuid TEXT PRIMARY KEY, time TEXT NOT NULL, tag TEXT NOT NULL, kind TEXT NOT NULL,"
    " result TEXT NOT NULL, message TEXT NOT NULL, technician TEXT NOT NULL, computer_user TEXT NOT NULL,"
    " program TEXT NOT NULL, port TEXT NOT NULL, speed INTEGER NOT NULL, work_file TEXT NOT NULL,"
    " request_count INTEGER NOT NULL, duration_ms BIGINT NOT NULL)",
    "CREATE TABLE snapshots (event_uuid TEXT NOT NULL, role TEXT NOT NULL, text TEXT NOT NULL,"
    " PRIMARY KEY (event_uuid, role))",
    "CREATE INDEX events_tag_time ON events (tag, time)",
};
const char *const Version2[] = {
    "ALTER TABLE events ADD COLUMN readings INTEGER",
    "ALTER TABLE events ADD COLUMN failures INTEGER",
    "CREATE TABLE outbox (uuid TEXT PRIMARY KEY)",
    "INSERT INTO outbox (uuid) SELECT uuid FROM events",
    "CREATE INDEX events_time ON events (time)",
};

// Loop checks: each run of an event with its points and the ambient
// conditions typed for them, so that its certificate can be made again.
const char *const Version3[] = {
    "ALTER TABLE events ADD COLUMN ambient TEXT NOT NULL DEFAULT ''",
    "CREATE TABLE checks (event_uuid TEXT NOT NULL, run TEXT NOT NULL, range_low DOUBLE PRECISION NOT NULL,"
    " range_high DOUBLE PRECISION NOT NULL, unit TEXT NOT NULL, tolerance DOUBLE PRECISION NOT NULL,"
    " PRIMARY KEY (event_uuid, run))",
    "CREATE TABLE check_points (event_uuid TEXT NOT NULL, run TEXT NOT NULL, position INTEGER NOT NULL,"
    " point DOUBLE PRECISION NOT NULL, expected DOUBLE PRECISION NOT NULL, reading DOUBLE PRECISION,"
    " verdict TEXT NOT NULL, PRIMARY KEY (event_uuid, run, position))",
};

struct TStep {
    const char *const *Begin;
    const char *const *End;
};
const TStep Steps[RegisterSchemaVersion] = {{std::begin(Version1), std::end(Version1)},
                                            {std::begin(Version2), std::end(Version2)},
                                            {std::begin(Version3), std::end(Version3)}};

bool IsPostgres(const QSqlDatabase &ADatabase)
{
    return ADatabase.driverName() == QLatin1StringView("QPSQL");
}

void SetVersion(QSqlDatabase &ADatabase, const QString &AName, int AVersion)
{
    Run(ADatabase, AName, QStringLiteral("DELETE FROM register_meta WHERE name = 'schema_version'"));
    Run(ADatabase, AName, QStringLiteral("INSERT INTO register_meta (name, value) VALUES ('schema_version', ?)"),
        {QString::number(AVersion)});
}

} // namespace

int RegisterVersion(QSqlDatabase &ADatabase, const QString &AName)
{
    const QStringList Tables = RegisterTables(ADatabase, AName);
    if (!Tables.contains(QStringLiteral("register_meta"))) {
        // A database that holds something else is not ours to change.
        if (!Tables.isEmpty())
            throw ERegister(FormatText(Register_NotARegisterStr, {AName}));
        return 0;
    }
    QSqlQuery Query = Run(ADatabase, AName, QStringLiteral("SELECT value FROM register_meta WHERE name = 'schema_version'"));
    return Query.next() ? Query.value(0).toInt() : 0;
}

void MigrateRegister(QSqlDatabase &ADatabase, const QString &AName, int ATargetVersion)
{
    // The table list is the first read: a file that is not a database, or
    // one that is locked, fails here, before anything is written.
    int Version = RegisterVersion(ADatabase, AName);
    if (Version > RegisterSchemaVersion)
        throw ERegister(FormatText(Register_NewerSchemaStr,
                                   {AName, QString::number(Version), QString::number(RegisterSchemaVersion)}));
    if (Version >= ATargetVersion)
        return;

    // One writer at a time migrates; the others find the work done.
    TRegisterTransaction Transaction(ADatabase, AName);
    if (IsPostgres(ADatabase)) {
        Run(ADatabase, AName, QStringLiteral("SELECT pg_advisory_xact_lock(7431)"));
    }
    Version = RegisterVersion(ADatabase, AName);
    for (; Version < ATargetVersion; ++Version) {
        for (const char *const *Statement = Steps[Version].Begin; Statement != Steps[Version].End; ++Statement)
            Run(ADatabase, AName, QLatin1StringView(*Statement));
        SetVersion(ADatabase, AName, Version + 1);
    }
    Transaction.Commit();
}
