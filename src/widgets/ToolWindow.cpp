#include "widgets/ToolWindow.h"

#include <QAccessibleWidget>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QResizeEvent>
#include <QMdiSubWindow>

namespace {

// A drop-down list as a screen reader sees it: named by its accessible name,
// its value the text shown, and the action that opens it.
class TNamedListAccessible : public QAccessibleWidget {
public:
    explicit TNamedListAccessible(QComboBox *AList) : QAccessibleWidget(AList, QAccessible::ComboBox) {}

    QString text(QAccessible::Text AText) const override
    {
        const auto *List = static_cast<const QComboBox *>(widget());
        if (AText == QAccessible::Value)
            return List->isEditable() ? List->lineEdit()->text() : List->currentText();
        return QAccessibleWidget::text(AText);
    }
    QStringList actionNames() const override { return QAccessibleWidget::actionNames() << showMenuAction(); }
    void doAction(const QString &AnAction) override
    {
        if (AnAction == showMenuAction())
            static_cast<QComboBox *>(widget())->showPopup();
        else
            QAccessibleWidget::doAction(AnAction);
    }
};

// Lists given a name of their own take the interface above; the others keep
// the toolkit's.
QAccessibleInterface *NamedListFactory(const QString &AClassName, QObject *AnObject)
{
    if (AClassName != QLatin1String("QComboBox"))
        return nullptr;
    auto *List = qobject_cast<QComboBox *>(AnObject);
    return List && !List->accessibleName().isEmpty() ? new TNamedListAccessible(List) : nullptr;
}

// Keeps a working window that grows inside the work area.
const QString WorkAreaKeeperName = QStringLiteral("WorkAreaKeeper");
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
    if (!AForm->findChild<QObject *>(WorkAreaKeeperName, Qt::FindDirectChildrenOnly)) {
        auto *Keeper = new TWorkAreaKeeper(AForm);
        Keeper->setObjectName(WorkAreaKeeperName);
        AForm->installEventFilter(Keeper);
    }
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

void NameListsByLabels(QWidget *AForm)
{
    static const bool Installed = [] {
        QAccessible::installFactory(NamedListFactory);
        return true;
    }();
    Q_UNUSED(Installed);
    for (const QLabel *Label : AForm->findChildren<QLabel *>())
        if (auto *List = qobject_cast<QComboBox *>(Label->buddy())) {
            List->setAccessibleName(QString(Label->text()).remove(QLatin1Char('&')));
            // An interface the toolkit made before the list had its name
            // makes way for the named one.
            QAccessibleInterface *Accessible = QAccessible::queryAccessibleInterface(List);
            if (Accessible && !dynamic_cast<TNamedListAccessible *>(Accessible))
                QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(Accessible));
        }
}
