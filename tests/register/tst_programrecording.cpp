// The program records its transmitter commands in the device register: the
// main window offscreen, wired as the program wires it, velmor-sim on a
// pseudo-terminal as the transmitter.
#include "register/RegisterTestSupport.h"
#include "shell/BatchCommunicationProcess.h"
#include "shell/BatchTestSupport.h"
#include "register/RegisterLocation.h"
#include "register/RegisterRecorder.h"
#include "register/RegisterStore.h"
#include "register/ui/RegisterWindow.h"
#include "support/SimulatorProcess.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

constexpr int GiveUpMs = 30000;

struct TFixture : TMainWindowFixture {
    TSimulatorProcess Simulator;

    TFixture()
    {
        RegisterDeviceRegister(Form->Context());
        Configuration->ComPort->SetValue(Simulator.Path());
        Configuration->SetFileName(u"/plant/TT-104.trs"_s);
        Configuration->SetModified(false);
    }
    // Runs the command and waits until the chain has ended and its event
    // is written.
    bool Run(TCommandId ACommand)
    {
        Form->Command(ACommand)->trigger();
        return WaitRecorded();
    }
    bool WaitRecorded()
    {
        if (!QTest::qWaitFor([this] { return Idle(); }, GiveUpMs))
            return false;
        RegisterRecorder()->WaitForIdle();
        QCoreApplication::processEvents();
        return true;
    }
};

QList<TRegisterEvent> Events()
{
    return RecordedEvents(LocalRegisterPath());
}

} // namespace

class TestProgramRecording : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        SelectLanguage(u"english"_s);
        QFile::remove(LocalRegisterPath());
    }

    void commandsAreRecorded_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("asLeft");
        QTest::newRow("download") << int(ciLoadFromTransmitter) << u"download"_s << u"Gradient = 0\r\n"_s;
        QTest::newRow("upload") << int(ciSaveToTransmitter) << u"upload"_s << u"Gradient = 2\r\n"_s;
    }

    void commandsAreRecorded()
    {
        QFETCH(int, command);
        TFixture f;
        QVERIFY(!f.Simulator.Path().isEmpty());
        Configuration->Gradient->SetNumber(2);
        const qsizetype before = Events().size();
        QVERIFY(f.Run(TCommandId(command)));
        QVERIFY2(f.Dialogs.Errors.isEmpty(), qPrintable(f.Dialogs.Errors.join(u'\n')));
        const QList<TRegisterEvent> events = Events().mid(before);
        QCOMPARE(events.size(), 1);
        const TRegisterEvent &event = events.first();
        QTEST(event.Kind, "kind");
        QCOMPARE(event.Result, RegisterResultOk);
        QCOMPARE(event.Tag, u"TT-104"_s);
        QCOMPARE(event.WorkFile, u"/plant/TT-104.trs"_s);
        QVERIFY(event.Program.startsWith(u"velmor "_s));
        QCOMPARE(event.Port, f.Simulator.Path());
        QCOMPARE(event.Speed, 9600);
        QVERIFY(event.RequestCount > 0);
        QVERIFY(!event.Readings);
        QFETCH(QString, asLeft);
        QVERIFY2(event.AsLeft.contains(asLeft), qPrintable(event.AsLeft));
    }

    // A silent transmitter: the error box as ever, and a failed event with
    // the reason.
    void failedCommandIsRecorded()
    {
        TFixture f;
        QCOMPARE(f.Simulator.Command("silent always"), QByteArray("ok"));
        const qsizetype before = Events().size();
        QVERIFY(f.Run(ciLoadFromTransmitter));
        QCOMPARE(f.Dialogs.Errors.size(), 1);
        const QList<TRegisterEvent> events = Events().mid(before);
        QCOMPARE(events.size(), 1);
        QCOMPARE(events.first().Kind, u"download"_s);
        QCOMPARE(events.first().Result, RegisterResultFailed);
        QVERIFY(!events.first().Message.isEmpty());
        QVERIFY(events.first().AsLeft.isEmpty());
    }

    // Polling is one event however many readings it took.
    void pollingRunIsOneEvent()
    {
        TFixture f;
        QSignalSpy readings(&f.Form->BatchCommunicationProcess()->Operations(), &TTransmitterOperations::ReadingTaken);
        const qsizetype before = Events().size();
        f.Form->Command(ciPV)->trigger();
        QVERIFY(QTest::qWaitFor([&] { return readings.size() >= 4; }, GiveUpMs));
        f.Form->Command(ciPV)->trigger();
        QVERIFY(f.WaitRecorded());
        const QList<TRegisterEvent> events = Events().mid(before);
        QCOMPARE(events.size(), 1);
        QCOMPARE(events.first().Kind, u"pv"_s);
        QCOMPARE(events.first().Result, RegisterResultOk);
        int taken = 0;
        for (const QList<QVariant> &reading : std::as_const(readings))
            taken += reading.at(0).toBool() ? 1 : 0;
        QCOMPARE(events.first().Readings.value_or(-1), taken);
        QCOMPARE(events.first().Failures.value_or(-1), int(readings.size()) - taken);
        QVERIFY(events.first().DurationMs > 0);
    }

    // A register that cannot be written: the command's result stands, the
    // status bar says in red, in the language in use, why nothing was
    // recorded, and the register file is left as it was.
    void unwritableRegister_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("english") << u"english"_s;
        QTest::newRow("bulgarian") << u"bulgarian"_s;
    }

    void unwritableRegister()
    {
        QFETCH(QString, language);
        const QString saved = LocalRegisterPath() + u".saved"_s;
        QFile::remove(saved);
        QFile::rename(LocalRegisterPath(), saved);
        const auto restore = qScopeGuard([&] {
            QFile::remove(LocalRegisterPath());
            QFile::rename(saved, LocalRegisterPath());
        });
        const QByteArray junk(4096, 'x');
        {
            QFile file(LocalRegisterPath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(junk);
        }
        TFixture f;
        SelectLanguage(language);
        const auto english = qScopeGuard([] { SelectLanguage(u"english"_s); });
        Configuration->Gradient->SetNumber(42);
        QVERIFY(f.Run(ciLoadFromTransmitter));
        QVERIFY2(f.Dialogs.Errors.isEmpty(), qPrintable(f.Dialogs.Errors.join(u'\n')));
        QCOMPARE(Configuration->Gradient->Number(), 0.0);
        const QString text = f.Form->StatusText();
        QVERIFY2(text.startsWith(u"<color>red</color>"_s + Register_CannotUseStr.left(Register_CannotUseStr.indexOf(u'%'))),
                 qPrintable(text));
        QVERIFY2(text.contains(LocalRegisterPath()), qPrintable(text));
        QFile file(LocalRegisterPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), junk);
    }
};

QTEST_MAIN(TestProgramRecording)
#include "tst_programrecording.moc"
