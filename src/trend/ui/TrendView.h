#pragma once

#include "trend/TrendModel.h"

#include <QWidget>

#include <utility>

// The stretch of time the trend shows: its length and its end, which either
// follows the newest reading or stands where the person put it.
class TTrendViewport {
public:
    static constexpr qint64 ShortestSpan = 10'000;
    static constexpr qint64 LongestSpan = TTrendModel::Windows.back();

    qint64 Span() const { return FSpan; }
    bool Following() const { return FFollowing; }
    // The span's end while standing (ms since the epoch).
    qint64 End(qint64 ANewest) const { return FFollowing ? ANewest : FEnd; }

    // A new time window: that length, following the newest reading.
    void SetWindow(qint64 ASpan);
    // Follow the newest reading again, or stand at its current end.
    void SetFollowing(bool AFollowing, qint64 ANewest);
    // Shorter (AFactor < 1) or longer, keeping the moment at AnAnchor (0 the
    // start, 1 the end) in place; following goes on only when anchored at
    // the end.
    void Zoom(double AFactor, double AnAnchor, qint64 ANewest);
    // Moves by AFraction of the span (negative: into the past); the view then
    // stands, and never reaches past ANewest.
    void Pan(double AFraction, qint64 ANewest);

private:
    qint64 FSpan = TTrendModel::Windows.front();
    qint64 FEnd = 0;
    bool FFollowing = true;
};

// The trend drawn: the process value (left axis) and the expected output
// (right axis) against time, failed readings as breaks over a faint tint, a
// cursor that reads out time and value. Mouse: the wheel zooms, dragging
// pans, a double click follows the newest reading again. Keyboard: Left and
// Right pan, + and - zoom, End follows.
class TTrendView : public QWidget {
    Q_OBJECT
public:
    explicit TTrendView(const TTrendModel &AModel, QWidget *AParent = nullptr);

    TTrendViewport &Viewport() { return FViewport; }
    // The visible span, ms since the epoch.
    qint64 From() const { return To() - FViewport.Span(); }
    qint64 To() const;
    // "time  value" at the cursor, empty without one or without a reading there.
    QString CursorText() const;
    // The cursor at widget position AnX (the read-out follows the mouse).
    void SetCursorX(std::optional<int> AnX);
    // The output's scale spans its whole range (ALow..AHigh, in either
    // order), so that the trace shows where the output stands within it.
    void SetOutputRange(double ALow, double AHigh);

    QSize sizeHint() const override { return {600, 220}; }
    QSize minimumSizeHint() const override { return {240, 120}; }

signals:
    // The visible span or the cursor moved; so may have the statistics.
    void ViewChanged();

protected:
    void paintEvent(QPaintEvent *AnEvent) override;
    void wheelEvent(QWheelEvent *AnEvent) override;
    void mousePressEvent(QMouseEvent *AnEvent) override;
    void mouseMoveEvent(QMouseEvent *AnEvent) override;
    void mouseReleaseEvent(QMouseEvent *AnEvent) override;
    void mouseDoubleClickEvent(QMouseEvent *AnEvent) override;
    void leaveEvent(QEvent *AnEvent) override;
    void keyPressEvent(QKeyEvent *AnEvent) override;

private:
    QRect PlotRect() const;
    // The newest reading's time, or now while there is none.
    qint64 Newest() const;
    void Changed();

    const TTrendModel &FModel;
    TTrendViewport FViewport;
    std::optional<int> FCursorX;
    std::optional<std::pair<double, double>> FOutputRange;
    std::optional<int> FDragX;
};

// A value as the trend's labels show it: up to six significant digits, "."
// as decimal separator.
QString TrendNumber(double AValue);
