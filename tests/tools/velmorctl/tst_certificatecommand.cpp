/*
 * Tests the tool's certificate command end to end. initTestCase records two loop-check events and
 * one download event in the local register through the store. Each test then runs the tool as a
 * separate process with no display and checks what it leaves behind. The made-again test extracts
 * the PDF's text and looks for the certificate number, the result rows and the ambient line; the
 * error tests check exit status, standard error and that no PDF appears. Every test needs
 * initTestCase to have filled the register first, since the tool looks the events up by id.
 */
#include "tools/velmorctl/DocumentRun.h"
#include "reports/PdfText.h"

#include "reports/CertificateRecord.h"
#include "register/RegisterLocation.h"
#include "register/RegisterStore.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

// Needed so TRegisterEvent can be a QTest data column and be read back with QFETCH in
// certificateMadeAgain.
Q_DECLARE_METATYPE(TRegisterEvent)

// velmorctl certificate, run as a user would, against this computer's
// register holding recorded loop checks (written here through the store):
// the certificate made again from the record, its ambient conditions shown
// only where some were recorded, and the errors for an event that is missing
// or is no loop check.
class TestCertificateCommand : public QObject {
    Q_OBJECT

    QTemporaryDir FFolder;
    TRegisterEvent FLoopCheck;
    TRegisterEvent FWithoutAmbient; // the same checks, no ambient conditions typed
    // An event of another kind in the same register, used to provoke the "not a loop check"
    // refusal.
    TRegisterEvent FDownload;

    using TRun = TDocumentRun;
    // Status is -1 when the tool did not end within 60 s and -2 when it crashed; otherwise it is
    // the exit code.
    static TRun Run(const QStringList &AArgs) { return RunWithoutDisplay(AArgs); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(FFolder.isValid());
        TCertificate checked;
        const TOutputRange range{4, 20, QStringLiteral("mA")};
        // As found holds readings only at points 0 and 1, so point 2 (100 %) stays unread and the
        // PDF shows it as an open row with dashes. For point 1, 4 mA plus 50 % of the 16 mA span
        // is 12.000; 12.06 is off by 0.060, which is 0.375 % of span, above 0.25, so the row is
        // FAIL.
        checked.AsFound.emplace(TRunKind::AsFound, range, 0.25, QList<double>{0, 50, 100});
        checked.AsFound->SetReading(0, 4.0);
        checked.AsFound->SetReading(1, 12.06);
        checked.AsLeft.emplace(TRunKind::AsLeft, range, 0.25, QList<double>{0, 50, 100});
        // As left reads every point. At 100 %, 19.998 − 20 = −0.002 mA, which is −0.0125 % of span
        // and inside 0.25, so the row is PASS and the expected overall verdict is PASS.
        checked.AsLeft->SetReading(0, 4.001);
        checked.AsLeft->SetReading(1, 12.002);
        checked.AsLeft->SetReading(2, 19.998);

        FLoopCheck =
            NewRegisterEvent(LoopCheckEventKind, QStringLiteral("/plant/TT-104.trs"), QStringLiteral("velmor"));
        FLoopCheck.Result = RegisterResultOk;
        FLoopCheck.Technician = QStringLiteral("Ivana Petrova");
        FLoopCheck.AsLeft = QStringLiteral("Language = english\r\nOutput Type = i.4.20\r\nInput Type = t.c.k\r\n"
                                           "Analog Input Measure Unit = c\r\nOutput Low Equivalent = 0\r\n"
                                           "Output High Equivalent = 400\r\n");
        FLoopCheck.Checks = CheckRecords(checked);
        // The copy is taken before Ambient is set, so it keeps an empty Ambient. It gets a fresh
        // Uuid so the register holds it as a separate event.
        FWithoutAmbient = FLoopCheck;
        FWithoutAmbient.Uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
        FLoopCheck.Ambient = QStringLiteral("23 °C, 45 % RH");
        FDownload = NewRegisterEvent(QStringLiteral("download"), QStringLiteral("/plant/TT-104.trs"),
                                     QStringLiteral("velmorctl"));
        FDownload.Result = RegisterResultOk;
        // Written to the same local register path the tool reads, so the events added here are the
        // ones the command finds by id.
        const auto store = TRegisterStore::OpenLocal(LocalRegisterPath());
        store->AddEvent(FLoopCheck, false);
        store->AddEvent(FWithoutAmbient, false);
        store->AddEvent(FDownload, false);
        // The register gives the checks back as they were recorded.
        QCOMPARE(store->Checks(FLoopCheck.Uuid), FLoopCheck.Checks);
    }

