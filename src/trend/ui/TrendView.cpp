/*
 * Draws a trend of two series, the process value and the output, over a stretch of time, and turns
 * wheel, drag, double-click and key input into zooming and panning. TTrendViewport holds the span
 * length, a standing end and whether the end follows the newest reading. For every paint and every
 * cursor read-out, the view asks the model for one column per plot pixel between From() and To().
 * Each input handler changes the viewport or cursor and then calls Changed(), which repaints and
 * emits ViewChanged. The output axis uses the range set by SetOutputRange when one is set, and
 * otherwise the range of the drawn data.
 */
#include "trend/ui/TrendView.h"

#include <QDateTime>
#include <QKeyEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

void TTrendViewport::SetWindow(qint64 ASpan)
{
    // Too short a request is raised to the limit (5'000 becomes ShortestSpan). A new window always
    // goes back to following, so End() ignores the old FEnd.
    FSpan = std::clamp(ASpan, ShortestSpan, LongestSpan);
    FFollowing = true;
}

void TTrendViewport::SetFollowing(bool AFollowing, qint64 ANewest)
{
    // FEnd is frozen at the newest time only when following stops, so the view stays where it was.
    // Turning following back on needs no end, because End() then returns ANewest.
    if (!AFollowing && FFollowing)
        FEnd = ANewest;
    FFollowing = AFollowing;
}

void TTrendViewport::Zoom(double AFactor, double AnAnchor, qint64 ANewest)
{
    const qint64 end = End(ANewest);
    // The moment at fraction AnAnchor of the span. For example, end 100'000, span 60'000 and
    // anchor 0.5 give 70'000.
    const double anchorTime = double(end) - (1 - AnAnchor) * double(FSpan);
    const qint64 span = std::clamp(qint64(std::llround(double(FSpan) * AFactor)), ShortestSpan, LongestSpan);
    // The new end that keeps the anchored moment at the same fraction. In the example above,
    // factor 0.5 gives span 30'000 and end 70'000 + 0.5 * 30'000 = 85'000.
    const qint64 newEnd = qint64(std::llround(anchorTime + (1 - AnAnchor) * double(span)));
    FSpan = span;
    // Zooming about the end while following only changes the length, and the end stays tied to the
    // newest reading.
    if (FFollowing && AnAnchor >= 1)
        return;
    FFollowing = false;
    // Capped at ANewest, so zooming out never shows time past the newest reading. When the cap
    // applies, the anchored moment moves.
    FEnd = std::min(newEnd, ANewest);
}

void TTrendViewport::Pan(double AFraction, qint64 ANewest)
{
    // The shift is a share of the span. For example, span 60'000 and fraction -0.1 move the end
    // 6'000 ms into the past. Panning forward stops at ANewest, and even then the view stands.
    FEnd = std::min(End(ANewest) + qint64(std::llround(AFraction * double(FSpan))), ANewest);
    FFollowing = false;
}

QString TrendNumber(double AValue)
{
    // Format 'g' with 6 significant digits: 1234567 shows as 1.23457e+06 and 0.5 as 0.5.
    return QString::number(AValue, 'g', 6);
}

namespace {

// Room for the value labels left and right and the times below.
constexpr int AxisWidth = 56;
constexpr int TimeHeight = 20;
// Margin above the plot.
constexpr int Top = 8;

// The process value's trace and axis labels use this colour, and the output's use the next.
const QColor PVColor(0x1f, 0x5f, 0xbf);
const QColor OutputColor(0xd9, 0x6b, 0x00);
const QColor GapTint(0xf4, 0xd4, 0xd4);
const QColor GridColor(0xe2, 0xe2, 0xe2);

// A step of 1, 2 or 5 times a power of ten that cuts ARange into about
// ACount parts.
double NiceStep(double ARange, int ACount)
{
    // std::max keeps a count of 0 from dividing by zero. Trace: range 37 and count 5 give raw 7.4
    // and power 1; 1, 2 and 5 are all below 7.4, so the step is 10.
    const double raw = ARange / std::max(ACount, 1);
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double factor : {1.0, 2.0, 5.0})
        if (raw <= factor * power)
            return factor * power;
    return 10 * power;
}

// A time step (ms) that gives about ACount marks over ASpan.
qint64 TimeStep(qint64 ASpan, int ACount)
{
    static constexpr qint64 Steps[] = {1'000,   2'000,   5'000,     10'000,    15'000,    30'000,    60'000,
                                       120'000, 300'000, 600'000,   900'000,   1'800'000, 3'600'000, 7'200'000};
    // The first step whose number of marks fits ACount. For example, span 600'000 with count 6: a
    // 60'000 step gives 10 marks, too many, and 120'000 gives 5, so the marks fall every two
    // minutes.
    for (qint64 step : Steps)
        if (ASpan / step <= ACount)
            return step;
    // Spans beyond the table's reach use the longest step, even if that gives more than ACount
    // marks.
    return std::end(Steps)[-1];
}

