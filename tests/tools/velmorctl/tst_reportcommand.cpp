/*
 * Tests the tool's report command as a separate process without a display. WorkFile writes a small
 * work file into the temporary folder, and initTestCase saves a company name into the program
 * settings. Each report test turns the work file into a PDF and searches the extracted text for
 * the company, the title, the tag and the settings, in the file's language. The refusal tests run
 * the tool inside the folder and check that it exits with status 2, names the problem and adds no
 * entry to the folder.
 */
#include "tools/velmorctl/DocumentRun.h"
#include "reports/PdfText.h"
#include "settings/ProgramSettings.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// velmorctl report, run as a user would: the configuration report of a work
// file in the work file's language, with the company of the program settings.
class TestReportCommand : public QObject {
    Q_OBJECT

    QTemporaryDir FFolder;

    using TRun = TDocumentRun;
    // Status is -1 when the tool did not end within 60 s and -2 when it crashed.
    static TRun Run(const QStringList &AArgs) { return RunWithoutDisplay(AArgs); }

    QString Path(const QString &AName) const { return FFolder.filePath(AName); }

    // Returns an empty string when the file cannot be opened, so callers can detect the failure
    // with isEmpty. The file name is what the report uses as the tag when no --tag is given, as
    // the English row expects for boiler.trs.
    QString WorkFile(const QString &AName, const QByteArray &AExtraLines) const
    {
        const QString name = Path(AName);
        QFile file(name);
        if (!file.open(QIODevice::WriteOnly))
            return QString();
        file.write("Output Type = u.0.10\r\nInput Type = t.c.k\r\nAnalog Input Measure Unit = c\r\n"
                   "Output Low Equivalent = 0\r\nOutput High Equivalent = 1000\r\n" + AExtraLines);
        return name;
    }

private Q_SLOTS:
    // Saves the company name once for all rows; both data rows expect it in the PDF, whatever the
    // work file's language.
    void initTestCase()
    {
        QVERIFY(FFolder.isValid());
        // The program settings of the user the tests run as (HOME and
        // XDG_CONFIG_HOME are the test's own).
        ReportSettings::CompanyName.Save(QStringLiteral("Калибрационна лаборатория"));
    }

    void reportInTheWorkFilesLanguage_data()
    {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("texts");
        // The value at maximum output comes from the work file's Output High Equivalent = 1000
        // line together with the unit c.
        QTest::newRow("English, tag from the file name")
            << QByteArray("Language = english\r\n") << QStringList()
            << QStringList{QStringLiteral("Калибрационна лаборатория"), QStringLiteral("Configuration Report"),
                           QStringLiteral("Tag: boiler"), QStringLiteral("Output type Linear 0...10 V *"),
                           QStringLiteral("Input type T/C Type K *"), QStringLiteral("Value at maximum output 1000 °C *"),
                           QStringLiteral("Page 1 of 1")};
        // --tag replaces the tag taken from the file name.
        QTest::newRow("Bulgarian, tag given")
            << QByteArray("Language = bulgarian\r\n") << QStringList{QStringLiteral("--tag"), QStringLiteral("ТТ-7")}
            << QStringList{QStringLiteral("Калибрационна лаборатория"), QStringLiteral("Протокол на конфигурацията"),
                           QStringLiteral("Позиция: ТТ-7"), QStringLiteral("Вид на изхода Линеен 0...10 V *"),
                           QStringLiteral("Вид на входа Термодвойка тип K *"), QStringLiteral("Страница 1 от 1")};
    }
    void reportInTheWorkFilesLanguage()
    {
        QFETCH(QByteArray, lines);
        QFETCH(QStringList, args);
        QFETCH(QStringList, texts);
        const QString work = WorkFile(QStringLiteral("boiler.trs"), lines);
        const QString pdf = Path(QStringLiteral("boiler.pdf"));
        // Extra arguments such as --tag go after -o. The run must succeed before the PDF is read.
        const TRun run = Run(QStringList{QStringLiteral("report"), work, QStringLiteral("-o"), pdf} + args);
        QVERIFY2(run.Status == 0, qPrintable(run.Errors));
        const QString text = PdfText(pdf);
        for (const QString &expected : texts)
            QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral("\n---\n") + text));
    }

    void refusals_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        const QString work = QStringLiteral("good.trs");
        // Relative names resolve in the temporary folder, where refusals runs the tool; good.trs
        // is written there before each row.
        QTest::newRow("no output") << QStringList{work} << "a work file and -o PDF are needed";
        QTest::newRow("-o without a value") << QStringList{work, QStringLiteral("-o")} << "-o needs a value";
        QTest::newRow("unknown option") << QStringList{work, QStringLiteral("--colour")} << "unknown option '--colour'";
        QTest::newRow("two work files") << QStringList{work, work, QStringLiteral("-o"), QStringLiteral("x.pdf")}
                                        << "only one work file";
        QTest::newRow("missing work file") << QStringList{QStringLiteral("none.trs"), QStringLiteral("-o"),
                                                          QStringLiteral("x.pdf")}
                                           << "none.trs";
        // Only the start of the message is fixed; the reason given by the system follows it.
        QTest::newRow("missing folder") << QStringList{work, QStringLiteral("-o"), QStringLiteral("no/x.pdf")}
                                        << "The PDF file no/x.pdf cannot be written: ";
    }
    void refusals()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        QVERIFY(!WorkFile(QStringLiteral("good.trs"), "Language = english\r\n").isEmpty());
        // Folder contents are taken after good.trs is rewritten, so the later comparison shows
        // that no row created a PDF or a folder.
        const QStringList before = QDir(FFolder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        QProcess process;
        process.setWorkingDirectory(FFolder.path());
        process.start(QStringLiteral(VELMORCTL_PATH), QStringList{QStringLiteral("report")} + args);
        QVERIFY(process.waitForFinished(60000));
        const QString errors = QString::fromUtf8(process.readAllStandardError());
        QCOMPARE(process.exitCode(), 2);
        QVERIFY2(errors.contains(message), qPrintable(errors));
        QCOMPARE(QDir(FFolder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    }
};

QTEST_GUILESS_MAIN(TestReportCommand)
#include "tst_reportcommand.moc"
