#pragma once

#include <QtGlobal>

#include <array>
#include <optional>
#include <vector>

// The monitor window's trend: every reading of the process value and of the
// output it should produce, kept at a bounded resolution so that a whole
// shift of polling flat out costs no more memory than a minute of it.
//
// Readings go into buckets of fixed duration at four levels of detail, one
// per time window the trend offers (1 min, 10 min, 1 h, 8 h); each level is
// a ring of buckets spanning its window, so the newest minute
// is held finely and older readings only at the detail of the longer
// windows. A bucket keeps the minimum, maximum, sum, first and last value of
// each series; a failed reading, or the end of polling, marks it as a gap.

// One series (the process value or the expected output) within a span.
struct TTrendSpan {
    int Count = 0;
    double Min = 0;
    double Max = 0;
    double Sum = 0;
    double First = 0;
    double Last = 0;

    void Add(double AValue);
    void Add(const TTrendSpan &AnOther);
    double Mean() const { return Sum / Count; }
};

struct TTrendBucket {
    qint64 Index = -1; // the bucket's number in time: its start / duration
    TTrendSpan PV;
    TTrendSpan Output;
    bool Gap = false; // a failed reading or a stop of polling fell into it
};

// A column of the drawing: the buckets that fall into it, combined.
struct TTrendColumn {
    qint64 Start = 0; // ms since the epoch
    TTrendSpan PV;
    TTrendSpan Output;
    bool Gap = false;
};

class TTrendModel {
public:
    static constexpr int LevelCount = 4;
    // The time windows, in ms, shortest first.
    static constexpr std::array<qint64, LevelCount> Windows{60'000, 600'000, 3'600'000, 28'800'000};
    // Level i cuts window i into this many buckets, more than a wide
    // screen's columns; its ring holds a few more, so that a whole window
    // back from the newest reading is still held.
    static constexpr int BucketsPerWindow = 2400;
    static constexpr int BucketsPerLevel = 2560;

    TTrendModel();

    // A reading at ATime (ms since the epoch): the process value, and the
    // output it should produce where that is a number.
    void AddReading(qint64 ATime, double APV, std::optional<double> AnOutput);
    // A reading that failed or held no number, or polling stopped.
    void AddGap(qint64 ATime);
    void Clear();

    bool IsEmpty() const { return !FLast; }
    // The newest entry is a gap.
    bool EndsInGap() const { return FLastIsGap; }
    // The time of the newest entry and of the oldest one still held.
    qint64 Newest() const { return FLast.value_or(0); }
    qint64 Oldest() const;

    // The span AFrom..ATo in AColumnCount columns of equal duration, from
    // the finest level that still holds AFrom. A column without readings
    // has Count 0 in both series.
    std::vector<TTrendColumn> Columns(qint64 AFrom, qint64 ATo, int AColumnCount) const;
    // The process value over AFrom..ATo (at bucket resolution).
    TTrendSpan Statistics(qint64 AFrom, qint64 ATo) const;

    // The duration of a bucket at ALevel.
    static qint64 BucketDuration(int ALevel) { return Windows[ALevel] / BucketsPerWindow; }
    // The finest level whose ring still holds ATime.
    int LevelFor(qint64 ATime) const;

private:
    TTrendBucket &Bucket(int ALevel, qint64 ATime);
    // The bucket of ALevel numbered AnIndex, or none when it was never filled
    // or has been reused since.
    const TTrendBucket *Held(int ALevel, qint64 AnIndex) const;
    // Calls AVisit for every held bucket of ALevel starting within AFrom..ATo.
    template <class TVisit> void Visit(int ALevel, qint64 AFrom, qint64 ATo, TVisit AVisit) const;

    std::array<std::vector<TTrendBucket>, LevelCount> FLevels;
    std::optional<qint64> FFirst;
    std::optional<qint64> FLast;
    bool FLastIsGap = false;
};
