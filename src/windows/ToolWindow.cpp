#include "ToolWindow.h"

#include <QLayout>
#include <QResizeEvent>
#include <QMdiSubWindow>

namespace {

// Keeps a working window that grows inside the work area.
class TWorkAreaKeeper : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *AWatched, QEvent *AnEvent) override
    {
        if (AnEvent->type() == QEvent::Resize) {
            auto *Form = static_cast<QWidget *>(AWatched);
            const QSize OldSize = static_cast<QResizeEvent *>(AnEvent)->oldSize();
            if (Form->isVisible() && Form->parentWidget() && OldSize.isValid())
                Form->move(WorkAreaPosition(Form->geometry(), OldSize, Form->parentWidget()->size()));
        }
        return false;
    }
};

int InsideOnAxis(int AStart, int AnOldLength, int ALength, int AnArea)
{
    const bool Crosses = AStart + ALength > AnArea && AStart + AnOldLength <= AnArea;
    return Crosses ? std::max(0, AnArea - ALength) : AStart;
}

} // namespace

QPoint WorkAreaPosition(const QRect &AGeometry, const QSize &AnOldSize, const QSize &AnArea)
{
    return {InsideOnAxis(AGeometry.x(), AnOldSize.width(), AGeometry.width(), AnArea.width()),
            InsideOnAxis(AGeometry.y(), AnOldSize.height(), AGeometry.height(), AnArea.height())};
}

void FitToolWindow(QMdiSubWindow *AForm)
{
    if (!AForm->findChild<TWorkAreaKeeper *>(QString(), Qt::FindDirectChildrenOnly))
        AForm->installEventFilter(new TWorkAreaKeeper(AForm));
    const Qt::WindowFlags flags = Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                  | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    // Setting flags hides a shown window: only the first time.
    if (AForm->windowFlags() != flags)
        AForm->setWindowFlags(flags);
    // The window's own layout holds its frame and title around the widget.
    AForm->widget()->layout()->setSizeConstraint(QLayout::SetFixedSize);
    AForm->layout()->setSizeConstraint(QLayout::SetFixedSize);
}

QSize TListItemDelegate::sizeHint(const QStyleOptionViewItem &AnOption, const QModelIndex &AnIndex) const
{
    const QSize Size = QStyledItemDelegate::sizeHint(AnOption, AnIndex);
    return {Size.width() + 2 * Padding, std::max(Size.height(), AnOption.fontMetrics.height()) + 2 * Padding};
}
