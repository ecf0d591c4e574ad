// The main window's transmitter commands over an in-memory line with a
// simulated transmitter behind it: the order in which pending commands run,
// chaining and polling, the status texts, the questions and error boxes, and
// the calibration.

#include "shell/BatchCommunicationProcess.h"
#include "shell/BatchTestSupport.h"
#include "serial/FakeSerialLine.h"
#include "support/QueryLines.h"
#include "serial/FrameExchanger.h"
#include "serial/LineDiagnosis.h"
#include "velmor-sim/SimulatedTransmitter.h"
#include "model/TextTools.h"

#include <QAction>
#include <QProgressBar>
#include <QtTest>

#include <functional>

namespace {

// Status texts carry a colour tag before the text. The tests expect navy while a step runs and red
// for the final text of a chain, so a status is compared as tag plus catalogue text.
const QString Navy = QStringLiteral("<color>navy</color>");
const QString Red = QStringLiteral("<color>red</color>");

// A transmitter behind the fake line. Records every request line (the echo
// probe aside) with the status text and the progress bar's visibility at the
// moment it was written.
struct TFakeTransmitter {
    // The in-memory line the main window talks over once TFixture has handed it in with
    // SetComPort.
    TFakeSerialLine Line;
    // Supplies the answer to each request unless the test silences or overrides it.
    SimulatedTransmitter Device;
    // Requests, Statuses and ProgressShown grow together, one entry per recorded write, so index i
    // in each of them describes the same request.
    QStringList Requests;
    QStringList Statuses;
    QList<bool> ProgressShown;
    // Writes still to be left unanswered.
    int SilentWrites = 0;
    // Answers every request with this instead, when set.
    QByteArray ForcedAnswer;
    // Runs after a request has been recorded, before it is answered.
    std::function<void(const QString &ARequest)> OnRequest;

    explicit TFakeTransmitter(TMainForm *AForm)
    {
        // Runs for every byte block the main window writes, the hardware echo probe included, and
        // answers it synchronously through Feed.
        Line.OnWrite = [this, AForm](const QByteArray &ABytes) {
            // Drops the last two bytes of the write, its line end, so requests compare as bare
            // text such as "p.v" or "manual no".
            const QByteArray request = ABytes.chopped(2);
            // The probe is never recorded, which lets tests compare Requests with exact lists of
            // configuration lines.
            if (ABytes != QByteArray(HardwareEchoProbe)) {
                Requests << QString::fromLatin1(request);
                // Sampled at the moment of writing, so each entry shows what the window displayed
                // while that request was on the line.
                Statuses << AForm->StatusText();
                ProgressShown << !AForm->ProgressBar()->isHidden();
                // Called before the answer is produced, so a test can trigger commands, set
                // SilentWrites or change the device's state and have it take effect on this very
                // write.
                if (OnRequest)
                    OnRequest(Requests.last());
            }
            // Counts down on every write, the probe included. A silenced write gets no answer at
            // all, so the main window's time-out decides what happens next.
            if (SilentWrites > 0) {
                --SilentWrites;
                return;
            }
            // The probe is always answered by the device, even with ForcedAnswer set, so a forced
            // answer reaches only real requests and the line check before them still succeeds.
            const bool probe = ABytes == QByteArray(HardwareEchoProbe);
            // Every answer goes back with the line end the requests arrive with.
            Line.Feed((ForcedAnswer.isEmpty() || probe ? Device.Answer(request) : ForcedAnswer) + "\r\n");
        };
    }

    // Counts exact matches only, so "manual yes" and "mc 25" are counted apart.
    int Count(const QString &ARequest) const { return int(Requests.count(ARequest)); }
};

// The base is built first, so Form already exists when Transmitter is initialised with it.
struct TFixture : TMainWindowFixture {
    TFakeTransmitter Transmitter{Form};

    TFixture()
    {
        // From here on the main window opens, writes to and closes the fake line instead of a
        // serial port.
        Form->SetComPort(&Transmitter.Line);
        // COM1 is the name the expected error texts use. The modified flag is cleared after the
        // port is set, so each test starts with no unsaved changes, on which the questions about a
        // read depend.
        Configuration->ComPort->SetValue(QStringLiteral("COM1"));
        Configuration->SetModified(false);
        // Time-outs in milliseconds keep the failing cases quick.
        Form->Timer1()->setInterval(40);
    }
    // Transmitter, and its line, is destroyed before the base deletes Form, so a live window is
    // detached from the line first. A test that deletes the window itself sets Form to null, and
    // then nothing is left to detach.
    ~TFixture()
    {
        if (Form)
            Form->SetComPort(nullptr);
    }

    // Waits for the chain to end.
    bool WaitIdle()
    {
        // Gives up after 20 seconds and returns false, so a chain that never ends fails the test
        // instead of hanging it.
        return QTest::qWaitFor([this] { return Idle(); }, 20000);
    }
};

} // namespace

