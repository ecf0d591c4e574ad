/*
 * Helpers for line edits holding numbers. They take and restore text with its selection, set text
 * only when it differs, strip or add the unit, split hints and run handlers while showing their
 * exceptions. TDigitalEdit passes typed characters through DigitalEditKeyPress and signals
 * EnterExit on focus changes. TUpDown is a pair of arrow buttons that report Click(true) for up.
 */
#include "DigitalEdit.h"

#include "Application.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QToolButton>
#include <QVBoxLayout>

// With no selection, SelStart holds the cursor position and SelLength keeps its default.
TEditText EditText(const QLineEdit *AnEdit)
{
    TEditText Result;
    Result.Text = AnEdit->text();
    if (AnEdit->hasSelectedText()) {
        Result.SelStart = AnEdit->selectionStart();
        Result.SelLength = AnEdit->selectionLength();
    } else {
        Result.SelStart = AnEdit->cursorPosition();
    }
    return Result;
}

void SetEditText(QLineEdit *AnEdit, const TEditText &AText)
{
    SetText(AnEdit, AText.Text);
    if (AText.SelLength > 0)
        AnEdit->setSelection(AText.SelStart, AText.SelLength);
    else
        AnEdit->setCursorPosition(AText.SelStart);
}

// Equal text is not set again, as setText would move the cursor to the end and clear the undo
// history.
void SetText(QLineEdit *AnEdit, const QString &AText)
{
    if (AnEdit->text() != AText)
        AnEdit->setText(AText);
}

void RemoveMeasureUnit(QLineEdit *AnEdit, const QString &AMeasureUnitString)
{
    SetText(AnEdit, RemoveMeasureUnit(AnEdit->text(), AMeasureUnitString));
}

// The focused edit keeps the bare number being typed. An empty edit stays empty unless AnEmptyToo
// is set.
void AppendMeasureUnit(QLineEdit *AnEdit, const QString &AMeasureUnitString, bool AnEmptyToo)
{
    if (AnEdit->hasFocus() || (!AnEmptyToo && AnEdit->text().isEmpty()))
        return;
    SetText(AnEdit, AppendMeasureUnit(AnEdit->text(), AMeasureUnitString));
}

// "Tip|Status" gives tooltip "Tip" and status tip "Status"; a hint without a bar serves as both.
void SetHint(QWidget *AWidget, const QString &AHint)
{
    const qsizetype Bar = AHint.indexOf(QLatin1Char('|'));
    AWidget->setToolTip(Bar < 0 ? AHint : AHint.left(Bar));
    AWidget->setStatusTip(Bar < 0 ? AHint : AHint.mid(Bar + 1));
}

void ShowingErrors(const std::function<void()> &AHandler)
{
    try {
        AHandler();
    } catch (...) {
        TApplication::ShowException(std::current_exception());
    }
}

TDigitalEdit::TDigitalEdit(QWidget *AParent) : QLineEdit(AParent) {}

// When DigitalEditKeyPress answers true, the key goes through as typed, or as "." if it was
// remapped. Otherwise, After holds the edited text, which is applied only if changed, and the key
// goes no further.
void TDigitalEdit::keyPressEvent(QKeyEvent *AnEvent)
{
    const QString Typed = AnEvent->text();
    // Keys that type no character (cursor keys, Delete, Backspace, the
    // editing shortcuts) are the edit's own business.
    if (Typed.isEmpty() || !Typed.at(0).isPrint()) {
        QLineEdit::keyPressEvent(AnEvent);
        return;
    }
    // The keypad's decimal key types "," in some keyboard layouts; numbers
    // are always written with ".".
    QChar Key = Typed.at(0);
    if (Key == QLatin1Char(',') && AnEvent->modifiers().testFlag(Qt::KeypadModifier))
        Key = QLatin1Char('.');

    const TEditText Before = EditText(this);
    TEditText After = Before;
    if (DigitalEditKeyPress(After, Key)) {
        if (Key == Typed.at(0))
            QLineEdit::keyPressEvent(AnEvent);
        else
            insert(QString(Key));
        return;
    }
    if (After != Before)
        SetEditText(this, After);
    AnEvent->accept();
}

void TDigitalEdit::focusInEvent(QFocusEvent *AnEvent)
{
    // A context menu opening and closing is no change of the edited value.
    if (AnEvent->reason() != Qt::PopupFocusReason)
        emit EnterExit();
    QLineEdit::focusInEvent(AnEvent);
}

void TDigitalEdit::focusOutEvent(QFocusEvent *AnEvent)
{
    if (AnEvent->reason() != Qt::PopupFocusReason)
        emit EnterExit();
    QLineEdit::focusOutEvent(AnEvent);
}

// The buttons repeat while held and take no focus, so the edit beside them keeps it.
TUpDown::TUpDown(QWidget *AParent) : QWidget(AParent), FUp(new QToolButton(this)), FDown(new QToolButton(this))
{
    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(0);
    for (QToolButton *Button : {FUp, FDown}) {
        Button->setArrowType(Button == FUp ? Qt::UpArrow : Qt::DownArrow);
        Button->setAutoRepeat(true);
        Button->setFocusPolicy(Qt::NoFocus);
        Button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        Button->setFixedWidth(18);
        Button->setIconSize(QSize(8, 8));
        Layout->addWidget(Button);
        connect(Button, &QToolButton::clicked, this, [this, Button] { emit Click(Button == FUp); });
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
}

void TUpDown::SetNames(const QString &AnUpName, const QString &ADownName)
{
    FUp->setAccessibleName(AnUpName);
    FDown->setAccessibleName(ADownName);
}
