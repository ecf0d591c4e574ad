#include "find/ui/FindTransmitterWindow.h"

#include "find/ui/FindTransmitterForm.h"
#include "shell/MainForm.h"
#include "shell/SideWindow.h"

#include <QAction>
#include <QPointer>

void RegisterFindTransmitter(TMainForm &AMainForm)
{
    auto Form = std::make_shared<QPointer<TFindTransmitterForm>>();
    QObject::connect(AMainForm.Command(ciFindTransmitter), &QAction::triggered, &AMainForm, [&AMainForm, Form] {
        const auto Make = [&AMainForm] {
            return new TFindTransmitterForm(
                PresentPorts,
                [&AMainForm](const QString &APort, int ABaudRate) { AMainForm.UsePort(APort, ABaudRate); },
                &AMainForm);
        };
        // A window opened anew starts searching at once.
        if (ShowSideWindow(AMainForm, *Form, Make, QStringLiteral("help://find-transmitter.html")))
            (*Form)->Search();
    });
    QObject::connect(&AMainForm, &TMainForm::ResourcesUpdated, &AMainForm, [Form] {
        if (*Form)
            (*Form)->UpdateResources();
    });
}
