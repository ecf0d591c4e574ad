// The keyboard accelerators of every working window, in both languages: the
// underlined letters of a window's labels, buttons and groups, the main
// window's menu letters and its command shortcuts all act in the same
// window. A command whose key is also a letter does nothing (Qt reports the
// key as ambiguous); two letters alike only take turns. Alt+X must end the
// program whatever window is open.

#include "windows/ShellFixture.h"

#include "windows/ConfigurationForm.h"
#include "windows/OutputCalibrationForm.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QSignalSpy>
#include <QtTest>

namespace {

struct TFixture : TShellFixture {
    TFixture()
    {
        Form->SetChildFormFactory(cfConfiguration,
            [](TShellContext &AContext) { return new TConfigurationForm(AContext); });
        Form->SetChildFormFactory(cfOutputCalibration,
            [](TShellContext &AContext) { return new TOutputCalibrationForm(AContext); });
        // Every control of the windows shown: the calibration window and its
        // fine adjustment exist only while permitted.
        Configuration->ManualModeEnabled->SetYes();
        Configuration->CalibrationEnabled->SetYes();
        Configuration->FineAdjustmentEnabled->SetYes();
        Configuration->SetModified(false);
    }

    // The main window shown in ALanguage with the working window AKind open.
    QWidget *Open(const QString &ALanguage, int AKind)
    {
        Configuration->Language->SetValue(ALanguage);
        Form->UpdateLanguage();
        Configuration->SetModified(false);
        Form->show();
        Form->activateWindow();
        if (!QTest::qWaitForWindowActive(Form.get()))
            return nullptr;
        QAction *const OpenActions[] = {Form->Command(ciConfigurationForm), Form->Command(ciOutputCalibrationForm),
                                        Form->Command(ciOptionsForm), Form->Command(ciMonitorForm)};
        OpenActions[AKind]->trigger();
        return Form->ChildForm(TChildFormKind(AKind));
    }

    // The control with the keyboard focus in the window Open opened; none
    // when the focus is elsewhere.
    QWidget *OpenFocused(const QString &ALanguage, int AKind)
    {
        QWidget *Window = Open(ALanguage, AKind);
        QWidget *Focus = QApplication::focusWidget();
        return Window && Focus && Window->isAncestorOf(Focus) ? Focus : nullptr;
    }
};

// Who holds a key, for the failure message.
using TKeyOwners = QMultiMap<QKeySequence, QString>;

void AddMnemonic(TKeyOwners &AnOwners, const QString &AText, const QString &AnOwner)
{
    const QKeySequence Key = QKeySequence::mnemonic(AText);
    if (!Key.isEmpty())
        AnOwners.insert(Key, AnOwner + QLatin1String(" \"") + AText + QLatin1Char('"'));
}

// The keys that act while AForm is the active working window.
TKeyOwners Keys(TMainForm &AMainForm, QWidget *AForm)
{
    TKeyOwners Owners;
    for (QAction *Action : AMainForm.menuBar()->actions())
        AddMnemonic(Owners, Action->text(), QStringLiteral("menu"));
    QSet<QAction *> Seen;
    for (QAction *Action : AMainForm.findChildren<QAction *>()) {
        if (Seen.contains(Action) || Action->menu())
            continue;
        Seen.insert(Action);
        for (const QKeySequence &Key : Action->shortcuts())
            Owners.insert(Key, QLatin1String("command ") + Action->objectName());
    }
    // Hidden controls take no key.
    for (QWidget *Widget : AForm->findChildren<QWidget *>()) {
        if (!Widget->isVisibleTo(AForm))
            continue;
        const QString Name = Widget->objectName();
        if (auto *Label = qobject_cast<QLabel *>(Widget); Label && Label->buddy())
            AddMnemonic(Owners, Label->text(), Name);
        else if (auto *Button = qobject_cast<QAbstractButton *>(Widget))
            AddMnemonic(Owners, Button->text(), Name);
        else if (auto *Group = qobject_cast<QGroupBox *>(Widget))
            AddMnemonic(Owners, Group->title(), Name);
    }
    return Owners;
}

} // namespace

