#include "help/HelpForm.h"

#include "shell/icons/ActionIcons.h"
#include "model/Configuration.h"
#include "help/HelpAddress.h"
#include "shell/ShellContext.h"
#include "model/Parameters.h"
#include "l10n/Resources.h"
#include "shell/ShellDialogs.h"
#include "model/TextTools.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWebEngineContextMenuRequest>
#include <QWebEngineFindTextResult>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <optional>

namespace {

// A size option's value as a whole number of pixels, or none.
std::optional<int> WholeNumber(const TStringParameter *AParameter)
{
    // An option never set gives none, so UpdateForm leaves the window where it is.
    if (!AParameter->IsSetValue())
        return std::nullopt;
    bool ok = false;
    // Surrounding spaces are dropped; empty text or text such as "12px" fails toInt and gives
    // none.
    const int value = AParameter->Value().trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// The browser's own texts (its error pages) are in the language it starts
// in, for the rest of the run: the program's language when the help is
// first opened. Set before the first browser view exists.
void ChooseBrowserLanguage(const TConfiguration &AConfiguration)
{
    // The flag is set before any check, so even a call that changes nothing fixes the choice for
    // the rest of the run.
    static bool chosen = false;
    if (chosen)
        return;
    chosen = true;
    const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    // A --lang already in the environment wins, and an unset or other language leaves the flags
    // untouched. Example: flags "--foo" with the language at LanguageID[1] become "--foo
    // --lang=bg".
    if (!flags.contains("--lang=") && AConfiguration.Language->IsSetValue()
        && AConfiguration.Language->Value() == LanguageID[1])
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags + " --lang=bg");
}

QAction *NewAction(QObject *AParent, const char *AName, int APicture)
{
    // The text is left empty here; UpdateResources sets it, with the tool tip and status tip, from
    // the catalogue.
    auto *action = new QAction(ActionIcon(APicture), QString(), AParent);
    action->setObjectName(QLatin1String(AName));
    return action;
}

} // namespace

THelpForm::THelpForm(TShellContext &AContext)
    : TChildForm(AContext, cfHelp, AContext.WorkConfiguration().HelpFormLeft, AContext.WorkConfiguration().HelpFormTop),
      FConfiguration(AContext.WorkConfiguration())
{
    setObjectName(QStringLiteral("HelpForm"));
    setWindowIcon(ActionIcon(9));
    CreateControls();
    resize(504, 384);
    Created();
}

THelpForm::~THelpForm() = default;

