// The device register's costs: recording an event as the GUI thread pays
// for it (the hand-over alone, and a command as the operations report it),
// opening the register window's device list and a device's
// timeline in a register of 100,000 events over 1,000 devices, and pushing
// 10,000 queued events to a local PostgreSQL server.
//   QT_QPA_PLATFORM=offscreen build/bench/bench_register
#include "model/Configuration.h"
#include "register/OperationsRecording.h"
#include "support/PostgresServer.h"
#include "register/ui/RegisterForm.h"
#include "register/RegisterHistory.h"
#include "register/RegisterRecorder.h"
#include "register/RegisterStore.h"
#include "l10n/Resources.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

namespace {

// One stream on stdout is shared by every stage. main flushes it between stages so earlier results
// appear before the next stage runs.
QTextStream Out(stdout);

// Event AIndex belongs to device AIndex mod ADevices, written with four zero-padded digits; for
// example, 1234 over 1000 devices gives TT-0234. Event times are one minute apart from a fixed UTC
// start, so time order follows the index.
TRegisterEvent BenchEvent(int AIndex, int ADevices)
{
    TRegisterEvent Event = NewRegisterEvent(QStringLiteral("upload"),
                                            QStringLiteral("/plant/TT-%1.trs").arg(AIndex % ADevices, 4, 10, QLatin1Char('0')),
                                            QStringLiteral("velmor 2.6"));
    Event.Time = QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC).addSecs(qint64(AIndex) * 60);
    Event.Result = RegisterResultOk;
    Event.Port = QStringLiteral("COM9");
    Event.Speed = 9600;
    // 25 repeats of a 19-character line give 475 characters, and the same text is used for
    // as-found and as-left.
    Event.AsFound = QStringLiteral("Parameter = value\r\n").repeated(25);
    Event.AsLeft = Event.AsFound;
    return Event;
}

// AMs is taken by value so sorting leaves the caller's vector alone. For 1,000 values, the median
// is at index 500 and p99 at 1000 * 99 / 100 = 990. The vector must not be empty.
void PrintSpread(const char *AWhat, std::vector<double> AMs)
{
    std::sort(AMs.begin(), AMs.end());
    Out << AWhat << ": median " << QString::number(AMs[AMs.size() / 2], 'f', 3) << " ms, p99 "
        << QString::number(AMs[AMs.size() * 99 / 100], 'f', 3) << " ms, max " << QString::number(AMs.back(), 'f', 3)
        << " ms (" << AMs.size() << " events)\n";
}

void Recording(const QString &AFolder)
{
    TRegisterRecorder Recorder(AFolder + QStringLiteral("/record.sqlite"), QString());
    std::vector<double> Calls;
    QElapsedTimer All;
    All.start();
    // Only the Record call is timed for each event. All covers the whole loop plus WaitForIdle, so
    // its figure includes every event being committed.
    for (int Index = 0; Index < 1000; ++Index) {
        const TRegisterEvent Next = BenchEvent(Index, 50);
        QElapsedTimer Timer;
        Timer.start();
        Recorder.Record(Next);
        Calls.push_back(double(Timer.nsecsElapsed()) / 1e6);
    }
    Recorder.WaitForIdle();
    PrintSpread("Record() on the GUI thread (goal: 5 ms)", Calls);
    Out << "  all 1,000 committed by the recorder's thread in " << All.elapsed() << " ms\n";

    // The same 1,000 events are written straight into a store, each call timed on its own, as the
    // baseline for the hand-over.
    auto Store = TRegisterStore::OpenLocal(AFolder + QStringLiteral("/direct.sqlite"));
    std::vector<double> Commits;
    for (int Index = 0; Index < 1000; ++Index) {
        const TRegisterEvent Next = BenchEvent(Index, 50);
        QElapsedTimer Timer;
        Timer.start();
        Store->AddEvent(Next, true);
        Commits.push_back(double(Timer.nsecsElapsed()) / 1e6);
    }
    PrintSpread("  for comparison, one committed transaction", Commits);

    // What the GUI thread pays per command as the operations report it: the
    // event made, the configuration taken as its as-left, the hand-over.
    TConfigurationModule Module;
    TTransmitterOperations Operations{*Configuration};
    TOperationsRecording Recording(Operations, Recorder, QStringLiteral("velmor 2.6"),
                                   [] { return QStringLiteral("/plant/TT-0001.trs"); });
    std::vector<double> Commands;
    for (int Index = 0; Index < 1000; ++Index) {
        QElapsedTimer Timer;
        Timer.start();
        // The four signals follow a download's order: command taken, kind started, kind finished,
        // chain ended. They are timed together as one command.
        emit Operations.CommandTaken(tcLoad);
        emit Operations.KindStarted(lcsLoadConfiguration, QString());
        emit Operations.KindFinished(lcsLoadConfiguration, true, QStringLiteral("Loaded"));
        emit Operations.ChainEnded(ceCompleted);
        Commands.push_back(double(Timer.nsecsElapsed()) / 1e6);
    }
    // The recorder is waited on so that every event handed over is processed before the function
    // returns.
    Recorder.WaitForIdle();
    PrintSpread("a download recorded from the operations' signals, on the GUI thread (goal: 5 ms)", Commands);
}

