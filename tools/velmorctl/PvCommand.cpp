// velmorctl pv: the process value polled back to back.
#include "velmorctl/CommandTable.h"

#include "l10n/Resources.h"
#include "model/Configuration.h"
#include "model/ReadingCsv.h"
#include "velmorctl/OutputWriter.h"
#include "velmorctl/TransmitterSession.h"

#include <QDateTime>

int RunPv(const QStringList &AArgs)
{
    static const TCommandForm Form{"pv",
                                   "Usage: velmorctl pv FILE [--count N] [--csv] [OPTIONS]\n"
                                   "Reads the transmitter's configuration, then polls its process value\n"
                                   "back to back, one line per reading: time, value or status word\n"
                                   "(init, sat.lo, sat.hi, inp.br, noise, break), unit. Runs until\n"
                                   "interrupted (Ctrl+C) or N readings were taken.\n"
                                   "  --count N     stop after N readings\n"
                                   "  --csv         comma-separated lines with a heading, for a spreadsheet\n"
                                   "A failed reading ends the command unless the work file's option\n"
                                   "\"Suppress In Data Acquisition\" is on; it is then reported and\n"
                                   "polling goes on. A failed line always ends it (exit status 1).\n",
                                   false};
    return RunTransmitterCommand(Form, AArgs, [](const TArguments &arguments, const QString &) {
        const qint64 count = arguments.Value("--count").toLongLong(); // 0: until stopped
        TSession session(arguments);
        TTransmitterOperations &operations = session.Operations();
        QString unit;
        bool polling = false;
        qint64 readings = 0;
        // The configuration is read first (polling without a reading does),
        // then the process value until enough readings were taken, nobody
        // reads them any more (velmorctl pv ... | head -2) or a signal came
        // while the output was full.
        QObject::connect(&operations, &TTransmitterOperations::KindStarted, &operations,
                         [&](TTransmitterConfigurationState AKind) {
                             if (AKind != lcsPV || polling)
                                 return;
                             polling = true;
                             unit = Configuration->InputMeasureUnit();
                             if (arguments.Has("--csv"))
                                 WriteOut(CsvLine(ReadingCsvColumns)); // a failure shows at the first reading
                         });
        QObject::connect(&operations, &TTransmitterOperations::KindFinished, &operations,
                         [&](TTransmitterConfigurationState AKind, bool ASucceed) {
                             if (AKind != lcsPV)
                                 return;
                             ++readings;
                             const QString time = ReadingTimeText(QDateTime::currentDateTime());
                             bool more = count == 0 || readings < count;
                             if (!ASucceed) {
                                 PrintError(session.Diagnosis().Message(QStringLiteral("\n")));
                             } else {
                                 const QString value = Configuration->ProcessValue->Value();
                                 more = WriteOut(arguments.Has("--csv") ? CsvLine({time, value, unit})
                                                               : time + QLatin1String("  ") + value
                                                                     + QLatin1Char(' ') + unit + QLatin1Char('\n'))
                                        && more;
                             }
                             if (!more)
                                 operations.Withdraw(tcPV);
                         });
        // A reading is no setting: polling starts from the configuration.
        Configuration->ProcessValue->ClearValue();
        const TChainEnd end = session.Run({tcPV});
        // A failed reading was told when it failed; an interrupted polling
        // ends as asked.
        const bool polled = operations.ProcessType() == lcsPV;
        if (polled && end == ceFailed)
            return int(ExitFailed);
        if (!polled || end != ceStopped)
            session.Check(end);
        return int(ExitOk);
    });
}
