/*
 * Builds the side-by-side comparison the register window shows for one or two selected events.
 * CompareSnapshots chooses the two configuration texts and their titles. SnapshotRows reads each
 * text into name/value pairs, merges the names, puts them in catalogue order and marks the rows
 * that differ. The catalogue order is worked out once and kept in a function-local static.
 */
#include "register/ui/SnapshotComparison.h"

#include "model/Configuration.h"
#include "l10n/Resources.h"
#include "model/TextTools.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>

namespace {

// The format receives two arguments: the event's time in local time, to the minute, and then its
// kind.
QString Title(const QString &AFormat, const TRegisterEvent &AnEvent)
{
    return FormatText(AFormat, {AnEvent.Time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")), AnEvent.Kind});
}

// The position of each parameter in the work file: the catalogue's order.
const QHash<QString, int> &WorkFilePositions()
{
    // Built on first use from a default-made configuration; each name gets the count of names
    // inserted before it, so the first parameter is 0 and the second is 1.
    static const QHash<QString, int> Positions = [] {
        const TConfiguration Catalogue;
        QHash<QString, int> Result;
        for (const TParameter *Parameter : Catalogue.Parameters())
            Result.insert(Parameter->Name(), int(Result.size()));
        return Result;
    }();
    return Positions;
}

// The snapshot's values by name, and the names in the order they come.
struct TSnapshotValues {
    QHash<QString, QString> Values;
    QStringList Names;
};

TSnapshotValues ReadSnapshot(const QString &AText)
{
    static const QLatin1StringView Separator(" = ");
    TSnapshotValues Snapshot;
    // The split is at the first " = ": the line "Gain = 2 = 3" gives the name "Gain" and the value
    // "2 = 3".
    for (const QString &Line : SnapshotLines(AText)) {
        const qsizetype At = Line.indexOf(Separator);
        if (At < 0)
            continue;
        const QString Name = Line.left(At);
        if (Snapshot.Values.contains(Name))
            continue;
        Snapshot.Values.insert(Name, Line.mid(At + Separator.size()));
        Snapshot.Names.append(Name);
    }
    return Snapshot;
}

} // namespace

QStringList SnapshotLines(const QString &AText)
{
    // CRLF comes first in the alternation so that a Windows line end counts as one break;
    // "a\r\n\r\nb" gives just "a" and "b".
    static const QRegularExpression LineBreak(QStringLiteral("\r\n|\r|\n"));
    return AText.split(LineBreak, Qt::SkipEmptyParts);
}

QList<TCompareViewRow> SnapshotRows(const QString &ALeft, const QString &ARight)
{
    const TSnapshotValues Left = ReadSnapshot(ALeft);
    const TSnapshotValues Right = ReadSnapshot(ARight);
    // The left side's names come first, then the names found only on the right, each in the order
    // it appears.
    QStringList Names = Left.Names;
    for (const QString &Name : Right.Names)
        if (!Left.Values.contains(Name))
            Names.append(Name);
    const QHash<QString, int> &Positions = WorkFilePositions();
    // Names outside the catalogue get a position one past the last known one, so with three
    // catalogue parameters they all rank 3. Stable sorting keeps them in merged order.
    const int Unknown = int(Positions.size());
    std::stable_sort(Names.begin(), Names.end(), [&Positions, Unknown](const QString &A, const QString &B) {
        return Positions.value(A, Unknown) < Positions.value(B, Unknown);
    });

    QList<TCompareViewRow> Rows;
    for (const QString &Name : std::as_const(Names)) {
        const auto LeftValue = Left.Values.constFind(Name);
        const auto RightValue = Right.Values.constFind(Name);
        TCompareViewRow Row;
        Row.Name = Name;
        Row.Values = {LeftValue == Left.Values.cend() ? QString() : *LeftValue,
                      RightValue == Right.Values.cend() ? QString() : *RightValue};
        const bool OnBothSides = LeftValue != Left.Values.cend() && RightValue != Right.Values.cend();
        // A missing side makes the row differ by short-circuit, so a found value is dereferenced
        // only when both lookups succeeded.
        Row.Differs = !OnBothSides || *LeftValue != *RightValue;
        if (Row.Differs)
            Row.Hint = OnBothSides ? CompareForm_DiffersStr : RegisterForm_OneSideOnlyHint;
        Rows.append(Row);
    }
    return Rows;
}

std::optional<TSnapshotComparison> CompareSnapshots(const QList<TRegisterEvent> &AnEvents)
{
    TSnapshotComparison Comparison;
    if (AnEvents.size() == 1) {
        const TRegisterEvent &Event = AnEvents.first();
        Comparison = {Title(RegisterForm_AsFoundStr, Event), Event.AsFound, Title(RegisterForm_AsLeftStr, Event),
                      Event.AsLeft, {}};
    } else if (AnEvents.size() == 2) {
        // When both times are equal, the event selected first counts as the older.
        const bool FirstIsOlder = AnEvents.at(0).Time <= AnEvents.at(1).Time;
        const TRegisterEvent &Older = AnEvents.at(FirstIsOlder ? 0 : 1);
        const TRegisterEvent &Newer = AnEvents.at(FirstIsOlder ? 1 : 0);
        const auto Side = [](const TRegisterEvent &AnEvent) {
            // As left wins when it holds text; otherwise the event's as found stands in, with its
            // own title.
            return AnEvent.AsLeft.isEmpty() ? std::pair(RegisterForm_AsFoundStr, AnEvent.AsFound)
                                            : std::pair(RegisterForm_AsLeftStr, AnEvent.AsLeft);
        };
        const auto [OlderFormat, OlderText] = Side(Older);
        const auto [NewerFormat, NewerText] = Side(Newer);
        Comparison = {Title(OlderFormat, Older), OlderText, Title(NewerFormat, Newer), NewerText, {}};
    } else {
        return std::nullopt;
    }
    // If only one side is empty, the comparison still goes ahead, and every row then differs as
    // one-sided.
    if (Comparison.Left.isEmpty() && Comparison.Right.isEmpty())
        return std::nullopt;
    Comparison.Rows = SnapshotRows(Comparison.Left, Comparison.Right);
    return Comparison;
}
