#pragma once

#include "RegisterEvent.h"

#include <QList>
#include <QStringList>

// Two configurations in work-file form, side by side.
struct TSnapshotComparison {
    QString LeftTitle, Left;
    QString RightTitle, Right;
    // The lines of each side that the other side lacks: a value changed,
    // a parameter set on one side only.
    QList<int> LeftDiffering, RightDiffering;
};

// What the register window compares for the events selected (their
// snapshots filled in): one event, its configuration as found against as
// left; two, the configuration the older left (as found when it left none)
// against the newer's. None when the events hold no configuration.
std::optional<TSnapshotComparison> CompareSnapshots(const QList<TRegisterEvent> &AnEvents);

// The snapshot's lines, without empty ones.
QStringList SnapshotLines(const QString &AText);
