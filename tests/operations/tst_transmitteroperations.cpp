// The transmitter operations without any window: whole chains over an
// in-memory line with a simulated transmitter behind it, the queue, the
// check-sum question, polling, failures, and the calibration's arithmetic.

#include "model/Configuration.h"
#include "serial/FakeSerialLine.h"
#include "support/QueryLines.h"
#include "serial/FrameExchanger.h"
#include "operations/OutputCalibration.h"
#include "l10n/Resources.h"
#include "velmor-sim/SimulatedTransmitter.h"
#include "operations/TransmitterOperations.h"

#include <QtTest>

#include <algorithm>
#include <functional>

Q_DECLARE_METATYPE(TTransmitterCommand)
Q_DECLARE_METATYPE(TChainEnd)
Q_DECLARE_METATYPE(TChecksumAnswer)

namespace {

// The operations on the configuration and a fake line with a transmitter
// behind it; every request line and every report is recorded.
struct TFixture {
    TConfigurationModule Module;
    TFakeSerialLine Line;
    SimulatedTransmitter Device;
    TTransmitterOperations Operations{*Configuration};
    QStringList Requests;
    // What the operations reported, in order: "started <text>",
    // "finished <text>" (empty on failure), the refresh signals by name,
    // "pending <command> <0|1>".
    QStringList Reports;
    QList<TChainEnd> Ends;
    // Writes still to be left unanswered.
    int SilentWrites = 0;
    // Runs after a request has been recorded, before it is answered.
    std::function<void(const QString &ARequest)> OnRequest;

    TFixture()
    {
        SelectLanguage(QStringLiteral("english"));
        Configuration->UpdateResources();
        Configuration->ComPort->SetValue(QStringLiteral("COM1"));
        Configuration->BaudRate->SetValue(QStringLiteral("9600 bps"));
        Operations.Connection().SetLine(&Line);
        // Time-outs in milliseconds keep the failing cases quick.
        Operations.Connection().AnswerTimer()->setInterval(40);
        Line.OnWrite = [this](const QByteArray &ABytes) {
            const QByteArray request = ABytes.chopped(2);
            if (ABytes != QByteArray(HardwareEchoProbe)) {
                Requests << QString::fromLatin1(request);
                if (OnRequest)
                    OnRequest(Requests.last());
            }
            if (SilentWrites > 0) {
                --SilentWrites;
                return;
            }
            Line.Feed(Device.Answer(request) + "\r\n");
        };
        TTransmitterOperations *o = &Operations;
        QObject::connect(o, &TTransmitterOperations::KindStarted, o,
                         [this](TTransmitterConfigurationState, const QString &AText) {
                             Reports << QStringLiteral("started ") + AText;
                         });
        QObject::connect(o, &TTransmitterOperations::KindFinished, o,
                         [this](TTransmitterConfigurationState, bool, const QString &AText) {
                             Reports << QStringLiteral("finished ") + AText;
                         });
        QObject::connect(o, &TTransmitterOperations::PendingChanged, o,
                         [this](TTransmitterCommand ACommand, bool APending) {
                             Reports << QStringLiteral("pending %1 %2").arg(int(ACommand)).arg(int(APending));
                         });
        const auto record = [this](const char *AName) {
            return [this, AName] { Reports << QLatin1String(AName); };
        };
        QObject::connect(o, &TTransmitterOperations::ConfigurationExchanged, o, record("ConfigurationExchanged"));
        QObject::connect(o, &TTransmitterOperations::OutputWasSet, o, record("OutputWasSet"));
        QObject::connect(o, &TTransmitterOperations::OutputPropertiesRead, o, record("OutputPropertiesRead"));
        QObject::connect(o, &TTransmitterOperations::OutputCalibrated, o, record("OutputCalibrated"));
        QObject::connect(o, &TTransmitterOperations::ChainEnded, o, [this](TChainEnd AReason) { Ends << AReason; });
    }

    // Gives the commands, starts and waits for the chain's end.
    bool Run(std::initializer_list<TTransmitterCommand> ACommands)
    {
        for (TTransmitterCommand command : ACommands)
            Operations.Give(command);
        Operations.Start();
        return QTest::qWaitFor([this] { return !Operations.IsActive(); }, 20000);
    }

