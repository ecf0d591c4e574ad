/*
 * Registers the Compare with Transmitter and Compare with File commands on the shell context. Each
 * command first takes over the configuration window's edits. It then gets the values to compare: a
 * snapshot read from the transmitter through the context's own chain, or another work file loaded
 * from disk. Both hand these to one shared open lambda, which deletes any earlier compare form
 * before creating the next and connects the new form's signals to the shell context.
 */
#include "compare/ui/CompareWindow.h"

#include "shell/Application.h"
#include "compare/ui/CompareForm.h"
#include "model/Configuration.h"
#include "shell/ShellContext.h"
#include "l10n/Resources.h"
#include "shell/ShellDialogs.h"

#include <QAction>
#include <QFileInfo>
#include <QPointer>

void RegisterCompareWindow(TShellContext &AContext)
{
    // Both command handlers share this pointer. Because it is a QPointer, it goes null once a form
    // closes and deletes itself (WA_DeleteOnClose), so the delete in open then does nothing.
    auto form = std::make_shared<QPointer<TCompareForm>>();
    const auto open = [&AContext, form](TCompareSource ASource, const TValueSet &AnOther,
                                         const QString &AnOtherFileName, TTransmitterOperations *AnOperations,
                                         TChainRunner ARun) {
        // Deleting the earlier form, or nothing when the pointer is null, keeps at most one
        // compare window open.
        delete *form;
        *form = new TCompareForm(AContext.WorkConfiguration(), ASource, AnOther, AnOtherFileName, AnOperations,
                                 std::move(ARun), AContext.Window());
        TCompareForm *shown = *form;
        shown->setAttribute(Qt::WA_DeleteOnClose);
        // AContext is the context object of these connections, so each connection ends when either
        // the form or the context is destroyed.
        QObject::connect(shown, &TCompareForm::WorkChanged, &AContext, [&AContext] { AContext.UpdateAllContent(); });
        QObject::connect(shown, &TCompareForm::StatusText, &AContext,
                         [&AContext](const QString &AText) { AContext.SetStatusText(AText); });
        QObject::connect(shown, &TCompareForm::HelpRequested, &AContext,
                         [&AContext] { AContext.ShowHelp(QStringLiteral("help://compare.html")); });
        QObject::connect(&AContext, &TShellContext::LanguageChanged, shown, &TCompareForm::UpdateResources);
        shown->show();
        shown->raise();
        shown->activateWindow();
    };

    QObject::connect(AContext.Command(ciCompareWithTransmitter), &QAction::triggered, &AContext, [&AContext, open] {
        ShowingErrors([&AContext, open] {
            // The configuration window's edits belong to the work file compared.
            AContext.GrabConfiguration();
            // The same runner serves twice: it reads the snapshot here, and it is then moved into
            // the form for Write Selected.
            TChainRunner run = [&AContext](std::initializer_list<TTransmitterCommand> ACommands) {
                return AContext.RunOwnChain(ACommands);
            };
            // A failed read has shown its error box; nothing else happens.
            const std::optional<TValueSet> snapshot = ReadTransmitterSnapshot(AContext.WorkConfiguration(), run);
            if (snapshot)
                open(csTransmitter, *snapshot, QString(), &AContext.Operations(), std::move(run));
        });
    });

    QObject::connect(AContext.Command(ciCompareWithFile), &QAction::triggered, &AContext, [&AContext, open] {
        ShowingErrors([&AContext, open] {
            AContext.GrabConfiguration();
            const QString workFile = AContext.WorkConfiguration().FileName();
            // The open dialog starts in the work file's folder; an unsaved work file has an empty
            // name, and then no start folder is given.
            const QString name =
                AContext.Dialogs().ChooseOpenFile(CompareForm_OpenDialog_Title,
                                         workFile.isEmpty() ? QString() : QFileInfo(workFile).absolutePath(),
                                         QStringLiteral("Transmitter (*.trs)"), QString());
            if (name.isEmpty())
                return;
            TConfiguration other;
            other.LoadFromFile(name); // a file that is no work file is refused here, with its reason
            // Null operations and runner: with csFile the form has no transmitter to write, so its
            // values reach the work file only through Take.
            open(csFile, TValueSet::Take(other), name, nullptr, nullptr);
        });
    });
}