void THelpForm::CreateControls()
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("HelpFormContent"));
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    ToolBar = new QToolBar(content);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setIconSize(QSize(32, 32));
    ToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // The form filters the tool bar's events so that a double click on it toggles the maximized
    // state (see eventFilter).
    ToolBar->installEventFilter(this);

    GoBackAction = NewAction(this, "GoBackToolButton", 28);
    GoForwardAction = NewAction(this, "GoForwardToolButton", 29);
    GoHomeAction = NewAction(this, "GoHomeToolButton", 26);
    HelpAction = NewAction(this, "HelpToolButton", 9);
    DefBrowserAction = NewAction(this, "DefBrowserToolButton", 30);
    MaximizeAction = NewAction(this, "MaximizeToolButton", 31);
    // There is nothing to go back or forward to yet; UpdateHistoryButtons enables them once the
    // browser has history.
    GoBackAction->setEnabled(false);
    GoForwardAction->setEnabled(false);

    // The context's shared commands sit beside the form's own actions; UpdateResources here sets
    // no text for them.
    ToolBar->addAction(Context().Command(ciHelpFormUpdate));
    ToolBar->addSeparator();
    ToolBar->addActions({GoBackAction, GoForwardAction, GoHomeAction, HelpAction});
    ToolBar->addSeparator();
    ToolBar->addAction(DefBrowserAction);
    ToolBar->addSeparator();
    ToolBar->addAction(Context().Command(ciSaveToFile));
    ToolBar->addSeparator();
    ToolBar->addAction(MaximizeAction);
    ToolBar->addSeparator();
    ToolBar->addAction(Context().Command(ciFormExit));
    layout->addWidget(ToolBar);

    // Must run before the first QWebEngineView is created on the next line, or the language flag
    // would come too late.
    ChooseBrowserLanguage(FConfiguration);
    WebBrowser = new QWebEngineView(content);
    WebBrowser->setObjectName(QStringLiteral("WebBrowser"));
    // CreateFindBar connects to WebBrowser->page(), so the browser must exist first.
    CreateFindBar();
    layout->addWidget(FindBar);
    // The browser alone takes the spare height (stretch 1); the find bar sits between it and the
    // tool bar.
    layout->addWidget(WebBrowser, 1);
    setWidget(content);

    connect(GoBackAction, &QAction::triggered, WebBrowser, &QWebEngineView::back);
    connect(GoForwardAction, &QAction::triggered, WebBrowser, &QWebEngineView::forward);
    // Home goes to the web site, not to the built-in start page.
    connect(GoHomeAction, &QAction::triggered, this,
            [this] { WebBrowser->setUrl(QUrl(QStringLiteral(VELMOR_WEBSITE))); });
    connect(HelpAction, &QAction::triggered, this, [this] {
        // The address is asked for at each trigger, not captured once.
        WebBrowser->setUrl(QUrl(Context().HelpWebsiteAddress()));
    });
    connect(DefBrowserAction, &QAction::triggered, this, &THelpForm::DefBrowserToolButtonClick);
    connect(MaximizeAction, &QAction::triggered, this, &THelpForm::MaximizeToolButtonClick);

    // Back and forward follow the browser's history. The address changes
    // before the history takes the new entry, so the buttons are brought up
    // to date once the events of that change are through, and again when
    // the page has loaded.
    connect(WebBrowser, &QWebEngineView::urlChanged, this,
            [this] { QTimer::singleShot(0, this, &THelpForm::UpdateHistoryButtons); });
    // These refresh the buttons directly, in addition to the deferred call after urlChanged.
    connect(WebBrowser, &QWebEngineView::loadStarted, this, &THelpForm::UpdateHistoryButtons);
    connect(WebBrowser, &QWebEngineView::loadFinished, this, &THelpForm::UpdateHistoryButtons);
    // The browser's own menu would speak the toolkit's language; this one
    // speaks the program's.
    WebBrowser->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(WebBrowser, &QWidget::customContextMenuRequested, this, &THelpForm::ShowContextMenu);
    connect(WebBrowser, &QWebEngineView::titleChanged, this, &THelpForm::WebBrowserTitleChange);
    // A second loadFinished handler; it carries out the one-shot reload that UpdateContent
    // requests.
    connect(WebBrowser, &QWebEngineView::loadFinished, this, &THelpForm::WebBrowserDocumentComplete);
}

void THelpForm::UpdateForm()
{
    // All four options must parse. If any is missing or malformed, for example a width of "abc",
    // the window keeps the geometry it was built with.
    const std::optional<int> left = WholeNumber(FConfiguration.HelpFormLeft);
    const std::optional<int> top = WholeNumber(FConfiguration.HelpFormTop);
    const std::optional<int> width = WholeNumber(FConfiguration.HelpFormWidth);
    const std::optional<int> height = WholeNumber(FConfiguration.HelpFormHeight);
    if (left && top && width && height)
        setGeometry(*left, *top, *width, *height);
}

void THelpForm::UpdateContent()
{
    const TStringParameter *location = FConfiguration.HelpFormWebBrowserLocation;
    const QString address = location->IsSetValue() ? RestoredHelpAddress(location->Value(), Context().HelpWebsiteAddressHeader())
                                                   : Context().HelpWebsiteAddress();
    // Set before navigating, so the loadFinished of this very navigation triggers the reload.
    FMustRefresh = true;
    WebBrowser->setUrl(QUrl(address));
}

void THelpForm::UpdateResources()
{
    // Puts the last page title back behind the caption text of the current language.
    UpdateCaption(FTitle);
    WebBrowser->setAccessibleName(HelpForm_Caption);
    // Holds references to the catalogue strings; the array lives only for this call.
    const struct {
        QAction *Action;
        const QString &Hint;
    } hints[] = {{GoBackAction, HelpForm_GoBackToolButton_Hint},
                 {GoForwardAction, HelpForm_GoForwardToolButton_Hint},
                 {GoHomeAction, HelpForm_GoHomeToolButton_Hint},
                 {DefBrowserAction, HelpForm_DefBrowserToolButton_Hint},
                 {HelpAction, HelpForm_HelpToolButton_Hint},
                 {MaximizeAction, HelpForm_MaximizeToolButton_Hint},
                 {FindAction, HelpForm_FindAction_Hint}};
    for (const auto &entry : hints) {
        // The text also names the icon-only button for assistive tools.
        entry.Action->setText(entry.Hint);
        entry.Action->setToolTip(entry.Hint);
        entry.Action->setStatusTip(entry.Hint);
    }
    FindEdit->setPlaceholderText(HelpForm_FindAction_Hint);
    FindEdit->setAccessibleName(HelpForm_FindAction_Hint);
    // An old "no match" text would be in the previous language, so it is cleared rather than kept.
    FindResult->clear();
    // Web sites that speak both languages answer in the program's.
    const bool bulgarian = FConfiguration.Language->IsSetValue() && FConfiguration.Language->Value() == LanguageID[1];
    // With q=0.5, English stays acceptable when a site has no Bulgarian version.
    WebBrowser->page()->profile()->setHttpAcceptLanguage(bulgarian ? QStringLiteral("bg, en;q=0.5") : QStringLiteral("en"));
    // Ends by navigating to the stored location, so a language change also reaches the page being
    // shown.
    UpdateContent();
}

