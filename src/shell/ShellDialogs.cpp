/*
 * Implements the dialog seam with Qt message boxes and file dialogs, parented to the active window
 * or else a visible top-level window. A file-scope instance is the default. Dialogs returns
 * whichever implementation SetDialogs last installed, and falls back to the default on nullptr.
 * Every box turns CR LF breaks into LF before showing its text.
 */
#include "shell/ShellDialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QRegularExpression>

namespace {

// The window a box belongs to: the active one, else the main window.
QWidget *DialogParent()
{
    if (QWidget *Active = QApplication::activeWindow())
        return Active;
    const QWidgetList TopLevels = QApplication::topLevelWidgets();
    // With no active window, the first visible parentless top-level widget is taken; the order of
    // topLevelWidgets decides which one when several qualify.
    for (QWidget *Widget : TopLevels)
        if (Widget->isWindow() && Widget->isVisible() && !Widget->parentWidget())
            return Widget;
    return nullptr;
}

// Message boxes and file dialogs of the platform.
class TWidgetDialogs : public TShellDialogs {
public:
    TAnswer Confirm(const QString &AText, TButtons AButtons, TKind AKind) override
    {
        QMessageBox::StandardButtons Buttons;
        QMessageBox::StandardButton Escape;
        switch (AButtons) {
        case dbYesNo:
            Buttons = QMessageBox::Yes | QMessageBox::No;
            Escape = QMessageBox::No;
            break;
        case dbYesNoCancel:
            Buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
            Escape = QMessageBox::Cancel;
            break;
        // Any value outside the enum falls through to OK and Cancel.
        case dbOkCancel:
        default:
            Buttons = QMessageBox::Ok | QMessageBox::Cancel;
            Escape = QMessageBox::Cancel;
            break;
        }
        QMessageBox Box(AKind == dkInformation ? QMessageBox::Information : QMessageBox::Question,
                        QApplication::applicationDisplayName(), PlainText(AText), Buttons, DialogParent());
        // Pressing Esc picks this button, so Esc gives the negative choice.
        Box.setEscapeButton(Escape);
        switch (Box.exec()) {
        case QMessageBox::Yes:
            return daYes;
        case QMessageBox::No:
            return daNo;
        case QMessageBox::Ok:
            return daOk;
        // Any other result, such as Cancel or a box closed without a button, maps to daCancel, or
        // to daNo when only Yes and No were offered.
        default:
            return AButtons == dbYesNo ? daNo : daCancel;
        }
    }

    void Inform(const QString &AText) override
    {
        QMessageBox::information(DialogParent(), QApplication::applicationDisplayName(), PlainText(AText));
    }

    void ShowError(const QString &AText, TErrorButton AButton) override
    {
        QMessageBox::critical(DialogParent(), QApplication::applicationDisplayName(), PlainText(AText),
                              AButton == ebCancel ? QMessageBox::Cancel : QMessageBox::Ok);
    }

    QString ChooseOpenFile(const QString &ATitle, const QString &AFolder, const QString &AFilter,
                           const QString &AProposedName) override
    {
        QFileDialog Dialog(DialogParent(), ATitle, AFolder, AFilter);
        Dialog.setAcceptMode(QFileDialog::AcceptOpen);
        Dialog.setFileMode(QFileDialog::ExistingFile);
        return Run(Dialog, AProposedName);
    }

    QString ChooseSaveFile(const QString &ATitle, const QString &AFolder, const QString &AFilter,
                           const QString &AProposedName) override
    {
        QFileDialog Dialog(DialogParent(), ATitle, AFolder, AFilter);
        Dialog.setAcceptMode(QFileDialog::AcceptSave);
        Dialog.setFileMode(QFileDialog::AnyFile);
        // Asking before an existing file is overwritten is the dialog's own.
        return Run(Dialog, AProposedName);
    }

    QString ChooseFolder(const QString &ATitle, const QString &AStartFolder) override
    {
        return QFileDialog::getExistingDirectory(DialogParent(), ATitle, AStartFolder);
    }

    bool OpenUrl(const QUrl &AnUrl) override { return QDesktopServices::openUrl(AnUrl); }

private:
    // The catalogue's texts break lines with CR LF; a message box wants LF.
    static QString PlainText(QString AText) { return AText.replace(QLatin1String("\r\n"), QLatin1String("\n")); }

    static QString Run(QFileDialog &ADialog, const QString &AProposedName)
    {
        // The suffix comes from the first name filter only: for "Text (*.txt);;All (*)" it is txt.
        ADialog.setDefaultSuffix(DefaultSuffix(ADialog.nameFilters().value(0)));
        if (!AProposedName.isEmpty())
            ADialog.selectFile(AProposedName);
        // A rejected dialog, or one with no selection, returns an empty string, which callers read
        // as cancelled.
        if (ADialog.exec() != QDialog::Accepted || ADialog.selectedFiles().isEmpty())
            return {};
        return ADialog.selectedFiles().constFirst();
    }

    // "Transmitter (*.trs)" gives "trs".
    static QString DefaultSuffix(const QString &AFilter)
    {
        const qsizetype Star = AFilter.indexOf(QLatin1String("*."));
        // A filter without "*.", such as "All (*)", gives no suffix, so the dialog adds none.
        if (Star < 0)
            return {};
        QString Suffix = AFilter.mid(Star + 2);
        // The suffix ends at the first space, closing bracket or semicolon. For example,
        // "Transmitter (*.trs *.bak)" leaves "trs *.bak)", which is cut to "trs"; when none of
        // these characters follows, the rest of the filter is kept.
        const qsizetype End = Suffix.indexOf(QRegularExpression(QStringLiteral("[ );]")));
        return End < 0 ? Suffix : Suffix.left(End);
    }
};

TWidgetDialogs WidgetDialogs;
TShellDialogs *CurrentDialogs = &WidgetDialogs;

} // namespace

TShellDialogs &Dialogs()
{
    return *CurrentDialogs;
}

void SetDialogs(TShellDialogs *ADialogs)
{
    // The replacement is not owned, so it must outlive its use or be replaced with nullptr first.
    CurrentDialogs = ADialogs ? ADialogs : &WidgetDialogs;
}
