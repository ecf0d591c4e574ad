// The help window inside the main window, showing pages of the help server
// in the embedded browser (offscreen).

#include "model/Configuration.h"
#include "help/HelpForm.h"
#include "help/HelpResource.h"
#include "help/HelpServer.h"
#include "shell/MainForm.h"
#include "model/Parameters.h"
#include "l10n/Resources.h"
#include "shell/ScriptedDialogs.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QSignalSpy>
#include <QToolBar>
#include <QToolButton>
#include <QWebEngineFindTextResult>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

QByteArray Page(const QByteArray &ATitle, const QByteArray &ABody)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
           "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\n"
           "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head>"
           "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" />"
           + (ATitle.isNull() ? QByteArray() : "<title>" + ATitle + "</title>")
           + "<link rel=\"stylesheet\" type=\"text/css\" href=\"css/style.css\" /></head><body>" + ABody
           + "</body></html>";
}

THelpTable FixtureTable(const QByteArray &ALanguage)
{
    THelpTable table;
    table[HelpResourceIndex("/index.html")] =
        Page(ALanguage + " start", "<h1>" + ALanguage + "</h1><a id=\"next\" href=\"options.html\">options</a>");
    table[HelpResourceIndex("/options.html")] = Page(ALanguage + " options", "<h1>Options</h1>");
    // A page without a title.
    table[HelpResourceIndex("/help.html")] = Page(QByteArray(), "<h1>Untitled</h1>");
    table[HelpResourceIndex("/css/style.css")] = QByteArray("h1 { color: rgb(1, 2, 3); }\n");
    return table;
}

const THelpTable EnglishFixture = FixtureTable("english");
const THelpTable BulgarianFixture = FixtureTable("bulgarian");

} // namespace

class TestHelpForm : public QObject {
    Q_OBJECT

    std::unique_ptr<TConfigurationModule> FModule;
    std::unique_ptr<TScriptedDialogs> FDialogs;
    std::unique_ptr<THelpServer> FServer;
    std::unique_ptr<TMainForm> FMainForm;
    QString FHeader;

    THelpForm *Form() const { return static_cast<THelpForm *>(FMainForm->HelpForm()); }

    // A script's result in the page shown.
    QVariant Evaluate(const QString &AScript)
    {
        QVariant result;
        bool done = false;
        Form()->WebBrowser->page()->runJavaScript(AScript, [&](const QVariant &AValue) {
            result = AValue;
            done = true;
        });
        if (!QTest::qWaitFor([&] { return done; }, 10000))
            return QStringLiteral("(no answer)");
        return result;
    }

    // Waits until the page at AnAddress has been loaded completely, the
    // reload the window makes of its own navigation included.
    bool WaitForPage(const QString &AnAddress)
    {
        return QTest::qWaitFor(
            [&] {
                return Form() && Form()->WebBrowser->url().toString() == AnAddress
                       && Evaluate(QStringLiteral("document.readyState")).toString() == QLatin1String("complete")
                       && !Form()->WebBrowser->title().isEmpty();
            },
            20000);
    }

    // Opens the help at a location and waits for the page and for the
    // window's own reload of it.
    THelpForm *OpenHelp(const QString &ALocation, const QString &APage)
    {
        FMainForm->ShowHelp(ALocation);
        if (!Form())
            return nullptr;
        QSignalSpy loads(Form()->WebBrowser, &QWebEngineView::loadFinished);
        if (!QTest::qWaitFor([&] { return loads.count() >= 2; }, 30000) || !WaitForPage(FHeader + APage))
            return nullptr;
        return Form();
    }

private slots:
    void initTestCase()
    {
        FModule = std::make_unique<TConfigurationModule>();
        FDialogs = std::make_unique<TScriptedDialogs>();
        SelectLanguage(QStringLiteral("english"));
        SelectHelpResource(EnglishFixture);
        FServer = std::make_unique<THelpServer>();
        FServer->ActivateHTTPServer();
        FHeader = FServer->HelpWebsiteAddressHeader();
        FMainForm = std::make_unique<TMainForm>();
        FMainForm->SetHelpWebsiteAddressHeader(FHeader);
        FMainForm->SetChildFormFactory(cfHelp, [](TShellContext &AContext) { return new THelpForm(AContext); });
        FMainForm->resize(1000, 700);
        FMainForm->show();
    }