    int Count(const QString &ARequest) const { return int(Requests.count(ARequest)); }
    // The reports that start with one of the prefixes, in order.
    QStringList Matching(const QStringList &APrefixes) const
    {
        QStringList result;
        for (const QString &report : Reports)
            if (std::any_of(APrefixes.begin(), APrefixes.end(),
                            [&report](const QString &APrefix) { return report.startsWith(APrefix); }))
                result << report;
        return result;
    }
};

const QString Started = QStringLiteral("started ");
const QString Finished = QStringLiteral("finished ");

} // namespace

class TestTransmitterOperations : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { SelectLanguage(QStringLiteral("english")); }

    void commandRunsItsKinds_data()
    {
        TConfigurationModule module;
        SelectLanguage(QStringLiteral("english"));
        Configuration->AnalogOutputSetValue->SetNumber(12);
        QTest::addColumn<TTransmitterCommand>("command");
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("refresh");
        const QStringList load = LoadLines();
        QTest::newRow("download") << tcLoad << load
                                  << QStringList{Started + MainForm_LoadStr, Finished + MainForm_FinalLoadStr}
                                  << QStringLiteral("ConfigurationExchanged");
        QTest::newRow("upload") << tcSave << QueryLines(&TConfiguration::PrepareChangeTransmitterConfigurationQuery)
                                << QStringList{Started + MainForm_SaveStr, Finished + MainForm_FinalSaveStr}
                                << QStringLiteral("ConfigurationExchanged");
        // The factory settings first, then the configuration read back.
        QTest::newRow("defaults") << tcDefaults << QStringList{QStringLiteral("error 0")} + load
                                  << QStringList{Started + MainForm_DefaultsStr, Finished + MainForm_FinalDefaultsStr,
                                                 Started + MainForm_LoadStr, Finished + MainForm_FinalLoadStr}
                                  << QStringLiteral("ConfigurationExchanged");
        QTest::newRow("output set")
            << tcOutputSet << QueryLines(&TConfiguration::PrepareOutputSetTramsmitterConfigurationQuery)
            << QStringList{Started + MainForm_OutputSetStr, Finished + MainForm_FinalOutputSetStr} << QStringLiteral("OutputWasSet");
        QTest::newRow("auto mode") << tcAutoMode << QStringList{QStringLiteral("manual no")}
                                   << QStringList{Started + MainForm_AutoModeStr, Finished + MainForm_FinalAutoModeStr}
                                   << QString();
        QTest::newRow("output codes")
            << tcLoadOutputCalibration
            << QueryLines(&TConfiguration::PrepareLoadOutputPropertiesTramsmitterConfigurationQuery)
            << QStringList{Started + MainForm_OutputPropertiesStr, Finished + MainForm_FinalOutputPropertiesStr}
            << QStringLiteral("OutputPropertiesRead");
    }

    // Each command as one chain: its request lines, its texts, the refresh
    // it asks for, the line opened once and closed at the end.
    void commandRunsItsKinds()
    {
        QFETCH(TTransmitterCommand, command);
        QFETCH(QStringList, requests);
        QFETCH(QStringList, texts);
        QFETCH(QString, refresh);
        TFixture f;
        Configuration->AnalogOutputSetValue->SetNumber(12);
        QSignalSpy opening(&f.Operations.Connection(), &TTransmitterConnection::LineOpening);
        QVERIFY(f.Run({command}));
        QCOMPARE(f.Requests, requests);
        QCOMPARE(f.Matching({Started, Finished}), texts);
        QCOMPARE(f.Reports.contains(refresh), !refresh.isEmpty());
        QCOMPARE(f.Ends, QList{ceCompleted});
        QCOMPARE(opening.size(), 1);
        QVERIFY(!f.Line.Connected());
        QVERIFY(!f.Operations.IsPending(command));
        QCOMPARE(Configuration->ErrorState->IsSetValue() ? Configuration->ErrorState->Number() : 0.0, 0.0);
    }

    // Upload given while polling: it runs once, between two readings, on
    // the open line; polling goes on until withdrawn, and the last reading
    // does not stand once it is.
    void pollingWithAPendingWrite()
    {
        TFixture f;
        int reads = 0;
        f.OnRequest = [&](const QString &ARequest) {
            if (ARequest != QLatin1String("p.v"))
                return;
            ++reads;
            if (reads == 3) {
                f.Operations.Give(tcSave);
                f.Operations.Start();
            }
            if (reads == 6)
                f.Operations.Withdraw(tcPV);
        };
        QSignalSpy readings(&f.Operations, &TTransmitterOperations::ReadingTaken);
        const QStringList load = LoadLines();
        QVERIFY(f.Run({tcPV}));

        const QStringList change = QueryLines(&TConfiguration::PrepareChangeTransmitterConfigurationQuery);
        const QStringList pv(3, QStringLiteral("p.v"));
        QCOMPARE(f.Requests, load + pv + change + pv);
        QCOMPARE(readings.size(), 6);
        QCOMPARE(f.Ends, QList{ceCompleted});
        QVERIFY(!Configuration->ProcessValue->IsSetValue());
        // Polling stayed pending from its start to its withdrawal; the
        // upload was taken from the queue when its turn came.
        QCOMPARE(f.Matching({QStringLiteral("pending")}),
                 (QStringList{QStringLiteral("pending 9 1"), QStringLiteral("pending 2 1"),
                              QStringLiteral("pending 2 0"), QStringLiteral("pending 9 0")}));
        QVERIFY(!f.Line.Connected());
    }

    // A given per cent drives the output with Set Output's lines and leaves
    // the set value alone; given again while pending, the last one counts;
    // Set Output given afterwards drives to the set value again.
    void outputPercent()
    {
        TFixture f;
        Configuration->AnalogOutputSetValue->SetNumber(12);
        f.Operations.GiveOutputPercent(25);
        f.Operations.GiveOutputPercent(75);
        QVERIFY(f.Run({}));
        QVERIFY(f.Run({tcOutputSet}));
        QCOMPARE(f.Requests, (QStringList{QStringLiteral("manual yes"), QStringLiteral("mc 75"),
                                          QStringLiteral("manual yes"), QStringLiteral("mc 50")}));
        QCOMPARE(Configuration->AnalogOutputSetValue->Number(), 12.0);
        QCOMPARE(f.Ends, (QList{ceCompleted, ceCompleted}));
        QCOMPARE(f.Matching({QStringLiteral("pending")}),
                 (QStringList{QStringLiteral("pending 7 1"), QStringLiteral("pending 7 0"),
                              QStringLiteral("pending 7 1"), QStringLiteral("pending 7 0")}));
    }

    // A wait between readings at a slower polling rate gives way to a
    // command given meanwhile.
    void commandDuringThePollingWait()
    {
        TFixture f;
        f.Operations.SetPollingInterval([] { return qint64(60000); });
        f.OnRequest = [&](const QString &ARequest) {
            if (ARequest == QLatin1String("manual no"))
                f.Operations.Withdraw(tcPV);
        };
        QSignalSpy readings(&f.Operations, &TTransmitterOperations::ReadingTaken);
        f.Operations.Give(tcPV);
        f.Operations.Start();
        QVERIFY(readings.wait(20000));
        QVERIFY(f.Operations.IsActive());
        f.Operations.Give(tcAutoMode);
        f.Operations.Start();
        QVERIFY(QTest::qWaitFor([&f] { return !f.Operations.IsActive(); }, 20000));
        QCOMPARE(f.Requests, LoadLines() + (QStringList{QStringLiteral("p.v"), QStringLiteral("manual no")}));
        QCOMPARE(f.Ends, QList{ceCompleted});
    }

    void checksumQuestion_data()
    {
        QTest::addColumn<QList<TChecksumAnswer>>("answers");
        // The factory settings do not repair the transmitter.
        QTest::addColumn<bool>("staysBad");
        QTest::addColumn<int>("loads");
        QTest::addColumn<int>("defaults");
        QTest::addColumn<TChainEnd>("end");
        QTest::newRow("defaults, then the read again") << QList{caDefaults} << false << 2 << 1 << ceCompleted;
        QTest::newRow("again while -1 stands, then cancel")
            << QList{caAgain, caAgain, caCancel} << false << 3 << 0 << ceCancelled;
        QTest::newRow("cancel") << QList{caCancel} << false << 1 << 0 << ceCancelled;
        // Unanswered the question is a cancel: nothing is written unasked.
        QTest::newRow("no one to ask") << QList<TChecksumAnswer>{} << false << 1 << 0 << ceCancelled;
        // The defaults are written once; then the chain stops and says why.
        QTest::newRow("defaults do not help") << QList{caDefaults, caDefaults} << true << 2 << 1 << ceError;
    }

    // The transmitter reports corrupted parameters after a read: the caller
    // decides, polling behind the read never starts unless it is repaired.
    void checksumQuestion()
    {
        QFETCH(QList<TChecksumAnswer>, answers);
        QFETCH(bool, staysBad);
        QFETCH(int, loads);
        QFETCH(int, defaults);
        QFETCH(TChainEnd, end);
        TFixture f;
        f.Device.SetChecksumError(true);
        if (staysBad)
            f.OnRequest = [&f](const QString &ARequest) {
                if (ARequest != QLatin1String("error 0"))
                    f.Device.SetChecksumError(true);
            };
        int questions = 0;
        if (!answers.isEmpty())
            f.Operations.SetChecksumDecision([&] { return answers.value(questions++, caCancel); });
        const QString firstLoad = LoadLines().first();

        QVERIFY(f.Run({tcLoad, tcAutoMode}));
        QCOMPARE(questions, std::min(int(answers.size()), staysBad ? 1 : loads));
        QCOMPARE(f.Count(firstLoad), loads);
        QCOMPARE(f.Count(QStringLiteral("error 0")), defaults);
        const bool repaired = end == ceCompleted;
        // The command behind the read runs only once the transmitter is sound.
        QCOMPARE(f.Count(QStringLiteral("manual no")), repaired ? 1 : 0);
        QCOMPARE(Configuration->ErrorState->Number(), repaired ? 0.0 : -1.0);
        // Never refreshed with a configuration the transmitter calls corrupted.
        QCOMPARE(f.Reports.count(QStringLiteral("ConfigurationExchanged")), repaired ? 1 : 0);
        QCOMPARE(f.Ends, QList{end});
        if (!repaired)
            QCOMPARE(f.Matching({Finished}).last(), Finished + MainForm_FinalFailStr);
        QString error;
        try {
            if (f.Operations.Error())
                std::rethrow_exception(f.Operations.Error());
        } catch (const Exception &E) {
            error = E.Message();
        }
        QCOMPARE(error, staysBad ? MainForm_DefaultsDidNotHelpStr : QString());
        QVERIFY(!f.Line.Connected());
        QVERIFY(!f.Operations.IsPending(tcAutoMode));
    }

    void failures_data()
    {
        QTest::addColumn<bool>("suppressed");
        QTest::addColumn<bool>("lost");
        QTest::addColumn<int>("reads");
        QTest::addColumn<TChainEnd>("end");
        QTest::addColumn<QString>("message");
        QTest::newRow("silent reading ends polling") << false << false << 3 << ceFailed << MainForm_Break;
        // Suppressed: the failed reading passes, polling goes on until withdrawn.
        QTest::newRow("silent reading, suppressed") << true << false << 6 << ceCompleted << QString();
        // A lost line ends polling even then: it would fail for ever unseen.
        QTest::newRow("lost line, suppressed") << true << true << 3 << ceFailed
                                               << QStringLiteral("The serial port COM1 is no longer available.");
    }

    // The third reading fails: unanswered, or the adapter is pulled while it
    // waits for its answer.
    void failures()
    {
        QFETCH(bool, suppressed);
        QFETCH(bool, lost);
        QFETCH(int, reads);
        QFETCH(TChainEnd, end);
        QFETCH(QString, message);
        TFixture f;
        // On by default.
        if (!suppressed)
            Configuration->SuppressInDataAcquisition->SetValue(QStringLiteral("no"));
        int sent = 0;
        f.OnRequest = [&](const QString &ARequest) {
            if (ARequest != QLatin1String("p.v"))
                return;
            ++sent;
            // Pending behind the failing reading.
            if (sent == 3)
                f.Operations.Give(tcAutoMode);
            if (sent == 3 && lost) {
                f.SilentWrites = 1;
                QTimer::singleShot(0, &f.Line, [&f] { f.Line.Lose(); });
            } else if (sent >= 3 && sent < 6) {
                // Every run of the third reading.
                f.SilentWrites = 1;
            }
            if (sent == 8)
                f.Operations.Withdraw(tcPV);
        };
        QList<bool> taken;
        QObject::connect(&f.Operations, &TTransmitterOperations::ReadingTaken, &f.Operations,
                         [&taken](bool ASucceed) { taken << ASucceed; });
        QVERIFY(f.Run({tcPV}));

        QCOMPARE(taken.mid(0, 3), (QList<bool>{true, true, false}));
        QCOMPARE(int(taken.size()), reads);
        QCOMPARE(f.Ends, QList{end});
        QCOMPARE(f.Operations.FailureMessage(), message);
        QVERIFY(!Configuration->ProcessValue->IsSetValue());
        // A failure drops what was pending behind it.
        QCOMPARE(f.Count(QStringLiteral("manual no")), end == ceCompleted ? 1 : 0);
        QVERIFY(!f.Operations.IsPending(tcPV));
        QVERIFY(!f.Line.Connected());
    }

    void stopEndsTheChainAtOnce()
    {
        TFixture f;
        f.OnRequest = [&](const QString &ARequest) {
            if (ARequest == QLatin1String("p.v"))
                QTimer::singleShot(0, &f.Operations, [&f] { f.Operations.Stop(); });
        };
        QVERIFY(f.Run({tcPV}));
        QCOMPARE(f.Ends, QList{ceStopped});
        QCOMPARE(f.Count(QStringLiteral("p.v")), 1);
        QVERIFY(!f.Operations.IsPending(tcPV));
        QVERIFY(!f.Line.Connected());
    }

    // The operations act on the configuration they were made with: its port
    // and speed open the line, the answers land in it, and the program's own
    // configuration is neither read nor changed.
    void actsOnItsOwnConfiguration()
    {
        TConfigurationModule module;
        SelectLanguage(QStringLiteral("english"));
        TConfiguration own;
        own.UpdateResources();
        own.ComPort->SetValue(QStringLiteral("COM7"));
        own.BaudRate->SetValue(QStringLiteral("1200 bps"));
        Configuration->ComPort->SetValue(QStringLiteral("COM1"));
        Configuration->BaudRate->SetValue(QStringLiteral("9600 bps"));
        TFakeSerialLine line;
        SimulatedTransmitter device;
        line.OnWrite = [&](const QByteArray &ABytes) { line.Feed(device.Answer(ABytes.chopped(2)) + "\r\n"); };
        const auto state = [](const TParameter *AParameter) {
            return AParameter->IsSetValue() ? AParameter->Value() : QStringLiteral("(none)");
        };
        const QStringList before{state(Configuration->AnalogInputConfiguration), state(Configuration->ErrorState)};
        own.AnalogInputConfiguration->ClearValue();
        own.ErrorState->ClearValue();
        TTransmitterOperations operations(own);
        operations.Connection().SetLine(&line);
        operations.Give(tcLoad);
        operations.Start();
        QVERIFY(QTest::qWaitFor([&] { return !operations.IsActive(); }, 20000));
        QCOMPARE(line.Port(), QStringLiteral("COM7"));
        QCOMPARE(line.BaudRate(), 1200);
        QVERIFY(own.AnalogInputConfiguration->IsSetValue());
        QVERIFY(own.ErrorState->IsSetValue());
        QCOMPARE((QStringList{state(Configuration->AnalogInputConfiguration), state(Configuration->ErrorState)}),
                 before);
    }

    void preparationDeclined()
    {
        TFixture f;
        QList<TTransmitterConfigurationState> asked;
        f.Operations.SetPreparation([&asked](TTransmitterConfigurationState AKind) {
            asked << AKind;
            return AKind != lcsLoadConfiguration;
        });
        // The factory settings are written; reading them back is declined.
        QVERIFY(f.Run({tcDefaults}));
        QCOMPARE(asked, (QList{lcsDefaultConfiguration, lcsLoadConfiguration}));
        QCOMPARE(f.Requests, QStringList{QStringLiteral("error 0")});
        QCOMPARE(f.Ends, QList{ceCancelled});

        // Declined before anything opened: no chain, nothing pending.
        f.Requests.clear();
        f.Ends.clear();
        f.Operations.Give(tcLoad);
        f.Operations.Start();
        QVERIFY(!f.Operations.IsActive());
        QVERIFY(!f.Operations.IsPending(tcLoad));
        QVERIFY(f.Requests.isEmpty());
        QVERIFY(f.Ends.isEmpty());
    }

    void lineThatCannotOpen()
    {
        TFixture f;
        f.Line.OpenFailure = QStringLiteral("The serial port COM1 is in use by another program.");
        QSignalSpy closed(&f.Operations.Connection(), &TTransmitterConnection::LineClosed);
        f.Operations.Give(tcPV);
        QString error;
        try {
            f.Operations.Start();
        } catch (const Exception &E) {
            error = E.Message();
        }
        QCOMPARE(error, QStringLiteral("COM1 cannot be opened\r\n\r\nThe serial port COM1 is in use by another program."));
        // The port choice is unlocked again.
        QCOMPARE(closed.size(), 1);
        QVERIFY(!f.Operations.IsActive());
        QVERIFY(!f.Operations.IsPending(tcPV));
    }

    void calibration_data()
    {
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<double>("readHigh");
        QTest::addColumn<bool>("clamped");
        QTest::newRow("confirmed") << true << 19.9 << false;
        QTest::newRow("declined") << false << 19.9 << false;
        QTest::newRow("clamped, confirmed") << true << 19.5 << true;
    }

    // The present codes are read, the new ones computed and confirmed, then
    // written; declined, the old codes stand and nothing is written.
    void calibration()
    {
        QFETCH(bool, confirmed);
        QFETCH(double, readHigh);
        QFETCH(bool, clamped);
        TFixture f;
        Configuration->AnalogOutputReadValueLow->SetNumber(3.9);
        Configuration->AnalogOutputReadValueHigh->SetNumber(readHigh);
        QList<TCalibrationChange> asked;
        f.Operations.SetCalibrationConfirmation([&](const TCalibrationChange &AChange) {
            asked << AChange;
            return confirmed;
        });
        const QStringList read = QueryLines(&TConfiguration::PrepareLoadOutputPropertiesTramsmitterConfigurationQuery);
        QVERIFY(f.Run({tcCalibrate}));

        QCOMPARE(asked.size(), 1);
        const double oldMin = asked.first().OldMin;
        QCOMPARE(asked.first().Clamped, clamped);
        QVERIFY(f.Requests.startsWith(read.first()));
        if (confirmed) {
            QCOMPARE(f.Requests.mid(read.size()),
                     QueryLines(&TConfiguration::PrepareOutputCalibrationTramsmitterConfigurationQuery));
            QVERIFY(Configuration->AnalogOutputMin->Number() != oldMin);
            QVERIFY(f.Reports.contains(QStringLiteral("OutputCalibrated")));
            QCOMPARE(f.Ends, QList{ceCompleted});
        } else {
            QCOMPARE(f.Requests, read);
            QCOMPARE(Configuration->AnalogOutputMin->Number(), oldMin);
            QCOMPARE(f.Ends, QList{ceCancelled});
        }
    }

    void calibrationCodes_data()
    {
        QTest::addColumn<double>("codeMin");
        QTest::addColumn<double>("codeMax");
        QTest::addColumn<double>("readLow");
        QTest::addColumn<double>("readHigh");
        QTest::addColumn<double>("wantedLow");
        QTest::addColumn<double>("wantedHigh");
        QTest::addColumn<double>("newMin");
        QTest::addColumn<double>("newMax");
        QTest::addColumn<bool>("accurate");
        QTest::newRow("gain 200, offset 20")
            << 800.0 << 4000.0 << 3.9 << 19.9 << 4.0 << 20.0 << 820.0 << 4020.0 << true;
        QTest::newRow("halves to the even neighbour") << 1.0 << 2.0 << 0.0 << 2.0 << 1.0 << 3.0 << 2.0 << 2.0 << true;
        // 800.5 and 3997.5 exactly in decimals; in binary a little above and
        // below, which must not decide the rounding.
        QTest::newRow("decimal halves, not binary noise")
            << 800.0 << 4000.0 << 4.0 << 20.0 << 4.0025 << 19.9875 << 800.0 << 3998.0 << true;
        QTest::newRow("high end clamped") << 800.0 << 4000.0 << 4.5 << 19.5 << 4.0 << 20.0 << 693.0 << 4095.0 << false;
        QTest::newRow("low end clamped") << 10.0 << 4000.0 << 4.5 << 19.9 << 4.0 << 20.0 << 0.0 << 4026.0 << false;
    }

    void calibrationCodes()
    {
        QFETCH(double, codeMin);
        QFETCH(double, codeMax);
        QFETCH(double, readLow);
        QFETCH(double, readHigh);
        QFETCH(double, wantedLow);
        QFETCH(double, wantedHigh);
        QFETCH(double, newMin);
        QFETCH(double, newMax);
        QFETCH(bool, accurate);
        TConfigurationModule module;
        Configuration->AnalogOutputMin->SetNumber(codeMin);
        Configuration->AnalogOutputMax->SetNumber(codeMax);
        Configuration->AnalogOutputReadValueLow->SetNumber(readLow);
        Configuration->AnalogOutputReadValueHigh->SetNumber(readHigh);
        Configuration->AnalogOutputLow->SetNumber(wantedLow);
        Configuration->AnalogOutputHigh->SetNumber(wantedHigh);
        QCOMPARE(CalibrateOutputCodes(*Configuration), accurate);
        QCOMPARE(Configuration->AnalogOutputMin->Number(), newMin);
        QCOMPARE(Configuration->AnalogOutputMax->Number(), newMax);
    }
};

QTEST_GUILESS_MAIN(TestTransmitterOperations)
#include "tst_transmitteroperations.moc"
