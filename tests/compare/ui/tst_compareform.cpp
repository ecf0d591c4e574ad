// The compare window end to end: the main window offscreen with the compare
// commands wired as in the program, velmor-sim on a pseudo-terminal as the
// transmitter, some of its settings changed.

#include "shell/BatchCommunicationProcess.h"
#include "shell/BatchTestSupport.h"
#include "compare/ui/CompareForm.h"
#include "compare/ui/CompareWindow.h"
#include "support/SimulatorProcess.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr int GiveUpMs = 30000;

QByteArray FileBytes(const QString &AFileName)
{
    QFile file(AFileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct TFixture : TMainWindowFixture {
    TSimulatorProcess Simulator;
    QTemporaryDir Dir;
    QString WorkFile;

    TFixture()
    {
        RegisterCompareWindow(Form->Context());
        // Comparing reads without asking about unsaved changes.
        Configuration->SuppressTransmitterLoadChangeConfirmation->ClearValue();
        Configuration->ComPort->SetValue(Simulator.Path());
        Configuration->InputCorrection->SetNumber(-2);
        WorkFile = Dir.filePath(QStringLiteral("plant.trs"));
        Configuration->SaveToFile(WorkFile);
        // The transmitter holds other values than the work file.
        Command("set grad 5");
        Command("set f.b 20");
    }
    void Command(const QByteArray &ACommand) { QCOMPARE(Simulator.Command(ACommand), QByteArray("ok")); }
    TCompareForm *Window() const { return Form->findChild<TCompareForm *>(); }
    // Compare with Transmitter, and the window it opened.
    TCompareForm *Compare()
    {
        Form->Command(ciCompareWithTransmitter)->trigger();
        return Window();
    }
    // The window's rows by name: the transmitter's, the work file's and the
    // default value, and whether the row is marked.
    static QMap<QString, QStringList> Rows(TCompareForm *AForm)
    {
        QMap<QString, QStringList> rows;
        for (const TCompareViewRow &row : AForm->View().Model().Rows())
            rows.insert(row.Name, row.Values + QStringList{row.Differs   ? QStringLiteral("differs")
                                                           : row.Unreadable ? QStringLiteral("unreadable")
                                                                            : QString(),
                                                           row.Result});
        return rows;
    }
    static void Uncheck(TCompareForm *AForm, const QString &AName)
    {
        QAbstractItemModel *model = AForm->View().Table()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->index(row, 0).data().toString() == AName)
                QVERIFY(model->setData(model->index(row, 0), Qt::Unchecked, Qt::CheckStateRole));
    }
    static void Click(TCompareForm *AForm, const char *AButton)
    {
        AForm->findChild<QPushButton *>(QLatin1String(AButton))->click();
    }
    // The requests the simulator received from AFrom on, without the probe
    // that opens each session on the line.
    QStringList RequestsFrom(qsizetype AFrom) const
    {
        QStringList requests = Simulator.Requests().mid(AFrom);
        requests.removeAll(QStringLiteral("нещо грешно"));
        return requests;
    }
    QStringList AsFoundCopies() const
    {
        return QDir(Dir.filePath(QStringLiteral("as-found"))).entryList({QStringLiteral("*.trs")}, QDir::Files);
    }
};

QString Caption(const TParameter *AParameter)
{
    return ParameterCaption(*Configuration, AParameter);
}

} // namespace