    void cleanupTestCase()
    {
        FMainForm.reset();
        FServer.reset();
    }

    void cleanup()
    {
        if (Form())
            Form()->close();
        QTRY_VERIFY(!Form());
        Configuration->HelpFormWebBrowserLocation->ClearValue();
        for (TStringParameter *option : {Configuration->HelpFormLeft, Configuration->HelpFormTop,
                                         Configuration->HelpFormWidth, Configuration->HelpFormHeight})
            option->ClearValue();
        SelectLanguage(QStringLiteral("english"));
        SelectHelpResource(EnglishFixture);
    }

    // A stored help location opens on this run's port, with the caption and
    // the style sheet of the page; closing stores the location port-free.
    void openAndCloseHelpLocation()
    {
        THelpForm *form = OpenHelp(QStringLiteral("help://options.html"), QStringLiteral("options.html"));
        QVERIFY(form);
        QCOMPARE(form->WebBrowser->url(), QUrl(FHeader + QStringLiteral("options.html")));
        QTRY_COMPARE(form->windowTitle(), QStringLiteral("Help - english options"));
        QCOMPARE(Evaluate(QStringLiteral("getComputedStyle(document.querySelector('h1')).color")).toString(),
                 QStringLiteral("rgb(1, 2, 3)"));
        form->close();
        QTRY_VERIFY(!Form());
        QCOMPARE(Configuration->HelpFormWebBrowserLocation->Value(), QStringLiteral("help://options.html"));
        QVERIFY(FMainForm->Command(ciHelpFormUpdate));
    }

    // Without a stored location the window opens the local start page.
    void startPage()
    {
        FMainForm->Command(ciHelpForm)->trigger();
        QVERIFY(Form());
        QVERIFY(WaitForPage(FHeader + QStringLiteral("index.html")));
        QTRY_COMPARE(Form()->windowTitle(), QStringLiteral("Help - english start"));
    }

    // Back and forward follow the history; a page without a title keeps the
    // caption of the one before.
    void historyAndCaption()
    {
        THelpForm *form = OpenHelp(QStringLiteral("help://index.html"), QStringLiteral("index.html"));
        QVERIFY(form);
        QVERIFY(!form->GoBackAction->isEnabled());
        QVERIFY(!form->GoForwardAction->isEnabled());
        Evaluate(QStringLiteral("document.getElementById('next').click()"));
        QVERIFY(WaitForPage(FHeader + QStringLiteral("options.html")));
        QTRY_VERIFY(form->GoBackAction->isEnabled());
        QVERIFY(!form->GoForwardAction->isEnabled());
        QTRY_COMPARE(form->windowTitle(), QStringLiteral("Help - english options"));

        form->WebBrowser->setUrl(QUrl(FHeader + QStringLiteral("help.html")));
        QTRY_COMPARE(Evaluate(QStringLiteral("document.querySelector('h1') && document.querySelector('h1').textContent")).toString(),
                     QStringLiteral("Untitled"));
        QTest::qWait(200);
        QCOMPARE(form->windowTitle(), QStringLiteral("Help - english options"));

        form->GoBackAction->trigger();
        QVERIFY(WaitForPage(FHeader + QStringLiteral("options.html")));
        QTRY_VERIFY(form->GoForwardAction->isEnabled());
        form->GoForwardAction->trigger();
        QTRY_COMPARE(form->WebBrowser->url(), QUrl(FHeader + QStringLiteral("help.html")));

        // Navigating inside the browser does not change the stored location
        // until the window is grabbed.
        QCOMPARE(Configuration->HelpFormWebBrowserLocation->Value(), QStringLiteral("help://index.html"));
        FMainForm->GrabChildForm(form);
        QCOMPARE(Configuration->HelpFormWebBrowserLocation->Value(), QStringLiteral("help://help.html"));
    }

