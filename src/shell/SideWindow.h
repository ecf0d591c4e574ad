#pragma once

#include "shell/Commands.h"
#include "shell/ShellContext.h"

#include <QAction>
#include <QKeySequence>
#include <QPointer>
#include <QShortcut>

#include <memory>

// Shows the one window of a kind that stands beside the working windows
// (outside the work file): made by AMake when there is none, deleted when it
// closes, F1 opening its help page as in the working windows; then shown,
// raised and activated. True when the window was made now.
template <typename TForm, typename TMake>
bool ShowSideWindow(TShellContext &AContext, QPointer<TForm> &AForm, TMake AMake, const QString &AHelpPage)
{
    const bool Made = !AForm;
    if (Made) {
        AForm = AMake();
        AForm->setAttribute(Qt::WA_DeleteOnClose);
        auto *Help = new QShortcut(QKeySequence::HelpContents, AForm);
        QObject::connect(Help, &QShortcut::activated, &AContext,
                         [&AContext, AHelpPage] { AContext.ShowHelp(AHelpPage); });
    }
    AForm->show();
    AForm->raise();
    AForm->activateWindow();
    return Made;
}

// The caption and hint of the action that opens a side window, and the
// window's texts while it is open, follow the program's language (ACaption and
// AHint are catalogue texts, which change with it).
template <typename TForm>
void FollowLanguage(TShellContext &AContext, QAction *AnAction, std::shared_ptr<QPointer<TForm>> AForm,
                    const QString &ACaption, const QString &AHint)
{
    const auto Update = [AnAction, AForm, &ACaption, &AHint] {
        AnAction->setText(ACaption);
        SetActionHint(AnAction, AHint);
        if (*AForm)
            (*AForm)->UpdateResources();
    };
    QObject::connect(&AContext, &TShellContext::LanguageChanged, AnAction, Update);
    Update();
}
