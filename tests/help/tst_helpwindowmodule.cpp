// The help window as the program gets it: from its module, loaded when the
// help is first opened. Until then the process maps none of the browser's
// libraries and starts none of its processes. (This test does not link the
// browser itself, as the program does not, nor asks Qt for the browser's
// shared graphics context at start: the loader provides it.)

#include "model/Configuration.h"
#include "help/HelpResource.h"
#include "help/HelpServer.h"
#include "help/HelpWindowLoader.h"
#include "shell/MainForm.h"
#include "l10n/Resources.h"
#include "shell/ScriptedDialogs.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QtTest>
#include <memory>

namespace {

bool BrowserLibraryMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6WebEngineCore");
}

// The browser's helper processes among this process's children.
int BrowserProcesses()
{
    const QByteArray self = QByteArray::number(QCoreApplication::applicationPid());
    int count = 0;
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (comm) state ppid ..."; the command may hold blanks.
        const QByteArray line = stat.readAll();
        const qsizetype close = line.lastIndexOf(')');
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (line.mid(line.indexOf('(') + 1, close - line.indexOf('(') - 1).startsWith("QtWebEngineProc")
            && fields.value(1) == self)
            ++count;
    }
    return count;
}

} // namespace

class TestHelpWindowModule : public QObject {
    Q_OBJECT

private slots:
    void browserOnlyWithTheHelpWindow()
    {
        TConfigurationModule module;
        TScriptedDialogs dialogs;
        SelectLanguage(QStringLiteral("english"));
        THelpTable table;
        table[HelpResourceIndex("/index.html")] = QByteArray("<html><head><title>Start</title></head></html>");
        SelectHelpResource(table);
        THelpServer server;
        server.ActivateHTTPServer();
        TMainForm form;
        form.SetHelpWebsiteAddressHeader(server.HelpWebsiteAddressHeader());
        form.SetChildFormFactory(cfHelp, [](TShellContext &AContext) { return LoadHelpForm(AContext); });
        form.show();
        QTest::qWait(300);
        QVERIFY(!BrowserLibraryMapped());
        QCOMPARE(BrowserProcesses(), 0);

        form.ShowHelp(QStringLiteral("help://index.html"));
        QVERIFY(form.HelpForm());
        QVERIFY(BrowserLibraryMapped());
        // The page arrived: its title is in the caption.
        QTRY_COMPARE_WITH_TIMEOUT(form.HelpForm()->windowTitle(), QStringLiteral("Help - Start"), 30000);
        QVERIFY(BrowserProcesses() > 0);
        QVERIFY(dialogs.Errors.isEmpty());
    }

    void refusalAsAdministrator_data()
    {
        QTest::addColumn<unsigned>("user");
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<bool>("refused");
        QTest::newRow("normal user") << 1000u << QStringList() << false;
        QTest::newRow("administrator") << 0u << QStringList() << true;
        QTest::newRow("sandbox disabled") << 0u << QStringList{QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX=1")}
                                          << false;
        QTest::newRow("no-sandbox flag among others")
            << 0u << QStringList{QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu  --no-sandbox")} << false;
        QTest::newRow("other flags only")
            << 0u << QStringList{QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu --no-sandboxing")} << true;
    }

    void refusalAsAdministrator()
    {
        QFETCH(unsigned, user);
        QFETCH(QStringList, environment);
        QFETCH(bool, refused);
        QProcessEnvironment variables;
        for (const QString &variable : environment)
            variables.insert(variable.section(QLatin1Char('='), 0, 0), variable.section(QLatin1Char('='), 1));
        QCOMPARE(HelpBrowserRefusesToStart(user, variables), refused);
    }
};

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    TestHelpWindowModule test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_helpwindowmodule.moc"