class TestAccelerators : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { CreateFlags(); }

    void unique_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("kind");
        for (const QString &language : {QStringLiteral("english"), QStringLiteral("bulgarian")}) {
            const auto Row = [&](const char *AName, TChildFormKind AKind) {
                QTest::addRow("%s %s", qPrintable(language), AName) << language << int(AKind);
            };
            Row("configuration", cfConfiguration);
            Row("calibration", cfOutputCalibration);
            Row("options", cfOptions);
            Row("monitor", cfMonitor);
        }
    }

    // No key is claimed twice, and Alt+X belongs to the exit command alone.
    void unique()
    {
        QFETCH(QString, language);
        QFETCH(int, kind);
        TFixture Shell;
        QWidget *Window = Shell.Open(language, kind);
        QVERIFY(Window);

        const TKeyOwners Owners = Keys(*Shell.Form, Window);
        QVERIFY(Owners.size() > 5);
        // A command sharing its key with a letter does nothing at all.
        QStringList Commands, Letters;
        for (const QKeySequence &Key : Owners.uniqueKeys()) {
            const QStringList Holders = Owners.values(Key);
            if (Holders.size() < 2)
                continue;
            const bool Command = std::any_of(Holders.begin(), Holders.end(), [](const QString &AHolder) {
                return AHolder.startsWith(QLatin1String("command "));
            });
            (Command ? Commands : Letters) << Key.toString() + QLatin1String(": ") + Holders.join(QLatin1String(", "));
        }
        QVERIFY2(Commands.isEmpty(), qPrintable(Commands.join(QLatin1String("; "))));
        QCOMPARE(Owners.value(QKeySequence(QStringLiteral("Alt+X"))),
                 QStringLiteral("command ApplicationExitAction"));
        // Two controls with one letter would only take turns at each press.
        QVERIFY2(Letters.isEmpty(), qPrintable(Letters.join(QLatin1String("; "))));
    }

    // Each menu's letter opens that menu from inside each working window
    // (Alt+C the Configuration menu while the options are active).
    void menusOpen_data() { unique_data(); }
    void menusOpen()
    {
        QFETCH(QString, language);
        QFETCH(int, kind);
        TFixture Shell;
        QWidget *Focus = Shell.OpenFocused(language, kind);
        QVERIFY(Focus);
        for (QAction *Action : Shell.Form->menuBar()->actions()) {
            const QKeySequence Key = QKeySequence::mnemonic(Action->text());
            if (Key.isEmpty() || !Action->isVisible())
                continue;
            // Sent as typed, Cyrillic letters too (keyClick knows only ASCII).
            const QKeyCombination Combination = Key[0];
            QTest::sendKeyEvent(QTest::Click, Focus, Combination.key(),
                                QString(QChar(int(Combination.key()))).toLower(), Combination.keyboardModifiers());
            QTRY_VERIFY2(Action->menu()->isVisible(), qPrintable(Key.toString() + QLatin1Char(' ') + Action->text()));
            Action->menu()->close();
            Shell.Form->menuBar()->setActiveAction(nullptr);
            QTRY_VERIFY(!Action->menu()->isVisible());
            Focus->setFocus();
        }
    }

    // Alt+X reaches the exit command from inside each working window.
    void altXExits_data() { unique_data(); }
    void altXExits()
    {
        QFETCH(QString, language);
        QFETCH(int, kind);
        TFixture Shell;
        QWidget *Focus = Shell.OpenFocused(language, kind);
        QVERIFY(Focus);

        QSignalSpy Exits(Shell.Form->Command(ciApplicationExit), &QAction::triggered);
        QTest::keyClick(Focus, Qt::Key_X, Qt::AltModifier);
        QCOMPARE(Exits.size(), 1);
    }
};

QTEST_MAIN(TestAccelerators)
#include "tst_accelerators.moc"
