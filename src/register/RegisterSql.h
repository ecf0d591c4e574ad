#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

// Small helpers over Qt SQL that turn every failure into ERegister naming
// the register (its path, or its URI without the password). Values always go
// in as bound parameters.

void Prepare(QSqlQuery &AQuery, const QString &AName, const QString &AStatement);
void Execute(QSqlQuery &AQuery, const QString &AName);
// Prepares, binds AValues in order, executes; a statement without values
// runs unprepared.
QSqlQuery Run(QSqlDatabase &ADatabase, const QString &AName, const QString &AStatement,
              const QVariantList &AValues = {});

// The names of the database's tables; raises when the database cannot be
// read (a file that is no database, a lock held too long).
QStringList RegisterTables(QSqlDatabase &ADatabase, const QString &AName);

// A write transaction for its scope: rolled back unless committed. On SQLite
// it takes the write lock at its start (BEGIN IMMEDIATE), so that two writers
// wait for each other instead of failing halfway.
class TRegisterTransaction {
public:
    TRegisterTransaction(QSqlDatabase &ADatabase, const QString &AName);
    ~TRegisterTransaction();
    TRegisterTransaction(const TRegisterTransaction &) = delete;
    TRegisterTransaction &operator=(const TRegisterTransaction &) = delete;
    void Commit();

private:
    QSqlDatabase &FDatabase;
    QString FName;
    bool FOpen = true;
};
