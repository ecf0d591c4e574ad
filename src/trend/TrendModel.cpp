/*
 * Keeps the trend in four rings of buckets, one per level of detail. Each reading or gap goes into
 * its bucket at every level, so the finest ring holds the latest minute and coarser rings hold
 * more of the past. Columns and Statistics pick the finest level still holding the span's start
 * and walk its buckets through Visit and Held. Times never run backwards: an entry older than the
 * newest one is filed at the newest time.
 */
#include "trend/TrendModel.h"

#include <algorithm>
#include <cmath>

void TTrendSpan::Add(double AValue)
{
    if (Count == 0) {
        // The first value sets Min, Max and First; later ones only widen Min and Max.
        Min = Max = First = AValue;
    } else {
        Min = std::min(Min, AValue);
        Max = std::max(Max, AValue);
    }
    Last = AValue;
    Sum += AValue;
    ++Count;
}

void TTrendSpan::Add(const TTrendSpan &AnOther)
{
    if (AnOther.Count == 0)
        return;
    if (Count == 0) {
        *this = AnOther;
        return;
    }
    Min = std::min(Min, AnOther.Min);
    Max = std::max(Max, AnOther.Max);
    // Spans are merged in time order, so First stays this span's and Last becomes the other's.
    Last = AnOther.Last;
    Sum += AnOther.Sum;
    Count += AnOther.Count;
}

namespace {

// Bucket numbers round towards the past also before 1970.
qint64 IndexOf(qint64 ATime, qint64 ADuration)
{
    // Negative times round down, not towards zero: with a duration of 25, −1 and −25 give −1, and
    // −26 gives −2.
    return ATime >= 0 ? ATime / ADuration : -((-ATime + ADuration - 1) / ADuration);
}

} // namespace

TTrendModel::TTrendModel()
{
    // Each ring is sized once; Index −1 marks a slot that was never filled.
    for (std::vector<TTrendBucket> &level : FLevels)
        level.resize(BucketsPerLevel);
}

void TTrendModel::Clear()
{
    for (std::vector<TTrendBucket> &level : FLevels)
        std::fill(level.begin(), level.end(), TTrendBucket());
    FFirst.reset();
    FLast.reset();
    FLastIsGap = false;
}

TTrendBucket &TTrendModel::Bucket(int ALevel, qint64 ATime)
{
    const qint64 index = IndexOf(ATime, BucketDuration(ALevel));
    // The double modulo maps negative bucket numbers into the ring too: −3 gives (−3 + 2560) %
    // 2560 = 2557.
    TTrendBucket &bucket = FLevels[ALevel][std::size_t(index % BucketsPerLevel + BucketsPerLevel) % BucketsPerLevel];
    // A slot that holds another bucket number is reused: what it held is dropped. The buckets last
    // 25 ms, 250 ms, 1.5 s and 12 s, so the rings span 64 s, 640 s, 3840 s and 30720 s.
    if (bucket.Index != index)
        bucket = TTrendBucket{index, {}, {}, false};
    return bucket;
}

void TTrendModel::AddReading(qint64 ATime, double APV, std::optional<double> AnOutput)
{
    // A clock set back must not write into buckets that newer readings own.
    ATime = std::max(ATime, FLast.value_or(ATime));
    // Every reading goes into all four levels, so each window can be drawn from its own ring.
    for (int level = 0; level < LevelCount; ++level) {
        TTrendBucket &bucket = Bucket(level, ATime);
        bucket.PV.Add(APV);
        if (AnOutput)
            bucket.Output.Add(*AnOutput);
    }
    if (!FFirst)
        FFirst = ATime;
    FLast = ATime;
    FLastIsGap = false;
}

void TTrendModel::AddGap(qint64 ATime)
{
    ATime = std::max(ATime, FLast.value_or(ATime));
    // A gap marks its bucket at every level without counting a value.
    for (int level = 0; level < LevelCount; ++level)
        Bucket(level, ATime).Gap = true;
    if (!FFirst)
        FFirst = ATime;
    FLast = ATime;
    FLastIsGap = true;
}