void THelpForm::Grab()
{
    // Picks up a normal-state geometry that the move and resize events have not yet recorded.
    RememberNormalGeometry();
    // FNormalGeometry stays invalid until the window has once been in normal state; until then no
    // placement is stored.
    if (FNormalGeometry.isValid()) {
        FConfiguration.HelpFormLeft->SetValue(QString::number(FNormalGeometry.x()));
        FConfiguration.HelpFormTop->SetValue(QString::number(FNormalGeometry.y()));
        FConfiguration.HelpFormWidth->SetValue(QString::number(FNormalGeometry.width()));
        FConfiguration.HelpFormHeight->SetValue(QString::number(FNormalGeometry.height()));
    }
    const QUrl url = WebBrowser->url();
    // An empty address (nothing loaded yet) leaves the stored location as it was.
    if (!url.isEmpty())
        FConfiguration.HelpFormWebBrowserLocation->SetValue(
            HelpAddressToLocation(url.toString(), Context().HelpWebsiteAddressHeader()));
}

void THelpForm::CreateFindBar()
{
    FindAction = new QAction(this);
    FindAction->setObjectName(QStringLiteral("FindAction"));
    FindAction->setShortcut(QKeySequence::Find);
    // The shortcut works while focus is anywhere inside the form, not only in one child.
    FindAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // Added to the form itself, so Ctrl+F works although the action sits on no tool bar.
    addAction(FindAction);

    FindBar = new QWidget;
    FindBar->setObjectName(QStringLiteral("FindBar"));
    auto *layout = new QHBoxLayout(FindBar);
    layout->setContentsMargins(4, 2, 4, 2);
    FindEdit = new QLineEdit(FindBar);
    FindEdit->setObjectName(QStringLiteral("FindEdit"));
    FindEdit->setClearButtonEnabled(true);
    FindEdit->installEventFilter(this);
    FindResult = new QLabel(FindBar);
    FindResult->setObjectName(QStringLiteral("FindResult"));
    layout->addWidget(FindEdit, 1);
    layout->addWidget(FindResult);
    // Hidden until FindAction shows it.
    FindBar->hide();

    connect(FindAction, &QAction::triggered, this, [this] {
        FindBar->show();
        FindEdit->setFocus();
        FindEdit->selectAll();
    });
    // The page is searched as the words are typed.
    connect(FindEdit, &QLineEdit::textEdited, this, [this] { FindInPage(false); });
    connect(WebBrowser->page(), &QWebEnginePage::findTextFinished, this,
            [this](const QWebEngineFindTextResult &AResult) {
                // Only a non-empty search with zero matches reports no match; an empty search, as
                // CloseFindBar sends, blanks the label.
                FindResult->setText(!FindEdit->text().isEmpty() && AResult.numberOfMatches() == 0 ? HelpForm_FindNoMatchStr
                                                                                                 : QString());
            });
}

void THelpForm::FindInPage(bool ABackward)
{
    // Empty flags mean a forward search; repeating the call with the same text steps to the next
    // match.
    WebBrowser->findText(FindEdit->text(), ABackward ? QWebEnginePage::FindBackward : QWebEnginePage::FindFlags());
}

void THelpForm::CloseFindBar()
{
    WebBrowser->findText(QString()); // no marked places left behind
    FindResult->clear();
    FindBar->hide();
    // Focus returns to the page, so keys no longer go to the hidden edit.
    WebBrowser->setFocus();
}