class TestBatchCommunication : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Load Transmitter Defaults writes "error 0" and then reads the whole configuration back
    // within one chain.
    void defaultsWriteThenReadBack()
    {
        TFixture f;
        f.Form->Command(ciLoadTransmitterDefaults)->trigger();
        QVERIFY(f.WaitIdle());

        const QStringList load = LoadLines();
        QCOMPARE(f.Transmitter.Requests, QStringList{QStringLiteral("error 0")} + load);
        // Each step shows its own text while it runs; the bar only while the
        // configuration is read.
        QCOMPARE(f.Transmitter.Statuses.first(), Navy + MainForm_DefaultsStr);
        // The bar stays hidden while the defaults are written; only the read-back that follows
        // shows it, hence the loop from index 1.
        QCOMPARE(f.Transmitter.ProgressShown.first(), false);
        for (qsizetype i = 1; i < f.Transmitter.Requests.size(); ++i) {
            QCOMPARE(f.Transmitter.Statuses[i], Navy + MainForm_LoadStr);
            QCOMPARE(f.Transmitter.ProgressShown[i], true);
        }
        // After the chain the final text stands in red, the bar is hidden again, the line is
        // closed and no command keeps its check mark.
        QCOMPARE(f.Form->StatusText(), Red + MainForm_FinalLoadStr);
        QVERIFY(f.Form->ProgressBar()->isHidden());
        QVERIFY(!f.Transmitter.Line.Connected());
        QVERIFY(!f.AnyCommunicationActionChecked());
        QVERIFY(f.Dialogs.Errors.isEmpty());
        // The read-back brought the transmitter's error state, and 0 stands for no error.
        QCOMPARE(Configuration->ErrorState->Number(), 0.0);
    }

    // Runs before any _data function, so texts taken into data rows come out in English, the
    // language the fixture selects as well.
    void initTestCase() { SelectLanguage(QStringLiteral("english")); }

    void finalTextOfEachCommand_data()
    {
        // LoadLines and QueryLines are built from the configuration, so one lives for as long as
        // the rows are being made.
        TConfigurationModule module;
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("finalText");
        QTest::addColumn<QString>("firstRequest");
        // Each row names the action by its object name and gives the final text and the first
        // request that command must write.
        QTest::newRow("download") << "LoadFromTransmitterAction" << MainForm_FinalLoadStr << LoadLines().first();
        QTest::newRow("upload") << "SaveToTransmitterAction" << MainForm_FinalSaveStr
                                << QueryLines(&TConfiguration::PrepareChangeTransmitterConfigurationQuery).first();
        // Automatic mode starts with "manual no" and setting the output starts with "manual yes".
        QTest::newRow("auto mode") << "AutoModeAction" << MainForm_FinalAutoModeStr << "manual no";
        QTest::newRow("output") << "OutputSetAction" << MainForm_FinalOutputSetStr << "manual yes";
    }

    void finalTextOfEachCommand()
    {
        QFETCH(QString, action);
        QFETCH(QString, finalText);
        QFETCH(QString, firstRequest);
        TFixture f;
        // Found by object name, which the rows carry instead of command ids.
        f.Form->findChild<QAction *>(action)->trigger();
        QVERIFY(f.WaitIdle());
        QVERIFY(f.Dialogs.Errors.isEmpty());
        // value(0) yields an empty string when nothing was written, so a command that never
        // reached the line fails the compare instead of indexing out of range.
        QCOMPARE(f.Transmitter.Requests.value(0), firstRequest);
        QCOMPARE(f.Form->StatusText(), Red + finalText);
        QVERIFY(!f.Transmitter.Line.Connected());
    }

    // An upload given during polling runs once, between two readings, and polling carries on after
    // it within the same chain.
    void writeDuringPollingRunsOnceBetweenReads()
    {
        TFixture f;
        int reads = 0;
        // The third reading triggers the upload; the sixth switches polling off while its own
        // request is still on the line.
        f.Transmitter.OnRequest = [&](const QString &ARequest) {
            if (ARequest != QLatin1String("p.v"))
                return;
            ++reads;
            if (reads == 3)
                f.Form->Command(ciSaveToTransmitter)->trigger();
            if (reads == 6)
                f.Form->Command(ciPV)->trigger(); // polling off; this read still finishes
            // Polling keeps its check mark through the upload and only loses it at the sixth
            // reading.
            QVERIFY(f.Form->Command(ciPV)->isChecked() || reads == 6);
        };
        // Counts changes of the port lock, which tell how often the port was opened.
        QSignalSpy portLock(f.Form, &TMainForm::ComPortLockChanged);
        f.Form->Command(ciPV)->trigger();
        QVERIFY(f.WaitIdle());
        // One opening of the port for the whole chain.
        QCOMPARE(portLock.size(), 2);
        QCOMPARE(portLock.first().first().toBool(), true);
        QCOMPARE(portLock.last().first().toBool(), false);

        const QStringList load = LoadLines();
        const QStringList change = QueryLines(&TConfiguration::PrepareChangeTransmitterConfigurationQuery);
        const QStringList pv(3, QStringLiteral("p.v"));
        // Polling started without a reading reads the configuration first. Then come readings 1 to
        // 3; the upload given at the third runs once that reading finishes, and readings 4 to 6
        // follow, with no seventh after polling was switched off.
        QCOMPARE(f.Transmitter.Requests, load + pv + change + pv);
        // Progress only for the configuration's reading and writing.
        for (qsizetype i = 0; i < f.Transmitter.Requests.size(); ++i)
            QCOMPARE(f.Transmitter.ProgressShown[i], f.Transmitter.Requests[i] != QLatin1String("p.v"));
        // Index load.size() is the first "p.v", the first write after the configuration read.
        QCOMPARE(f.Transmitter.Statuses[load.size()], Navy + MainForm_PVStr);
        // Switched off: no reading stands any more.
        QVERIFY(!Configuration->ProcessValue->IsSetValue());
        QCOMPARE(f.Form->StatusText(), Red + MainForm_FinalPVStr);
        QVERIFY(!f.Transmitter.Line.Connected());
        QVERIFY(f.Dialogs.Errors.isEmpty());
    }

    // While polling runs, the readings change the configuration but must not refresh an open
    // window at each of them.
    void pollingLeavesTheWindowsAlone()
    {
        TFixture f;
        // The main window owns this window once it exists, so the test never deletes it.
        auto *form = new TRecordingCalibrationForm;
        int reads = 0;
        qsizetype callsAtSecondRead = 0;
        f.Transmitter.OnRequest = [&](const QString &ARequest) {
            if (ARequest != QLatin1String("p.v"))
                return;
            // The count is taken at the second reading, after the configuration read and the first
            // reading; from there to the end no call may be added.
            if (++reads == 2)
                callsAtSecondRead = form->Calls.size();
            if (reads == 5)
                f.Form->Command(ciPV)->trigger();
        };
        f.Form->Command(ciPV)->trigger();
        QVERIFY(f.WaitIdle());
        // Readings change the configuration, but a window being edited is
        // not refreshed under the user's hands at every one of them.
        QCOMPARE(reads, 5);
        QCOMPARE(form->Calls.size(), callsAtSecondRead);
        // Once polling has ended, changes refresh the windows again.
        Configuration->Gradient->SetNumber(3);
        // A plain configuration change once polling has ended reaches the window again.
        QVERIFY(form->Calls.size() > callsAtSecondRead);
    }

    // A pending command triggered a second time loses its check mark and is withdrawn before it
    // ever runs.
    void withdrawnCommandDoesNotRun()
    {
        TFixture f;
        f.Transmitter.OnRequest = [&](const QString &ARequest) {
            if (ARequest == LoadLines().first()) {
                f.Form->Command(ciAutoMode)->trigger();
                // Triggered while the download runs, automatic mode is only queued; its check mark
                // shows that it is waiting.
                QVERIFY(f.Form->Command(ciAutoMode)->isChecked()); // pending
                f.Form->Command(ciAutoMode)->trigger();
                QVERIFY(!f.Form->Command(ciAutoMode)->isChecked()); // withdrawn
            }
        };
        f.Form->Command(ciLoadFromTransmitter)->trigger();
        QVERIFY(f.WaitIdle());
        // Only the download's lines went out; the withdrawn automatic mode wrote nothing.
        QCOMPARE(f.Transmitter.Requests, LoadLines());
    }

    // A command given while another runs waits for it and then runs in the same chain, and its
    // final text is the one left standing.
    void pendingCommandRunsAfterTheRunningOne()
    {
        TFixture f;
        f.Transmitter.OnRequest = [&](const QString &ARequest) {
            if (ARequest == LoadLines().first())
                f.Form->Command(ciAutoMode)->trigger();
        };
        f.Form->Command(ciLoadFromTransmitter)->trigger();
        QVERIFY(f.WaitIdle());
        QCOMPARE(f.Transmitter.Requests, LoadLines() + QStringList{QStringLiteral("manual no")});
        QCOMPARE(f.Form->StatusText(), Red + MainForm_FinalAutoModeStr);
    }

    // Each row gives the requests that go out before the question about unsaved changes cancels
    // the read.
    void unsavedChangesCancelledBeforeARead_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("requests");
        QTest::newRow("download") << "LoadFromTransmitterAction" << QStringList();
        // The defaults are written; reading them back is what was cancelled.
        QTest::newRow("defaults") << "LoadTransmitterDefaultsAction" << QStringList{QStringLiteral("error 0")};
        QTest::newRow("polling") << "PVAction" << QStringList();
    }

    void unsavedChangesCancelledBeforeARead()
    {
        QFETCH(QString, action);
        QFETCH(QStringList, requests);
        TFixture f;
        // Cleared so that the read stops to ask, and the gradient change below gives it unsaved
        // changes to ask about.
        Configuration->SuppressTransmitterLoadChangeConfirmation->ClearValue();
        Configuration->Gradient->SetNumber(7);
        QVERIFY(Configuration->Modified());
        // Cancel leaves the configuration as it was, still modified, and the line closed.
        f.Dialogs.Answers = {TShellDialogs::daCancel};

        f.Form->findChild<QAction *>(action)->trigger();
        QVERIFY(f.WaitIdle());
        QCOMPARE(f.Dialogs.Questions, QStringList{MainForm_ConfigurationModified});
        QCOMPARE(f.Transmitter.Requests, requests);
        QVERIFY(!f.Transmitter.Line.Connected());
        QVERIFY(!f.AnyCommunicationActionChecked());
        QVERIFY(f.Dialogs.Errors.isEmpty());
        QVERIFY(Configuration->Modified());
    }

    // Rows: command, answers to the failure question in turn, whether the question is suppressed,
    // whether the transmitter stays faulty, then the expected counts of questions, configuration
    // reads and defaults writes, and whether the chain ends repaired.
    void checksumQuestion_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QList<TShellDialogs::TAnswer>>("answers");
        QTest::addColumn<bool>("suppressed");
        // The factory settings do not repair the transmitter.
        QTest::addColumn<bool>("staysBad");
        QTest::addColumn<int>("questions");
        QTest::addColumn<int>("loads");
        QTest::addColumn<int>("defaults");
        QTest::addColumn<bool>("repaired");
        using D = TShellDialogs;
        const QString download = QStringLiteral("LoadFromTransmitterAction");
        QTest::newRow("yes: defaults, then the read again")
            << download << QList<D::TAnswer>{D::daYes} << false << false << 1 << 2 << 1 << true;
        // Each No reads again while the error state stays -1. With No, No, Cancel that gives three
        // questions and three reads, and no defaults are written.
        QTest::newRow("no: the read again while -1 stands")
            << download << QList<D::TAnswer>{D::daNo, D::daNo, D::daCancel} << false << false << 3 << 3 << 0 << false;
        QTest::newRow("cancel") << download << QList<D::TAnswer>{D::daCancel} << false << false << 1 << 1 << 0 << false;
        QTest::newRow("suppressed: defaults without asking")
            << download << QList<D::TAnswer>{} << true << false << 0 << 2 << 1 << true;
        // Cancel ends polling too, instead of asking again after every read.
        QTest::newRow("started from Actual Value")
            << QStringLiteral("PVAction") << QList<D::TAnswer>{D::daCancel} << false << false << 1 << 1 << 0 << false;
        // The defaults are written once; then the chain stops and says why.
        QTest::newRow("suppressed, the transmitter does not recover")
            << download << QList<D::TAnswer>{} << true << true << 0 << 2 << 1 << false;
        // One question only: after the single defaults write the chain stops with its error, so
        // the second Yes is never taken.
        QTest::newRow("yes, the transmitter does not recover")
            << download << QList<D::TAnswer>{D::daYes, D::daYes} << false << true << 1 << 2 << 1 << false;
    }

    void checksumQuestion()
    {
        QFETCH(QString, action);
        QFETCH(QList<TShellDialogs::TAnswer>, answers);
        QFETCH(bool, suppressed);
        QFETCH(bool, staysBad);
        QFETCH(int, questions);
        QFETCH(int, loads);
        QFETCH(int, defaults);
        QFETCH(bool, repaired);
        TFixture f;
        if (suppressed)
            Configuration->SuppressDefaultsConfirmation->SetYes();
        // The device now reports the checksum fault that the failure question is about.
        f.Transmitter.Device.SetChecksumError(true);
        if (staysBad)
            f.Transmitter.OnRequest = [&f](const QString &ARequest) {
                if (ARequest != QLatin1String("error 0"))
                    f.Transmitter.Device.SetChecksumError(true);
            };
        f.Dialogs.Answers = answers;

        f.Form->findChild<QAction *>(action)->trigger();
        QVERIFY(f.WaitIdle());
        QCOMPARE(f.Dialogs.Questions, QStringList(questions, MainForm_Fail));
        QCOMPARE(f.Transmitter.Count(LoadLines().first()), loads);
        QCOMPARE(f.Transmitter.Count(QStringLiteral("error 0")), defaults);
        // No reading goes out in any row, not even when polling started the chain.
        QVERIFY(!f.Transmitter.Requests.contains(QStringLiteral("p.v")));
        // A repaired transmitter ends with the load's final text and error state 0; otherwise the
        // failure text stands and the state stays -1.
        QCOMPARE(f.Form->StatusText(), Red + (repaired ? MainForm_FinalLoadStr : MainForm_FinalFailStr));
        QCOMPARE(Configuration->ErrorState->Number(), repaired ? 0.0 : -1.0);
        QCOMPARE(f.Dialogs.Errors, staysBad ? QStringList{MainForm_DefaultsDidNotHelpStr} : QStringList());
        QVERIFY(!f.Transmitter.Line.Connected());
        QVERIFY(!f.AnyCommunicationActionChecked());
    }

    void commandDuringAPreparationQuestion_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("downloads");
        QTest::newRow("no: the download, then the upload") << int(TShellDialogs::daNo) << true;
        QTest::newRow("cancel: neither") << int(TShellDialogs::daCancel) << false;
    }

    // Upload given while Download asks about unsaved changes: the answer
    // belongs to the download, the upload waits its turn (or goes with the
    // cancelled chain, its check mark cleared).
    void commandDuringAPreparationQuestion()
    {
        // The answer is kept as an int in the rows and cast back to TAnswer when the script is
        // given it.
        QFETCH(int, answer);
        QFETCH(bool, downloads);
        TFixture f;
        Configuration->SuppressTransmitterLoadChangeConfirmation->ClearValue();
        Configuration->Gradient->SetNumber(7);
        f.Dialogs.Answers = {TShellDialogs::TAnswer(answer)};
        // Clears itself first, so it acts at the first question only; it gives the upload while
        // the download's question is still open.
        f.Dialogs.WhileAsking = [&f] {
            f.Dialogs.WhileAsking = nullptr;
            f.Form->Command(ciSaveToTransmitter)->trigger();
            QVERIFY(f.Form->Command(ciSaveToTransmitter)->isChecked());
        };

        f.Form->Command(ciLoadFromTransmitter)->trigger();
        QVERIFY(f.WaitIdle());
        QCOMPARE(f.Dialogs.Questions, QStringList{MainForm_ConfigurationModified});
        const QStringList change = QueryLines(&TConfiguration::PrepareChangeTransmitterConfigurationQuery);
        // With No the download runs and the upload follows it; with Cancel the queued upload is
        // dropped along with the cancelled chain and nothing is written.
        QCOMPARE(f.Transmitter.Requests, downloads ? LoadLines() + change : QStringList());
        QVERIFY(!f.AnyCommunicationActionChecked());
        QVERIFY(f.Dialogs.Errors.isEmpty());
    }

    // Rows: the command given by a click, or by setting the check mark directly as assistive
    // technology would.
    void toggledCommandsRunOnce_data()
    {
        QTest::addColumn<bool>("toggled");
        QTest::newRow("clicked") << false;
        QTest::newRow("toggled (assistive technology)") << true;
    }

    // However the check mark turns, the command runs, once, and nothing is
    // left pending to run with the next unrelated command.
    void toggledCommandsRunOnce()
    {
        QFETCH(bool, toggled);
        TFixture f;
        // setChecked only changes the check mark, without trigger, so the command must start from
        // that change alone.
        const auto give = [toggled](QAction *AnAction) {
            if (toggled)
                AnAction->setChecked(true);
            else
                AnAction->trigger();
        };
        give(f.Form->Command(ciSaveToTransmitter));
        QVERIFY(f.WaitIdle());
        const QStringList change = QueryLines(&TConfiguration::PrepareChangeTransmitterConfigurationQuery);
        // The upload ran exactly once.
        QCOMPARE(f.Transmitter.Requests, change);

        f.Transmitter.Requests.clear();
        f.Form->Command(ciLoadFromTransmitter)->trigger();
        QVERIFY(f.WaitIdle());
        // The download that follows writes only its own lines: nothing from the earlier command
        // was left pending to run along with it.
        QCOMPARE(f.Transmitter.Requests, LoadLines());

        // Manual mode: the window's state follows, and the output is set.
        auto *form = new TRecordingCalibrationForm(fsNormal);
        // Lets the main window take up the state of the window just created.
        f.Form->OutputConfigurationFormStateChange();
        f.Transmitter.Requests.clear();
        give(f.Form->Command(ciOutputBurstMode));
        // The window changes state at once, before the chain has written anything.
        QCOMPARE(form->State(), fsBurst);
        QVERIFY(f.WaitIdle());
        QCOMPARE(f.Transmitter.Count(QStringLiteral("manual yes")), 1);
        QVERIFY(f.Dialogs.Errors.isEmpty());
    }

    // Polling shows its readings in the monitor window; without that window it does not run.
    void pollingNeedsTheMonitorWindow()
    {
        TFixture f;
        // Actual Value opens the monitor window and polls; closing the window
        // ends polling.
        f.Transmitter.OnRequest = [&f](const QString &ARequest) {
            // Closing the window at the second reading ends polling; the read already written
            // still finishes.
            if (ARequest == QLatin1String("p.v") && f.Transmitter.Count(ARequest) == 2)
                f.Form->MonitorForm()->close();
        };
        f.Form->Command(ciPV)->trigger();
        // The trigger opens the window synchronously, before any request has been answered.
        QVERIFY(f.Form->MonitorForm());
        QVERIFY(f.WaitIdle());
        QVERIFY(!f.Form->MonitorForm());
        QVERIFY(!f.Form->Command(ciPV)->isChecked());
        QCOMPARE(f.Transmitter.Requests, LoadLines() + QStringList(2, QStringLiteral("p.v")));

        // Without a monitor window to show the readings nothing polls.
        f.Form->SetChildFormFactory(cfMonitor, nullptr);
        f.Transmitter.Requests.clear();
        f.Form->Command(ciPV)->trigger();
        QVERIFY(f.Idle());
        QVERIFY(!f.Form->Command(ciPV)->isChecked());
        QVERIFY(f.Transmitter.Requests.isEmpty());
    }

    // Taken as written, but the transmitter flags a filter setting outside
    // its working range: the final text says so instead of "success".
    void uploadWithTransmitterError()
    {
        // The transmitter accepts 150 but reports error state 1 for it, so the chain finishes
        // without an error box.
        TFixture f;
        Configuration->Gradient->SetNumber(150);
        f.Form->Command(ciSaveToTransmitter)->trigger();
        QVERIFY(f.WaitIdle());
        QVERIFY(f.Dialogs.Errors.isEmpty());
        QCOMPARE(Configuration->ErrorState->Number(), 1.0);
        // The final text gives the error code and its meaning; 964 makes sure that meaning is not
        // empty.
        QCOMPARE(f.Form->StatusText(),
                 Red + FormatText(MainForm_TransmitterErrorStr,
                                  {QStringLiteral("1"), Configuration->ErrorState->Meaning()}));
        QVERIFY(!Configuration->ErrorState->Meaning().isEmpty());
    }

    void uploadCutOff_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << QStringLiteral("english");
        QTest::newRow("Bulgarian") << QStringLiteral("bulgarian");
    }

    // The line ends after six settings were confirmed: the message names
    // them and warns of a mixed configuration, in the selected language.
    void uploadCutOff()
    {
        // Runs once per language; the fixture selects English, so the language is changed
        // afterwards and the main window's texts are renewed to match.
        QFETCH(QString, language);
        TFixture f;
        SelectLanguage(language);
        f.Form->UpdateResources();
        // Builds the same query the upload sends and takes the names of its first six parameters,
        // the ones confirmed before the line goes.
        TQuery query;
        Configuration->PrepareChangeTransmitterConfigurationQuery(query);
        QStringList confirmed;
        for (qsizetype i = 0; i < 6; ++i)
            confirmed << query.at(i).Parameter->Name();
        f.Transmitter.OnRequest = [&f](const QString &) {
            // At the seventh request the write goes unanswered and the line is lost on the next
            // turn of the event loop, so requests 1 to 6 are confirmed and the seventh is cut off.
            if (f.Transmitter.Requests.size() == 7) {
                f.Transmitter.SilentWrites = 1;
                QTimer::singleShot(0, &f.Transmitter.Line, [&f] { f.Transmitter.Line.Lose(); });
            }
        };
        f.Form->Command(ciSaveToTransmitter)->trigger();
        QVERIFY(f.WaitIdle());
        QCOMPARE(f.Dialogs.Errors.size(), 1);
        const QString error = f.Dialogs.Errors.first();
        // The port's text leads the message; the list of confirmed settings ends it, formatted in
        // the selected language.
        QVERIFY2(error.startsWith(QStringLiteral("The serial port COM1 is no longer available.")), qPrintable(error));
        QVERIFY2(error.endsWith(FormatText(Transmitter_WriteCutOffStr, {confirmed.join(QStringLiteral(", "))})),
                 qPrintable(error));
        // English again for the tests that follow.
        SelectLanguage(QStringLiteral("english"));
    }

    // Rows: the answer to the question about leaving the output in manual mode, whether the window
    // closes, and whether "manual no" goes out first.
    void outputLeftInManualMode_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("backToAuto");
        QTest::newRow("yes: automatic mode, then quit") << int(TShellDialogs::daYes) << true << true;
        QTest::newRow("no: quit as it is") << int(TShellDialogs::daNo) << true << false;
        QTest::newRow("cancel: stay") << int(TShellDialogs::daCancel) << false << false;
    }

    void outputLeftInManualMode()
    {
        QFETCH(int, answer);
        QFETCH(bool, closes);
        QFETCH(bool, backToAuto);
        TFixture f;
        auto *panel = f.Form->findChild<QWidget *>(QStringLiteral("OutputModePanel"));
        QVERIFY(panel);
        f.Form->show();
        // The output-mode panel shows only while the output is under manual control.
        QVERIFY(!panel->isVisible());
        f.Form->Command(ciOutputSet)->trigger();
        QVERIFY(f.WaitIdle());
        QVERIFY(f.Form->OutputManual());
        QVERIFY(panel->isVisible());

        // Cleared so that closing asks only about the output's manual mode; the second answer
        // serves any further question asked while closing.
        Configuration->SetModified(false);
        f.Transmitter.Requests.clear();
        f.Dialogs.Answers = {TShellDialogs::TAnswer(answer), TShellDialogs::daNo};
        f.Form->close();
        QVERIFY(f.WaitIdle());
        // Closing may finish only after the "manual no" chain, so the check is retried until the
        // visibility settles.
        QTRY_COMPARE(f.Form->isVisible(), !closes);
        QCOMPARE(f.Dialogs.Questions.value(0), MainForm_ReturnToAutoModeStr);
        QCOMPARE(f.Transmitter.Requests, backToAuto ? QStringList{QStringLiteral("manual no")} : QStringList());
        QCOMPARE(f.Form->OutputManual(), !backToAuto);
        // isVisibleTo answers for the panel even when the main window itself has been hidden by
        // closing.
        QCOMPARE(panel->isVisibleTo(f.Form), !backToAuto);
    }


    // Rows: a transmitter that never answers, or one that answers every request with an invalid
    // value.
    void failedQueryShowsWhy_data()
    {
        QTest::addColumn<bool>("silent");
        QTest::newRow("no answer: the program's own text") << true;
        QTest::newRow("refused: the configuration's reason") << false;
    }

    void failedQueryShowsWhy()
    {
        QFETCH(bool, silent);
        TFixture f;
        // 1000 silent writes outlast every retry, so each request runs into the time-out.
        if (silent)
            f.Transmitter.SilentWrites = 1000;
        else
            f.Transmitter.ForcedAnswer = SimulatedTransmitter::InvalidValue;
        f.Form->Command(ciAutoMode)->trigger();
        // The reading queued behind the failing command is dropped together with it, so no "p.v"
        // goes out.
        f.Form->Command(ciPV)->trigger(); // pending behind the failing command, dropped with it
        QVERIFY(f.WaitIdle());

        QCOMPARE(f.Dialogs.Errors.size(), 1);
        // One error box, offering Cancel only, and the status text is cleared after it.
        QCOMPARE(f.Dialogs.ErrorButtons, QList{TShellDialogs::ebCancel});
        // The box's own text first, then what the line showed, naming the request.
        const QString &error = f.Dialogs.Errors.first();
        if (silent) {
            // Silence: the program's break text, a blank line, the line diagnosis naming the
            // request that got no answer, and at the end the advice about finding the transmitter.
            QVERIFY2(error.startsWith(MainForm_Break + QStringLiteral("\r\n\r\n")), qPrintable(error));
            QVERIFY2(error.contains(LineDiagnosisText(TLineShowed::NoAnswer, QStringLiteral("manual no"))),
                     qPrintable(error));
            QVERIFY2(error.endsWith(FindTransmitter_TryFindStr), qPrintable(error));
        } else {
            // Refusal: the text names the setting and the request that was refused.
            QVERIFY2(error.contains(Configuration->ManualMode->Name()), qPrintable(error));
            QVERIFY2(error.contains(QStringLiteral("to \"manual no\"")), qPrintable(error));
            // Three whole runs before giving up.
            QCOMPARE(f.Transmitter.Count(QStringLiteral("manual no")), 3);
        }
        QVERIFY(f.Form->StatusText().isEmpty());
        QVERIFY(!f.Transmitter.Line.Connected());
        QVERIFY(!f.AnyCommunicationActionChecked());
        QVERIFY(!f.Transmitter.Requests.contains(QStringLiteral("p.v")));
    }

    // Suppressed failures while the configuration holds unsaved changes:
    // polling goes on through several unanswered readings without reading
    // the configuration again, so nothing is asked and no error ends it.
    void failedReadsKeepPollingWhenSuppressed()
    {
        // With acquisition failures suppressed, unanswered readings neither stop polling nor raise
        // a box, and the configuration is not read again under the unsaved changes.
        TFixture f;
        Configuration->SuppressInDataAcquisition->SetYes();
        // A reading is sent three times before it counts as failed.
        constexpr int SendsPerReading = 3;
        int sends = 0;
        QList<bool> valueBefore;
        f.Transmitter.OnRequest = [&](const QString &ARequest) {
            if (ARequest != QLatin1String("p.v"))
                return;
            valueBefore << Configuration->ProcessValue->IsSetValue();
            ++sends;
            if (sends == 2) {
                // The user edits the configuration while polling runs and
                // wants to be asked before a read overwrites it.
                Configuration->SuppressTransmitterLoadChangeConfirmation->ClearValue();
                Configuration->Gradient->SetNumber(7);
            }
            // Then the transmitter falls silent for three whole readings.
            if (sends >= 2 && sends < 2 + 3 * SendsPerReading)
                f.Transmitter.SilentWrites = 1;
            // The fourteenth send switches polling off, so exactly 14 readings are sent.
            if (sends == 14)
                f.Form->Command(ciPV)->trigger();
        };
        // Started without a reading: the configuration comes first.
        QVERIFY(!Configuration->ProcessValue->IsSetValue());
        f.Form->Command(ciPV)->trigger();
        QVERIFY(f.WaitIdle());

        QVERIFY2(f.Dialogs.Errors.isEmpty(), qPrintable(f.Dialogs.Errors.join(u'\n')));
        QVERIFY2(f.Dialogs.Questions.isEmpty(), qPrintable(f.Dialogs.Questions.join(u'\n')));
        QCOMPARE(f.Transmitter.Requests, LoadLines() + QStringList(14, QStringLiteral("p.v")));
        // The first failed reading cleared the value; the first one answered
        // after the silence brought it back.
        const QList<bool> sentWithValue = QList<bool>{false} + QList<bool>(SendsPerReading, true) +
                                          QList<bool>(2 * SendsPerReading + 1, false) + QList<bool>(3, true);
        QCOMPARE(valueBefore, sentWithValue);
        // Still modified: no configuration read overwrote the edit.
        QVERIFY(Configuration->Modified());
        QVERIFY(!f.Transmitter.Line.Connected());

        // Polling started anew without a reading reads the configuration
        // first again, and so asks about the unsaved changes.
        f.Transmitter.Requests.clear();
        f.Transmitter.OnRequest = [&](const QString &ARequest) {
            if (ARequest == QLatin1String("p.v") && f.Transmitter.Count(ARequest) == 2)
                f.Form->Command(ciPV)->trigger();
        };
        // No lets the read go ahead over the unsaved changes, so the configuration lines go out
        // before the two readings.
        f.Dialogs.Answers = {TShellDialogs::daNo};
        f.Form->Command(ciPV)->trigger();
        QVERIFY(f.WaitIdle());
        QCOMPARE(f.Dialogs.Questions, QStringList{MainForm_ConfigurationModified});
        QCOMPARE(f.Transmitter.Requests, LoadLines() + QStringList(2, QStringLiteral("p.v")));
        QVERIFY(f.Dialogs.Errors.isEmpty());
    }

    // A lost line is not one of the suppressed failures: polling ends with the port's error even
    // with suppression on.
    void lostLineEndsPollingEvenWhenSuppressed()
    {
        TFixture f;
        Configuration->SuppressInDataAcquisition->SetYes();
        int reads = 0;
        f.Transmitter.OnRequest = [&](const QString &ARequest) {
            // The adapter is pulled while the third reading waits for its
            // answer.
            if (ARequest == QLatin1String("p.v") && ++reads == 3) {
                f.Transmitter.SilentWrites = 1;
                QTimer::singleShot(0, &f.Transmitter.Line, [&f] { f.Transmitter.Line.Lose(); });
            }
        };
        f.Form->Command(ciPV)->trigger();
        QVERIFY(f.WaitIdle());

        QCOMPARE(f.Dialogs.Errors, QStringList{QStringLiteral("The serial port COM1 is no longer available.")});
        QCOMPARE(reads, 3);
        QVERIFY(!f.Form->Command(ciPV)->isChecked());
        QVERIFY(!f.Transmitter.Line.Connected());
        // The port is released, so the next command can open it again.
        QVERIFY(!f.Form->ComPortLocked());
        // Usable again once the line is back.
        f.Transmitter.Requests.clear();
        f.Form->Command(ciAutoMode)->trigger();
        QVERIFY(f.WaitIdle());
        QCOMPARE(f.Transmitter.Requests, QStringList{QStringLiteral("manual no")});
        // The later run added no error box.
        QCOMPARE(f.Dialogs.Errors.size(), 1);
    }

    // Deleting the main window during polling closes the port and stops all writing.
    void closingTheProgramWhilePollingClosesThePort()
    {
        TFixture f;
        f.Transmitter.OnRequest = [&](const QString &ARequest) {
            // The window is deleted from a zero timer, outside the write callback, and Form is set
            // to null so that the fixture does not touch it again.
            if (ARequest == QLatin1String("p.v") && f.Transmitter.Count(ARequest) == 2)
                QTimer::singleShot(0, [&f] {
                    delete f.Form;
                    f.Form = nullptr;
                });
        };
        f.Form->Command(ciPV)->trigger();
        QVERIFY(QTest::qWaitFor([&] { return !f.Form; }, 20000));
        QVERIFY(!f.Transmitter.Line.Connected());
        const qsizetype written = f.Transmitter.Requests.size();
        // 100 ms is more than twice the 40 ms time-out, long enough for any leftover timer to have
        // written.
        QTest::qWait(100);
        QCOMPARE(f.Transmitter.Requests.size(), written);
    }

    // A port that fails to open ends the command at once: one error box, no request, no check mark
    // left.
    void portThatCannotOpenLeavesNothingPending()
    {
        TFixture f;
        f.Transmitter.Line.OpenFailure = QStringLiteral("The serial port COM1 is in use by another program.");
        f.Form->Command(ciPV)->trigger();
        QVERIFY(f.Idle());
        QCOMPARE(f.Dialogs.Errors.size(), 1);
        // The box gives the port's name and the reason from the line, separated by a blank line.
        QCOMPARE(f.Dialogs.Errors.first(),
                 QStringLiteral("COM1 cannot be opened\r\n\r\nThe serial port COM1 is in use by another program."));
        QVERIFY(!f.AnyCommunicationActionChecked());
        QVERIFY(f.Transmitter.Requests.isEmpty());
    }

    // The error column holds a catalogue name; the test looks the text up, so it follows the
    // selected language.
    void calibrationNeedsTwoDifferentReadings_data()
    {
        QTest::addColumn<QVariant>("readLow");
        QTest::addColumn<QVariant>("readHigh");
        QTest::addColumn<QString>("error");
        QTest::newRow("no low reading") << QVariant() << QVariant(19.9) << "MainForm_NotReadValueLow";
        QTest::newRow("no high reading") << QVariant(3.9) << QVariant() << "MainForm_NotReadValueHigh";
        QTest::newRow("low above high") << QVariant(19.9) << QVariant(3.9) << "MainForm_LowHighStr";
        QTest::newRow("equal") << QVariant(12.0) << QVariant(12.0) << "MainForm_EqualReadValuesStr";
    }

    // Through the command: the codes are read, nothing is written, the
    // error is shown and the chain ends.
    void calibrationNeedsTwoDifferentReadings()
    {
        QFETCH(QVariant, readLow);
        QFETCH(QVariant, readHigh);
        QFETCH(QString, error);
        TFixture f;
        // An invalid variant stands for "not measured" and becomes nullopt, so that end's reading
        // is never set.
        const auto reading = [](const QVariant &AValue) {
            return AValue.isValid() ? std::optional<double>(AValue.toDouble()) : std::nullopt;
        };
        f.OpenCalibrationWindow(reading(readLow), reading(readHigh));
        f.Dialogs.Answers = {TShellDialogs::daOk};

        f.Form->Command(ciOutputCalibrate)->trigger();
        QVERIFY(f.WaitIdle());
        const QString expected = CatalogueText(error);
        // An empty text means the catalogue has no entry of that name; the check stops such a row
        // from passing on an empty compare.
        QVERIFY(!expected.isEmpty());
        QCOMPARE(f.Dialogs.Errors, QStringList{expected});
        // The current codes are read ("min", "max") before the readings are checked; nothing is
        // written, and the read low code stays 800.
        QCOMPARE(f.Transmitter.Requests, (QStringList{QStringLiteral("min"), QStringLiteral("max")}));
        QCOMPARE(Configuration->AnalogOutputMin->Number(), 800.0);
        QVERIFY(!f.Transmitter.Line.Connected());
        QVERIFY(!f.AnyCommunicationActionChecked());
    }

    // Readings of 4.5 and 19.5 for a range of 4 to 20. The expected codes follow a straight line
    // through the two readings: with codes 800 and 4000 that is 3200 / 15 = 213.3 codes per unit,
    // so 4 gives 693 and 20 about 4107, which is sent as 4095 and reported with the
    // cannot-calibrate text.
    void calibrationClampsAndTells()
    {
        TFixture f;
        TRecordingCalibrationForm *form = f.OpenCalibrationWindow(4.5, 19.5);
        Configuration->AnalogOutputLow->SetNumber(4);
        Configuration->AnalogOutputHigh->SetNumber(20);
        f.Dialogs.Answers = {TShellDialogs::daOk};

        f.Form->Command(ciOutputCalibrate)->trigger();
        QVERIFY(f.WaitIdle());
        QCOMPARE(f.Dialogs.Questions.size(), 1);
        QVERIFY(f.Dialogs.Questions.first().startsWith(MainForm_CalibrateConfirmation));
        QCOMPARE(f.Dialogs.Informations, QStringList{MainForm_CannotCalibrateStr});
        QVERIFY(f.Dialogs.Errors.isEmpty());
        QCOMPARE(f.Transmitter.Requests, (QStringList{QStringLiteral("min"), QStringLiteral("max"),
                                                      QStringLiteral("min 693"), QStringLiteral("max 4095")}));
        QCOMPARE(f.Form->StatusText(), Red + MainForm_FinalOutputCalibrateStr);
        // The main window refreshes every window on its own when the
        // configuration changes; what the operations ask comes in this order.
        QStringList calls = form->Calls;
        // std::unique merges runs of equal calls, such as repeated UpdateContent from the main
        // window's own refreshes, so only the order of distinct requests is compared.
        calls.erase(std::unique(calls.begin(), calls.end()), calls.end());
        QCOMPARE(calls, (QStringList{QStringLiteral("UpdateReadEdits(false)"), QStringLiteral("UpdateContent"),
                                     QStringLiteral("Grab"), QStringLiteral("UpdateContent"),
                                     QStringLiteral("ClearReadEdits"), QStringLiteral("UpdateReadEdits(true)"),
                                     QStringLiteral("UpdateContent")}));
    }

    // In the "not asked" row the Cancel answer is never taken: with the question suppressed, the
    // calibration runs.
    void calibrationConfirmation_data()
    {
        QTest::addColumn<bool>("suppressed");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("runs");
        QTest::newRow("ok") << false << int(TShellDialogs::daOk) << true;
        QTest::newRow("cancel") << false << int(TShellDialogs::daCancel) << false;
        QTest::newRow("not asked") << true << int(TShellDialogs::daCancel) << true;
    }

    void calibrationConfirmation()
    {
        QFETCH(bool, suppressed);
        QFETCH(int, answer);
        QFETCH(bool, runs);
        TFixture f;
        // 3.9 and 19.9 against codes 800 and 4000 give 200 codes per unit, so the new codes are
        // 820 and 4020.
        f.OpenCalibrationWindow(3.9, 19.9);
        if (suppressed)
            Configuration->SuppressCalibrationConfirmation->SetYes();
        f.Dialogs.Answers = {TShellDialogs::TAnswer(answer)};

        f.Form->Command(ciOutputCalibrate)->trigger();
        QVERIFY(f.WaitIdle());
        QCOMPARE(f.Dialogs.Questions.size(), suppressed ? 0 : 1);
        // The question shows what changes, from the codes just read.
        if (!suppressed)
            QCOMPARE(f.Dialogs.Questions.first(),
                     MainForm_CalibrateConfirmation + QStringLiteral("\r\n\r\n") +
                         FormatText(MainForm_CalibrationChangeStr,
                                    {QStringLiteral("800"), QStringLiteral("820"), QStringLiteral("4000"),
                                     QStringLiteral("4020"), QStringLiteral("3.9"), QStringLiteral("19.9")}));
        QCOMPARE(f.Transmitter.Requests.contains(QStringLiteral("min 820")), runs);
        QCOMPARE(f.Transmitter.Requests.contains(QStringLiteral("max 4020")), runs);
        // Not confirmed: the codes stay as the transmitter has them.
        QCOMPARE(Configuration->AnalogOutputMin->Number(), runs ? 820.0 : 800.0);
        // Whatever the answer, the command's check mark is cleared when the chain ends.
        QVERIFY(!f.Form->Command(ciOutputCalibrate)->isChecked());
    }

    void burstModeSendsEverySetValue()
    {
        TFixture f;
        auto *form = new TRecordingCalibrationForm(fsNormal);
        // Lets the main window take up the new window's normal state, which enables setting the
        // output.
        f.Form->OutputConfigurationFormStateChange();
        QVERIFY(f.Form->Command(ciOutputSet)->isEnabled());

        f.Form->Command(ciOutputBurstMode)->trigger();
        // Burst mode switches the window's state at once and keeps its own check mark while it
        // lasts.
        QCOMPARE(form->State(), fsBurst);
        QVERIFY(f.Form->Command(ciOutputBurstMode)->isChecked());
        QVERIFY(f.WaitIdle());
        QCOMPARE(f.Transmitter.Count(QStringLiteral("manual yes")), 1);

        // A new set value is sent at once. Changed twice more while that
        // write runs, the second change does not withdraw the first one's
        // pending write: one more write goes, with the latest value.
        Configuration->AnalogOutputSetValue->SetNumber(8);
        f.Form->OutputCalibrationSetValueChanged();
        Configuration->AnalogOutputSetValue->SetNumber(10);
        f.Form->OutputCalibrationSetValueChanged();
        Configuration->AnalogOutputSetValue->SetNumber(12);
        f.Form->OutputCalibrationSetValueChanged();
        QVERIFY(f.WaitIdle());
        // Three changes gave two writes in all: the first one at once and one more with the latest
        // value, each preceded by "manual yes".
        QCOMPARE(f.Transmitter.Count(QStringLiteral("manual yes")), 3);
        QCOMPARE(f.Transmitter.Requests.mid(f.Transmitter.Requests.size() - 4),
                 (QStringList{QStringLiteral("manual yes"), QStringLiteral("mc 25"), QStringLiteral("manual yes"),
                              QStringLiteral("mc 50")}));

        f.Form->Command(ciOutputBurstMode)->trigger();
        QCOMPARE(form->State(), fsNormal);
        QVERIFY(!f.Form->Command(ciOutputBurstMode)->isChecked());
        // Outside burst mode a changed set value sends nothing, so the chain is idle straight
        // away.
        f.Form->OutputCalibrationSetValueChanged();
        QVERIFY(f.Idle());
        QCOMPARE(f.Transmitter.Count(QStringLiteral("manual yes")), 3);
        QVERIFY(f.Dialogs.Errors.isEmpty());
    }

    void burstModeNeedsTheCalibrationWindow()
    {
        TFixture f;
        f.Form->Command(ciOutputBurstMode)->trigger();
        // Without a calibration window, burst mode shows this text and does not keep its check
        // mark.
        QCOMPARE(f.Dialogs.Errors, QStringList{QStringLiteral("Calibration form is not existed.")});
        QVERIFY(!f.Form->Command(ciOutputBurstMode)->isChecked());
    }

    void windowStateDrivesOutputCommands()
    {
        TFixture f;
        // In the initial state neither setting the output nor burst mode is offered.
        auto *form = new TRecordingCalibrationForm(fsInitial);
        f.Form->OutputConfigurationFormStateChange();
        QVERIFY(!f.Form->Command(ciOutputSet)->isEnabled());
        QVERIFY(!f.Form->Command(ciOutputBurstMode)->isEnabled());
        // This window emits StateChange only on a real change; the main window follows the signal
        // without being asked again.
        form->SetState(fsBurst); // the test window allows any change
        QVERIFY(f.Form->Command(ciOutputSet)->isEnabled());
        QVERIFY(f.Form->Command(ciOutputBurstMode)->isChecked());
    }
};

// Builds the application object and runs every slot, once per data row where a _data function
// exists.
QTEST_MAIN(TestBatchCommunication)
#include "tst_batchcommunication.moc"
