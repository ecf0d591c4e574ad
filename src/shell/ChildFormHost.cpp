/*
 * Keeps at most one open window per kind in FForms. Open activates the existing window of a kind,
 * or else calls that kind's factory. Add records a window, shows it and keeps it on screen, and
 * Remove empties a slot only for the window recorded in it.
 */
#include "shell/ChildFormHost.h"

#include "shell/WindowArrangement.h"

#include <QMdiArea>
#include <QMenu>

void TChildFormHost::SetFactory(TChildFormKind AKind, TChildFormFactory AFactory)
{
    FFactories[AKind] = std::move(AFactory);
}

QList<TChildForm *> TChildFormHost::OpenForms() const
{
    QList<TChildForm *> Result;
    // Windows are listed in ChildFormOrder, not in the order they were opened.
    for (TChildFormKind Kind : ChildFormOrder)
        if (FForms[Kind])
            Result.append(FForms[Kind]);
    return Result;
}

void TChildFormHost::Open(TChildFormKind AKind)
{
    if (TChildForm *Form = FForms[AKind])
        Activate(Form);
    else if (FFactories[AKind])
        FFactories[AKind](FContext);
}

void TChildFormHost::Activate(TChildForm *AForm)
{
    if (FArea->activeSubWindow() != AForm)
        FArea->setActiveSubWindow(AForm);
}

void TChildFormHost::Add(TChildForm *AForm, const QRect &AChildArea, const QKeySequence &ACloseKey)
{
    FForms[AForm->Kind()] = AForm;
    // The flag and the position are read before addSubWindow, because adding and showing may move
    // the window; an explicitly placed window is moved back afterwards.
    const bool Placed = AForm->testAttribute(Qt::WA_Moved);
    const QPoint Place = AForm->pos();
    FArea->addSubWindow(AForm);
    if (QMenu *Menu = AForm->systemMenu())
        for (QAction *Item : Menu->actions()) {
            QList<QKeySequence> Keys = Item->shortcuts();
            // The close key is removed from every system menu action that has it; actions without
            // it keep their shortcuts.
            if (Keys.removeAll(ACloseKey) > 0)
                Item->setShortcuts(Keys);
        }
    AForm->show();
    if (Placed)
        AForm->move(Place);
    // Also a window from a work file written with a larger main window.
    AForm->setGeometry(FitOnScreen(AForm->geometry(), AChildArea));
}

bool TChildFormHost::Remove(TChildForm *AForm)
{
    // A different window of the same kind leaves the slot alone and returns false.
    if (FForms[AForm->Kind()] != AForm)
        return false;
    FForms[AForm->Kind()] = nullptr;
    return true;
}