void THelpForm::ShowContextMenu(const QPoint &APosition)
{
    // May be null; both conditional entries then stay out of the menu.
    const QWebEngineContextMenuRequest *request = WebBrowser->lastContextMenuRequest();
    QMenu menu(this);
    menu.addAction(GoBackAction);
    menu.addAction(GoForwardAction);
    menu.addSeparator();
    // Copy is offered only with a selection, and Copy link only over a link.
    if (request && !request->selectedText().isEmpty())
        menu.addAction(HelpForm_CopyAction_Caption, this, [this] { WebBrowser->triggerPageAction(QWebEnginePage::Copy); });
    if (request && request->linkUrl().isValid())
        menu.addAction(HelpForm_CopyLinkAction_Caption, this,
                       [this] { WebBrowser->triggerPageAction(QWebEnginePage::CopyLinkToClipboard); });
    menu.addAction(HelpForm_SelectAllAction_Caption, this,
                   [this] { WebBrowser->triggerPageAction(QWebEnginePage::SelectAll); });
    menu.addAction(FindAction);
    menu.addSeparator();
    menu.addAction(DefBrowserAction);
    // exec blocks until the menu closes, so the menu on the stack and the lambdas it holds stay
    // valid while they are used.
    menu.exec(WebBrowser->mapToGlobal(APosition));
}

// The system may have no browser to hand the page to; the person is told,
// with the address to open by hand.
void THelpForm::DefBrowserToolButtonClick()
{
    const QUrl url = WebBrowser->url();
    // A false result from OpenUrl is the only failure handled; the message carries the full
    // address so it can be opened by hand.
    if (!Context().Dialogs().OpenUrl(url))
        Context().Dialogs().ShowError(FormatText(HelpForm_NoBrowserStr, {url.toString()}));
}

void THelpForm::UpdateHistoryButtons()
{
    // Both states are read from the browser's history, so they stay right after back and forward
    // too.
    GoBackAction->setEnabled(WebBrowser->history()->canGoBack());
    GoForwardAction->setEnabled(WebBrowser->history()->canGoForward());
}

void THelpForm::UpdateCaption(const QString &ATitle)
{
    FTitle = ATitle;
    // Example: the title "Options" gives HelpForm_Caption + " - Options"; an empty title gives the
    // caption alone.
    setWindowTitle(ATitle.isEmpty() ? HelpForm_Caption : HelpForm_Caption + QStringLiteral(" - ") + ATitle);
}

bool THelpForm::eventFilter(QObject *AWatched, QEvent *AnEvent)
{
    // Returning true keeps the double click from reaching the tool bar itself.
    if (AWatched == ToolBar && AnEvent->type() == QEvent::MouseButtonDblClick) {
        MaximizeToolButtonClick();
        return true;
    }
    // In the search: Enter the next place, Shift+Enter the previous, Esc
    // closes it.
    if (AWatched == FindEdit && AnEvent->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(AnEvent);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // The modifier test becomes a bool, so any Shift state means a backward search.
            FindInPage(key->modifiers() & Qt::ShiftModifier);
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            CloseFindBar();
            return true;
        }
    }
    // Every other event, including other keys in the edit, goes on to the base filter.
    return TChildForm::eventFilter(AWatched, AnEvent);
}

void THelpForm::moveEvent(QMoveEvent *AnEvent)
{
    TChildForm::moveEvent(AnEvent);
    // Both move and resize update FNormalGeometry, so Grab always has the latest normal placement.
    RememberNormalGeometry();
}

void THelpForm::resizeEvent(QResizeEvent *AnEvent)
{
    TChildForm::resizeEvent(AnEvent);
    RememberNormalGeometry();
}

// A maximized window's own geometry is the whole work area; the place to
// store is the one it last had in normal state.
void THelpForm::RememberNormalGeometry()
{
    // A shaded window is skipped as well, because its geometry is not its normal size either.
    if (!isMaximized() && !isMinimized() && !isShaded())
        FNormalGeometry = geometry();
}

void THelpForm::MaximizeToolButtonClick()
{
    if (isMaximized())
        showNormal();
    else
        showMaximized();
}

void THelpForm::WebBrowserTitleChange(const QString &AText)
{
    // Until a page has its title the browser reports its address instead;
    // the caption keeps the previous title meanwhile.
    const QUrl url = WebBrowser->url();
    if (AText.isEmpty() || AText.startsWith(QLatin1String("http://"))
        || AText.startsWith(QLatin1String("https://")) || url.toString().endsWith(AText))
        return;
    UpdateCaption(AText);
}

void THelpForm::WebBrowserDocumentComplete(bool AnOk)
{
    // Runs for failed loads too, and a failure still uses up the one reload.
    Q_UNUSED(AnOk);
    if (!FMustRefresh)
        return;
    // Cleared before reloading, so the reload's own loadFinished returns early above and there is
    // only one reload per UpdateContent.
    FMustRefresh = false;
    WebBrowser->reload();
}

TChildForm *CreateHelpForm(TShellContext &AContext)
{
    return new THelpForm(AContext);
}
