/*
 * Builds the widgets of the two windows' forms and the number edit with its arrow buttons. The
 * free functions read and write a QLineEdit as a TEditText, so the plain text rules of ValueEdit
 * work on a copy that is written back only when it changed. TDigitalEdit routes every way text
 * gets in (typed keys, the paste shortcut, its context menu, the middle button) through those
 * rules. TUpDown turns its buttons and an edit's Up and Down keys into one Click signal.
 */
#include "widgets/DigitalEdit.h"


#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TEditText EditText(const QLineEdit *AnEdit)
{
    // With a selection, SelStart is its start whichever side the caret is on; without one,
    // SelLength stays 0 and SelStart is the caret.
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

void SetText(QLineEdit *AnEdit, const QString &AText)
{
    // QLineEdit::setText also clears the selection and the undo history and moves the caret to the
    // end, so an unchanged text is left alone.
    if (AnEdit->text() != AText)
        AnEdit->setText(AText);
}

void RemoveMeasureUnit(QLineEdit *AnEdit, const QString &AMeasureUnitString)
{
    SetText(AnEdit, RemoveMeasureUnit(AnEdit->text(), AMeasureUnitString));
}

void AppendMeasureUnit(QLineEdit *AnEdit, const QString &AMeasureUnitString, bool AnEmptyToo)
{
    // The edit being typed in keeps its bare number; with AnEmptyToo true an empty edit comes out
    // as "0" followed by the unit.
    if (AnEdit->hasFocus() || (!AnEmptyToo && AnEdit->text().isEmpty()))
        return;
    SetText(AnEdit, AppendMeasureUnit(AnEdit->text(), AMeasureUnitString));
}

void SetHint(QWidget *AWidget, const QString &AHint)
{
    // For "Reset|Sets all values back" the tool tip is "Reset" and the status tip "Sets all values
    // back"; with no bar both get the whole hint.
    const qsizetype Bar = AHint.indexOf(QLatin1Char('|'));
    AWidget->setToolTip(Bar < 0 ? AHint : AHint.left(Bar));
    AWidget->setStatusTip(Bar < 0 ? AHint : AHint.mid(Bar + 1));
}

QWidget *NewFormContent(const char *AName, const char *AStyleSheet)
{
    auto *Content = new QWidget;
    Content->setObjectName(QLatin1String(AName));
    QFont Font = Content->font();
    Font.setPixelSize(13);
    Content->setFont(Font);
    Content->setStyleSheet(QLatin1String(AStyleSheet));
    return Content;
}

QToolBar *NewToolBar(QWidget *AParent)
{
    auto *ToolBar = new QToolBar(AParent);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setIconSize(QSize(32, 32));
    ToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    return ToolBar;
}

void AddActions(QToolBar *AToolBar, std::initializer_list<QAction *> AnActions)
{
    for (QAction *Action : AnActions) {
        if (Action)
            AToolBar->addAction(Action);
        else
            AToolBar->addSeparator();
    }
}

QGroupBox *NewGroup(const char *AName, QWidget *AParent)
{
    auto *Group = new QGroupBox(AParent);
    Group->setObjectName(QLatin1String(AName));
    // The fixed vertical policy holds the group at its size hint's height; the grid, made with the
    // group as parent, becomes its layout and is reached later through layout().
    Group->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    (void)new QGridLayout(Group);
    return Group;
}

QLabel *NewLabel(const char *AName, QWidget *ABuddy, QWidget *AParent)
{
    auto *Label = new QLabel(AParent);
    Label->setObjectName(QLatin1String(AName));
    Label->setBuddy(ABuddy);
    return Label;
}

TDigitalEdit *NewEdit(const char *AName, QWidget *AParent, const QString &ASample)
{
    auto *Edit = new TDigitalEdit(AParent);
    Edit->setObjectName(QLatin1String(AName));
    SetEditSample(Edit, ASample);
    return Edit;
}

void SetEditSample(QLineEdit *AnEdit, const QString &ASample)
{
    // A sample 40 pixels wide gives a least width of 52: 12 pixels are added to the sample's
    // width.
    AnEdit->setMinimumWidth(AnEdit->fontMetrics().horizontalAdvance(ASample) + 12);
}

TDigitalEdit::TDigitalEdit(QWidget *AParent) : QLineEdit(AParent)
{
    // A drop would put text in without the key filter or the paste rules.
    setAcceptDrops(false);
}

void TDigitalEdit::PasteText(const QString &AText)
{
    if (isReadOnly())
        return;
    TEditText Text = EditText(this);
    if (DigitalEditPaste(Text, AText))
        SetEditText(this, Text);
    else
        QApplication::beep();
}

void TDigitalEdit::keyPressEvent(QKeyEvent *AnEvent)
{
    if (isReadOnly()) {
        QLineEdit::keyPressEvent(AnEvent);
        return;
    }
    if (AnEvent == QKeySequence::Paste) {
        PasteText(QGuiApplication::clipboard()->text());
        AnEvent->accept();
        return;
    }
    const QString Typed = AnEvent->text();
    // Keys that type no character (cursor keys, Delete, Backspace, the
    // editing shortcuts) are the edit's own business.
    if (Typed.isEmpty() || !Typed.at(0).isPrint()) {
        QLineEdit::keyPressEvent(AnEvent);
        return;
    }
    // The filter may type another character than the key's (the comma
    // types the point).
    QChar Key = Typed.at(0);
    const TEditText Before = EditText(this);
    TEditText After = Before;
    if (DigitalEditKeyPress(After, Key)) {
        // An unchanged key goes through the base class, which types it over the selection; a key
        // the filter changed is inserted as the new character instead.
        if (Key == Typed.at(0))
            QLineEdit::keyPressEvent(AnEvent);
        else
            insert(QString(Key));
        return;
    }
    // A refused key may still have changed the text, as the minus toggles the sign. The event is
    // accepted either way, so a refused key goes no further.
    if (After != Before)
        SetEditText(this, After);
    AnEvent->accept();
}

void TDigitalEdit::contextMenuEvent(QContextMenuEvent *AnEvent)
{
    QMenu *Menu = createStandardContextMenu();
    Menu->setAttribute(Qt::WA_DeleteOnClose);
    // The menu's Paste ("&Paste", a tab and its shortcut) pastes by the rules.
    for (QAction *Action : Menu->actions())
        if (Action->text().section(QLatin1Char('\t'), 0, 0) == QLineEdit::tr("&Paste")) {
            Action->setObjectName(QStringLiteral("edit-paste"));
            // All connections to triggered are removed first, so the base class's unfiltered paste
            // no longer runs beside the new slot.
            disconnect(Action, &QAction::triggered, nullptr, nullptr);
            connect(Action, &QAction::triggered, this, [this] { PasteText(QGuiApplication::clipboard()->text()); });
        }
    // popup does not wait for the menu; WA_DeleteOnClose frees it once it closes.
    Menu->popup(AnEvent->globalPos());
}

void TDigitalEdit::mouseReleaseEvent(QMouseEvent *AnEvent)
{
    // The middle button pastes the selection of another program.
    if (AnEvent->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
        // With the selection dropped, the pasted text goes in at the caret rather than over
        // selected text.
        deselect();
        PasteText(QGuiApplication::clipboard()->text(QClipboard::Selection));
        AnEvent->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(AnEvent);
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

TUpDown::TUpDown(QWidget *AParent) : QWidget(AParent), FUp(new QToolButton(this)), FDown(new QToolButton(this))
{
    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(0);
    for (QToolButton *Button : {FUp, FDown}) {
        Button->setArrowType(Button == FUp ? Qt::UpArrow : Qt::DownArrow);
        Button->setAutoRepeat(true);
        Button->setFocusPolicy(Qt::NoFocus);
        // Fixed width with expanding height: the two buttons share the height of the row they
        // stand in.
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

void TUpDown::SetEdit(QLineEdit *AnEdit)
{
    // The filter sees the edit's key presses before the edit does.
    AnEdit->installEventFilter(this);
}

bool TUpDown::eventFilter(QObject *AWatched, QEvent *AnEvent)
{
    if (AnEvent->type() == QEvent::KeyPress) {
        const int Key = static_cast<QKeyEvent *>(AnEvent)->key();
        if (Key == Qt::Key_Up || Key == Qt::Key_Down) {
            (Key == Qt::Key_Up ? FUp : FDown)->click();
            return true;
        }
    }
    return QWidget::eventFilter(AWatched, AnEvent);
}
