// The embedded browser's own texts follow the work file's language: its
// error pages (chosen when the browser starts, so this test runs in a process
// of its own, in Bulgarian) and the help window's context menu.

#include "model/Configuration.h"
#include "help/HelpForm.h"
#include "help/HelpResource.h"
#include "help/HelpServer.h"
#include "shell/MainForm.h"
#include "model/Parameters.h"
#include "l10n/Resources.h"
#include "shell/ScriptedDialogs.h"

#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>
#include <memory>

namespace {

THelpTable Fixture()
{
    THelpTable table;
    table[HelpResourceIndex("/index.html")] =
        "<html><head><title>start</title></head><body><h1>start</h1>"
        "<p><a id=\"next\" href=\"options.html\">options</a></p></body></html>";
    table[HelpResourceIndex("/options.html")] = "<html><head><title>options</title></head><body>o</body></html>";
    return table;
}

bool HasCyrillic(const QString &AText)
{
    return std::any_of(AText.begin(), AText.end(),
                       [](QChar AChar) { return AChar.script() == QChar::Script_Cyrillic; });
}

} // namespace

class TestHelpBrowserLanguage : public QObject {
    Q_OBJECT

    std::unique_ptr<TConfigurationModule> FModule;
    std::unique_ptr<TScriptedDialogs> FDialogs;
    std::unique_ptr<THelpServer> FServer;
    std::unique_ptr<TMainForm> FMainForm;

    THelpForm *Form() const { return static_cast<THelpForm *>(FMainForm->HelpForm()); }

    QString PlainText()
    {
        QString text;
        bool done = false;
        Form()->WebBrowser->page()->toPlainText([&](const QString &AText) {
            text = AText;
            done = true;
        });
        // An empty text makes the caller's comparison fail.
        if (!QTest::qWaitFor([&] { return done; }, 10000))
            return {};
        return text;
    }

    // The texts of the context menu the window shows at APosition of the page.
    QStringList ContextMenu(const QPoint &APosition)
    {
        QStringList texts;
        QTimer::singleShot(0, this, [&] {
            if (!QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 10000))
                return; // no texts: the caller's check fails
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                for (QAction *action : menu->actions())
                    if (!action->isSeparator())
                        texts << action->text();
                menu->close();
            }
        });
        emit Form()->WebBrowser->customContextMenuRequested(APosition);
        return texts;
    }

private slots:
    void initTestCase()
    {
        FModule = std::make_unique<TConfigurationModule>();
        FDialogs = std::make_unique<TScriptedDialogs>();
        Configuration->Language->SetValue(LanguageID[1]);
        SelectLanguage(LanguageID[1]);
        // The table must outlive the server's use of it.
        static const THelpTable Table = Fixture();
        SelectHelpResource(Table);
        FServer = std::make_unique<THelpServer>();
        FServer->ActivateHTTPServer();
        FMainForm = std::make_unique<TMainForm>();
        FMainForm->SetHelpWebsiteAddressHeader(FServer->HelpWebsiteAddressHeader());
        FMainForm->SetChildFormFactory(cfHelp, [](TShellContext &AContext) { return new THelpForm(AContext); });
        FMainForm->resize(1000, 700);
        FMainForm->show();
        FMainForm->Command(ciHelpForm)->trigger();
        QVERIFY(Form());
        // The browser runs and shows a page of the help.
        QTRY_VERIFY_WITH_TIMEOUT(!Form()->WebBrowser->title().isEmpty(), 30000);
    }

    void cleanupTestCase()
    {
        FMainForm.reset();
        FServer.reset();
    }

    // A page the browser cannot reach: its error page speaks Bulgarian.
    void errorPageInTheWorkFileLanguage()
    {
        // Port 1 on this machine: nothing listens there.
        Form()->WebBrowser->setUrl(QUrl(QStringLiteral("http://127.0.0.1:1/")));
        // The browser's page about that address, not the help page before it.
        QTRY_VERIFY_WITH_TIMEOUT(PlainText().contains(QLatin1String("127.0.0.1:1")), 30000);
        const QString text = PlainText();
        QVERIFY2(HasCyrillic(text), qPrintable(text));
    }

    // The context menu: the window's own commands in the selected language,
    // in both languages.
    void contextMenu_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("Bulgarian") << QString(LanguageID[1]);
        QTest::newRow("English") << QString(LanguageID[0]);
    }

    void contextMenu()
    {
        QFETCH(QString, language);
        SelectLanguage(language);
        Form()->UpdateResources();
        const QStringList texts = ContextMenu(QPoint(5, 5));
        QVERIFY2(texts.contains(HelpForm_SelectAllAction_Caption), qPrintable(texts.join(QLatin1Char('|'))));
        QVERIFY(texts.contains(Form()->GoBackAction->text()));
        QVERIFY(texts.contains(Form()->FindAction->text()));
        QCOMPARE(std::any_of(texts.begin(), texts.end(), HasCyrillic), language == LanguageID[1]);
    }
};

QTEST_MAIN(TestHelpBrowserLanguage)
#include "tst_helpbrowserlanguage.moc"