class TestCompareForm : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        SelectLanguage(QStringLiteral("english")); // for the texts of the data tables
        // The as-found copy falls back to a data folder of the test's own.
        static QTemporaryDir data;
        qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    }

    // A test in another language leaves English behind for the next data table.
    void cleanup() { SelectLanguage(QStringLiteral("english")); }

    // The rows: one per parameter the options show, the differences marked,
    // the work configuration untouched and nothing asked.
    void compareRows()
    {
        TFixture f;
        Configuration->Gradient->SetNumber(1); // an unsaved change
        QVERIFY(Configuration->Modified());
        TCompareForm *form = f.Compare();
        QVERIFY(form);
        QVERIFY2(f.Dialogs.Questions.isEmpty() && f.Dialogs.Errors.isEmpty(),
                 qPrintable((f.Dialogs.Questions + f.Dialogs.Errors).join(u'\n')));
        QVERIFY(Configuration->Modified());
        QCOMPARE(Configuration->Gradient->Value(), QStringLiteral("1"));
        QCOMPARE(Configuration->FilterBand->Value(), QStringLiteral("10"));

        const QMap<QString, QStringList> rows = TFixture::Rows(form);
        QStringList expected;
        for (TParameter *parameter : ComparedParameters(*Configuration))
            expected << Caption(parameter);
        QCOMPARE(rows.size(), expected.size());
        for (const QString &name : expected)
            QVERIFY2(rows.contains(name), qPrintable(name));
        // Hidden by the options: neither compared nor written.
        QVERIFY(!rows.contains(Caption(Configuration->InputLowEq)));
        QCOMPARE(rows.value(Caption(Configuration->Gradient)).mid(0, 4),
                 (QStringList{QStringLiteral("5 °C"), QStringLiteral("1 °C"), QStringLiteral("0 °C"), QStringLiteral("differs")}));
        QCOMPARE(rows.value(Caption(Configuration->FilterBand)).at(3), QStringLiteral("differs"));
        QCOMPARE(rows.value(Caption(Configuration->InputCorrection)).at(3), QStringLiteral("differs"));
        QCOMPARE(rows.value(Caption(Configuration->PointPosition)).at(3), QString());
        // The input quantities carry the input's unit.
        QVERIFY2(rows.value(Caption(Configuration->FilterBand)).at(0).startsWith(QStringLiteral("20 ")),
                 qPrintable(rows.value(Caption(Configuration->FilterBand)).at(0)));

        QTableView *table = form->View().Table();
        QVERIFY(table->model()->rowCount() > 3);
        form->View().OnlyDifferences()->setChecked(true);
        QCOMPARE(table->model()->rowCount(), 3);
        form->View().OnlyDifferences()->setChecked(false);
        QCOMPARE(table->model()->rowCount(), int(expected.size()));

        // With nothing checked, there is nothing to write or take.
        auto *write = form->findChild<QPushButton *>(QStringLiteral("WriteSelectedButton"));
        QVERIFY(write->isEnabled());
        for (const QString &name : {Caption(Configuration->Gradient), Caption(Configuration->FilterBand),
                                    Caption(Configuration->InputCorrection)})
            TFixture::Uncheck(form, name);
        QVERIFY(!write->isEnabled());
        QVERIFY(!form->findChild<QPushButton *>(QStringLiteral("TakeButton"))->isEnabled());
    }

    // Write Selected: the as-found copy (what velmorctl download makes of
    // the work file), then exactly the chosen lines in the change query's
    // order, then the read-back of those and the error code.
    void writeSelectedSendsTheChosenLines()
    {
        TFixture f;
        TCompareForm *form = f.Compare();
        QVERIFY(form);
        TFixture::Uncheck(form, Caption(Configuration->FilterBand));

        // What velmorctl download makes of the same work file, read now.
        const QString downloaded = f.Dir.filePath(QStringLiteral("download/plant.trs"));
        QVERIFY(QDir().mkpath(QFileInfo(downloaded).path()));
        QVERIFY(QFile::copy(f.WorkFile, downloaded));
        QProcess velmorctl;
        velmorctl.start(qEnvironmentVariable("VELMORCTL"),
                        {QStringLiteral("download"), downloaded, QStringLiteral("--port"), f.Simulator.Path()});
        QVERIFY(velmorctl.waitForFinished(GiveUpMs));
        QCOMPARE(velmorctl.exitCode(), 0);

        const qsizetype before = f.Simulator.Requests().size();
        TFixture::Click(form, "WriteSelectedButton");
        QVERIFY2(f.Dialogs.Errors.isEmpty(), qPrintable(f.Dialogs.Errors.join(u'\n')));
        QCOMPARE(WithoutRepeats(f.RequestsFrom(before)),
                 (QStringList{QStringLiteral("i.cor -2"), QStringLiteral("grad 0"), QStringLiteral("error"),
                              QStringLiteral("i.cor"), QStringLiteral("grad")}));
        QCOMPARE(f.Simulator.Requests().last(), QStringLiteral("error")); // the read-back's end

        const QStringList copies = f.AsFoundCopies();
        QCOMPARE(copies.size(), 1);
        QVERIFY(copies.first().startsWith(QStringLiteral("plant-")));
        const QString copy = f.Dir.filePath(QStringLiteral("as-found/") + copies.first());
        QCOMPARE(form->AsFoundFile(), copy);
        QCOMPARE(FileBytes(copy), FileBytes(downloaded));
        QVERIFY(f.Form->StatusText().contains(copy));
        QVERIFY(form->findChild<QLabel *>(QStringLiteral("AsFoundLabel"))->text().contains(copy));

        const QMap<QString, QStringList> rows = TFixture::Rows(form);
        QCOMPARE(rows.value(Caption(Configuration->Gradient)).at(4), CompareForm_TakenStr);
        QCOMPARE(rows.value(Caption(Configuration->Gradient)).at(3), QString()); // now equal
        QCOMPARE(rows.value(Caption(Configuration->FilterBand)).at(3), QStringLiteral("differs"));
        QCOMPARE(rows.value(Caption(Configuration->FilterBand)).at(4), QString());
        QVERIFY(!Configuration->Modified());
    }

    // A work file never saved has no folder: the copy goes to the data folder.
    void asFoundCopyOfAnUnsavedWorkFile()
    {
        TFixture f;
        Configuration->NewFile();
        TCompareForm *form = f.Compare();
        QVERIFY(form);
        TFixture::Click(form, "WriteSelectedButton");
        QVERIFY2(f.Dialogs.Errors.isEmpty(), qPrintable(f.Dialogs.Errors.join(u'\n')));
        const QString folder = QDir(qEnvironmentVariable("XDG_DATA_HOME")).filePath(QStringLiteral("velmor/as-found"));
        QCOMPARE(QFileInfo(form->AsFoundFile()).absolutePath(), folder);
        QVERIFY(QFileInfo(form->AsFoundFile()).fileName().startsWith(QStringLiteral("transmitter-")));
        QVERIFY(QFile::exists(form->AsFoundFile()));
    }

    // The window in each language: its headings and the parameters as the
    // configuration window labels them.
    void texts_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("gradient");
        QTest::newRow("english") << QStringLiteral("english") << QStringLiteral("Transmitter")
                                 << QStringLiteral("Filter Gradient");
        QTest::newRow("bulgarian") << QStringLiteral("bulgarian") << QStringLiteral("Преобразувател")
                                   << QStringLiteral("Градиент на филтъра");
    }
    void texts()
    {
        QFETCH(QString, language);
        QFETCH(QString, heading);
        QFETCH(QString, gradient);
        TFixture f;
        Configuration->Language->SetValue(language);
        f.Form->UpdateLanguage();
        TCompareForm *form = f.Compare();
        QVERIFY(form);
        QCOMPARE(form->View().Model().headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), heading);
        QVERIFY(TFixture::Rows(form).contains(gradient));
    }

    // The read-back tells per row what the transmitter holds; a refused
    // value is never reported as written.
    void readBackClassification_data()
    {
        QTest::addColumn<QByteArray>("simulatorCommand");
        QTest::addColumn<QString>("gradient");
        QTest::addColumn<QString>("gradResult");
        QTest::addColumn<QString>("summary");
        QTest::newRow("refused") << QByteArray("refuse grad on") << QStringLiteral("0") << CompareForm_KeptStr
                                 << QStringLiteral("Not written: ");
        // Shown with no decimals, the transmitter rounds what it takes.
        QTest::newRow("held otherwise") << QByteArray() << QStringLiteral("2.345") << CompareForm_OtherStr
                                        << QStringLiteral("Not written: ");
    }
    void readBackClassification()
    {
        QFETCH(QByteArray, simulatorCommand);
        QFETCH(QString, gradient);
        QFETCH(QString, gradResult);
        QFETCH(QString, summary);
        TFixture f;
        Configuration->Gradient->SetValue(gradient);
        if (!simulatorCommand.isEmpty())
            f.Command(simulatorCommand);
        TCompareForm *form = f.Compare();
        QVERIFY(form);
        TFixture::Click(form, "WriteSelectedButton");
        const QMap<QString, QStringList> rows = TFixture::Rows(form);
        QCOMPARE(rows.value(Caption(Configuration->Gradient)).at(4), gradResult);
        QCOMPARE(rows.value(Caption(Configuration->InputCorrection)).at(4), CompareForm_TakenStr);
        QVERIFY2(form->Summary().contains(summary + Caption(Configuration->Gradient)), qPrintable(form->Summary()));
        QVERIFY(form->Summary().contains(Caption(Configuration->InputCorrection)));
    }

    // A transmitter that does not answer: Download's error box; one that
    // reports corrupted parameters: that, and the factory settings are not
    // written unasked. No window, no copy, nothing written, the work
    // configuration as it was.
    void readFailureWritesNothing_data()
    {
        QTest::addColumn<QByteArray>("simulatorCommand");
        QTest::addColumn<QString>("error");
        QTest::newRow("no answer") << QByteArray("silent always") << QString();
        QTest::newRow("corrupted parameters") << QByteArray("checksum on") << MainForm_FinalFailStr;
    }
    void readFailureWritesNothing()
    {
        QFETCH(QByteArray, simulatorCommand);
        QFETCH(QString, error);
        TFixture f;
        f.Command(simulatorCommand);
        TCompareForm *form = f.Compare();
        QVERIFY(!form);
        QCOMPARE(f.Dialogs.Errors.size(), 1);
        if (error.isEmpty()) // Download's box, with its single Cancel button
            QCOMPARE(f.Dialogs.ErrorButtons, QList<TShellDialogs::TErrorButton>{TShellDialogs::ebCancel});
        else
            QCOMPARE(f.Dialogs.Errors.first(), error);
        QVERIFY(f.Dialogs.Questions.isEmpty());
        QVERIFY(f.AsFoundCopies().isEmpty());
        for (const QString &request : f.RequestsFrom(0))
            QVERIFY2(!request.contains(u' '), qPrintable(request));
        QCOMPARE(Configuration->InputCorrection->Value(), QStringLiteral("-2"));
        QVERIFY(!Configuration->Modified());
    }

    // A line that does not open: one error box, for the read no window, for
    // Write Selected every chosen setting "not verified".
    void lineThatDoesNotOpen()
    {
        TFixture f;
        const QString missing = f.Dir.filePath(QStringLiteral("no-such-port"));
        Configuration->ComPort->SetValue(missing);
        QVERIFY(!f.Compare());
        QCOMPARE(f.Dialogs.Errors.size(), 1);
        QVERIFY2(f.Dialogs.Errors.first().contains(missing), qPrintable(f.Dialogs.Errors.first()));
        QVERIFY(!f.Form->Command(ciLoadFromTransmitter)->isChecked());

        Configuration->ComPort->SetValue(f.Simulator.Path());
        TCompareForm *form = f.Compare();
        QVERIFY(form);
        Configuration->ComPort->SetValue(missing);
        TFixture::Click(form, "WriteSelectedButton");
        QCOMPARE(f.Dialogs.Errors.size(), 2);
        QCOMPARE(TFixture::Rows(form).value(Caption(Configuration->Gradient)).at(4), CompareForm_UnverifiedStr);
        QVERIFY2(form->Summary().startsWith(QStringLiteral("Not verified")), qPrintable(form->Summary()));
    }

    // No as-found copy, no write: neither beside the work file nor in the
    // data folder can one be made.
    void unwritableBackupFolderWritesNothing()
    {
        TFixture f;
        TCompareForm *form = f.Compare();
        QVERIFY(form);
        // Files where the folders would be.
        QFile blocker(f.Dir.filePath(QStringLiteral("as-found")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QFile dataBlocker(f.Dir.filePath(QStringLiteral("data")));
        QVERIFY(dataBlocker.open(QIODevice::WriteOnly));
        dataBlocker.close();
        const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", dataBlocker.fileName().toLocal8Bit());
        const qsizetype before = f.Simulator.Requests().size();
        TFixture::Click(form, "WriteSelectedButton");
        qputenv("XDG_DATA_HOME", dataHome);
        QCOMPARE(f.Dialogs.Errors.size(), 1);
        QVERIFY(f.Dialogs.Errors.first().startsWith(CompareForm_AsFoundFailedStr.section(u'\r', 0, 0)));
        QVERIFY(f.RequestsFrom(before).isEmpty());
        QVERIFY(form->AsFoundFile().isEmpty());
    }

    // Take from Transmitter: the chosen values become the work file's, a
    // normal edit.
    void takeFromTransmitter()
    {
        TFixture f;
        TCompareForm *form = f.Compare();
        QVERIFY(form);
        TFixture::Uncheck(form, Caption(Configuration->InputCorrection));
        const qsizetype before = f.Simulator.Requests().size();
        TFixture::Click(form, "TakeButton");
        QCOMPARE(Configuration->Gradient->Value(), QStringLiteral("5"));
        QCOMPARE(Configuration->FilterBand->Value(), QStringLiteral("20"));
        QCOMPARE(Configuration->InputCorrection->Value(), QStringLiteral("-2"));
        QVERIFY(Configuration->Modified());
        QVERIFY(f.RequestsFrom(before).isEmpty());
        QCOMPARE(TFixture::Rows(form).value(Caption(Configuration->Gradient)).at(3), QString());
    }

    // Compare with File: offline, Take copies; a file that is no work file
    // is refused with its reason.
    void compareWithFile()
    {
        TFixture f;
        TConfiguration other;
        other.FilterDepth->SetNumber(12);
        other.Gradient->SetNumber(3);
        const QString otherFile = f.Dir.filePath(QStringLiteral("other.trs"));
        other.SaveToFile(otherFile);
        const QByteArray otherBytes = FileBytes(otherFile);
        QFile bad(f.Dir.filePath(QStringLiteral("notes.trs")));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("shopping list\n");
        bad.close();

        f.Dialogs.Files = {bad.fileName()};
        f.Form->Command(ciCompareWithFile)->trigger();
        QVERIFY(!f.Window());
        QCOMPARE(f.Dialogs.Errors.size(), 1);

        f.Dialogs.Files = {otherFile};
        f.Form->Command(ciCompareWithFile)->trigger();
        TCompareForm *form = f.Window();
        QVERIFY(form);
        QVERIFY(!form->findChild<QPushButton *>(QStringLiteral("WriteSelectedButton"))->isVisibleTo(form));
        QCOMPARE(form->View().Model().headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(),
                 OperationsCompare_OtherFileStr);
        QCOMPARE(TFixture::Rows(form).value(Caption(Configuration->Gradient)).at(3), QStringLiteral("differs"));
        TFixture::Uncheck(form, Caption(Configuration->Gradient));
        TFixture::Click(form, "TakeButton");
        QCOMPARE(Configuration->FilterDepth->Value(), QStringLiteral("12"));
        QCOMPARE(Configuration->Gradient->Value(), QStringLiteral("0"));
        QVERIFY(Configuration->Modified());
        QVERIFY(f.Simulator.Requests().isEmpty());
        QCOMPARE(FileBytes(otherFile), otherBytes);
    }
};

QTEST_MAIN(TestCompareForm)
#include "tst_compareform.moc"
