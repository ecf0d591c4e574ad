/*
 * Builds new register events and converts event times to and from the database's fixed UTC text.
 */
#include "register/RegisterEvent.h"

#include "register/RegisterLocation.h"

#include <QFileInfo>
#include <QUuid>

QString TagForWorkFile(const QString &AWorkFile)
{
    // completeBaseName drops only the last suffix: ".../TT-104.v2.trs" gives "TT-104.v2". An empty
    // path gives no base and so "untitled".
    const QString Base = QFileInfo(AWorkFile).completeBaseName();
    return Base.isEmpty() ? QStringLiteral("untitled") : Base;
}

TRegisterEvent NewRegisterEvent(const QString &AKind, const QString &AWorkFile, const QString &AProgram)
{
    TRegisterEvent Event;
    Event.Uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    Event.Time = QDateTime::currentDateTimeUtc();
    Event.Tag = TagForWorkFile(AWorkFile);
    Event.Kind = AKind;
    Event.ComputerUser = ComputerUserName();
    Event.Technician = RegisterTechnician();
    Event.Program = AProgram;
    Event.WorkFile = AWorkFile;
    return Event;
}

QString RegisterTimeText(const QDateTime &ATime)
{
    // Converting to UTC first means the same moment gives the same text whatever zone ATime
    // carries.
    return ATime.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}

QDateTime RegisterTimeFromText(const QString &AText)
{
    // The text ends in "Z": the time comes back as UTC.
    return QDateTime::fromString(AText, Qt::ISODateWithMs).toUTC();
}
