/*
 * Tests the register window against a small register built once in initTestCase: three events for
 * TT-104 on days 1 to 3 (day 2 a download, the others uploads), one pv event for PT-7 and one
 * event for TT104. Each test builds its own TRegisterForm over that file, over a copy, or over a
 * separate file. It finds widgets by object name and asserts on their tables, labels, dialogs and
 * callbacks. The test that merges tags works on a copy, so the others still see the five events.
 * The last test drives the main window and the global Configuration instead of the register form.
 */
#include "widgets/CompareView.h"
#include "model/Configuration.h"
#include "shell/MainForm.h"
#include "register/ui/RegisterForm.h"
#include "register/RegisterLocation.h"
#include "register/RegisterStore.h"
#include "register/RegisterTestSupport.h"
#include "l10n/Resources.h"
#include "shell/ScriptedDialogs.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

// The register window offscreen, driven through its widgets: the devices
// and their search, a device's timeline, two configurations compared,
// opening one as a work file, CSV export, renaming and merging tags.
class TestRegisterForm : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;
    QString FPath;
    // Index i holds the Uuid of day i+1, so FUuids.at(1) is the day-2 download that the CSV export
    // must contain.
    QStringList FUuids; // TT-104's events by day

    // qFatal stops the whole run, not just one test, when a widget's object name no longer
    // matches.
    template <typename T> static T *Child(QWidget &AForm, const char *AName)
    {
        T *Found = AForm.findChild<T *>(QLatin1StringView(AName));
        if (!Found)
            qFatal("no %s", AName);
        return Found;
    }
    // Reads the text of every row in one column in display order, so comparisons also check
    // sorting.
    static QStringList Column(QTableWidget *ATable, int AColumn)
    {
        QStringList Cells;
        for (int Row = 0; Row < ATable->rowCount(); ++Row)
            Cells.append(ATable->item(Row, AColumn)->text());
        return Cells;
    }
    // The comparison as shown: "cells | ...", a "*" after a row marked as differing.
    static QStringList Shown(const QTableView *ATable)
    {
        const QAbstractItemModel *Model = ATable->model();
        QStringList Rows;
        for (int Row = 0; Row < Model->rowCount(); ++Row) {
            QStringList Cells;
            for (int Column = 0; Column < Model->columnCount(); ++Column)
                Cells.append(Model->index(Row, Column).data().toString());
            Rows.append(Cells.join(u" | "_s) +
                        (Model->index(Row, 0).data(TCompareModel::DiffersRole).toBool() ? u" *"_s : QString()));
        }
        return Rows;
    }
    static QStringList Headings(const QTableView *ATable)
    {
        QStringList Texts;
        for (int Column = 0; Column < ATable->model()->columnCount(); ++Column)
            Texts.append(ATable->model()->headerData(Column, Qt::Horizontal).toString());
        return Texts;
    }
    // Selects through the selection model a whole row at a time, so several rows (e.g. {0, 2}) can
    // be picked in one call after clearing the old selection.
    static void SelectRows(QTableWidget *ATable, const QList<int> &ARows)
    {
        ATable->clearSelection();
        for (const int Row : ARows)
            ATable->selectionModel()->select(ATable->model()->index(Row, 0),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        SelectLanguage(LanguageID[0]);
        FPath = FDir.filePath(QStringLiteral("register.sqlite"));
        auto Store = TRegisterStore::OpenLocal(FPath);
        // High Range is 100 + Day, giving 101, 102 and 103, and only day 3 adds Damping = 2; the
        // later comparisons depend on these values.
        for (int Day = 1; Day <= 3; ++Day) {
            TRegisterEvent Event = SampleEvent(QStringLiteral("TT-104"), At(Day), Day == 2 ? QStringLiteral("download")
                                                                                           : QStringLiteral("upload"));
            Event.AsLeft = QStringLiteral("Sensor = Pt100\r\nLow Range = 0\r\nHigh Range = %1\r\n").arg(100 + Day);
            if (Day == 3)
                Event.AsLeft += QStringLiteral("Damping = 2\r\n");
            Store->AddEvent(Event, false);
            FUuids.append(Event.Uuid);
        }
        Store->AddEvent(SampleEvent(QStringLiteral("PT-7"), At(5), QStringLiteral("pv"), false), false);
        // TT104 differs from TT-104 only by the hyphen; the search test leaves it out, and
        // renameMergesAfterAsking merges it into TT-104.
        Store->AddEvent(SampleEvent(QStringLiteral("TT104"), At(6)), false);
    }

    void devicesTimelineAndSearch()
    {
        TRegisterForm Form(FPath, QString());
        auto *Devices = Child<QTableWidget>(Form, "RegisterDevices");
        auto *Timeline = Child<QTableWidget>(Form, "RegisterTimeline");
        // Devices are sorted by tag, and column 2 counts events: PT-7 1, TT-104 3, TT104 1.
        QCOMPARE(Column(Devices, 0), (QStringList{u"PT-7"_s, u"TT-104"_s, u"TT104"_s}));
        QCOMPARE(Column(Devices, 2), (QStringList{u"1"_s, u"3"_s, u"1"_s}));
        // No device selected: every device's events, newest first.
        QCOMPARE(Column(Timeline, 1), (QStringList{u"TT104"_s, u"PT-7"_s, u"TT-104"_s, u"TT-104"_s, u"TT-104"_s}));

        Devices->selectRow(1);
        QCOMPARE(Column(Timeline, 2), (QStringList{u"upload"_s, u"download"_s, u"upload"_s}));
        QCOMPARE(Child<QLineEdit>(Form, "RegisterTag")->text(), QStringLiteral("TT-104"));
        // "DOWN" still matches "download", so the filter ignores case; likewise "pt" below finds
        // PT-7.
        Child<QLineEdit>(Form, "RegisterFilter")->setText(QStringLiteral("DOWN"));
        QCOMPARE(Column(Timeline, 2), (QStringList{u"download"_s}));

        Child<QLineEdit>(Form, "RegisterSearch")->setText(QStringLiteral("pt"));
        QCOMPARE(Column(Devices, 0), (QStringList{u"PT-7"_s}));
    }

    void compareAndOpen()
    {
        TRegisterForm Form(FPath, QString());
        QStringList Opened;
        // The callback collects the text in place of opening a work file, so the test can check
        // which snapshot Open passes on.
        Form.SetOpenWorkFile([&Opened](const QString &AText) { Opened.append(AText); });
        auto *Timeline = Child<QTableWidget>(Form, "RegisterTimeline");
        auto *View = Child<TCompareView>(Form, "RegisterComparison");
        auto *Differences = Child<QLabel>(Form, "RegisterDifferences");
        Child<QTableWidget>(Form, "RegisterDevices")->selectRow(1);

        // One event: as found against as left, the changed value and the
        // parameter set only after the upload marked.
        SelectRows(Timeline, {0});
        QCOMPARE(Headings(View->Table()).size(), 3);
        QCOMPARE(Headings(View->Table()).at(0), OperationsCompare_ParameterStr);
        QVERIFY(Headings(View->Table()).at(1).endsWith(u"upload, as found"_s));
        QVERIFY(Headings(View->Table()).at(2).endsWith(u"upload, as left"_s));
        QCOMPARE(Shown(View->Table()), (QStringList{u"Sensor | Pt100 | Pt100"_s, u"Low Range | 0 | 0"_s,
                                                    u"High Range | 100 | 103 *"_s, u"Damping |  | 2 *"_s}));
        QCOMPARE(Differences->text(), u"Parameters that differ: 2"_s);
        // Nothing is written from here: no check boxes.
        QVERIFY(!(View->Table()->model()->flags(View->Table()->model()->index(2, 0)) & Qt::ItemIsUserCheckable));

        // This click turns the filter on; the click after the two-event selection turns it off
        // again, which brings back all four rows.
        View->OnlyDifferences()->click();
        QCOMPARE(Shown(View->Table()), (QStringList{u"High Range | 100 | 103 *"_s, u"Damping |  | 2 *"_s}));

        // Two events: what the older left against what the newer left.
        SelectRows(Timeline, {0, 2});
        QCOMPARE(Shown(View->Table()), (QStringList{u"High Range | 101 | 103 *"_s, u"Damping |  | 2 *"_s}));
        View->OnlyDifferences()->click();
        QCOMPARE(Shown(View->Table()).size(), 4);
        Child<QPushButton>(Form, "RegisterOpen")->click();
        QCOMPARE(Opened.size(), 1);
        QVERIFY(Opened.at(0).endsWith(QStringLiteral("High Range = 101\r\n")));

        // Three events compare nothing.
        SelectRows(Timeline, {0, 1, 2});
        QCOMPARE(Shown(View->Table()), QStringList());
        QCOMPARE(Differences->text(), RegisterForm_NoSnapshotStr);
        QVERIFY(!Child<QPushButton>(Form, "RegisterOpen")->isEnabled());
    }

    // A configuration longer than the pane: its first difference in view.
    void firstDifferenceInView()
    {
        const QString Path = FDir.filePath(QStringLiteral("long.sqlite"));
        TRegisterEvent Event = SampleEvent(QStringLiteral("TT-9"), At(1));
        QStringList Lines;
        for (int Line = 0; Line < 80; ++Line)
            Lines.append(QStringLiteral("Parameter %1 = 0").arg(Line));
        Event.AsFound = Lines.join(u"\r\n"_s);
        Lines[70] = QStringLiteral("Parameter 70 = 1");
        Event.AsLeft = Lines.join(u"\r\n"_s);
        TRegisterStore::OpenLocal(Path)->AddEvent(Event, false);

        TRegisterForm Form(Path, QString());
        // The form has to be shown at a real size and exposed; before that the viewport has no
        // geometry to test.
        Form.resize(800, 600);
        Form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Form));
        SelectRows(Child<QTableWidget>(Form, "RegisterTimeline"), {0});
        const QTableView *Table = Child<TCompareView>(Form, "RegisterComparison")->Table();
        QCOMPARE(Shown(Table).at(70), u"Parameter 70 | 0 | 1 *"_s);
        // Row 70 lies beyond the first screen at this size, so finding it inside the viewport
        // means the view scrolled to the first difference.
        QVERIFY(Table->viewport()->rect().contains(Table->visualRect(Table->model()->index(70, 0))));
    }

    void exportsTheFilteredEvents()
    {
        TRegisterForm Form(FPath, QString());
        TScriptedDialogs Dialogs;
        Child<QTableWidget>(Form, "RegisterDevices")->selectRow(1);
        Child<QLineEdit>(Form, "RegisterFilter")->setText(QStringLiteral("download"));
        const QString File = FDir.filePath(QStringLiteral("events.csv"));
        // The scripted save dialog returns this path; any error dialog is collected in Errors
        // rather than shown.
        Dialogs.Files = {File};
        Child<QPushButton>(Form, "RegisterExport")->click();
        QCOMPARE(Dialogs.Errors, QStringList());
        const QStringList Lines = QString::fromUtf8(FileBytes(File)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // A heading line plus the one download left by the device and kind filters, which must be
        // day 2's event.
        QCOMPARE(Lines.size(), 2);
        QVERIFY(Lines.at(1).startsWith(FUuids.at(1)));

        Dialogs.Files = {FDir.path()}; // a folder cannot be written
        Child<QPushButton>(Form, "RegisterExport")->click();
        QCOMPARE(Dialogs.Errors.size(), 1);
    }

    void renameMergesAfterAsking()
    {
        const QString Path = FDir.filePath(QStringLiteral("rename.sqlite"));
        // The merge changes the register, so it runs on a copy and FPath keeps all five events for
        // the other tests.
        QVERIFY(QFile::copy(FPath, Path));
        TRegisterForm Form(Path, QString());
        TScriptedDialogs Dialogs;
        auto *Devices = Child<QTableWidget>(Form, "RegisterDevices");
        Devices->selectRow(2); // TT104
        Child<QLineEdit>(Form, "RegisterTag")->setText(QStringLiteral("TT-104"));
        // Renaming to a tag that already exists asks first; answering No leaves both devices.
        Dialogs.Answers = {TShellDialogs::daNo};
        Form.RenameTag();
        QCOMPARE(Dialogs.Questions.size(), 1);
        QCOMPARE(Column(Devices, 0), (QStringList{u"PT-7"_s, u"TT-104"_s, u"TT104"_s}));
        Dialogs.Answers = {TShellDialogs::daYes};
        Form.RenameTag();
        QCOMPARE(Column(Devices, 0), (QStringList{u"PT-7"_s, u"TT-104"_s}));
        // After Yes, TT104's single event joins TT-104's three, giving 4.
        QCOMPARE(Column(Devices, 2), (QStringList{u"1"_s, u"4"_s}));
        QCOMPARE(Child<QTableWidget>(Form, "RegisterTimeline")->rowCount(), 4);
    }

    // Every control is named for assistive technology, in both languages.
    void textsInBothLanguages()
    {
        TRegisterForm Form(FPath, QString());
        // Every language is applied in turn, and UpdateResources must reapply the texts to the
        // open form without rebuilding it.
        for (const QLatin1String LanguageName : LanguageID) {
            SelectLanguage(LanguageName);
            Form.UpdateResources();
            QCOMPARE(Form.windowTitle(), RegisterForm_Caption);
            for (QWidget *Control : Form.findChildren<QWidget *>())
                if (qobject_cast<QLineEdit *>(Control) || qobject_cast<QPushButton *>(Control) ||
                    qobject_cast<QTableView *>(Control)) {
                    QVERIFY2(!Control->accessibleName().isEmpty(), qPrintable(Control->objectName()));
                    QVERIFY2(!Control->toolTip().isEmpty(), qPrintable(Control->objectName()));
                }
            for (QPushButton *Button : Form.findChildren<QPushButton *>())
                QVERIFY(Button->text().contains(QLatin1Char('&')));
            QCOMPARE(Child<QTableWidget>(Form, "RegisterDevices")->horizontalHeaderItem(0)->text(),
                     RegisterForm_DeviceColumns.section(QLatin1Char('|'), 0, 0));
            QVERIFY(Child<QLabel>(Form, "RegisterStatus")->text().contains(FPath));
            const TCompareView *View = Child<TCompareView>(Form, "RegisterComparison");
            QCOMPARE(View->OnlyDifferences()->text(), CompareForm_OnlyDifferences_Caption);
            QCOMPARE(Headings(View->Table()).value(0), OperationsCompare_ParameterStr);
        }
        // Restores the first language so the tests after this one compare the same texts as the
        // ones before it.
        SelectLanguage(LanguageID[0]);
    }

    // Open as Work File in the program: a new, unsaved work file holding the
    // snapshot, after the unsaved-changes question.
    void snapshotBecomesANewWorkFile()
    {
        TConfigurationModule Module;
        TScriptedDialogs Dialogs;
        TMainForm Main;
        const QString File = FDir.filePath(QStringLiteral("plant.trs"));
        // The saved file holds Input High Equivalent = 100, which the final check expects to find
        // unchanged.
        Configuration->SaveToFile(File);
        Configuration->SetModified(false);
        QStringList Lines = Configuration->GetValue(false);
        // The pattern is anchored at the start of each line, so only the Input High Equivalent
        // line is replaced, with 150.
        Lines.replaceInStrings(QRegularExpression(QStringLiteral("^Input High Equivalent = .*")),
                               QStringLiteral("Input High Equivalent = 150"));
        const QString Text = Lines.join(QStringLiteral("\r\n"));
        // Cancelled at the unsaved-changes question: nothing changes.
        Dialogs.Answers = {TShellDialogs::daCancel};
        // Cancel at the unsaved-changes question keeps the current file name and content.
        OpenSnapshotAsWorkFile(Main.Context(), Text);
        QCOMPARE(Configuration->FileName(), File);
        QVERIFY(!Configuration->GetValue(false).contains(QStringLiteral("Input High Equivalent = 150")));
        // Not saving the current one: the snapshot opens.
        Dialogs.Answers = {TShellDialogs::daNo};
        OpenSnapshotAsWorkFile(Main.Context(), Text);
        // After No, the file name is empty and the configuration is marked modified: the snapshot
        // is a new work file that has not been saved.
        QCOMPARE(Configuration->FileName(), QString());
        QVERIFY(Configuration->GetValue(false).contains(QStringLiteral("Input High Equivalent = 150")));
        QVERIFY(Configuration->Modified());
        // The file on disk is not touched.
        QVERIFY(QString::fromLatin1(FileBytes(File)).contains(QStringLiteral("Input High Equivalent = 100")));
    }
};

QTEST_MAIN(TestRegisterForm)
#include "tst_registerform.moc"
