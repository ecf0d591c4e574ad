// The monitor window's trend apart from the window: how readings are held and
// combined into columns, the statistics of a span, the view's zoom and pan,
// and the files it writes.

#include "base/Exception.h"
#include "trend/TrendFiles.h"
#include "trend/TrendModel.h"
#include "trend/ui/TrendView.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// A reading in a table: its time (ms) and value; no value is a gap.
struct TEntry {
    qint64 Time;
    std::optional<double> Value;
};
using TEntries = QList<TEntry>;

// A column as a table expects it: "count min max" or "-" for none, with
// " gap" appended where it holds one.
QString ColumnText(const TTrendColumn &AColumn)
{
    QString text = AColumn.PV.Count ? QStringLiteral("%1 %2 %3").arg(AColumn.PV.Count).arg(AColumn.PV.Min).arg(AColumn.PV.Max)
                                    : QStringLiteral("-");
    return AColumn.Gap ? text + QLatin1String(" gap") : text;
}

void Feed(TTrendModel &AModel, const TEntries &AnEntries)
{
    for (const TEntry &entry : AnEntries)
        if (entry.Value)
            AModel.AddReading(entry.Time, *entry.Value, *entry.Value / 10);
        else
            AModel.AddGap(entry.Time);
}

} // namespace

Q_DECLARE_METATYPE(TEntries)

class TestTrend : public QObject {
    Q_OBJECT

private slots:
    // Readings combine into columns of equal duration: minimum, maximum and
    // count per column, failed readings as gaps, never as values.
    void columns_data()
    {
        QTest::addColumn<TEntries>("entries");
        QTest::addColumn<qint64>("from");
        QTest::addColumn<qint64>("to");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("columns");
        QTest::newRow("one reading per column")
            << TEntries{{1000, 1}, {2000, 2}, {3000, 3}} << qint64(0) << qint64(4000) << 4
            << QStringList{u"-"_s, u"1 1 1"_s, u"1 2 2"_s, u"1 3 3"_s};
        QTest::newRow("several per column: min and max")
            << TEntries{{100, 5}, {200, -1}, {300, 7}, {2100, 4}} << qint64(0) << qint64(4000) << 2
            << QStringList{u"3 -1 7"_s, u"1 4 4"_s};
        QTest::newRow("a failed reading is a gap, not a zero")
            << TEntries{{1000, 1}, {2000, {}}, {3000, 3}} << qint64(0) << qint64(4000) << 4
            << QStringList{u"-"_s, u"1 1 1"_s, u"- gap"_s, u"1 3 3"_s};
        QTest::newRow("a gap beside readings in one column")
            << TEntries{{1000, 1}, {1500, {}}, {1700, 2}} << qint64(0) << qint64(4000) << 2
            << QStringList{u"2 1 2 gap"_s, u"-"_s};
        QTest::newRow("readings outside the span left out")
            << TEntries{{500, 9}, {1500, 1}, {9000, 9}} << qint64(1000) << qint64(3000) << 2
            << QStringList{u"1 1 1"_s, u"-"_s};
        QTest::newRow("no readings at all") << TEntries{} << qint64(0) << qint64(1000) << 2
                                            << QStringList{u"-"_s, u"-"_s};
    }
    void columns()
    {
        QFETCH(TEntries, entries);
        QFETCH(qint64, from);
        QFETCH(qint64, to);
        QFETCH(int, count);
        QFETCH(QStringList, columns);
        TTrendModel model;
        Feed(model, entries);
        QStringList shown;
        for (const TTrendColumn &column : model.Columns(from, to, count))
            shown << ColumnText(column);
        QCOMPARE(shown, columns);
    }

