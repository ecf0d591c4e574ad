// The main window's transmitter commands end to end: the window offscreen on
// its own serial port, velmor-sim on a pseudo-terminal as the transmitter.

#include "shell/BatchCommunicationProcess.h"
#include "shell/BatchTestSupport.h"
#include "serial/SerialLine.h"
#include "velmor-sim/SimulatedTransmitter.h"
#include "support/SimulatorProcess.h"
#include "model/TextTools.h"

#include <QAction>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Upper bound for every wait in these tests; each wait returns as soon as its condition holds, so
// the 30 seconds are only spent when something hangs.
constexpr int GiveUpMs = 30000;

// Main window fixture paired with its own simulator process; constructing it points the
// configuration's port at that simulator, so every command the window triggers reaches the
// simulated transmitter.
struct TFixture : TMainWindowFixture {
    TSimulatorProcess Simulator;

    TFixture() { UseSimulator(Simulator); }

    void UseSimulator(const TSimulatorProcess &ASimulator)
    {
        Configuration->ComPort->SetValue(ASimulator.Path());
        // Clears the modified flag so the port change alone does not leave the configuration
        // marked as changed before a test begins.
        Configuration->SetModified(false);
    }
    bool WaitIdle()
    {
        // qWaitFor keeps processing events while it polls, which lets the window's communication
        // run; it returns false if the window is still busy after GiveUpMs.
        return QTest::qWaitFor([this] { return Idle(); }, GiveUpMs);
    }
    // Counts the exact matches of ARequest among all lines the simulator has received so far.
    int Requests(const QString &ARequest) const { return int(Simulator.Requests().count(ARequest)); }
    // Waits until the simulator has received ACount more of ARequest.
    bool WaitForMore(const QString &ARequest, int ACount)
    {
        // The target is fixed before waiting, so the count is relative to now: with 5 already
        // received and ACount 3, it waits until 8 have arrived.
        const int target = Requests(ARequest) + ACount;
        return QTest::qWaitFor([&] { return Requests(ARequest) >= target; }, GiveUpMs);
    }
    // The state every command must end in: not busy, the port closed and unlocked, and no
    // communication action left checked.
    void CheckIdleAndClosed()
    {
        QVERIFY(Idle());
        QVERIFY(!Form->ComPort()->Connected());
        QVERIFY(!Form->ComPortLocked());
        QVERIFY(!AnyCommunicationActionChecked());
    }
};

// The download query's lines in order, used as the exact request sequence a configuration read is
// expected to send.
QStringList LoadLines()
{
    TQuery query;
    Configuration->PrepareLoadTransmitterConfigurationQuery(query);
    QStringList lines;
    for (const TQueryLine &line : std::as_const(query))
        lines << line.Line;
    return lines;
}

} // namespace

