#pragma once

#include "widgets/ValueEdit.h"

#include <QLineEdit>
#include <QWidget>
#include <functional>
#include <initializer_list>

class QAction;
class QGroupBox;
class QLabel;
class QToolBar;
class QToolButton;

// The text and selection of AnEdit, and back.
TEditText EditText(const QLineEdit *AnEdit);
// Sets the text only when it differs (so no change is reported for nothing)
// and restores the selection given.
void SetEditText(QLineEdit *AnEdit, const TEditText &AText);
// Sets the text only when it differs.
void SetText(QLineEdit *AnEdit, const QString &AText);

// The unit behind the value of AnEdit: removed, or appended unless the edit
// has the keyboard focus (and, with AnEmptyToo false, unless it is empty).
void RemoveMeasureUnit(QLineEdit *AnEdit, const QString &AMeasureUnitString);
void AppendMeasureUnit(QLineEdit *AnEdit, const QString &AMeasureUnitString, bool AnEmptyToo = true);

// A control's hint "short|long": the tool tip shows the part before the bar,
// the main window's status line the part after it.
void SetHint(QWidget *AWidget, const QString &AHint);

// --- Building the two windows ----------------------------------------------

// The window's widget: 13-pixel text, the style sheet given.
QWidget *NewFormContent(const char *AName, const char *AStyleSheet);
// The window's tool bar, and the main window's commands on it (a null entry
// is a separator).
QToolBar *NewToolBar(QWidget *AParent);
void AddActions(QToolBar *AToolBar, std::initializer_list<QAction *> AnActions);
// A group of the fixed height its contents need, laid out in a grid.
QGroupBox *NewGroup(const char *AName, QWidget *AParent);
// A label naming its control: its accelerator focuses the control.
QLabel *NewLabel(const char *AName, QWidget *ABuddy, QWidget *AParent);
class TDigitalEdit;
// A number edit wide enough for ASample.
TDigitalEdit *NewEdit(const char *AName, QWidget *AParent, const QString &ASample);
// Makes AnEdit wide enough for ASample.
void SetEditSample(QLineEdit *AnEdit, const QString &ASample);

// A number edit: typed characters pass the key filter DigitalEditKeyPress,
// and whatever is pasted (keys, context menu, middle button) the paste rules
// DigitalEditPaste; text is not dropped in. Copy, undo and the cursor keys
// work as usual. EnterExit tells that the keyboard focus entered or left the
// edit, before the edit reacts to it, so that its text may change first.
class TDigitalEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TDigitalEdit(QWidget *AParent = nullptr);

    // Pastes AText by the paste rules; a refused paste changes nothing.
    void PasteText(const QString &AText);

signals:
    void EnterExit();

protected:
    void keyPressEvent(QKeyEvent *AnEvent) override;
    void contextMenuEvent(QContextMenuEvent *AnEvent) override;
    void mouseReleaseEvent(QMouseEvent *AnEvent) override;
    void focusInEvent(QFocusEvent *AnEvent) override;
    void focusOutEvent(QFocusEvent *AnEvent) override;
};

// Two small arrow buttons, one above the other, that step the value of the
// edit beside them. They never take the keyboard focus, so they step the
// value without ending an edit, and a held button repeats.
class TUpDown : public QWidget {
    Q_OBJECT
public:
    explicit TUpDown(QWidget *AParent = nullptr);

    // Accessible names of the two buttons (they show arrows only).
    void SetNames(const QString &AnUpName, const QString &ADownName);
    // The Up and Down keys in AnEdit step like the buttons (and not while
    // the buttons are disabled).
    void SetEdit(QLineEdit *AnEdit);
    QToolButton *UpButton() const { return FUp; }
    QToolButton *DownButton() const { return FDown; }

signals:
    void Click(bool AnUp);

protected:
    bool eventFilter(QObject *AWatched, QEvent *AnEvent) override;

private:
    QToolButton *FUp;
    QToolButton *FDown;
};