    // Minimum, maximum and mean of the visible span; gaps count for nothing.
    void statistics_data()
    {
        QTest::addColumn<TEntries>("entries");
        QTest::addColumn<qint64>("from");
        QTest::addColumn<qint64>("to");
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::addColumn<double>("mean");
        QTest::newRow("all") << TEntries{{0, 2}, {1000, 4}, {2000, 9}} << qint64(0) << qint64(3000) << 3 << 2.0
                             << 9.0 << 5.0;
        QTest::newRow("gaps ignored") << TEntries{{0, 2}, {1000, {}}, {2000, 4}} << qint64(0) << qint64(3000) << 2
                                      << 2.0 << 4.0 << 3.0;
        QTest::newRow("only the visible span") << TEntries{{0, 100}, {5000, 1}, {6000, 3}} << qint64(4000)
                                               << qint64(7000) << 2 << 1.0 << 3.0 << 2.0;
        QTest::newRow("nothing visible") << TEntries{{0, 1}} << qint64(4000) << qint64(7000) << 0 << 0.0 << 0.0
                                         << 0.0;
    }
    void statistics()
    {
        QFETCH(TEntries, entries);
        QFETCH(qint64, from);
        QFETCH(qint64, to);
        QFETCH(int, count);
        QFETCH(double, min);
        QFETCH(double, max);
        QFETCH(double, mean);
        TTrendModel model;
        Feed(model, entries);
        const TTrendSpan span = model.Statistics(from, to);
        QCOMPARE(span.Count, count);
        if (count) {
            QCOMPARE(span.Min, min);
            QCOMPARE(span.Max, max);
            QCOMPARE(span.Mean(), mean);
        }
    }

