#pragma once

#include "register/RegisterEvent.h"
#include "register/RegisterStore.h"

#include <QFile>

// An event as the operations record it, with a configuration snapshot when
// AWithSnapshots: the as-left differs from the as-found in one line.
inline TRegisterEvent SampleEvent(const QString &ATag, const QDateTime &ATime, const QString &AKind = QStringLiteral("upload"),
                                  bool AWithSnapshots = true)
{
    TRegisterEvent Event = NewRegisterEvent(AKind, QStringLiteral("/plant/%1.trs").arg(ATag), QStringLiteral("velmor 2.6"));
    Event.Time = ATime;
    Event.Result = RegisterResultOk;
    Event.Message = QStringLiteral("Upload to transmitter completed");
    Event.Technician = QStringLiteral("Ivana");
    Event.Port = QStringLiteral("COM9");
    Event.Speed = 9600;
    Event.RequestCount = 42;
    Event.DurationMs = 1830;
    if (AWithSnapshots) {
        Event.AsFound = QStringLiteral("Sensor = Pt100\r\nLow Range = 0\r\nHigh Range = 100\r\n");
        Event.AsLeft = QStringLiteral("Sensor = Pt100\r\nLow Range = 0\r\nHigh Range = 150\r\n");
    }
    return Event;
}

inline QByteArray FileBytes(const QString &APath)
{
    QFile File(APath);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray("(cannot read)");
}

inline QDateTime At(int ADay, int AHour = 10)
{
    return QDateTime(QDate(2026, 4, ADay), QTime(AHour, 0), Qt::UTC);
}

// Every event of the register at APath with its snapshots, oldest first; none
// while the register does not exist.
inline QList<TRegisterEvent> RecordedEvents(const QString &APath)
{
    if (!QFile::exists(APath))
        return {};
    const auto store = TRegisterStore::OpenLocal(APath);
    TRegisterFilter filter;
    filter.OldestFirst = true;
    QList<TRegisterEvent> events = store->Events(filter);
    for (TRegisterEvent &event : events) {
        event.AsFound = store->Snapshot(event.Uuid, TSnapshotRole::AsFound);
        event.AsLeft = store->Snapshot(event.Uuid, TSnapshotRole::AsLeft);
    }
    return events;
}
