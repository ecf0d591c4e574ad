#pragma once

#include "shell/ChildForm.h"

#include <QRect>

class QAction;
class QLabel;
class QLineEdit;
class QToolBar;
class QWebEngineView;
class TConfiguration;

// The help window: the built-in help pages (or the web site) in an embedded
// browser under a small navigation tool bar. Its place, size and the page it
// shows are options of the configuration, the page stored as "help://..."
// when it is one of the program's own.
class THelpForm : public TChildForm {
    Q_OBJECT
public:
    explicit THelpForm(TShellContext &AContext);
    ~THelpForm() override;

    // Places and sizes the window when all four options hold whole numbers.
    void UpdateForm() override;
    // Goes to the stored location (the local start page without one).
    void UpdateContent() override;
    void UpdateResources() override;
    // The last normal place and size, and the location shown.
    void Grab() override;

    void UpdateCaption(const QString &ATitle);

    QToolBar *ToolBar;
    QAction *GoBackAction, *GoForwardAction, *GoHomeAction, *HelpAction, *DefBrowserAction, *MaximizeAction;
    // Ctrl+F: the search bar under the tool bar.
    QAction *FindAction;
    QWidget *FindBar;
    QLineEdit *FindEdit;
    QLabel *FindResult;
    QWebEngineView *WebBrowser;

protected:
    bool eventFilter(QObject *AWatched, QEvent *AnEvent) override;
    void moveEvent(QMoveEvent *AnEvent) override;
    void resizeEvent(QResizeEvent *AnEvent) override;

private:
    void CreateControls();
    void CreateFindBar();
    void FindInPage(bool ABackward);
    void CloseFindBar();
    void ShowContextMenu(const QPoint &APosition);
    void DefBrowserToolButtonClick();
    void UpdateHistoryButtons();
    void MaximizeToolButtonClick();
    void WebBrowserTitleChange(const QString &AText);
    void WebBrowserDocumentComplete(bool AnOk);
    void RememberNormalGeometry();

    // Set when the window navigates on its own account: the first completed
    // document is then loaded once more, so that a page the browser kept from
    // before a language switch is fetched again.
    TConfiguration &FConfiguration;
    bool FMustRefresh = false;
    QString FTitle;
    QRect FNormalGeometry;
};

// Creates the help window; the help window factory of the main window.
extern "C" TChildForm *CreateHelpForm(TShellContext &AContext);
