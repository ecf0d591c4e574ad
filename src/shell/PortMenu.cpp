/*
 * Rebuilds a menu from the port entries as checkable items, checking the one whose port name
 * equals ACurrent.
 */
#include "shell/PortMenu.h"

#include <QAction>
#include <QMenu>

void FillPortMenu(QMenu *AMenu, const TPortEntries &AnEntries, const QString &ACurrent,
                  const std::function<void(const QString &)> &AOnChoose)
{
    AMenu->clear();
    for (const TPortEntry &Entry : AnEntries) {
        QAction *Item = AMenu->addAction(Entry.Text);
        const QString PortName = Entry.Port->PortName();
        Item->setCheckable(true);
        Item->setChecked(!ACurrent.isEmpty() && PortName == ACurrent);
        // The lambda copies the name and the callback, so the item still reports its port after
        // AnEntries is gone.
        QObject::connect(Item, &QAction::triggered, AMenu, [AOnChoose, PortName] { AOnChoose(PortName); });
    }
}
