#pragma once

#include <QStyledItemDelegate>

class QMdiSubWindow;

// Makes a working window a fixed-size tool window: a title with a close
// button only, and always exactly the size its contents ask for, so that
// longer texts in another language widen it rather than being cut off.
// Needs the window's widget with its layout; running it again is harmless.
void FitToolWindow(QMdiSubWindow *AForm);
// Lets the person resize a window FitToolWindow fixed, down to the least
// size its contents need; FitToolWindow fixes it again.
void ReleaseToolWindow(QMdiSubWindow *AForm);

// The rows of a drop-down list with room around their text and picture; the
// plain rows of an editable combo box clip accents such as the degree sign.
class TListItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The room left and right of a row's contents, and above and below.
    static constexpr int Padding = 4;

    QSize sizeHint(const QStyleOptionViewItem &AnOption, const QModelIndex &AnIndex) const override;
};
