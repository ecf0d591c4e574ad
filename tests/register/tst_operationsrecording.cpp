// What the operations' recording makes of a chain: which commands become
// one event, with which result and snapshots. The operations run on an
// in-memory line with a simulated transmitter behind it.
#include "register/RegisterTestSupport.h"
#include "model/Configuration.h"
#include "support/SimulatedLine.h"
#include "register/OperationsRecording.h"
#include "register/RegisterRecorder.h"
#include "register/RegisterStore.h"
#include "l10n/Resources.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

struct TFixture {
    TConfigurationModule Module;
    QTemporaryDir Dir;
    TSimulatedLine Transmitter;
    TTransmitterOperations Operations{*Configuration};
    TRegisterRecorder Recorder{Dir.filePath(u"register.sqlite"_s), QString()};
    TOperationsRecording Recording{Operations, Recorder, u"velmor 2.6"_s, [] { return u"/plant/TT-104.trs"_s; }};
    TFixture()
    {
        Configuration->ComPort->SetValue(u"COM1"_s);
        Configuration->BaudRate->SetValue(u"9600 bps"_s);
        Configuration->SuppressTransmitterLoadChangeConfirmation->SetYes();
        Operations.Connection().SetLine(&Transmitter.Line);
        // Long enough for a loaded machine; only the silent reading waits it out.
        Operations.Connection().AnswerTimer()->setInterval(200);
    }

    bool Run(TTransmitterCommand ACommand)
    {
        Operations.Give(ACommand);
        Operations.Start();
        return QTest::qWaitFor([this] { return !Operations.IsActive(); }, 20000);
    }

    QList<TRegisterEvent> Events()
    {
        Recorder.WaitForIdle();
        return RecordedEvents(Dir.filePath(u"register.sqlite"_s));
    }
};

} // namespace

class TestOperationsRecording : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { SelectLanguage(LanguageID[0]); }

    // velmorctl upload: the read given once the write has started reads
    // back what was written; both are the upload's one event.
    void readBackBelongsToTheWrite()
    {
        TFixture f;
        Configuration->Gradient->SetNumber(3);
        QObject::connect(&f.Operations, &TTransmitterOperations::KindStarted, &f.Operations,
                         [&f](TTransmitterConfigurationState AKind) {
                             if (AKind == lcsChangeConfiguration)
                                 f.Operations.Give(tcLoad);
                         });
        QVERIFY(f.Run(tcSave));
        const QList<TRegisterEvent> events = f.Events();
        QCOMPARE(events.size(), 1);
        QCOMPARE(events.first().Kind, u"upload"_s);
        QCOMPARE(events.first().Result, RegisterResultOk);
        QCOMPARE(events.first().Message, MainForm_FinalSaveStr);
        QVERIFY(events.first().AsLeft.contains(u"Gradient = 3\r\n"_s));
        QVERIFY(events.first().AsFound.isEmpty());
        QCOMPARE(events.first().Tag, u"TT-104"_s);
        QCOMPARE(events.first().Port, u"COM1"_s);
        QCOMPARE(events.first().Speed, 9600);
    }

    // Two chains as one command: the first read is what was found, the read
    // after the write what was left.
    void groupedCommandKeepsWhatWasFound()
    {
        TFixture f;
        f.Recording.BeginCommand(u"compare-and-write"_s);
        QVERIFY(f.Run(tcLoad));
        Configuration->Gradient->SetNumber(4);
        QVERIFY(f.Run(tcSave));
        QVERIFY(f.Run(tcLoad));
        QCOMPARE(f.Events().size(), 0);
        f.Recording.EndCommand();
        const QList<TRegisterEvent> events = f.Events();
        QCOMPARE(events.size(), 1);
        QCOMPARE(events.first().Kind, u"compare-and-write"_s);
        QVERIFY(events.first().AsFound.contains(u"Gradient = 0\r\n"_s));
        QVERIFY(events.first().AsLeft.contains(u"Gradient = 4\r\n"_s));
    }

    // Commands that did not end as given: stopped on the line, declined
    // between their kinds. A command declined before it reached the line is
    // no event.
    void unfinishedCommandsAreFailed()
    {
        TFixture f;
        f.Transmitter.OnRequest = [&f](const QString &ARequest) {
            if (ARequest == u"grad"_s)
                QTimer::singleShot(0, &f.Operations, [&f] { f.Operations.Stop(); });
        };
        QVERIFY(f.Run(tcLoad));
        f.Transmitter.OnRequest = nullptr;
        // The factory settings are written, then their read is declined.
        f.Operations.SetPreparation([](TTransmitterConfigurationState AKind) { return AKind != lcsLoadConfiguration; });
        QVERIFY(f.Run(tcDefaults));
        QVERIFY(f.Run(tcLoad));
        const QList<TRegisterEvent> events = f.Events();
        QCOMPARE(events.size(), 2);
        QCOMPARE(events.at(0).Kind, u"download"_s);
        QCOMPARE(events.at(0).Result, RegisterResultFailed);
        QCOMPARE(events.at(0).Message, Register_InterruptedStr);
        QCOMPARE(events.at(1).Kind, u"defaults"_s);
        QCOMPARE(events.at(1).Result, RegisterResultFailed);
        QCOMPARE(events.at(1).Message, Register_CancelledStr);
    }

    // Polling ended by Stop is a run that ended as it should: one event
    // with the readings it took and those that failed.
    void pollingRunCountsItsReadings()
    {
        TFixture f;
        int readings = 0;
        bool silent = false;
        Configuration->SuppressInDataAcquisition->SetYes();
        f.Transmitter.OnRequest = [&](const QString &ARequest) {
            if (ARequest != u"p.v"_s)
                return;
            // The third reading goes unanswered, then polling stops.
            if (++readings == 3)
                f.Transmitter.Silent = true;
        };
        QObject::connect(&f.Operations, &TTransmitterOperations::KindFinished, &f.Operations,
                         [&](TTransmitterConfigurationState AKind, bool ASucceed) {
                             if (AKind == lcsPV && !ASucceed && !silent) {
                                 silent = true;
                                 QTimer::singleShot(0, &f.Operations, [&f] { f.Operations.Stop(); });
                             }
                         });
        QVERIFY(f.Run(tcPV));
        const QList<TRegisterEvent> events = f.Events();
        QCOMPARE(events.size(), 1);
        QCOMPARE(events.first().Kind, u"pv"_s);
        QCOMPARE(events.first().Result, RegisterResultOk);
        QCOMPARE(events.first().Readings.value_or(-1), 2);
        QVERIFY(events.first().Failures.value_or(0) >= 1);
        QVERIFY(events.first().AsLeft.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestOperationsRecording)
#include "tst_operationsrecording.moc"
