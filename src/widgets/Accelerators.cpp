#include "widgets/Accelerators.h"

#include "model/TextTools.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QSet>

namespace {

// The letters the main window claims while any working window is active:
// its menus' and its commands' with the Alt key (Alt+X ends the program). The
// main window is the program's top-level window with a menu bar.
QSet<QChar> ReservedLetters(const QWidget *AForm)
{
    QSet<QChar> Letters;
    for (QWidget *Top : QApplication::topLevelWidgets()) {
        const auto *Main = qobject_cast<QMainWindow *>(Top);
        const auto *MenuBar = Main ? qobject_cast<QMenuBar *>(Main->menuWidget()) : nullptr;
        if (!MenuBar || Main == AForm)
            continue;
        for (const QAction *Action : MenuBar->actions())
            if (const QKeySequence Key = QKeySequence::mnemonic(Action->text()); !Key.isEmpty())
                Letters.insert(QChar(int(Key[0].key())).toUpper());
        for (const QAction *Action : Main->findChildren<QAction *>())
            for (const QKeySequence &Key : Action->shortcuts())
                if (Key.count() == 1 && Key[0].keyboardModifiers() == Qt::AltModifier)
                    Letters.insert(QChar(int(Key[0].key())).toUpper());
    }
    return Letters;
}

// ACaption with its accelerator on a letter not in ATaken (which then
// holds it), or with none when every letter is taken.
QString WithFreeAccelerator(const QString &ACaption, QSet<QChar> &ATaken)
{
    const qsizetype At = ACaption.indexOf(QLatin1Char('&'));
    if (At < 0 || At + 1 >= ACaption.size() || ACaption.at(At + 1) == QLatin1Char('&'))
        return ACaption;
    if (const QChar Given = ACaption.at(At + 1).toUpper(); !ATaken.contains(Given)) {
        ATaken.insert(Given);
        return ACaption;
    }
    QString Text = ACaption;
    Text.remove(At, 1);
    // The caption's letters after the one the catalogue gives, then those
    // before it.
    for (qsizetype Offset = 1; Offset < Text.size(); ++Offset) {
        const qsizetype Index = (At + Offset) % Text.size();
        const QChar Letter = Text.at(Index).toUpper();
        if (Letter.isLetterOrNumber() && !ATaken.contains(Letter)) {
            ATaken.insert(Letter);
            return Text.insert(Index, QLatin1Char('&'));
        }
    }
    return Text;
}

} // namespace

void MakeAcceleratorsUnique(QWidget *AForm)
{
    QSet<QChar> Taken = ReservedLetters(AForm);
    for (QWidget *Widget : AForm->findChildren<QWidget *>()) {
        if (auto *Label = qobject_cast<QLabel *>(Widget); Label && Label->buddy())
            Label->setText(WithFreeAccelerator(Label->text(), Taken));
        else if (auto *Button = qobject_cast<QAbstractButton *>(Widget))
            Button->setText(WithFreeAccelerator(Button->text(), Taken));
        else if (auto *Group = qobject_cast<QGroupBox *>(Widget))
            Group->setTitle(WithFreeAccelerator(Group->title(), Taken));
    }
}

QString AccessibleCaption(const QString &ACaption)
{
    QString caption = PlainCaption(ACaption);
    if (caption.endsWith(QLatin1Char(':')))
        caption.chop(1);
    return caption;
}
