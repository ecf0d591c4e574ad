// velmorctl output and auto: the transmitter's output set by hand and
// returned to automatic mode.
#include "velmorctl/CommandTable.h"

#include "l10n/Resources.h"
#include "model/Configuration.h"
#include "base/NumberText.h"
#include "model/TextTools.h"
#include "velmorctl/OutputWriter.h"
#include "velmorctl/TransmitterSession.h"

#include <algorithm>

int RunOutput(const QStringList &AArgs)
{
    static const TCommandForm Form{"output",
                                   "Usage: velmorctl output FILE VALUE [OPTIONS]\n"
                                   "Switches the transmitter's output to manual mode and sets it to VALUE,\n"
                                   "in the output unit of the work file FILE (for example 12 for 12 mA\n"
                                   "with the range 4 to 20 mA). 'velmorctl auto' ends manual mode.\n",
                                   false};
    // The value is checked against the work file's output range before any session opens, so a bad
    // VALUE sends nothing to the transmitter.
    return RunTransmitterCommand(Form, AArgs, [](const TArguments &arguments, const QString &) {
        // Checked before anything is sent: the transmitter refuses a level
        // outside 0..100 % only after manual mode is on.
        try {
            // Positional[0] is FILE and Positional[1] is VALUE.
            const QString value = arguments.Positional[1];
            // SetValue throws Exception for text it does not take; the catch turns that into a
            // usage failure.
            Configuration->AnalogOutputSetValue->SetValue(value);
            const double low = Configuration->AnalogOutputLow->Number();
            const double high = Configuration->AnalogOutputHigh->Number();
            const double number = Configuration->AnalogOutputSetValue->Number();
            // min and max let a reversed range work too: with 4 and 20 mA (or 20 and 4), 12 passes
            // and 25 is refused. Written as a negation, so a NaN also fails the test.
            if (!(number >= std::min(low, high) && number <= std::max(low, high)))
                throw TFailure{ExitUsage, FormatText(Velmorctl_OutputOutOfRangeStr,
                                                     {QuotedValue(value), NumberToText(std::min(low, high)),
                                                      NumberToText(std::max(low, high)),
                                                      Configuration->AnalogOutputMeasureUnit->Value()})};
        } catch (const Exception &E) {
            throw TFailure{ExitUsage, E.Message()};
        }
        TSession session(arguments);
        // Only the output setting is run; the final message is printed after RunAll returns.
        session.RunAll({tcOutputSet});
        PrintOut(MainForm_FinalOutputSetStr + QLatin1Char('\n'));
        return int(ExitOk);
    });
}

int RunAuto(const QStringList &AArgs)
{
    static const TCommandForm Form{"auto",
                                   "Usage: velmorctl auto FILE [OPTIONS]\n"
                                   "Switches the transmitter's output back to automatic mode.\n",
                                   false};
    // No value and no range check: the session runs only the switch back to automatic mode.
    return RunTransmitterCommand(Form, AArgs, [](const TArguments &arguments, const QString &) {
        TSession session(arguments);
        session.RunAll({tcAutoMode});
        PrintOut(MainForm_FinalAutoModeStr + QLatin1Char('\n'));
        return int(ExitOk);
    });
}