    // A shift of polling flat out: old readings leave the fine levels but
    // stay, coarser, in the long window; what is held never grows.
    void boundedOverAShift()
    {
        TTrendModel model;
        constexpr qint64 Step = 38; // 26 readings a second
        constexpr qint64 Shift = 8 * 3'600'000;
        qint64 count = 0;
        for (qint64 t = 0; t < Shift; t += Step, ++count)
            model.AddReading(t, double(t % 1000), 12);
        QCOMPARE(model.LevelFor(Shift - 30'000), 0);
        QCOMPARE(model.LevelFor(Shift - 3'000'000), 2);
        QCOMPARE(model.LevelFor(0), TTrendModel::LevelCount - 1);
        // Every reading of the shift is still counted in the 8 h window.
        QCOMPARE(qint64(model.Statistics(0, Shift).Count), count);
        // 1600 columns over the last minute: each holds a reading or two.
        for (const TTrendColumn &column : model.Columns(Shift - 60'000, Shift, 1600))
            QVERIFY(column.PV.Count <= 2);
        QVERIFY(model.Oldest() <= qint64(TTrendModel::BucketDuration(TTrendModel::LevelCount - 1)));
    }

    // A clock set back does not scramble readings already held.
    void clockSetBack()
    {
        TTrendModel model;
        model.AddReading(100'000, 1, std::nullopt);
        model.AddReading(40'000, 2, std::nullopt);
        QCOMPARE(model.Newest(), qint64(100'000));
        QCOMPARE(model.Statistics(0, 200'000).Count, 2);
    }

    // Zoom keeps the moment under the cursor; pan leaves following and never
    // runs past the newest reading; a time window follows again.
    void viewport_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<qint64>("span");
        QTest::addColumn<qint64>("end");
        QTest::addColumn<bool>("following");
        // Newest reading at 1 000 000 ms, window 1 min.
        QTest::newRow("following") << "" << qint64(60'000) << qint64(1'000'000) << true;
        QTest::newRow("zoom in at the end keeps following") << "zoom 0.5 1" << qint64(30'000) << qint64(1'000'000)
                                                            << true;
        QTest::newRow("zoom in at the middle") << "zoom 0.5 0.5" << qint64(30'000) << qint64(985'000) << false;
        QTest::newRow("zoom limited") << "zoom 0.001 1" << TTrendViewport::ShortestSpan << qint64(1'000'000) << true;
        QTest::newRow("pan back") << "pan -0.5" << qint64(60'000) << qint64(970'000) << false;
        QTest::newRow("pan not past the newest") << "pan -0.5,pan 2" << qint64(60'000) << qint64(1'000'000)
                                                 << false;
        QTest::newRow("window follows again") << "pan -0.5,window 600000" << qint64(600'000) << qint64(1'000'000)
                                              << true;
    }
    void viewport()
    {
        QFETCH(QString, steps);
        QFETCH(qint64, span);
        QFETCH(qint64, end);
        QFETCH(bool, following);
        constexpr qint64 Newest = 1'000'000;
        TTrendViewport viewport;
        for (const QString &step : steps.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QStringList words = step.split(QLatin1Char(' '));
            if (words[0] == QLatin1String("zoom"))
                viewport.Zoom(words[1].toDouble(), words[2].toDouble(), Newest);
            else if (words[0] == QLatin1String("pan"))
                viewport.Pan(words[1].toDouble(), Newest);
            else
                viewport.SetWindow(words[1].toLongLong());
        }
        QCOMPARE(viewport.Span(), span);
        QCOMPARE(viewport.End(Newest), end);
        QCOMPARE(viewport.Following(), following);
    }

    // The recording's columns are the command-line poll's, then the output.
    void csvColumns()
    {
        QCOMPARE(TrendCsvColumns().join(QLatin1Char(',')), QStringLiteral("time,value,unit,output,output unit"));
    }

    void proposedFileName_data()
    {
        QTest::addColumn<QString>("workFile");
        QTest::addColumn<QString>("name");
        QTest::newRow("the work file's name") << "/plant/TT-101.trs" << "TT-101 2026-12-13 06-05-09.csv";
        QTest::newRow("dots in the name") << "/plant/boiler.v2.trs" << "boiler.v2 2026-12-13 06-05-09.csv";
        QTest::newRow("no work file") << "" << "velmor 2026-12-13 06-05-09.csv";
    }
    void proposedFileName()
    {
        QFETCH(QString, workFile);
        QFETCH(QString, name);
        const QDateTime time(QDate(2026, 12, 13), QTime(6, 5, 9));
        QCOMPARE(ProposedTrendFileName(workFile, time, QStringLiteral("csv")), name);
    }

    // Every line is in the file as soon as it is written, before the file is
    // closed: a crash loses at most the reading under way.
    void recorderFlushesEveryLine()
    {
        QTemporaryDir dir;
        const QString fileName = dir.filePath(QStringLiteral("r.csv"));
        TReadingRecorder recorder;
        recorder.Start(fileName);
        recorder.Write({u"2026-12-13T06:00:00.000"_s, u"25.3"_s, QStringLiteral("°C"), u"4.39"_s, u"mA"_s});
        recorder.Write({u"2026-12-13T06:00:01.000"_s, u"inp.br"_s, u"a, b"_s, u""_s, u"mA"_s});
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()),
                 QStringLiteral("time,value,unit,output,output unit\n"
                                "2026-12-13T06:00:00.000,25.3,°C,4.39,mA\n"
                                "2026-12-13T06:00:01.000,inp.br,\"a, b\",,mA\n"));
        QVERIFY(recorder.IsRecording());
    }

    // A file that cannot be written: a clear error, and recording stops.
    void recorderFailures()
    {
        QTemporaryDir dir;
        TReadingRecorder recorder;
        QVERIFY_THROWS_EXCEPTION(Exception, recorder.Start(dir.filePath(QStringLiteral("no/such/folder.csv"))));
        QVERIFY(!recorder.IsRecording());
        if (!QFile::exists(QStringLiteral("/dev/full")))
            QSKIP("no /dev/full to fill");
        // The heading fits into nothing: the start fails.
        QVERIFY_THROWS_EXCEPTION(Exception, recorder.Start(QStringLiteral("/dev/full")));
        QVERIFY(!recorder.IsRecording());
    }

    // The visible span as CSV: one line per column with readings or a gap,
    // the means, gaps with empty values.
    void spanCsv()
    {
        TTrendModel model;
        Feed(model, {{1000, 2}, {1500, 4}, {3000, {}}});
        const QString base = QDateTime::fromMSecsSinceEpoch(0).toString(Qt::ISODateWithMs);
        const QStringList lines = TrendSpanCsv(model, 0, 4000, 4, QStringLiteral("°C"), QStringLiteral("mA"))
                                      .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0], QStringLiteral("time,value,unit,output,output unit"));
        QCOMPARE(lines[1].section(QLatin1Char(','), 1), QStringLiteral("3,°C,0.3,mA"));
        QCOMPARE(lines[1].section(QLatin1Char(','), 0, 0),
                 QDateTime::fromMSecsSinceEpoch(1000).toString(Qt::ISODateWithMs));
        QCOMPARE(lines[2].section(QLatin1Char(','), 1), QStringLiteral(",°C,,mA"));
    }
};

QTEST_MAIN(TestTrend)
#include "tst_trend.moc"
