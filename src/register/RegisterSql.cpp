#include "register/RegisterSql.h"

#include "register/RegisterEvent.h"
#include "l10n/Resources.h"
#include "model/TextTools.h"

#include <QSqlError>

namespace {

[[noreturn]] void Fail(const QString &AName, const QSqlError &AnError)
{
    QString Reason = AnError.databaseText().trimmed();
    if (Reason.isEmpty())
        Reason = AnError.driverText().trimmed();
    throw ERegister(FormatText(Register_CannotUseStr, {AName, Reason}));
}

bool IsSqlite(const QSqlDatabase &ADatabase)
{
    return ADatabase.driverName() == QLatin1StringView("QSQLITE");
}

} // namespace

void Prepare(QSqlQuery &AQuery, const QString &AName, const QString &AStatement)
{
    if (!AQuery.prepare(AStatement))
        Fail(AName, AQuery.lastError());
}

void Execute(QSqlQuery &AQuery, const QString &AName)
{
    if (!AQuery.exec())
        Fail(AName, AQuery.lastError());
}

QSqlQuery Run(QSqlDatabase &ADatabase, const QString &AName, const QString &AStatement, const QVariantList &AValues)
{
    QSqlQuery Query(ADatabase);
    Query.setForwardOnly(true);
    // PostgreSQL prepares no table definitions: a statement without values
    // runs as it is.
    if (AValues.isEmpty()) {
        if (!Query.exec(AStatement))
            Fail(AName, Query.lastError());
        return Query;
    }
    Prepare(Query, AName, AStatement);
    for (const QVariant &Value : AValues) {
        if (Value.typeId() != QMetaType::QString) {
            Query.addBindValue(Value);
            continue;
        }
        // Qt binds a null text as NULL; the register's texts are never NULL.
        QString Text = Value.toString().isNull() ? QStringLiteral("") : Value.toString();
        // PostgreSQL's texts cannot hold a NUL character (Qt's driver even
        // puts the values into the statement, which the NUL would cut, and
        // the queue would never get past that event).
        if (!IsSqlite(ADatabase))
            Text.replace(QChar(0), QChar(QChar::ReplacementCharacter));
        Query.addBindValue(Text);
    }
    Execute(Query, AName);
    return Query;
}

QStringList RegisterTables(QSqlDatabase &ADatabase, const QString &AName)
{
    QSqlQuery Query = Run(ADatabase, AName,
                          IsSqlite(ADatabase)
                              ? QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'")
                              : QStringLiteral("SELECT table_name FROM information_schema.tables"
                                               " WHERE table_schema = current_schema()"));
    QStringList Tables;
    while (Query.next())
        Tables.append(Query.value(0).toString());
    return Tables;
}

TRegisterTransaction::TRegisterTransaction(QSqlDatabase &ADatabase, const QString &AName)
    : FDatabase(ADatabase), FName(AName)
{
    // PostgreSQL does not prepare transaction statements: the driver's own.
    if (!IsSqlite(FDatabase)) {
        if (!FDatabase.transaction())
            Fail(FName, FDatabase.lastError());
        return;
    }
    QSqlQuery Begin(FDatabase);
    if (!Begin.exec(QStringLiteral("BEGIN IMMEDIATE")))
        Fail(FName, Begin.lastError());
}

TRegisterTransaction::~TRegisterTransaction()
{
    if (FOpen && !FDatabase.rollback())
        QSqlQuery(QStringLiteral("ROLLBACK"), FDatabase);
}

void TRegisterTransaction::Commit()
{
    if (IsSqlite(FDatabase)) {
        QSqlQuery End(FDatabase);
        if (!End.exec(QStringLiteral("COMMIT")))
            Fail(FName, End.lastError());
    } else if (!FDatabase.commit()) {
        Fail(FName, FDatabase.lastError());
    }
    FOpen = false;
}