class TestBatchCommunicationSim : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { SelectLanguage(QStringLiteral("english")); }

    void downloadFillsTheConfiguration()
    {
        TFixture f;
        QVERIFY(!f.Simulator.Path().isEmpty());
        // Values the transmitter does not hold, so that the download shows.
        Configuration->Gradient->SetNumber(42);
        Configuration->FilterDepth->SetNumber(7);
        Configuration->ErrorState->ClearValue();

        f.Form->Command(ciLoadFromTransmitter)->trigger();
        QVERIFY(f.WaitIdle());
        QVERIFY2(f.Dialogs.Errors.isEmpty(), qPrintable(f.Dialogs.Errors.join(u'\n')));
        // Final status texts carry the red colour markup in front of the catalogue message.
        QCOMPARE(f.Form->StatusText(), QStringLiteral("<color>red</color>") + MainForm_FinalLoadStr);
        f.CheckIdleAndClosed();

        // Every parameter read holds what the transmitter answers.
        SimulatedTransmitter factory;
        // The in-process transmitter gives the answers a fresh simulator sends, so the expected
        // value is the answer's text after the parameter's symbol, with blanks trimmed.
        TQuery query;
        Configuration->PrepareLoadTransmitterConfigurationQuery(query);
        for (const TQueryLine &line : std::as_const(query)) {
            const QString answer = QString::fromLatin1(factory.Answer(line.Line.toLatin1()));
            const QString expected = TrimBlanks(answer.mid(line.Parameter->Symbol().size()));
            QVERIFY2(line.Parameter->IsSetValue(), qPrintable(line.Line));
            // Numeric parameters are compared as doubles, so formatting differences in the answer
            // such as trailing zeros do not matter.
            if (auto *number = dynamic_cast<TNumberParameter *>(line.Parameter))
                QCOMPARE(number->Number(), expected.toDouble());
            else
                QCOMPARE(line.Parameter->Value(), expected);
        }
        // The values set before the download are gone: Gradient went from 42 to 0, and the cleared
        // ErrorState is set to 0 again.
        QCOMPARE(Configuration->Gradient->Number(), 0.0);
        QCOMPARE(Configuration->ErrorState->Number(), 0.0);
        const QStringList requests = f.Simulator.Requests();
        // From the first load line on, the requests, passed through WithoutRepeats, must be
        // exactly the load lines in order; anything sent before that line is ignored.
        QCOMPARE(WithoutRepeats(requests.mid(requests.indexOf(LoadLines().first()))), LoadLines());
    }

    void uploadWritesWhatVelmorctlWrites()
    {
        TFixture f;
        Configuration->Gradient->SetNumber(2.5);
        Configuration->FilterBand->SetNumber(12);
        Configuration->InputCorrection->SetNumber(-0.5);
        Configuration->PointPosition->SetValue(QStringLiteral("2"));

        f.Form->Command(ciSaveToTransmitter)->trigger();
        QVERIFY(f.WaitIdle());
        QVERIFY2(f.Dialogs.Errors.isEmpty(), qPrintable(f.Dialogs.Errors.join(u'\n')));
        QCOMPARE(f.Form->StatusText(), QStringLiteral("<color>red</color>") + MainForm_FinalSaveStr);
        f.CheckIdleAndClosed();
        // Everything the window wrote during the upload, used as the reference for velmorctl.
        const QStringList program = f.Simulator.Requests();

        // The same configuration through velmorctl to a transmitter of its own.
        TSimulatorProcess other;
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("plant.trs"));
        Configuration->SaveCopyToFile(file);
        QProcess velmorctl;
        // The VELMORCTL environment variable gives the tool's path; if it is unset the start fails
        // and waitForFinished returns false.
        velmorctl.start(qEnvironmentVariable("VELMORCTL"),
                        {QStringLiteral("upload"), file, QStringLiteral("--port"), other.Path()});
        QVERIFY(velmorctl.waitForFinished(GiveUpMs));
        QCOMPARE(velmorctl.exitCode(), 0);
        const QStringList tool = other.Requests();

        // velmorctl reads the configuration back after writing it; up to
        // there both wrote the same lines.
        QVERIFY(program.contains(QStringLiteral("grad 2.5")));
        // The tool's first program.size() requests must equal the window's upload line for line,
        // and what follows must be exactly one configuration read.
        QCOMPARE(tool.mid(0, program.size()), program);
        QCOMPARE(tool.mid(program.size()), LoadLines());
    }

    void everyCommand_data()
    {
        // Each row names the action's object name, the interface language and the catalogue key of
        // the final status text.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("finalText");
        QTest::newRow("initialize") << "LoadTransmitterDefaultsAction" << "english" << "MainForm_FinalLoadStr";
        QTest::newRow("initialize, bg") << "LoadTransmitterDefaultsAction" << "bulgarian" << "MainForm_FinalLoadStr";
        QTest::newRow("upload, bg") << "SaveToTransmitterAction" << "bulgarian" << "MainForm_FinalSaveStr";
        QTest::newRow("set output") << "OutputSetAction" << "english" << "MainForm_FinalOutputSetStr";
        QTest::newRow("auto mode") << "AutoModeAction" << "english" << "MainForm_FinalAutoModeStr";
        QTest::newRow("auto mode, bg") << "AutoModeAction" << "bulgarian" << "MainForm_FinalAutoModeStr";
        QTest::newRow("calibration parameters") << "LoadOutputCalibrationFromTransmitterAction" << "english"
                                                << "MainForm_FinalOutputPropertiesStr";
        QTest::newRow("calibrate") << "OutputCalibrateAction" << "english" << "MainForm_FinalOutputCalibrateStr";
        QTest::newRow("output minimum") << "SaveAnalogOutputMinAction" << "english" << "MainForm_FinalOutputMinStr";
        QTest::newRow("output maximum") << "SaveAnalogOutputMaxAction" << "english" << "MainForm_FinalOutputMaxStr";
    }

    // Each command against the transmitter, with its final status text in
    // the language chosen.
    void everyCommand()
    {
        QFETCH(QString, action);
        QFETCH(QString, language);
        QFETCH(QString, finalText);
        TFixture f;
        SelectLanguage(language);
        // The guard restores English even when a failing QCOMPARE leaves the function early, so
        // later tests start in English.
        auto restoreLanguage = qScopeGuard([] { SelectLanguage(QStringLiteral("english")); });
        f.OpenCalibrationWindow(3.9, 19.9);
        Configuration->SuppressCalibrationConfirmation->SetYes();
        // The codes the calibration window's adjustment sends.
        Configuration->AnalogOutputMin->SetNumber(810);
        Configuration->AnalogOutputMax->SetNumber(4010);

        // The action is found by its object name among the form's children, which is the name
        // given in the data row.
        f.Form->findChild<QAction *>(action)->trigger();
        QVERIFY(f.WaitIdle());
        QVERIFY2(f.Dialogs.Errors.isEmpty(), qPrintable(f.Dialogs.Errors.join(u'\n')));
        // Catalogue column 1 is used for Bulgarian and column 0 otherwise; an empty text would
        // mean the key was not found.
        const QString expected = CatalogueText(finalText, language == QLatin1String("bulgarian") ? 1 : 0);
        QVERIFY(!expected.isEmpty());
        QCOMPARE(f.Form->StatusText(), QStringLiteral("<color>red</color>") + expected);
        f.CheckIdleAndClosed();
        if (action == QLatin1String("OutputCalibrateAction")) {
            const QStringList requests = f.Simulator.Requests();
            // The calibration sends each code 10 above the stored one: 810 becomes "min 820" and
            // 4010 becomes "max 4020", in that order and with nothing else after them.
            QCOMPARE(WithoutRepeats(requests.mid(requests.indexOf(QStringLiteral("min 820")))),
                     (QStringList{QStringLiteral("min 820"), QStringLiteral("max 4020")}));
        }
    }

    void pulledLineMidDownload()
    {
        TFixture f;
        f.Form->Command(ciLoadFromTransmitter)->trigger();
        // Four requests mean the download is under way; the simulator is then told to close its
        // end, which it acknowledges with "ok".
        QVERIFY(QTest::qWaitFor([&] { return f.Simulator.Requests().size() >= 4; }, GiveUpMs));
        QCOMPARE(f.Simulator.Command("close"), QByteArray("ok"));
        QVERIFY(f.WaitIdle());

        // The reason, not a guess that the transmitter misbehaved.
        QCOMPARE(f.Dialogs.Errors.size(), 1);
        // The one error must name the port and must not be the generic break message.
        QVERIFY2(f.Dialogs.Errors.first() != MainForm_Break, qPrintable(f.Dialogs.Errors.first()));
        QVERIFY2(f.Dialogs.Errors.first().contains(f.Simulator.Path()), qPrintable(f.Dialogs.Errors.first()));
        // A failed download leaves no final status text.
        QVERIFY(f.Form->StatusText().isEmpty());
        f.CheckIdleAndClosed();

        // The program goes on with the next transmitter.
        TSimulatorProcess replacement;
        // Re-points the port at a fresh simulator; the error count staying at 1 shows the second
        // download added no error.
        f.UseSimulator(replacement);
        f.Form->Command(ciLoadFromTransmitter)->trigger();
        QVERIFY(f.WaitIdle());
        QCOMPARE(f.Dialogs.Errors.size(), 1);
        QCOMPARE(f.Form->StatusText(), QStringLiteral("<color>red</color>") + MainForm_FinalLoadStr);
        f.CheckIdleAndClosed();
    }

    void portThatCannotBeOpenedSaysWhy()
    {
        TFixture f;
        // A device path that does not exist, so opening the port fails.
        const QString missing = QStringLiteral("/dev/ttyUSB_velmor_missing");
        Configuration->ComPort->SetValue(missing);
        f.Form->Command(ciLoadFromTransmitter)->trigger();
        // Checked without waiting: the failed open leaves the window idle by the time trigger
        // returns.
        QVERIFY(f.Idle());
        QCOMPARE(f.Dialogs.Errors.size(), 1);
        // The port's name, then on a line of its own what the technician can
        // do about it.
        const QStringList lines = f.Dialogs.Errors.first().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.first(), FormatText(MainForm_CantOpenComStr, {missing}));
        QVERIFY2(lines.last().contains(missing), qPrintable(lines.last()));
        f.CheckIdleAndClosed();
    }

    void pollingSurvivesFaults_data()
    {
        // Each fault is a simulator command; suppressed sets SuppressInDataAcquisition before
        // polling starts.
        QTest::addColumn<QByteArray>("fault");
        QTest::addColumn<bool>("suppressed");
        QTest::newRow("one request missed: sent again") << QByteArray("silent 1") << false;
        QTest::newRow("noise before answers") << QByteArray("garbage 3") << false;
        QTest::newRow("a whole reading missed, suppressed") << QByteArray("silent 3") << true;
        QTest::newRow("three whole readings missed, suppressed") << QByteArray("silent 9") << true;
    }

    // Polling goes on through the fault with unsaved changes in the
    // configuration: the configuration is read once, when polling starts
    // without a reading, so nothing is asked in between.
    void pollingSurvivesFaults()
    {
        QFETCH(QByteArray, fault);
        QFETCH(bool, suppressed);
        TFixture f;
        if (suppressed)
            Configuration->SuppressInDataAcquisition->SetYes();
        const QString pv = QStringLiteral("p.v");

        f.Form->Command(ciPV)->trigger();
        // Waits for three process-value requests, so polling has certainly begun.
        QVERIFY(f.WaitForMore(pv, 3));
        // Started without a reading: the configuration came right before it.
        const QStringList started = WithoutRepeats(f.Simulator.Requests());
        // With n load lines and the first "p.v" at index k in the collapsed requests, the slice
        // from k minus n up to k must be the load lines.
        QCOMPARE(started.mid(started.indexOf(pv) - LoadLines().size(), LoadLines().size()), LoadLines());
        // The user edits the configuration and wants to be asked before a
        // read overwrites it.
        Configuration->SuppressTransmitterLoadChangeConfirmation->ClearValue();
        Configuration->Gradient->SetNumber(7);
        // The fault is injected only after the edit, so polling meets it with unsaved changes
        // pending.
        QCOMPARE(f.Simulator.Command(fault), QByteArray("ok"));
        // Twelve more readings must be requested while the fault lasts and after it.
        QVERIFY(f.WaitForMore(pv, 12));
        QVERIFY(f.Form->Command(ciPV)->isChecked());
        QVERIFY2(f.Dialogs.Errors.isEmpty(), qPrintable(f.Dialogs.Errors.join(u'\n')));
        QVERIFY2(f.Dialogs.Questions.isEmpty(), qPrintable(f.Dialogs.Questions.join(u'\n')));
        // No second configuration read: after the first reading only readings.
        const QStringList polled = f.Simulator.Requests();
        // After the first reading, the first load line never appears again.
        QVERIFY(!polled.mid(polled.indexOf(pv)).contains(LoadLines().first()));
        // Readings come back after the fault.
        QVERIFY(Configuration->ProcessValue->IsSetValue());
        // The edit is still marked as changed, so no read overwrote the configuration.
        QVERIFY(Configuration->Modified());

        // Triggering the checked action again stops polling.
        f.Form->Command(ciPV)->trigger();
        QVERIFY(f.WaitIdle());
        QVERIFY(f.Dialogs.Errors.isEmpty());
        f.CheckIdleAndClosed();
    }
};

// Generates main for this test class; the moc include is needed because the Q_OBJECT class is
// declared in this source file.
QTEST_MAIN(TestBatchCommunicationSim)
#include "tst_batchcommunication_sim.moc"
