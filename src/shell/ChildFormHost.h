#pragma once

#include "shell/ChildForm.h"

#include <QKeySequence>
#include <QList>
#include <QRect>
#include <array>
#include <functional>

class QMdiArea;
class TShellContext;

// The standard order in which all working windows are visited.
inline constexpr TChildFormKind ChildFormOrder[] = {cfConfiguration, cfOutputCalibration, cfOptions, cfMonitor,
                                                    cfHelp};

// Creates one working window; the application registers one per kind, so
// that the shell opens the windows without depending on them.
using TChildFormFactory = std::function<TChildForm *(TShellContext &AContext)>;

// The working windows inside the main window's MDI area: at most one per
// kind, created on demand by the kind's factory, registered by the window
// itself once built and unregistered when destroyed.
class TChildFormHost {
public:
    TChildFormHost(QMdiArea *AnArea, TShellContext &AContext) : FArea(AnArea), FContext(AContext) {}

    void SetFactory(TChildFormKind AKind, TChildFormFactory AFactory);
    // The open window of that kind; none when closed.
    TChildForm *Form(TChildFormKind AKind) const { return FForms[AKind]; }
    // The open windows in the standard order.
    QList<TChildForm *> OpenForms() const;
    // Activates the open window of that kind or creates one; a kind without
    // a factory has no window in this program.
    void Open(TChildFormKind AKind);
    void Activate(TChildForm *AForm);
    // A window finished building: registered, added to the area and shown.
    // A window placed from its options keeps that place; others are placed
    // by the area. Either way it is kept wholly inside AChildArea where it
    // fits. ACloseKey is the program's own command, taken off the window's
    // system menu so that the key stays unambiguous.
    void Add(TChildForm *AForm, const QRect &AChildArea, const QKeySequence &ACloseKey);
    // A window destroyed; false when it is not the one registered.
    bool Remove(TChildForm *AForm);

private:
    QMdiArea *FArea;
    TShellContext &FContext;
    std::array<TChildForm *, ChildFormKindCount> FForms{};
    std::array<TChildFormFactory, ChildFormKindCount> FFactories;
};
