/*
 * Implements the base of the working windows. PixelOption parses the position options, UpdateForm
 * restores the place from them, and Grab writes it back. FRegistered becomes true only in Created,
 * after the context's create callback. The grab on close and the destroy callback in the
 * destructor both run only for a window that reached that point.
 */
#include "shell/ChildForm.h"

#include "shell/ShellContext.h"
#include "model/Parameters.h"

#include <QCloseEvent>

std::optional<int> PixelOption(const TStringParameter *AParameter)
{
    if (!AParameter || !AParameter->IsSetValue())
        return std::nullopt;
    bool Ok = false;
    // Surrounding spaces are ignored: " 120 " gives 120, while "12px" gives no value.
    const int Value = AParameter->Value().trimmed().toInt(&Ok);
    return Ok ? std::optional<int>(Value) : std::nullopt;
}

TChildForm::TChildForm(TShellContext &AContext, TChildFormKind AKind, TStringParameter *ALeft,
                       TStringParameter *ATop)
    : FContext(AContext), FKind(AKind), FLeft(ALeft), FTop(ATop)
{
    // Closing frees the window; it exists only while open.
    setAttribute(Qt::WA_DeleteOnClose);
}

TChildForm::~TChildForm()
{
    // A window that never reached Created, for example because its constructor threw, does not
    // call the destroy callback.
    if (FRegistered)
        FContext.ChildFormDestroy(this);
}

void TChildForm::UpdateForm()
{
    const std::optional<int> Left = PixelOption(FLeft);
    const std::optional<int> Top = PixelOption(FTop);
    // The window moves only when both options hold whole numbers.
    if (Left && Top)
        move(*Left, *Top);
}

void TChildForm::Grab()
{
    // A missing option is simply not written.
    if (FLeft)
        FLeft->SetValue(QString::number(x()));
    if (FTop)
        FTop->SetValue(QString::number(y()));
}

void TChildForm::Created()
{
    UpdateForm();
    UpdateResources();
    FContext.ChildFormCreate(this);
    FRegistered = true;
}

void TChildForm::closeEvent(QCloseEvent *AnEvent)
{
    // The window's state goes into the configuration before it is freed.
    if (FRegistered)
        FContext.GrabChildForm(this);
    QMdiSubWindow::closeEvent(AnEvent);
}
