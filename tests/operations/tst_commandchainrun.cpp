// A chain of commands run to its end: over an in-memory line with a
// simulated transmitter behind it, how it ended, the order in which its
// commands ran, and the check marks it leaves alone when it is the caller's.

#include "operations/CommandChainRun.h"

#include "model/Configuration.h"
#include "serial/FakeSerialLine.h"
#include "serial/FrameExchanger.h"
#include "support/QueryLines.h"
#include "l10n/Resources.h"
#include "velmor-sim/SimulatedTransmitter.h"

#include <QtTest>

#include <functional>

Q_DECLARE_METATYPE(TTransmitterCommand)
Q_DECLARE_METATYPE(TChainEnd)

namespace {

// The operations on a fake line with a transmitter behind it; every request
// line and every change of a check mark is recorded.
struct TFixture {
    TConfigurationModule Module;
    TFakeSerialLine Line;
    SimulatedTransmitter Device;
    TTransmitterOperations Operations{*Configuration};
    QStringList Requests;
    QStringList Marks; // "<command> <0|1>"
    bool Silent = false; // the transmitter answers no request
    // Runs once a request has been recorded, before it is answered.
    std::function<void()> OnRequest;

    TFixture()
    {
        SelectLanguage(QStringLiteral("english"));
        Configuration->UpdateResources();
        Configuration->ComPort->SetValue(QStringLiteral("COM1"));
        Configuration->BaudRate->SetValue(QStringLiteral("9600 bps"));
        Operations.Connection().SetLine(&Line);
        // Time-outs in milliseconds keep the failing case quick.
        Operations.Connection().AnswerTimer()->setInterval(40);
        Line.OnWrite = [this](const QByteArray &ABytes) {
            const QByteArray request = ABytes.chopped(2);
            if (ABytes != QByteArray(HardwareEchoProbe)) {
                Requests << QString::fromLatin1(request);
                if (OnRequest)
                    OnRequest();
                if (Silent)
                    return;
            }
            Line.Feed(Device.Answer(request) + "\r\n");
        };
        QObject::connect(&Operations, &TTransmitterOperations::PendingChanged, &Operations,
                         [this](TTransmitterCommand ACommand, bool APending) {
                             Marks << QStringLiteral("%1 %2").arg(int(ACommand)).arg(int(APending));
                         });
    }
};

// The lines in order, a line repeated after a time-out counted once.
QStringList Collapsed(QStringList ALines)
{
    ALines.erase(std::unique(ALines.begin(), ALines.end()), ALines.end());
    return ALines;
}

} // namespace

class TestCommandChainRun : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { SelectLanguage(QStringLiteral("english")); }

    void chainEnds_data()
    {
        TConfigurationModule module;
        SelectLanguage(QStringLiteral("english"));
        QTest::addColumn<QList<TTransmitterCommand>>("commands");
        QTest::addColumn<QString>("interruption");
        QTest::addColumn<TChainEnd>("end");
        QTest::addColumn<QStringList>("requests");
        const QStringList load = LoadLines();
        const QStringList save = QueryLines(&TConfiguration::PrepareChangeTransmitterConfigurationQuery);
        QTest::newRow("completed") << QList{tcLoad} << QString() << ceCompleted << load;
        // The queue serves a download before an upload; given in turn, the
        // upload runs first, as a write read back.
        QTest::newRow("two commands in order") << QList{tcSave, tcLoad} << QString() << ceCompleted << save + load;
        QTest::newRow("failed") << QList{tcLoad} << QStringLiteral("silent") << ceFailed
                                << QStringList{load.first()};
        QTest::newRow("cancelled before the second") << QList{tcSave, tcLoad} << QStringLiteral("decline load")
                                                     << ceCancelled << save;
        QTest::newRow("stopped") << QList{tcLoad} << QStringLiteral("stop") << ceStopped
                                 << QStringList{load.first()};
    }

    void chainEnds()
    {
        QFETCH(QList<TTransmitterCommand>, commands);
        QFETCH(QString, interruption);
        QFETCH(TChainEnd, end);
        QFETCH(QStringList, requests);
        TFixture f;
        // Stopped while the first request waits for its answer.
        f.Silent = interruption == QLatin1String("silent") || interruption == QLatin1String("stop");
        if (interruption == QLatin1String("decline load"))
            f.Operations.SetPreparation(
                [](TTransmitterConfigurationState AKind) { return AKind != lcsLoadConfiguration; });
        if (interruption == QLatin1String("stop"))
            f.OnRequest = [&f] {
                QMetaObject::invokeMethod(&f.Operations, &TTransmitterOperations::Stop, Qt::QueuedConnection);
            };

        const std::optional<TChainEnd> ended = RunCommandChain(f.Operations, commands);
        QVERIFY(ended);
        QCOMPARE(*ended, end);
        QVERIFY(!f.Operations.IsActive());
        QCOMPARE(Collapsed(f.Requests), Collapsed(requests));
    }

    void nothingStarted()
    {
        TFixture f;
        f.Operations.SetPreparation([](TTransmitterConfigurationState) { return false; });
        QVERIFY(!RunCommandChain(f.Operations, {tcSave, tcLoad}));
        QVERIFY(f.Requests.isEmpty());
        QVERIFY(!f.Operations.IsPending(tcSave));
        QVERIFY(!f.Operations.IsPending(tcLoad));
    }

    void checkMarks_data()
    {
        QTest::addColumn<bool>("callersOwn");
        QTest::newRow("the person's commands") << false;
        QTest::newRow("the caller's own chain") << true;
    }

    // The caller's own chain gives its commands unseen; otherwise each one
    // is marked when given, in turn, and unmarked by the chain's end.
    void checkMarks()
    {
        QFETCH(bool, callersOwn);
        TFixture f;
        QCOMPARE(RunCommandChain(f.Operations, {tcSave, tcLoad}, {.CallersOwn = callersOwn}).value_or(ceError),
                 ceCompleted);
        const QString saveMarked = QStringLiteral("%1 1").arg(int(tcSave));
        const QString loadMarked = QStringLiteral("%1 1").arg(int(tcLoad));
        if (callersOwn) {
            QVERIFY2(!f.Marks.contains(saveMarked) && !f.Marks.contains(loadMarked), qPrintable(f.Marks.join(u',')));
        } else {
            QVERIFY2(f.Marks.contains(saveMarked) && f.Marks.indexOf(saveMarked) < f.Marks.indexOf(loadMarked),
                     qPrintable(f.Marks.join(u',')));
        }
        QVERIFY(!f.Operations.IsPending(tcSave));
        QVERIFY(!f.Operations.IsPending(tcLoad));
    }
};

QTEST_GUILESS_MAIN(TestCommandChainRun)
#include "tst_commandchainrun.moc"