    // An address outside the help that the person reached is stored as it
    // is, but a stored location opens only the help's own pages or the
    // maker's web site: a work file cannot point the window at a local file
    // or another site.
    void otherSiteStoredWhole()
    {
        THelpForm *form = OpenHelp(QStringLiteral("help://options.html"), QStringLiteral("options.html"));
        QVERIFY(form);
        THelpServer other;
        other.ActivateHTTPServer();
        const QString address = other.HelpWebsiteAddressHeader() + QStringLiteral("options.html");
        form->WebBrowser->setUrl(QUrl(address)); // as a link would
        QTRY_COMPARE(form->WebBrowser->url().toString(), address);
        form->close();
        QTRY_VERIFY(!Form());
        QCOMPARE(Configuration->HelpFormWebBrowserLocation->Value(), address);
        FMainForm->Command(ciHelpForm)->trigger();
        QVERIFY(WaitForPage(FHeader + QStringLiteral("index.html")));
    }

    void restoredLocations_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("opened"); // a help path, or a full address
        QTest::newRow("help page") << "help://options.html" << "options.html";
        QTest::newRow("local file") << "file:///etc/passwd" << "index.html";
        QTest::newRow("other site") << "http://example.invalid/" << "index.html";
        QTest::newRow("other scheme") << "javascript:alert(1)" << "index.html";
        QTest::newRow("look-alike site") << QStringLiteral(VELMOR_WEBSITE).chopped(1) + u".example.invalid/"_s
                                         << "index.html";
        QTest::newRow("maker's site") << QStringLiteral(VELMOR_WEBSITE) << QStringLiteral(VELMOR_WEBSITE);
    }

    void restoredLocations()
    {
        QFETCH(QString, location);
        QFETCH(QString, opened);
        Configuration->HelpFormWebBrowserLocation->SetValue(location);
        FMainForm->Command(ciHelpForm)->trigger();
        QVERIFY(Form());
        const QString address = opened.contains(QLatin1String("://")) ? opened : FHeader + opened;
        QTRY_COMPARE(Form()->WebBrowser->url().toString(), address);
        if (!opened.contains(QLatin1String("://")))
            QVERIFY(WaitForPage(address));
    }

    // Back and forward follow the history also after the navigation the
    // program starts itself (Go Help, Refresh Window).
    void historyAfterCommands()
    {
        THelpForm *form = OpenHelp(QStringLiteral("help://options.html"), QStringLiteral("options.html"));
        QVERIFY(form);
        form->HelpAction->trigger();
        QVERIFY(WaitForPage(FHeader + QStringLiteral("index.html")));
        QTRY_VERIFY(form->GoBackAction->isEnabled());
        QVERIFY(!form->GoForwardAction->isEnabled());
        form->GoBackAction->trigger();
        QVERIFY(WaitForPage(FHeader + QStringLiteral("options.html")));
        QTRY_VERIFY(form->GoForwardAction->isEnabled());
        // A new navigation leaves nothing ahead.
        form->HelpAction->trigger();
        QVERIFY(WaitForPage(FHeader + QStringLiteral("index.html")));
        QTRY_VERIFY(!form->GoForwardAction->isEnabled());
        QVERIFY(form->GoBackAction->isEnabled());
        // Back to the stored location, one more step to go back.
        FMainForm->Command(ciHelpFormUpdate)->trigger();
        QVERIFY(WaitForPage(FHeader + QStringLiteral("options.html")));
        QVERIFY(!form->GoForwardAction->isEnabled());
        form->GoBackAction->trigger();
        QVERIFY(WaitForPage(FHeader + QStringLiteral("index.html")));
        QTRY_VERIFY(form->GoForwardAction->isEnabled());
    }

    // F1 opens the help on the page of the active window: in the help
    // window the page on using the help, with no window the main window's.
    void helpKey()
    {
        QTest::keyClick(FMainForm.get(), Qt::Key_F1);
        QVERIFY(Form());
        QCOMPARE(Configuration->HelpFormWebBrowserLocation->Value(), QStringLiteral("help://main-window.html"));
        QTRY_COMPARE(Form()->WebBrowser->url().toString(), FHeader + QStringLiteral("main-window.html"));
        QTest::keyClick(Form()->WebBrowser, Qt::Key_F1);
        QCOMPARE(Configuration->HelpFormWebBrowserLocation->Value(), QStringLiteral("help://help.html"));
        QTRY_COMPARE(Form()->WebBrowser->url().toString(), FHeader + QStringLiteral("help.html"));
    }

    // Ctrl+F opens the search; what is typed is looked for in the page, a
    // word that is not there is said to be missing, Esc closes the search.
    void findInPage()
    {
        THelpForm *form = OpenHelp(QStringLiteral("help://options.html"), QStringLiteral("options.html"));
        QVERIFY(form);
        QVERIFY(!form->FindBar->isVisible());
        form->WebBrowser->setFocus();
        QTest::keyClick(form->WebBrowser, Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(form->FindBar->isVisible());
        QTRY_VERIFY(form->FindEdit->hasFocus());
        QCOMPARE(form->FindEdit->accessibleName(), HelpForm_FindAction_Hint);
        int matches = -1;
        connect(form->WebBrowser->page(), &QWebEnginePage::findTextFinished, form,
                [&](const QWebEngineFindTextResult &AResult) { matches = AResult.numberOfMatches(); });
        QTest::keyClicks(form->FindEdit, QStringLiteral("Opt"));
        QTRY_COMPARE(matches, 1);
        QVERIFY(form->FindResult->text().isEmpty());
        QTest::keyClicks(form->FindEdit, QStringLiteral("zzz"));
        QTRY_COMPARE(form->FindResult->text(), HelpForm_FindNoMatchStr);
        QTest::keyClick(form->FindEdit, Qt::Key_Escape);
        QVERIFY(!form->FindBar->isVisible());
    }

    // When no browser can be started, the person is told, with the address.
    void noDefaultBrowser()
    {
        THelpForm *form = OpenHelp(QStringLiteral("help://options.html"), QStringLiteral("options.html"));
        QVERIFY(form);
        FDialogs->BrowserStarts = false;
        FDialogs->Errors.clear();
        form->DefBrowserAction->trigger();
        FDialogs->BrowserStarts = true;
        QCOMPARE(FDialogs->Errors.size(), 1);
        QVERIFY(FDialogs->Errors.first().contains(FHeader + QStringLiteral("options.html")));
        QVERIFY(FDialogs->Errors.first().startsWith(QStringLiteral("No web browser could be started")));
    }

    // A window closed while maximized reopens in normal state where it last
    // stood in normal state.
    void maximizedReopensNormal()
    {
        THelpForm *form = OpenHelp(QStringLiteral("help://index.html"), QStringLiteral("index.html"));
        QVERIFY(form);
        form->setGeometry(30, 40, 520, 360);
        form->MaximizeAction->trigger();
        QTRY_VERIFY(form->isMaximized());
        form->close();
        QTRY_VERIFY(!Form());
        QCOMPARE(Configuration->HelpFormLeft->Value(), QStringLiteral("30"));
        QCOMPARE(Configuration->HelpFormTop->Value(), QStringLiteral("40"));
        QCOMPARE(Configuration->HelpFormWidth->Value(), QStringLiteral("520"));
        QCOMPARE(Configuration->HelpFormHeight->Value(), QStringLiteral("360"));

        form = OpenHelp(QStringLiteral("help://index.html"), QStringLiteral("index.html"));
        QVERIFY(form);
        QVERIFY(!form->isMaximized());
        QCOMPARE(form->geometry(), QRect(30, 40, 520, 360));
    }

    // The maximize button and a double click on the tool bar toggle.
    void maximizeToggles()
    {
        THelpForm *form = OpenHelp(QStringLiteral("help://index.html"), QStringLiteral("index.html"));
        QVERIFY(form);
        QVERIFY(!form->isMaximized());
        form->MaximizeAction->trigger();
        QTRY_VERIFY(form->isMaximized());
        form->MaximizeAction->trigger();
        QTRY_VERIFY(!form->isMaximized());
        const QPoint empty(form->ToolBar->width() - 5, form->ToolBar->height() / 2);
        QTest::mouseDClick(form->ToolBar, Qt::LeftButton, {}, empty);
        QTRY_VERIFY(form->isMaximized());
        QTest::mouseDClick(form->ToolBar, Qt::LeftButton, {}, empty);
        QTRY_VERIFY(!form->isMaximized());
    }

    // The size options place the window only when all four are whole numbers.
    void sizeOptions_data()
    {
        QTest::addColumn<QStringList>("options"); // left, top, width, height
        QTest::addColumn<bool>("placed");
        QTest::newRow("all four") << QStringList{u"50"_s, u"60"_s, u"480"_s, u"320"_s} << true;
        QTest::newRow("blanks around") << QStringList{u" 50"_s, u"60 "_s, u"480"_s, u"320"_s} << true;
        QTest::newRow("height missing") << QStringList{u"50"_s, u"60"_s, u"480"_s, u""_s} << false;
        QTest::newRow("not a number") << QStringList{u"50"_s, u"6O"_s, u"480"_s, u"320"_s} << false;
        QTest::newRow("fraction") << QStringList{u"50"_s, u"60"_s, u"480.5"_s, u"320"_s} << false;
    }

    void sizeOptions()
    {
        QFETCH(QStringList, options);
        QFETCH(bool, placed);
        const QList<TStringParameter *> parameters{Configuration->HelpFormLeft, Configuration->HelpFormTop,
                                                   Configuration->HelpFormWidth, Configuration->HelpFormHeight};
        for (int i = 0; i < 4; ++i) {
            if (options[i].isEmpty())
                parameters[i]->ClearValue();
            else
                parameters[i]->SetValue(options[i]);
        }
        THelpForm *form = OpenHelp(QStringLiteral("help://index.html"), QStringLiteral("index.html"));
        QVERIFY(form);
        QCOMPARE(form->geometry() == QRect(50, 60, 480, 320), placed);
    }

    // A language switch re-labels the window and shows the page in the
    // other language at the same address.
    void languageSwitch()
    {
        THelpForm *form = OpenHelp(QStringLiteral("help://options.html"), QStringLiteral("options.html"));
        QVERIFY(form);
        SetHelpContentSelector([](int ALanguage) {
            SelectHelpResource(ALanguage == 1 ? BulgarianFixture : EnglishFixture);
        });
        FMainForm->GrabChildForm(form);
        SelectLanguage(QStringLiteral("bulgarian"));
        form->UpdateResources();
        QTRY_COMPARE_WITH_TIMEOUT(form->windowTitle(), QStringLiteral("Помощ - bulgarian options"), 20000);
        QCOMPARE(form->GoBackAction->toolTip(), QStringLiteral("Назад"));
        QCOMPARE(form->WebBrowser->url(), QUrl(FHeader + QStringLiteral("options.html")));
        SetHelpContentSelector({});
    }

    void buttons()
    {
        THelpForm *form = OpenHelp(QStringLiteral("help://options.html"), QStringLiteral("options.html"));
        QVERIFY(form);
        const QList<QToolButton *> tools = form->ToolBar->findChildren<QToolButton *>();
        QVERIFY(tools.size() >= 9);
        for (QToolButton *tool : tools)
            if (tool->isVisible())
                QVERIFY2(!tool->defaultAction()->text().isEmpty(), qPrintable(tool->objectName()));

        form->DefBrowserAction->trigger();
        QCOMPARE(FDialogs->OpenedUrls.last(), QUrl(FHeader + QStringLiteral("options.html")));

        form->HelpAction->trigger();
        QVERIFY(WaitForPage(FHeader + QStringLiteral("index.html")));

        // The refresh command goes back to the stored location.
        FMainForm->Command(ciHelpFormUpdate)->trigger();
        QVERIFY(WaitForPage(FHeader + QStringLiteral("options.html")));

        form->GoHomeAction->trigger();
        QTRY_COMPARE(form->WebBrowser->url(), QUrl(QStringLiteral(VELMOR_WEBSITE)));
    }
};

int main(int argc, char *argv[])
{
    // The embedded browser shares its graphics contexts with the windows.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    TestHelpForm test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_helpform.moc"
