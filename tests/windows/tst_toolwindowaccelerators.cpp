// The windows that stand beside the working windows (compare, find, loop
// check, program settings, communication log, device register) have their own
// keyboard scope: within each, in both languages, no two visible controls may
// share an underlined letter, or Alt+letter only takes turns between them.

#include "windows/ShellFixture.h"

#include "shell/BatchCommunicationProcess.h"
#include "log/CommunicationLog.h"
#include "log/ui/CommunicationLogForm.h"
#include "compare/ui/CompareForm.h"
#include "compare/ConfigurationCompare.h"
#include "find/ui/FindTransmitterForm.h"
#include "reports/ui/LoopCheckForm.h"
#include "settings/ui/ProgramSettingsDialog.h"
#include "register/ui/RegisterForm.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QTabBar>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

using TMaker = std::function<std::unique_ptr<QWidget>(TMainForm &AMainForm)>;

// Who holds each letter among the controls of AWindow that are shown.
QMultiMap<QKeySequence, QString> Mnemonics(QWidget &AWindow)
{
    // Keys are the shortcuts that QKeySequence::mnemonic derives from each ampersand. Two controls
    // with the same underlined letter therefore land under one key and count above one. The value
    // keeps the raw text for the failure message.
    QMultiMap<QKeySequence, QString> Owners;
    const auto Add = [&Owners](const QString &AText) {
        const QKeySequence Key = QKeySequence::mnemonic(AText);
        // A text without an ampersand gives an empty sequence and is left out, so it never counts
        // as a clash.
        if (!Key.isEmpty())
            Owners.insert(Key, AText);
    };
    // findChildren searches the whole tree, so controls inside nested groups, layouts and tab
    // pages all take part.
    for (QWidget *Widget : AWindow.findChildren<QWidget *>()) {
        // A control hidden itself, or under a hidden parent inside the window, is skipped. This
        // includes one on a tab page not currently shown, so only controls the user can see at
        // that moment are compared.
        if (!Widget->isVisibleTo(&AWindow))
            continue;
        // Buttons, group boxes, labels that have a buddy, and each tab of a tab bar are counted. A
        // label without a buddy is skipped, since its letter has no control to move focus to.
        if (auto *Button = qobject_cast<QAbstractButton *>(Widget))
            Add(Button->text());
        else if (auto *Group = qobject_cast<QGroupBox *>(Widget))
            Add(Group->title());
        else if (auto *Label = qobject_cast<QLabel *>(Widget); Label && Label->buddy())
            Add(Label->text());
        else if (auto *Tabs = qobject_cast<QTabBar *>(Widget))
            for (int Index = 0; Index < Tabs->count(); ++Index)
                Add(Tabs->tabText(Index));
    }
    return Owners;
}

} // namespace

// Registering TMaker lets QTest store a window factory in a data column and QFETCH give it back.
Q_DECLARE_METATYPE(TMaker)

class TestToolWindowAccelerators : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Adds one row per window per language: 6 windows times 2 languages gives 12 rows, named like
    // "compare, english".
    void uniqueWithinEachWindow_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<TMaker>("make");
        // Static, so the folder and the register file in it outlive the data function and stay in
        // place while every row's window runs.
        static QTemporaryDir Folder;
        const QList<std::pair<const char *, TMaker>> Windows{
            {"compare",
             [](TMainForm &) {
                 // The maker runs only when the test calls make, after TShellFixture is built and
                 // the language selected, so the Configuration it reads is the one the test has
                 // just set up.
                 return std::make_unique<TCompareForm>(*Configuration, csTransmitter,
                                                       TValueSet::Take(*Configuration), QString(), nullptr, nullptr);
             }},
            {"find transmitter",
             [](TMainForm &) {
                 // A port lister that returns no ports and a callback that does nothing: enough to
                 // build the window with no device at hand.
                 return std::make_unique<TFindTransmitterForm>([] { return QList<TProbePort>(); },
                                                               [](const QString &, int) {});
             }},
            {"loop check",
             [](TMainForm &AMainForm) {
                 // This is the only maker that reads the main form; it takes the operations from
                 // the form's batch communication process.
                 return std::make_unique<TLoopCheckForm>(AMainForm.BatchCommunicationProcess()->Operations());
             }},
            {"program settings", [](TMainForm &) { return std::make_unique<TProgramSettingsDialog>(); }},
            {"communication log",
             [](TMainForm &) {
                 // Static, so one log serves both language rows and lives past every form built on
                 // it.
                 static TCommunicationLog Log;
                 return std::make_unique<TCommunicationLogForm>(Log);
             }},
            {"device register",
             [](TMainForm &) {
                 // Both language rows open the same file in the shared temporary folder.
                 return std::make_unique<TRegisterForm>(Folder.filePath(QStringLiteral("register.sqlite")), QString());
             }},
        };
        // Language is the outer loop, so all English rows come before the Bulgarian ones.
        for (const char *LanguageName : {"english", "bulgarian"})
            for (const auto &[Name, Make] : Windows)
                QTest::addRow("%s, %s", Name, LanguageName) << QString::fromLatin1(LanguageName) << Make;
    }

    void uniqueWithinEachWindow()
    {
        QFETCH(QString, language);
        QFETCH(TMaker, make);
        TShellFixture Fixture;
        // Set before the language and before the window exists, so the window is built with manual
        // mode already on.
        Configuration->ManualModeEnabled->SetYes();
        // Must come before make, so the window's texts are created in the row's language.
        SelectLanguage(language);
        const std::unique_ptr<QWidget> Window = make(*Fixture.Form);
        // Showing the window and waiting until it is exposed puts it in the state a user sees
        // before its controls are checked.
        Window->show();
        QVERIFY(QTest::qWaitForWindowExposed(Window.get()));
        const QMultiMap<QKeySequence, QString> Owners = Mnemonics(*Window);
        // Guards against an empty pass: a window whose texts lost their ampersands would show no
        // clash but also hold fewer than two keys.
        QVERIFY2(Owners.size() >= 2, "the window shows hardly any accelerators");
        // Each letter held more than once fails with the key and every text holding it, for
        // example "Alt+F: &File, &Find".
        for (const QKeySequence &Key : Owners.uniqueKeys())
            QVERIFY2(Owners.count(Key) == 1,
                     qPrintable(Key.toString() + QLatin1String(": ") + QStringList(Owners.values(Key)).join(u", ")));
    }
};

QTEST_MAIN(TestToolWindowAccelerators)
#include "tst_toolwindowaccelerators.moc"
