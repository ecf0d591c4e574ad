#pragma once

#include <QString>

class QSqlDatabase;

// The register's tables, the same on SQLite and PostgreSQL. Each version
// adds to the last; a database keeps its version in register_meta.
//   1  devices, events, snapshots
//   2  the readings and failures of a polling run; the outbox of events
//      not yet pushed to a shared register (an existing history is queued,
//      so that a computer's past reaches the plant's register too)
//   3  a loop check's runs and their points, and its ambient conditions
inline constexpr int RegisterSchemaVersion = 3;

// Brings ADatabase's tables to ATargetVersion in one transaction: creates
// them in an empty database, migrates an older register, leaves a newer one
// as it is. Raises ERegister (naming AName) for a database that is not a
// register, is newer, or cannot be read or written. Tests build an old
// register by giving an earlier ATargetVersion.
void MigrateRegister(QSqlDatabase &ADatabase, const QString &AName, int ATargetVersion = RegisterSchemaVersion);

// The version of the register's tables; 0 for an empty database.
int RegisterVersion(QSqlDatabase &ADatabase, const QString &AName);
