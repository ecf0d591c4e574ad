// Records events into a register without end, printing each event's UUID
// once its transaction is committed: the process the kill test shoots.
//   register_record_loop REGISTER            straight into the store
//   register_record_loop REGISTER operations downloads and uploads on a fake
//                                            line, recorded as the program
//                                            records them
#include "model/Configuration.h"
#include "support/SimulatedLine.h"
#include "register/OperationsRecording.h"
#include "register/RegisterRecorder.h"
#include "register/RegisterStore.h"
#include "register/RegisterTestSupport.h"
#include "l10n/Resources.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

void PrintCommitted(const QString &AUuid)
{
    std::printf("%s\n", qPrintable(AUuid));
    std::fflush(stdout);
}

int StraightIntoTheStore(const QString &APath)
{
    auto Store = TRegisterStore::OpenLocal(APath);
    // A snapshot of a realistic size, so that a kill often falls inside
    // the writing of one.
    const QString Lines = QStringLiteral("Parameter = value\r\n").repeated(120);
    for (int Day = 1;; Day = Day % 28 + 1) {
        TRegisterEvent Event = SampleEvent(QStringLiteral("TT-%1").arg(Day), At(Day));
        Event.AsFound = Lines;
        Event.AsLeft = Lines + QStringLiteral("Low Range = 0\r\n");
        Store->AddEvent(Event, true);
        PrintCommitted(Event.Uuid);
    }
}

// The transmitter operations against a simulated transmitter on a fake
// line, one command after another, recorded through the recorder's thread.
int ThroughTheOperations(const QString &APath)
{
    TConfigurationModule Module;
    Configuration->ComPort->SetValue(QStringLiteral("COM1"));
    Configuration->BaudRate->SetValue(QStringLiteral("9600 bps"));
    Configuration->SuppressTransmitterLoadChangeConfirmation->SetYes();
    TSimulatedLine Transmitter;
    TTransmitterOperations Operations{*Configuration};
    Operations.Connection().SetLine(&Transmitter.Line);
    TRegisterRecorder Recorder(APath, QString());
    QObject::connect(&Recorder, &TRegisterRecorder::Recorded, &PrintCommitted);
    QObject::connect(&Recorder, &TRegisterRecorder::Problem, [](const QString &AMessage) {
        std::fprintf(stderr, "%s\n", qPrintable(AMessage));
        QCoreApplication::exit(1);
    });
    TOperationsRecording Recording(Operations, Recorder, QStringLiteral("velmor 2.6"),
                                   [] { return QStringLiteral("/plant/TT-104.trs"); });
    int Next = 0;
    const auto GiveNext = [&] {
        Operations.Give(++Next % 2 ? tcLoad : tcSave);
        Operations.Start();
    };
    QObject::connect(&Operations, &TTransmitterOperations::ChainEnded, &Operations,
                     [&] { QMetaObject::invokeMethod(&Operations, GiveNext, Qt::QueuedConnection); });
    GiveNext();
    return QCoreApplication::exec();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication Application(argc, argv);
    if (argc != 2 && argc != 3)
        return 2;
    SelectLanguage(LanguageID[0]);
    const QString Path = QString::fromLocal8Bit(argv[1]);
    try {
        return argc == 3 ? ThroughTheOperations(Path) : StraightIntoTheStore(Path);
    } catch (const Exception &Error) {
        std::fprintf(stderr, "%s\n", qPrintable(Error.Message()));
        return 1;
    }
}
