#pragma once

#include "MainForm.h"

#include <QKeySequence>
#include <QPointer>
#include <QShortcut>

// Shows the one window of a kind that stands beside the working windows
// (outside the work file): made by AMake when there is none, deleted when it
// closes, F1 opening its help page as in the working windows; then shown,
// raised and activated. True when the window was made now.
template <typename TForm, typename TMake>
bool ShowSideWindow(TMainForm &AMainForm, QPointer<TForm> &AForm, TMake AMake, const QString &AHelpPage)
{
    const bool Made = !AForm;
    if (Made) {
        AForm = AMake();
        AForm->setAttribute(Qt::WA_DeleteOnClose);
        auto *Help = new QShortcut(QKeySequence::HelpContents, AForm);
        QObject::connect(Help, &QShortcut::activated, &AMainForm,
                         [&AMainForm, AHelpPage] { AMainForm.ShowHelp(AHelpPage); });
    }
    AForm->show();
    AForm->raise();
    AForm->activateWindow();
    return Made;
}
