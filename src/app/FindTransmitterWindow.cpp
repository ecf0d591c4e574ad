/*
 * Connects the main form's Find Transmitter command to a single search window, made when none
 * exists and deleted when closed. A port and baud rate chosen in it are handed to the main form's
 * UsePort, and an open window is retranslated on each resource update.
 */
#include "FindTransmitterWindow.h"

#include "FindTransmitterForm.h"
#include "MainForm.h"

#include <QAction>
#include <QPointer>
#include <QShortcut>

void RegisterFindTransmitter(TMainForm &AMainForm)
{
    auto Form = std::make_shared<QPointer<TFindTransmitterForm>>();
    QObject::connect(AMainForm.Command(ciFindTransmitter), &QAction::triggered, &AMainForm, [&AMainForm, Form] {
        // Only a newly made window starts a search; triggering while it is open just shows, raises
        // and activates it again.
        if (!*Form) {
            *Form = new TFindTransmitterForm(
                PresentPorts,
                [&AMainForm](const QString &APort, int ABaudRate) { AMainForm.UsePort(APort, ABaudRate); },
                &AMainForm);
            (*Form)->setAttribute(Qt::WA_DeleteOnClose);
            // F1 opens the window's help page, as in the working windows.
            auto *Help = new QShortcut(QKeySequence::HelpContents, *Form);
            QObject::connect(Help, &QShortcut::activated, &AMainForm,
                             [&AMainForm] { AMainForm.ShowHelp(QStringLiteral("help://find-transmitter.html")); });
            (*Form)->show();
            (*Form)->Search();
        }
        (*Form)->show();
        (*Form)->raise();
        (*Form)->activateWindow();
    });
    QObject::connect(&AMainForm, &TMainForm::ResourcesUpdated, &AMainForm, [Form] {
        if (*Form)
            (*Form)->UpdateResources();
    });
}
