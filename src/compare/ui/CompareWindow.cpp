#include "compare/ui/CompareWindow.h"

#include "shell/Application.h"
#include "shell/BatchCommunicationProcess.h"
#include "compare/ui/CompareForm.h"
#include "model/Configuration.h"
#include "shell/MainForm.h"
#include "l10n/Resources.h"
#include "shell/ShellDialogs.h"

#include <QAction>
#include <QFileInfo>
#include <QPointer>

namespace {

// The configuration window's edits belong to the work file compared.
void GrabConfigurationForm(TMainForm &AMainForm)
{
    if (TChildForm *form = AMainForm.ConfigurationForm())
        AMainForm.GrabChildForm(form);
}


} // namespace

void RegisterCompareWindow(TMainForm &AMainForm)
{
    auto form = std::make_shared<QPointer<TCompareForm>>();
    const auto open = [&AMainForm, form](TCompareSource ASource, const TValueSet &AnOther,
                                         const QString &AnOtherFileName, TTransmitterOperations *AnOperations,
                                         TChainRunner ARun) {
        delete *form;
        *form = new TCompareForm(ASource, AnOther, AnOtherFileName, AnOperations, std::move(ARun), &AMainForm);
        TCompareForm *shown = *form;
        shown->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(shown, &TCompareForm::WorkChanged, &AMainForm, &TMainForm::UpdateAllContent);
        QObject::connect(shown, &TCompareForm::StatusText, &AMainForm, &TMainForm::SetStatusText);
        QObject::connect(shown, &TCompareForm::HelpRequested, &AMainForm,
                         [&AMainForm] { AMainForm.ShowHelp(QStringLiteral("help://compare.html")); });
        QObject::connect(&AMainForm, &TMainForm::ResourcesUpdated, shown, &TCompareForm::UpdateResources);
        shown->show();
        shown->raise();
        shown->activateWindow();
    };

    QObject::connect(AMainForm.Command(ciCompareWithTransmitter), &QAction::triggered, &AMainForm, [&AMainForm, open] {
        ShowingErrors([&AMainForm, open] {
            GrabConfigurationForm(AMainForm);
            TBatchCommunicationProcess &process = *AMainForm.BatchCommunicationProcess();
            TChainRunner run = [&process](std::initializer_list<TTransmitterCommand> ACommands) {
                return process.RunOwnChain(ACommands);
            };
            // A failed read has shown its error box; nothing else happens.
            const std::optional<TValueSet> snapshot = ReadTransmitterSnapshot(*Configuration, run);
            if (snapshot)
                open(csTransmitter, *snapshot, QString(), &process.Operations(), std::move(run));
        });
    });

    QObject::connect(AMainForm.Command(ciCompareWithFile), &QAction::triggered, &AMainForm, [&AMainForm, open] {
        ShowingErrors([&AMainForm, open] {
            GrabConfigurationForm(AMainForm);
            const QString workFile = Configuration->FileName();
            const QString name =
                Dialogs().ChooseOpenFile(CompareForm_OpenDialog_Title,
                                         workFile.isEmpty() ? QString() : QFileInfo(workFile).absolutePath(),
                                         QStringLiteral("Transmitter (*.trs)"), QString());
            if (name.isEmpty())
                return;
            TConfiguration other;
            other.LoadFromFile(name); // a file that is no work file is refused here, with its reason
            open(csFile, TValueSet::Take(other), name, nullptr, nullptr);
        });
    });
}