    void certificateMadeAgain_data()
    {
        QTest::addColumn<TRegisterEvent>("event");
        QTest::newRow("ambient conditions") << FLoopCheck;
        QTest::newRow("no ambient conditions") << FWithoutAmbient;
    }
    void certificateMadeAgain()
    {
        QFETCH(TRegisterEvent, event);
        // Named after the event id, so the two data rows write separate files in the shared
        // folder.
        const QString pdf = FFolder.filePath(event.Uuid + QStringLiteral(".pdf"));
        const TRun run = Run({QStringLiteral("certificate"), event.Uuid, QStringLiteral("-o"), pdf});
        QVERIFY2(run.Status == 0, qPrintable(run.Errors));
        // The expected texts include the certificate number rebuilt from the event's time and id,
        // so the tool must derive it from the same recorded values.
        const QString text = PdfText(pdf);
        for (const QString &expected :
             {RecordedCertificateNumber(event.Time, event.Uuid), QStringLiteral("Tag TT-104"),
              QStringLiteral("Ivana Petrova"), QStringLiteral("Loop check as found"),
              QStringLiteral("2 50 12.000 12.060 0.060 0.375 FAIL"), QStringLiteral("3 100 20.000 — — — open"),
              QStringLiteral("Loop check as left"),
              // -0.0125 % goes to the even neighbour.
              QStringLiteral("3 100 20.000 19.998 -0.002 -0.012 PASS"),
              QStringLiteral("Overall verdict: PASS")})
                    QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" not in: ") + text));
        // The ambient heading must appear exactly when the event recorded ambient conditions, and
        // then it must be followed by the recorded text.
        QCOMPARE(text.contains(QStringLiteral("Ambient conditions")), !event.Ambient.isEmpty());
        if (!event.Ambient.isEmpty())
            QVERIFY2(text.contains(QStringLiteral("Ambient conditions ") + event.Ambient), qPrintable(text));
    }

    // Lookup failures end with status 1; the missing -o is a usage error and ends with status 2.
    void errors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown event") << QStringList{QStringLiteral("no-such-event")} << 1
                                       << QStringLiteral("the register holds no event no-such-event");
        QTest::newRow("not a loop check") << QStringList{FDownload.Uuid} << 1 << QStringLiteral("not a loop check");
        QTest::newRow("no output") << QStringList{FLoopCheck.Uuid} << 2 << QStringLiteral("-o PDF are needed");
    }
    void errors()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, message);
        const QString pdf = FFolder.filePath(QStringLiteral("error.pdf"));
        // Rows that expect status 1 get a valid -o, so they fail on the event and not on usage;
        // the usage row leaves it out.
        if (status != 2)
            args << QStringLiteral("-o") << pdf;
        const TRun run = Run(QStringList{QStringLiteral("certificate")} + args);
        QCOMPARE(run.Status, status);
        QVERIFY2(run.Errors.contains(message), qPrintable(run.Errors));
        // No failure may leave a PDF behind.
        QVERIFY(!QFile::exists(pdf));
    }

    void unwritableFileLeavesNothing()
    {
        // The parent folder does not exist. The tool must refuse with status 2 and must not create
        // the folder in order to write into it.
        const QString pdf = FFolder.filePath(QStringLiteral("missing/certificate.pdf"));
        const TRun run = Run({QStringLiteral("certificate"), FLoopCheck.Uuid, QStringLiteral("-o"), pdf});
        QCOMPARE(run.Status, 2);
        QVERIFY(!run.Errors.isEmpty());
        QVERIFY(!QFile::exists(pdf));
        QVERIFY(!QFileInfo::exists(FFolder.filePath(QStringLiteral("missing"))));
    }
};

QTEST_GUILESS_MAIN(TestCertificateCommand)
#include "tst_certificatecommand.moc"