struct TRange {
    double Low = 0;
    // The default range 0..1 is what an empty series gets.
    double High = 1;
    double Y(double AValue, const QRect &APlot) const
    {
        // Linear mapping: Low lands on the plot's bottom row and values rise one plot height per
        // (High - Low). High must differ from Low.
        return APlot.bottom() - (AValue - Low) / (High - Low) * APlot.height();
    }
};

// The range of a series over the columns, with a margin; a flat or empty one
// gets a unit's room.
template <class TSeries> TRange RangeOf(const std::vector<TTrendColumn> &AColumns, TSeries ASeries)
{
    // Start at opposite infinities so that the first column with readings sets both ends.
    double low = INFINITY, high = -INFINITY;
    for (const TTrendColumn &column : AColumns) {
        const TTrendSpan &span = ASeries(column);
        if (span.Count) {
            low = std::min(low, span.Min);
            high = std::max(high, span.Max);
        }
    }
    // No column had any reading.
    if (low > high)
        return {};
    // A flat series, for example all readings at 5, gets the range 4..6.
    if (high - low < 1e-9)
        return {low - 1, high + 1};
    // A 5% margin on each side: 10..30 becomes 9..31.
    const double margin = (high - low) * 0.05;
    return {low - margin, high + margin};
}

// One series as lines: a bar from minimum to maximum within a column, joined
// to the next column that holds readings unless a gap lies between them.
template <class TSeries>
void DrawSeries(QPainter &APainter, const std::vector<TTrendColumn> &AColumns, const QRect &APlot,
                const TRange &ARange, TSeries ASeries)
{
    QVector<QLineF> lines;
    // At most two lines per column: the join from the previous column and the min-max bar.
    lines.reserve(qsizetype(AColumns.size() * 2));
    std::optional<QPointF> previous;
    for (std::size_t i = 0; i < AColumns.size(); ++i) {
        const TTrendColumn &column = AColumns[i];
        const TTrendSpan &span = ASeries(column);
        // A gap before this column's readings cuts the join from the earlier column.
        if (column.Gap)
            previous.reset();
        if (!span.Count)
            continue;
        // Column i is drawn at the centre of plot pixel i.
        const double x = APlot.left() + double(i) + 0.5;
        if (previous)
            lines.append(QLineF(*previous, QPointF(x, ARange.Y(span.First, APlot))));
        // A column whose readings are all equal needs no bar; the joins mark its value.
        if (span.Min != span.Max)
            lines.append(QLineF(x, ARange.Y(span.Min, APlot), x, ARange.Y(span.Max, APlot)));
        // Readings in a gap column are drawn but not joined onward.
        if (column.Gap)
            previous.reset();
        else
            previous = QPointF(x, ARange.Y(span.Last, APlot));
    }
    APainter.drawLines(lines);
}

void DrawValueAxis(QPainter &APainter, const QRect &APlot, const TRange &ARange, bool ALeft, bool AGrid)
{
    // About one mark per 40 pixels of height, and at least 2.
    const double step = NiceStep(ARange.High - ARange.Low, std::max(APlot.height() / 40, 2));
    const QFontMetrics metrics = APainter.fontMetrics();
    // The first multiple of step at or above Low. For example, range 9..31 with step 5 gives marks
    // 10, 15, 20, 25 and 30.
    for (double value = std::ceil(ARange.Low / step) * step; value <= ARange.High; value += step) {
        const int y = int(std::lround(ARange.Y(value, APlot)));
        if (AGrid) {
            APainter.setPen(GridColor);
            APainter.drawLine(APlot.left(), y, APlot.right(), y);
        }
        APainter.setPen(ALeft ? PVColor : OutputColor);
        // Adding steps leaves rounding residue, so a value near zero, say 1e-17 with step 0.5, is
        // printed as 0.
        const QString text = TrendNumber(std::abs(value) < step / 1e6 ? 0 : value);
        // Left labels sit right-aligned in the left margin, and right labels sit left-aligned
        // beyond the plot's right edge.
        const QRect box = ALeft ? QRect(0, y - metrics.height() / 2, AxisWidth - 4, metrics.height())
                                : QRect(APlot.right() + 4, y - metrics.height() / 2, AxisWidth - 4, metrics.height());
        APainter.drawText(box, (ALeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, text);
    }
}

} // namespace

