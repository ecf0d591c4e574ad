#pragma once

#include <QStyledItemDelegate>

class QMdiSubWindow;
class QWidget;

// Makes a working window a fixed-size tool window: a title with a close
// button only, and always exactly the size its contents ask for, so that
// longer texts in another language widen it rather than being cut off. A
// shown window that grows across the edge of the work area is moved back
// inside (WorkAreaPosition). Needs the window's widget with its layout;
// running it again is harmless.
void FitToolWindow(QMdiSubWindow *AForm);
// Lets the person resize a window FitToolWindow fixed, down to the least
// size its contents need; FitToolWindow fixes it again.
void ReleaseToolWindow(QMdiSubWindow *AForm);

// Where a window at AGeometry, which had AnOldSize before it grew, stands in
// a work area of AnArea: on each axis where it stood inside before and now
// crosses the far edge, moved back just inside (never before the near edge).
// A window the technician placed across the edge stays where it is.
QPoint WorkAreaPosition(const QRect &AGeometry, const QSize &AnOldSize, const QSize &AnArea);

// The rows of a drop-down list with room around their text and picture; the
// plain rows of an editable combo box clip accents such as the degree sign.
class TListItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The room left and right of a row's contents, and above and below.
    static constexpr int Padding = 4;

    QSize sizeHint(const QStyleOptionViewItem &AnOption, const QModelIndex &AnIndex) const override;
};

// Names every drop-down list of AForm that a label names (its buddy) by that
// label's text, for screen readers: on Linux the toolkit otherwise gives a
// list the text of its selected item as its name. Run after the labels'
// texts are set.
void NameListsByLabels(QWidget *AForm);