qint64 TTrendModel::Oldest() const
{
    if (!FLast)
        return 0;
    const int coarsest = LevelCount - 1;
    const qint64 duration = BucketDuration(coarsest);
    // The coarsest ring reaches back 2559 buckets of 12 s before the newest one, but never before
    // the first entry.
    return std::max(*FFirst, (IndexOf(*FLast, duration) - BucketsPerLevel + 1) * duration);
}

int TTrendModel::LevelFor(qint64 ATime) const
{
    for (int level = 0; level < LevelCount - 1; ++level) {
        const qint64 duration = BucketDuration(level);
        // A level holds ATime while its bucket lies within the ring's 2560 newest; at level 0 that
        // is about the last 64 s.
        if (IndexOf(ATime, duration) > IndexOf(Newest(), duration) - BucketsPerLevel)
            return level;
    }
    // A time older than every finer ring gets the coarsest level, even one it no longer holds.
    return LevelCount - 1;
}

const TTrendBucket *TTrendModel::Held(int ALevel, qint64 AnIndex) const
{
    const TTrendBucket &bucket =
        FLevels[ALevel][std::size_t(AnIndex % BucketsPerLevel + BucketsPerLevel) % BucketsPerLevel];
    // A matching Index tells a held bucket from a slot reused for a newer one.
    return bucket.Index == AnIndex ? &bucket : nullptr;
}

template <class TVisit> void TTrendModel::Visit(int ALevel, qint64 AFrom, qint64 ATo, TVisit AVisit) const
{
    if (!FLast || ATo < AFrom)
        return;
    const qint64 duration = BucketDuration(ALevel);
    const qint64 newest = IndexOf(*FLast, duration);
    // The ring holds no more than its length: the span is walked at most once
    // round it, whatever its length.
    const qint64 first = std::max(IndexOf(AFrom, duration), newest - BucketsPerLevel + 1);
    const qint64 last = std::min(IndexOf(ATo, duration), newest);
    for (qint64 index = first; index <= last; ++index)
        if (const TTrendBucket *bucket = Held(ALevel, index))
            AVisit(*bucket, index * duration);
}

std::vector<TTrendColumn> TTrendModel::Columns(qint64 AFrom, qint64 ATo, int AColumnCount) const
{
    // A negative count gives no columns.
    std::vector<TTrendColumn> columns(std::size_t(std::max(AColumnCount, 0)));
    // An empty or reversed span returns the columns unfilled, with Start 0.
    if (columns.empty() || ATo <= AFrom)
        return columns;
    // For example, 60000 ms in 600 columns gives 100 ms per column, four 25 ms buckets each.
    const double columnDuration = double(ATo - AFrom) / AColumnCount;
    for (int column = 0; column < AColumnCount; ++column)
        columns[std::size_t(column)].Start = AFrom + qint64(std::llround(column * columnDuration));
    Visit(LevelFor(AFrom), AFrom, ATo, [&](const TTrendBucket &ABucket, qint64 AStart) {
        // The first bucket can start before AFrom and the last just before ATo; the clamp puts
        // them in the first and last columns.
        const int column = std::clamp(int((AStart - AFrom) / columnDuration), 0, AColumnCount - 1);
        TTrendColumn &target = columns[std::size_t(column)];
        target.PV.Add(ABucket.PV);
        target.Output.Add(ABucket.Output);
        target.Gap = target.Gap || ABucket.Gap;
    });
    return columns;
}

TTrendSpan TTrendModel::Statistics(qint64 AFrom, qint64 ATo) const
{
    TTrendSpan span;
    // Only the process value is gathered. Buckets overlapping the span's ends count whole.
    Visit(LevelFor(AFrom), AFrom, ATo, [&](const TTrendBucket &ABucket, qint64) { span.Add(ABucket.PV); });
    return span;
}
