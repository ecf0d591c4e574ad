// Records events into a register without end, printing each event's UUID
// once its transaction is committed: the process the kill test shoots.
#include "RegisterStore.h"
#include "RegisterTestSupport.h"
#include "Resources.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication Application(argc, argv);
    if (argc != 2)
        return 2;
    SelectLanguage(LanguageID[0]);
    try {
        auto Store = TRegisterStore::OpenLocal(QString::fromLocal8Bit(argv[1]));
        // A snapshot of a realistic size, so that a kill often falls inside
        // the writing of one.
        const QString Lines = QStringLiteral("Parameter = value\r\n").repeated(120);
        for (int Day = 1;; Day = Day % 28 + 1) {
            TRegisterEvent Event = SampleEvent(QStringLiteral("TT-%1").arg(Day), At(Day));
            Event.AsFound = Lines;
            Event.AsLeft = Lines + QStringLiteral("Low Range = 0\r\n");
            Store->AddEvent(Event, true);
            std::printf("%s\n", qPrintable(Event.Uuid));
            std::fflush(stdout);
        }
    } catch (const ERegister &Error) {
        std::fprintf(stderr, "%s\n", qPrintable(Error.Message()));
        return 1;
    }
}
