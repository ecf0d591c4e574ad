#pragma once

#include "widgets/CompareView.h"
#include "register/RegisterEvent.h"

#include <QList>
#include <QStringList>

// Two configurations in work-file form, side by side.
struct TSnapshotComparison {
    QString LeftTitle, Left;
    QString RightTitle, Right;
    // A row per parameter, see SnapshotRows.
    QList<TCompareViewRow> Rows;
};

// What the register window compares for the events selected (their
// snapshots filled in): one event, its configuration as found against as
// left; two, the configuration the older left (as found when it left none)
// against the newer's. None when the events hold no configuration.
std::optional<TSnapshotComparison> CompareSnapshots(const QList<TRegisterEvent> &AnEvents);

// A row per parameter either snapshot names ("Name = value" lines, the first
// line naming a parameter counts, as when a work file is read), in the order
// the work file writes them (names it does not know after, as they come),
// with the left and the right value. A row differs when the values do or the
// parameter is set on one side only (its other cell empty). Lines without
// " = " name no parameter and are left out.
QList<TCompareViewRow> SnapshotRows(const QString &ALeft, const QString &ARight);

// The snapshot's lines, without empty ones.
QStringList SnapshotLines(const QString &AText);
