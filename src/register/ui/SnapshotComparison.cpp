#include "SnapshotComparison.h"

#include "Resources.h"
#include "TextTools.h"

#include <QRegularExpression>
#include <QSet>

namespace {

QString Title(const QString &AFormat, const TRegisterEvent &AnEvent)
{
    return FormatText(AFormat, {AnEvent.Time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")), AnEvent.Kind});
}

QList<int> LinesMissingIn(const QStringList &ALines, const QStringList &AnOther)
{
    const QSet<QString> Other(AnOther.cbegin(), AnOther.cend());
    QList<int> Missing;
    for (qsizetype Index = 0; Index < ALines.size(); ++Index)
        if (!Other.contains(ALines.at(Index)))
            Missing.append(int(Index));
    return Missing;
}

} // namespace

QStringList SnapshotLines(const QString &AText)
{
    static const QRegularExpression LineBreak(QStringLiteral("\r\n|\r|\n"));
    return AText.split(LineBreak, Qt::SkipEmptyParts);
}

std::optional<TSnapshotComparison> CompareSnapshots(const QList<TRegisterEvent> &AnEvents)
{
    TSnapshotComparison Comparison;
    if (AnEvents.size() == 1) {
        const TRegisterEvent &Event = AnEvents.first();
        Comparison = {Title(RegisterForm_AsFoundStr, Event), Event.AsFound, Title(RegisterForm_AsLeftStr, Event),
                      Event.AsLeft, {}, {}};
    } else if (AnEvents.size() == 2) {
        const bool FirstIsOlder = AnEvents.at(0).Time <= AnEvents.at(1).Time;
        const TRegisterEvent &Older = AnEvents.at(FirstIsOlder ? 0 : 1);
        const TRegisterEvent &Newer = AnEvents.at(FirstIsOlder ? 1 : 0);
        const auto Side = [](const TRegisterEvent &AnEvent) {
            return AnEvent.AsLeft.isEmpty() ? std::pair(RegisterForm_AsFoundStr, AnEvent.AsFound)
                                            : std::pair(RegisterForm_AsLeftStr, AnEvent.AsLeft);
        };
        const auto [OlderFormat, OlderText] = Side(Older);
        const auto [NewerFormat, NewerText] = Side(Newer);
        Comparison = {Title(OlderFormat, Older), OlderText, Title(NewerFormat, Newer), NewerText, {}, {}};
    } else {
        return std::nullopt;
    }
    if (Comparison.Left.isEmpty() && Comparison.Right.isEmpty())
        return std::nullopt;
    const QStringList Left = SnapshotLines(Comparison.Left);
    const QStringList Right = SnapshotLines(Comparison.Right);
    Comparison.LeftDiffering = LinesMissingIn(Left, Right);
    Comparison.RightDiffering = LinesMissingIn(Right, Left);
    return Comparison;
}
