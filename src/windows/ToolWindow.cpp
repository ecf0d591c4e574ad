/*
 * Fixes MDI working windows at the size their layouts ask for, frees them again, and pads the rows
 * of drop-down lists.
 */
#include "ToolWindow.h"

#include <QLayout>
#include <QMdiSubWindow>

void FitToolWindow(QMdiSubWindow *AForm)
{
    // Title, system menu and close button only: no minimize or maximize button.
    const Qt::WindowFlags flags = Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                  | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    // Setting flags hides a shown window: only the first time.
    if (AForm->windowFlags() != flags)
        AForm->setWindowFlags(flags);
    // The window's own layout holds its frame and title around the widget.
    AForm->widget()->layout()->setSizeConstraint(QLayout::SetFixedSize);
    AForm->layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void ReleaseToolWindow(QMdiSubWindow *AForm)
{
    // SetFixedSize pins both the frame and the widget, so each gets the default constraint back
    // and has its pinned minimum and maximum sizes cleared.
    for (QWidget *widget : {static_cast<QWidget *>(AForm), AForm->widget()}) {
        widget->layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
        widget->setMinimumSize(0, 0);
        widget->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
}

QSize TListItemDelegate::sizeHint(const QStyleOptionViewItem &AnOption, const QModelIndex &AnIndex) const
{
    const QSize Size = QStyledItemDelegate::sizeHint(AnOption, AnIndex);
    return {Size.width() + 2 * Padding, std::max(Size.height(), AnOption.fontMetrics.height()) + 2 * Padding};
}