void LargeRegister(const QString &AFolder)
{
    const QString Path = AFolder + QStringLiteral("/large.sqlite");
    {
        auto Store = TRegisterStore::OpenLocal(Path);
        QList<TRegisterEvent> Batch;
        for (int Index = 0; Index < 100000; ++Index) {
            Batch.append(BenchEvent(Index, 1000));
            // Events are added 5,000 at a time. 100,000 divides into 20 batches exactly, so no
            // partial batch is left unwritten.
            if (Batch.size() == 5000) {
                Store->AddPushedEvents(Batch);
                Batch.clear();
            }
        }
    }
    QElapsedTimer Timer;
    Timer.start();
    // The opening time covers constructing the form, which fills its device list.
    TRegisterForm Form(Path, QString());
    const qint64 Opened = Timer.elapsed();
    auto *Devices = Form.findChild<QTableWidget *>(QStringLiteral("RegisterDevices"));
    Timer.restart();
    // Selecting row 500 is what loads that device's timeline, so only the selection is timed.
    Devices->selectRow(500);
    const qint64 Timeline = Timer.elapsed();
    Out << "100,000 events over " << Devices->rowCount() << " devices (goal: 200 ms each):\n"
        << "  register window with its device list (and the newest events of all) " << Opened << " ms\n"
        << "  a device's timeline (" << Form.ShownEvents().size() << " events) " << Timeline << " ms\n";
}

void Push(const QString &AFolder)
{
    TPostgresServer Server;
    QString Why;
    // When no binary folder is found, Start is not tried and Why may stay empty.
    if (TPostgresServer::BinaryFolder().isEmpty() || !Server.Start(Why)) {
        Out << "push to PostgreSQL: not measured, the server does not start " << Why << "\n";
        return;
    }
    const QString Path = AFolder + QStringLiteral("/queue.sqlite");
    auto Local = TRegisterStore::OpenLocal(Path);
    // 20 steps of 500 queue 10,000 events over 100 devices, each added with true as the second
    // argument.
    for (int Index = 0; Index < 10000; Index += 500) {
        for (int Offset = 0; Offset < 500; ++Offset)
            Local->AddEvent(BenchEvent(Index + Offset, 100), true);
    }
    auto Shared = TRegisterStore::OpenShared(Server.Uri());
    QElapsedTimer Timer;
    Timer.start();
    // The rate is computed from the count PushQueued reports, not from the number of events
    // queued.
    const int Pushed = PushQueued(*Local, *Shared);
    const double Seconds = double(Timer.elapsed()) / 1000;
    Out << "push of " << Pushed << " queued events to the local PostgreSQL: " << QString::number(Seconds, 'f', 2)
        << " s, " << qRound(Pushed / Seconds) << " events/s (goal: 2,000)\n";
    // The shared store is released before the server is stopped.
    Shared.reset();
    Server.Stop();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication Application(argc, argv);
    SelectLanguage(LanguageID[0]);
    QTemporaryDir Folder;
    // An ERegister from any stage ends the run with code 1, and the later stages are skipped.
    try {
        Recording(Folder.path());
        Out.flush();
        LargeRegister(Folder.path());
        Out.flush();
        Push(Folder.path());
    } catch (const ERegister &Error) {
        Out << "failed: " << Error.Message() << "\n";
        return 1;
    }
    return 0;
}
