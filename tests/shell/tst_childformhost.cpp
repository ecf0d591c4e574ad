// The working windows' host on its own: one window per kind, created by the
// kind's factory, kept inside the area, found in the standard order.

#include "shell/ChildFormHost.h"
#include "shell/FakeShellContext.h"
#include "shell/TestForms.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QTest>
#include <memory>

class TChildFormHostTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QMainWindow> FWindow;
    QMdiArea *FArea = nullptr;
    std::unique_ptr<TConfiguration> FConfiguration;
    std::unique_ptr<TFakeShellContext> FContext;
    std::unique_ptr<TChildFormHost> FHost;

    TChildForm *NewForm(TChildFormKind AKind) const { return new TPlainForm(*FContext, AKind, nullptr, nullptr); }

private slots:
    void init()
    {
        FWindow = std::make_unique<QMainWindow>();
        FArea = new QMdiArea(FWindow.get());
        FWindow->setCentralWidget(FArea);
        FWindow->resize(800, 500);
        FConfiguration = std::make_unique<TConfiguration>();
        FContext = std::make_unique<TFakeShellContext>(*FConfiguration);
        FHost = std::make_unique<TChildFormHost>(FArea, *FContext);
    }

    void cleanup()
    {
        FHost.reset();
        FWindow.reset();
        FContext.reset();
        FConfiguration.reset();
    }

    // Whatever order they were opened in, the windows are visited in the
    // standard order; a closed one is not among them.
    void openFormsInStandardOrder()
    {
        QList<TChildForm *> Forms;
        for (TChildFormKind Kind : {cfHelp, cfOptions, cfConfiguration, cfMonitor}) {
            Forms << NewForm(Kind);
            FHost->Add(Forms.constLast(), FArea->viewport()->rect(), QKeySequence());
        }
        QCOMPARE(FHost->OpenForms(), (QList<TChildForm *>{Forms.at(2), Forms.at(1), Forms.at(3), Forms.at(0)}));
        QCOMPARE(FHost->Form(cfOptions), Forms.at(1));
        QCOMPARE(FHost->Form(cfOutputCalibration), nullptr);
        QVERIFY(FHost->Remove(Forms.at(1)));
        QCOMPARE(FHost->Form(cfOptions), nullptr);
        QCOMPARE(FHost->OpenForms(), (QList<TChildForm *>{Forms.at(2), Forms.at(3), Forms.at(0)}));
    }

    // Opening an open kind activates its window instead of making a second;
    // a kind without a factory opens nothing.
    void openCreatesOnceThenActivates()
    {
        int Created = 0;
        FHost->SetFactory(cfMonitor, [this, &Created](TShellContext &AContext) {
            [&] { QCOMPARE(&AContext, static_cast<TShellContext *>(FContext.get())); }();
            ++Created;
            TChildForm *Form = NewForm(cfMonitor);
            FHost->Add(Form, FArea->viewport()->rect(), QKeySequence());
            return Form;
        });
        FWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(FWindow.get()));
        FHost->Open(cfMonitor);
        QCOMPARE(Created, 1);
        TChildForm *Monitor = FHost->Form(cfMonitor);
        QVERIFY(Monitor);
        TChildForm *Other = NewForm(cfOptions);
        FHost->Add(Other, FArea->viewport()->rect(), QKeySequence());
        FArea->setActiveSubWindow(Other);
        FHost->Open(cfMonitor);
        QCOMPARE(Created, 1);
        QCOMPARE(FArea->activeSubWindow(), Monitor);
        FHost->Open(cfConfiguration);
        QCOMPARE(FHost->Form(cfConfiguration), nullptr);
        QCOMPARE(FArea->subWindowList().size(), 2);
    }

    // A window placed from its options keeps its place where it fits, and is
    // moved (or shrunk) into the area where it does not.
    void placedWindowKeptInside_data()
    {
        QTest::addColumn<QPoint>("place");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("inside") << QPoint(40, 30) << QSize(200, 120) << QRect(40, 30, 200, 120);
        QTest::newRow("from a larger main window") << QPoint(900, 600) << QSize(200, 120)
                                                   << QRect(500, 280, 200, 120);
        QTest::newRow("above and left") << QPoint(-50, -20) << QSize(200, 120) << QRect(0, 0, 200, 120);
        QTest::newRow("larger than the area") << QPoint(10, 10) << QSize(900, 500) << QRect(0, 0, 700, 400);
    }

    void placedWindowKeptInside()
    {
        QFETCH(QPoint, place);
        QFETCH(QSize, size);
        QFETCH(QRect, expected);
        TChildForm *Form = NewForm(cfOptions);
        Form->resize(size);
        Form->move(place);
        FHost->Add(Form, QRect(0, 0, 700, 400), QKeySequence());
        QCOMPARE(Form->geometry(), expected);
    }

    // The window menu's copy of the program's close key would make the key
    // ambiguous; the window's other keys stay.
    void closeKeyTakenOffTheWindowMenu()
    {
        const QKeySequence Close(QStringLiteral("Ctrl+F4"));
        TChildForm *Form = NewForm(cfConfiguration);
        QMenu *Menu = Form->systemMenu();
        QVERIFY(Menu);
        QList<QKeySequence> Before;
        for (const QAction *Item : Menu->actions())
            Before << Item->shortcuts();
        QVERIFY(Before.contains(Close));
        FHost->Add(Form, FArea->viewport()->rect(), Close);
        QList<QKeySequence> After;
        for (const QAction *Item : Menu->actions())
            After << Item->shortcuts();
        QVERIFY(!After.contains(Close));
        QCOMPARE(After.size(), Before.size() - Before.count(Close));
    }

    // Only the registered window of a kind is removed: a stray one of the
    // same kind (a second built while the first is open) leaves it alone.
    void removeOnlyTheRegistered()
    {
        TChildForm *Registered = NewForm(cfHelp);
        FHost->Add(Registered, FArea->viewport()->rect(), QKeySequence());
        const std::unique_ptr<TChildForm> Stray(NewForm(cfHelp));
        QVERIFY(!FHost->Remove(Stray.get()));
        QCOMPARE(FHost->Form(cfHelp), Registered);
        QVERIFY(FHost->Remove(Registered));
        QVERIFY(!FHost->Remove(Registered));
    }
};

QTEST_MAIN(TChildFormHostTest)
#include "tst_childformhost.moc"
