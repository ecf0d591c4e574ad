// The print command's way to the printer: the module is loaded from beside
// the executable and shows the system's print dialog for the document.

#include "reports/Certificate.h"
#include "model/Configuration.h"
#include "base/Exception.h"
#include "base/ProgramModule.h"
#include "reports/ReportDocument.h"
#include "l10n/Resources.h"

#include <QDialog>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

class TestPrintingModule : public QObject {
    Q_OBJECT

private slots:
    void cancelledDialogPrintsNothing()
    {
        SelectLanguage(QStringLiteral("english"));
        TConfiguration configuration;
        configuration.UpdateResources();
        const TReportDocument document = CertificateDocument(TCertificate{}, configuration);
        QString seenTitle;
        QTimer::singleShot(0, this, [&seenTitle] {
            QDialog *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (dialog) {
                seenTitle = dialog->windowTitle();
                dialog->reject();
            }
        });
        QVERIFY(!PrintWithDialog(document, nullptr));
        QCOMPARE(seenTitle, document.Title());
    }

    void moduleResolves()
    {
        QString error;
        QVERIFY(!ResolveProgramModule(QStringLiteral("velmor_printing_missing.so"), "PrintReportWithDialog", error));
        // Every symbol the module needs is found in the executable.
        QVERIFY2(ResolveProgramModule(QStringLiteral("velmor_printing.so"), "PrintReportWithDialog", error),
                 qPrintable(error));
    }

    // Without its module the print command says so in the work file's
    // language (and the document is not lost: it is made again on each try).
    void missingModuleIsAnError_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("start");
        QTest::newRow("english") << QStringLiteral("english") << QStringLiteral("Printing is not available: ");
        QTest::newRow("bulgarian") << QStringLiteral("bulgarian") << QStringLiteral("Отпечатването не е възможно: ");
    }

    void missingModuleIsAnError()
    {
        QFETCH(QString, language);
        QFETCH(QString, start);
        // A fresh process has not loaded the module yet: this one has, so a
        // child run of this test without the module beside it is asked.
        if (qEnvironmentVariableIsSet("VELMOR_TEST_WITHOUT_MODULE")) {
            SelectLanguage(language);
            TConfiguration configuration;
            configuration.UpdateResources();
            try {
                PrintWithDialog(CertificateDocument(TCertificate{}, configuration), nullptr);
                QFAIL("printed without the module");
            } catch (const Exception &E) {
                QVERIFY2(E.Message().startsWith(start), qPrintable(E.Message()));
                QVERIFY(E.Message().contains(QStringLiteral("velmor_printing.so")));
            }
            return;
        }
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString copy = dir.filePath(QStringLiteral("tst_printingmodule"));
        QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), copy));
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("VELMOR_TEST_WITHOUT_MODULE"), QStringLiteral("1"));
        child.setProcessEnvironment(environment);
        child.start(copy, {QStringLiteral("missingModuleIsAnError:") + QLatin1String(QTest::currentDataTag())});
        QVERIFY(child.waitForFinished(60000));
        QVERIFY2(child.exitCode() == 0, child.readAllStandardOutput().constData());
    }
};

QTEST_MAIN(TestPrintingModule)
#include "tst_printingmodule.moc"