TTrendView::TTrendView(const TTrendModel &AModel, QWidget *AParent) : QWidget(AParent), FModel(AModel)
{
    // Strong focus lets key presses reach keyPressEvent. Mouse tracking makes mouseMoveEvent run
    // without a held button, so the cursor follows the pointer.
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    // Opaque painting is allowed because paintEvent fills the whole rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

qint64 TTrendView::Newest() const
{
    // An empty model gives the wall clock's time, so the view still shows the span up to now.
    return FModel.IsEmpty() ? QDateTime::currentMSecsSinceEpoch() : FModel.Newest();
}

qint64 TTrendView::To() const
{
    return FViewport.End(Newest());
}

QRect TTrendView::PlotRect() const
{
    // AxisWidth on both sides for the two value axes, Top above and TimeHeight below for the time
    // labels.
    return rect().adjusted(AxisWidth, Top, -AxisWidth, -TimeHeight);
}

void TTrendView::Changed()
{
    update();
    emit ViewChanged();
}

QString TTrendView::CursorText() const
{
    const QRect plot = PlotRect();
    // No cursor, or a plot with no width, gives an empty read-out.
    if (!FCursorX || plot.width() <= 0)
        return {};
    // The cursor's column, counted in plot pixels.
    const int column = *FCursorX - plot.left();
    if (column < 0 || column >= plot.width())
        return {};
    // Built with the same arguments as in paintEvent, so the read-out matches the drawn column.
    const std::vector<TTrendColumn> columns = FModel.Columns(From(), To(), plot.width());
    const TTrendColumn &at = columns[std::size_t(column)];
    // Each value is appended only when the column holds readings of that series, as in "12:03:45
    // 21.5  40".
    QString text = QDateTime::fromMSecsSinceEpoch(at.Start).toString(QStringLiteral("HH:mm:ss"));
    if (at.PV.Count)
        text += QLatin1String("  ") + TrendNumber(at.PV.Last);
    if (at.Output.Count)
        text += QLatin1String("  ") + TrendNumber(at.Output.Last);
    return text;
}

void TTrendView::SetOutputRange(double ALow, double AHigh)
{
    // The ends are sorted, so (100, 0) is stored as (0, 100).
    FOutputRange = std::minmax(ALow, AHigh);
}

void TTrendView::SetCursorX(std::optional<int> AnX)
{
    FCursorX = AnX;
    // Changed() repaints the cursor line and emits ViewChanged, so listeners can refresh the
    // read-out.
    Changed();
}

void TTrendView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    const QRect plot = PlotRect();
    // When the widget is too small for a plot, only the background is painted.
    if (plot.width() <= 0 || plot.height() <= 0)
        return;
    const qint64 from = From(), to = To();
    const std::vector<TTrendColumn> columns = FModel.Columns(from, to, plot.width());

    // Failed readings: a faint tint over their columns, drawn in runs.
    for (int i = 0; i < plot.width();) {
        if (!columns[std::size_t(i)].Gap) {
            ++i;
            continue;
        }
        int end = i;
        // Extends the run over consecutive gap columns. For example, gaps at columns 10..14 give
        // one 5-pixel-wide tint.
        while (end < plot.width() && columns[std::size_t(end)].Gap)
            ++end;
        painter.fillRect(QRect(plot.left() + i, plot.top(), end - i, plot.height()), GapTint);
        i = end;
    }

    const auto pv = [](const TTrendColumn &AColumn) -> const TTrendSpan & { return AColumn.PV; };
    const auto output = [](const TTrendColumn &AColumn) -> const TTrendSpan & { return AColumn.Output; };
    const TRange pvRange = RangeOf(columns, pv);
    // The fixed range is used only when set and strictly increasing. Otherwise, including equal
    // ends, the data's range applies.
    const TRange outputRange = FOutputRange && FOutputRange->first < FOutputRange->second
                                   ? TRange{FOutputRange->first, FOutputRange->second}
                                   : RangeOf(columns, output);
    // Only the process value's axis draws grid lines; the output axis adds labels only.
    DrawValueAxis(painter, plot, pvRange, true, true);
    DrawValueAxis(painter, plot, outputRange, false, false);

    // Time marks at round clock times.
    const qint64 step = TimeStep(to - from, std::max(plot.width() / 90, 2));
    // The local offset from UTC at `from`, so marks fall on round local clock times and not on
    // round UTC times.
    const qint64 offset = QDateTime::fromMSecsSinceEpoch(from).offsetFromUtc() * 1000;
    // Seconds are shown only when marks come less than a minute apart.
    const QString format = step < 60'000 ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm");
    // The first round time strictly after `from`. For example, from 12:03:20 local with a 60'000
    // step gives the first mark at 12:04:00.
    for (qint64 t = ((from + offset) / step + 1) * step - offset; t < to; t += step) {
        // The mark's x position is proportional to its time within from..to.
        const int x = plot.left() + int((t - from) * plot.width() / (to - from));
        painter.setPen(GridColor);
        painter.drawLine(x, plot.top(), x, plot.bottom());
        painter.setPen(palette().text().color());
        painter.drawText(QRect(x - 40, plot.bottom() + 2, 80, TimeHeight - 2), Qt::AlignHCenter | Qt::AlignTop,
                         QDateTime::fromMSecsSinceEpoch(t).toString(format));
    }

    // The output is drawn first so the process value's trace lies over it.
    painter.setPen(QPen(OutputColor, 1));
    DrawSeries(painter, columns, plot, outputRange, output);
    painter.setPen(QPen(PVColor, 1));
    DrawSeries(painter, columns, plot, pvRange, pv);

    painter.setPen(palette().mid().color());
    // The rectangle is shrunk by one so its right and bottom edges fall inside the plot.
    painter.drawRect(plot.adjusted(0, 0, -1, -1));
    // The cursor line is drawn only while the pointer is inside the plot.
    if (FCursorX && plot.contains(*FCursorX, plot.center().y())) {
        painter.setPen(QPen(palette().text().color(), 1, Qt::DotLine));
        painter.drawLine(*FCursorX, plot.top(), *FCursorX, plot.bottom());
    }
    if (hasFocus()) {
        painter.setPen(QPen(palette().highlight().color(), 1, Qt::DotLine));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void TTrendView::wheelEvent(QWheelEvent *AnEvent)
{
    const QRect plot = PlotRect();
    // The pointer's position as a fraction of the plot's width, clamped to 0..1.
    const double anchor = std::clamp((AnEvent->position().x() - plot.left()) / std::max(plot.width(), 1), 0.0, 1.0);
    // One notch gives 120. Smaller deltas round to 0 steps and are ignored.
    const int steps = AnEvent->angleDelta().y() / 120;
    if (steps == 0)
        return;
    // A factor of 0.8 per step: one notch forward gives 0.8 of the span and one back gives 1.25.
    // While following, the anchor is the end, so following continues.
    FViewport.Zoom(std::pow(0.8, steps), FViewport.Following() ? 1.0 : anchor, Newest());
    Changed();
}

void TTrendView::mousePressEvent(QMouseEvent *AnEvent)
{
    // Only the left button starts a drag.
    if (AnEvent->button() == Qt::LeftButton)
        FDragX = int(AnEvent->position().x());
}

void TTrendView::mouseMoveEvent(QMouseEvent *AnEvent)
{
    const int x = int(AnEvent->position().x());
    if (FDragX && x != *FDragX) {
        // Dragging right gives a negative fraction, which moves into the past. For example, 60 px
        // on a 600-px plot moves by -0.1 of the span.
        FViewport.Pan(double(*FDragX - x) / std::max(PlotRect().width(), 1), Newest());
        // The new position becomes the drag's base, so each move pans only by its own increment.
        FDragX = x;
    }
    // Also repaints after a pan, because SetCursorX calls Changed().
    SetCursorX(x);
}

void TTrendView::mouseReleaseEvent(QMouseEvent *)
{
    // After release, mouse moves only move the cursor.
    FDragX.reset();
}

void TTrendView::mouseDoubleClickEvent(QMouseEvent *)
{
    FViewport.SetFollowing(true, Newest());
    Changed();
}

void TTrendView::leaveEvent(QEvent *)
{
    // Leaving the widget removes the cursor and clears the read-out.
    SetCursorX(std::nullopt);
}

void TTrendView::keyPressEvent(QKeyEvent *AnEvent)
{
    const qint64 newest = Newest();
    switch (AnEvent->key()) {
    case Qt::Key_Left: FViewport.Pan(-0.1, newest); break;
    case Qt::Key_Right: FViewport.Pan(0.1, newest); break;
    case Qt::Key_Plus:
    // Halves the span about its middle, or about its end while following.
    case Qt::Key_Equal: FViewport.Zoom(0.5, FViewport.Following() ? 1.0 : 0.5, newest); break;
    case Qt::Key_Minus: FViewport.Zoom(2, FViewport.Following() ? 1.0 : 0.5, newest); break;
    case Qt::Key_End: FViewport.SetFollowing(true, newest); break;
    // Keys not handled here go to the base class and skip Changed().
    default: QWidget::keyPressEvent(AnEvent); return;
    }
    Changed();
}
