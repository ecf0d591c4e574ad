#include "HelpForm.h"

#include "ActionIcons.h"
#include "Configuration.h"
#include "HelpAddress.h"
#include "MainForm.h"
#include "Parameters.h"
#include "Resources.h"
#include "ShellDialogs.h"

#include <QAction>
#include <QEvent>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWebEngineHistory>
#include <QWebEngineView>
#include <optional>

namespace {

// A size option's value as a whole number of pixels, or none.
std::optional<int> WholeNumber(const TStringParameter *AParameter)
{
    if (!AParameter->IsSetValue())
        return std::nullopt;
    bool ok = false;
    const int value = AParameter->Value().trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

QString HeaderAddress()
{
    return MainForm ? MainForm->HelpWebsiteAddressHeader() : QString();
}

QAction *NewAction(QObject *AParent, const char *AName, int APicture)
{
    auto *action = new QAction(ActionIcon(APicture), QString(), AParent);
    action->setObjectName(QLatin1String(AName));
    return action;
}

} // namespace

THelpForm::THelpForm() : TChildForm(cfHelp, Configuration->HelpFormLeft, Configuration->HelpFormTop)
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
    ToolBar->installEventFilter(this);

    GoBackAction = NewAction(this, "GoBackToolButton", 28);
    GoForwardAction = NewAction(this, "GoForwardToolButton", 29);
    GoHomeAction = NewAction(this, "GoHomeToolButton", 26);
    HelpAction = NewAction(this, "HelpToolButton", 9);
    DefBrowserAction = NewAction(this, "DefBrowserToolButton", 30);
    MaximizeAction = NewAction(this, "MaximizeToolButton", 31);
    GoBackAction->setEnabled(false);
    GoForwardAction->setEnabled(false);

    if (MainForm)
        ToolBar->addAction(MainForm->HelpFormUpdateAction);
    ToolBar->addSeparator();
    ToolBar->addActions({GoBackAction, GoForwardAction, GoHomeAction, HelpAction});
    ToolBar->addSeparator();
    ToolBar->addAction(DefBrowserAction);
    ToolBar->addSeparator();
    if (MainForm)
        ToolBar->addAction(MainForm->SaveToFileAction);
    ToolBar->addSeparator();
    ToolBar->addAction(MaximizeAction);
    ToolBar->addSeparator();
    if (MainForm)
        ToolBar->addAction(MainForm->FormExitAction);
    layout->addWidget(ToolBar);

    WebBrowser = new QWebEngineView(content);
    WebBrowser->setObjectName(QStringLiteral("WebBrowser"));
    layout->addWidget(WebBrowser, 1);
    setWidget(content);

    connect(GoBackAction, &QAction::triggered, WebBrowser, &QWebEngineView::back);
    connect(GoForwardAction, &QAction::triggered, WebBrowser, &QWebEngineView::forward);
    connect(GoHomeAction, &QAction::triggered, this,
            [this] { WebBrowser->setUrl(QUrl(QStringLiteral(VELMOR_WEBSITE))); });
    connect(HelpAction, &QAction::triggered, this, [this] {
        if (MainForm)
            WebBrowser->setUrl(QUrl(MainForm->HelpWebsiteAddress()));
    });
    connect(DefBrowserAction, &QAction::triggered, this, [this] { Dialogs().OpenUrl(WebBrowser->url()); });
    connect(MaximizeAction, &QAction::triggered, this, &THelpForm::MaximizeToolButtonClick);

    // Back and forward follow the browser's history.
    connect(WebBrowser, &QWebEngineView::urlChanged, this, [this] {
        GoBackAction->setEnabled(WebBrowser->history()->canGoBack());
        GoForwardAction->setEnabled(WebBrowser->history()->canGoForward());
    });
    connect(WebBrowser, &QWebEngineView::titleChanged, this, &THelpForm::WebBrowserTitleChange);
    connect(WebBrowser, &QWebEngineView::loadFinished, this, &THelpForm::WebBrowserDocumentComplete);
}

void THelpForm::UpdateForm()
{
    const std::optional<int> left = WholeNumber(Configuration->HelpFormLeft);
    const std::optional<int> top = WholeNumber(Configuration->HelpFormTop);
    const std::optional<int> width = WholeNumber(Configuration->HelpFormWidth);
    const std::optional<int> height = WholeNumber(Configuration->HelpFormHeight);
    if (left && top && width && height)
        setGeometry(*left, *top, *width, *height);
}

void THelpForm::UpdateContent()
{
    const TStringParameter *location = Configuration->HelpFormWebBrowserLocation;
    const QString address = location->IsSetValue() ? HelpLocationToAddress(location->Value(), HeaderAddress())
                                                   : (MainForm ? MainForm->HelpWebsiteAddress() : QString());
    FMustRefresh = true;
    WebBrowser->setUrl(QUrl(address));
}

void THelpForm::UpdateResources()
{
    UpdateCaption(FTitle);
    WebBrowser->setAccessibleName(HelpForm_Caption);
    const struct {
        QAction *Action;
        const QString &Hint;
    } hints[] = {{GoBackAction, HelpForm_GoBackToolButton_Hint},
                 {GoForwardAction, HelpForm_GoForwardToolButton_Hint},
                 {GoHomeAction, HelpForm_GoHomeToolButton_Hint},
                 {DefBrowserAction, HelpForm_DefBrowserToolButton_Hint},
                 {HelpAction, HelpForm_HelpToolButton_Hint},
                 {MaximizeAction, HelpForm_MaximizeToolButton_Hint}};
    for (const auto &entry : hints) {
        // The text also names the icon-only button for assistive tools.
        entry.Action->setText(entry.Hint);
        entry.Action->setToolTip(entry.Hint);
        entry.Action->setStatusTip(entry.Hint);
    }
    UpdateContent();
}

void THelpForm::Grab()
{
    RememberNormalGeometry();
    if (FNormalGeometry.isValid()) {
        Configuration->HelpFormLeft->SetValue(QString::number(FNormalGeometry.x()));
        Configuration->HelpFormTop->SetValue(QString::number(FNormalGeometry.y()));
        Configuration->HelpFormWidth->SetValue(QString::number(FNormalGeometry.width()));
        Configuration->HelpFormHeight->SetValue(QString::number(FNormalGeometry.height()));
    }
    const QUrl url = WebBrowser->url();
    if (!url.isEmpty())
        Configuration->HelpFormWebBrowserLocation->SetValue(
            HelpAddressToLocation(url.toString(), HeaderAddress()));
}

void THelpForm::UpdateCaption(const QString &ATitle)
{
    FTitle = ATitle;
    setWindowTitle(ATitle.isEmpty() ? HelpForm_Caption : HelpForm_Caption + QStringLiteral(" - ") + ATitle);
}

bool THelpForm::eventFilter(QObject *AWatched, QEvent *AnEvent)
{
    if (AWatched == ToolBar && AnEvent->type() == QEvent::MouseButtonDblClick) {
        MaximizeToolButtonClick();
        return true;
    }
    return TChildForm::eventFilter(AWatched, AnEvent);
}

void THelpForm::moveEvent(QMoveEvent *AnEvent)
{
    TChildForm::moveEvent(AnEvent);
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
    Q_UNUSED(AnOk);
    if (!FMustRefresh)
        return;
    FMustRefresh = false;
    WebBrowser->reload();
}

TChildForm *CreateHelpForm()
{
    return new THelpForm;
}
