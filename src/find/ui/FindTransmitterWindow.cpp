/*
 * Wires the Find Transmitter command and language changes to one help-linked side window. Both
 * handlers share one guarded pointer to the form; QPointer turns null once the form is destroyed,
 * so a language change skips a closed window.
 */
#include "find/ui/FindTransmitterWindow.h"

#include "find/ui/FindTransmitterForm.h"
#include "shell/ShellContext.h"
#include "shell/SideWindow.h"

#include <QAction>
#include <QPointer>

void RegisterFindTransmitter(TShellContext &AContext)
{
    // Heap-shared, so both lambdas, which outlive this call, see the same pointer.
    auto Form = std::make_shared<QPointer<TFindTransmitterForm>>();
    QObject::connect(AContext.Command(ciFindTransmitter), &QAction::triggered, &AContext, [&AContext, Form] {
        const auto Make = [&AContext] {
            return new TFindTransmitterForm(
                PresentPorts,
                [&AContext](const QString &APort, int ABaudRate) { AContext.UsePort(APort, ABaudRate); },
                AContext.Window());
        };
        // A window opened anew starts searching at once.
        if (ShowSideWindow(AContext, *Form, Make, QStringLiteral("help://find-transmitter.html")))
            (*Form)->Search();
    });
    QObject::connect(&AContext, &TShellContext::LanguageChanged, &AContext, [Form] {
        if (*Form)
            (*Form)->UpdateResources();
    });
}
