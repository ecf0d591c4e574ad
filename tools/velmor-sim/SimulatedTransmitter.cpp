/*
 * Simulates the transmitter's answers to one request line at a time. Fixed tables list the choice
 * settings, the number settings and the input signals; FChoices and FNumbers hold the current
 * values at the same positions as those tables, so the tables' order and the ChoiceIndex and
 * NumberIndex enums must agree. Answer splits a request into symbol and value, checks it against
 * the tables and answers with the held value; p.v and error are handled apart, the measured value
 * coming from the input's range, the point position and the drifting or fixed input.
 */
#include "velmor-sim/SimulatedTransmitter.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>
#include <numbers>

const QByteArray SimulatedTransmitter::InvalidCommand = QByteArrayLiteral("invalid command.");
const QByteArray SimulatedTransmitter::InvalidValue = QByteArrayLiteral("invalid value.");

namespace {

constexpr double Unlimited = std::numeric_limits<double>::infinity();

struct InputSignal {
    const char *Symbol;
    bool FixedRange; // a sensor with its own range in °C; otherwise a linear signal
    double Min;
    double Max;
};

// Min and Max are read only where FixedRange is set; a linear signal takes its range from i.lo and
// i.hi instead.
const InputSignal InputSignals[] = {
    {"pt100", true, -200, 850}, {"pt1000", true, -100, 600}, {"ptc1", true, -50, 150},
    {"ptc2", true, -50, 150},   {"t.c.b", true, 200, 1800},  {"t.c.e", true, -20, 600},
    {"t.c.j", true, -20, 1000}, {"t.c.k", true, -20, 1300},  {"t.c.n", true, -20, 1200},
    {"t.c.r", true, 0, 1700},   {"t.c.s", true, 0, 1700},    {"t.c.t", true, -40, 400},
    {"u", false, 0, 0},         {"u.0.10", false, 0, 0},     {"u.450", false, 0, 0},
    {"i.0.20", false, 0, 0},    {"i.4.20", false, 0, 0},     {"i.0.1", false, 0, 0},
    {"i.0.5", false, 0, 0},     {"i.1.5", false, 0, 0},      {"r.0.1k", false, 0, 0},
    {"ch1.0", false, 0, 0},     {"ch1.1", false, 0, 0},      {"ch2.0", false, 0, 0},
    {"ch2.1", false, 0, 0},
};

// Serves both as the values "inp" accepts and as the index lookup in ProcessValueText, so any held
// input symbol is found in it.
QList<QByteArray> InputSymbols()
{
    QList<QByteArray> symbols;
    for (const InputSignal &s : InputSignals)
        symbols.append(s.Symbol);
    return symbols;
}

struct ChoiceSetting {
    QByteArray Symbol;
    QList<QByteArray> Allowed;
    QByteArray Factory;
};

const QList<ChoiceSetting> &Choices()
{
    static const QList<ChoiceSetting> choices = {
        {"out", {"u.0.10", "i.0.20", "i.4.20"}, "i.4.20"},
        {"inp", InputSymbols(), "pt100"},
        {"pnt", {"0", "1", "2", "3"}, "0"},
        {"unit", {"c", "f"}, "c"},
        {"o.er", {"low", "high"}, "low"},
        {"manual", {"yes", "no"}, "no"},
    };
    return choices;
}

// Positions in Choices(); only the first four are named, and they must follow the table's order.
enum ChoiceIndex { ChoiceOut, ChoiceInp, ChoicePnt, ChoiceUnit };

enum class Shown {
    Point,      // with the decimals of the point position, like the display
    General,    // shortest exact text
    OneDecimal, // a percentage with one decimal
    Whole,      // a whole number; a fraction is refused
};

struct NumberSetting {
    QByteArray Symbol;
    double Factory;
    Shown Form;
    double Lowest;  // the range the device accepts, or works in when ErrorCode is set
    double Highest;
    int ErrorCode;  // 0: a value outside the range is refused; otherwise it is
                    // kept and "error" reports this code while it stays outside
};

const QList<NumberSetting> &Numbers()
{
    static const QList<NumberSetting> numbers = {
        {"i.lo", 0, Shown::Point, -Unlimited, Unlimited, 0},
        {"i.hi", 100, Shown::Point, -Unlimited, Unlimited, 0},
        {"i.cor", 0, Shown::Point, -Unlimited, Unlimited, 0},
        {"grad", 0, Shown::Point, 0, 100, 1},
        {"f.b", 10, Shown::Point, 0, 100, 3},
        {"f.t", 30, Shown::General, 0, 60, 2},
        {"o.lo", 0, Shown::Point, -Unlimited, Unlimited, 0},
        {"o.hi", 400, Shown::Point, -Unlimited, Unlimited, 0},
        {"mc", 0, Shown::OneDecimal, 0, 100, 0},
        {"min", 800, Shown::Whole, 0, 4095, 0},
        {"max", 4000, Shown::Whole, 0, 4095, 0},
    };
    return numbers;
}

// Positions of i.lo, i.hi and i.cor, the first three rows of Numbers().
enum NumberIndex { NumberILo, NumberIHi, NumberICor };

const QByteArray ErrorSymbol = QByteArrayLiteral("error");
const QByteArray ProcessValueSymbol = QByteArrayLiteral("p.v");

template <typename T>
qsizetype Find(const QList<T> &ATable, const QByteArray &ASymbol)
{
    // Linear search; -1 when no row has the symbol, which Answer takes as not this kind of
    // setting.
    for (qsizetype i = 0; i < ATable.size(); ++i)
        if (ATable[i].Symbol == ASymbol)
            return i;
    return -1;
}

// The number forms the program writes: optional sign, digits with an optional
// "." fraction, an optional exponent.
std::optional<double> ParseNumber(const QByteArray &AText)
{
    static const QRegularExpression form(
        QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)([eE][+-]?\\d+)?$"));
    // The pattern rejects blanks, hex, "inf" and "nan"; "12.", ".5" and "1e3" pass. A form that
    // overflows, such as "1e400", then fails the conversion or the finite check.
    if (!form.match(QString::fromLatin1(AText)).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = AText.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QByteArray Fixed(double AValue, int ADecimals)
{
    // -0.04 with one decimal gives "-0.0": two zeros and one point make size minus one, so the
    // sign goes and "0.0" is kept; "-10.0" has a 1 and keeps its sign.
    QByteArray text = QByteArray::number(AValue, 'f', ADecimals);
    // A negative value that rounds to zero is shown as zero, not as "-0".
    if (text.startsWith('-') && text.count('0') + text.count('.') == text.size() - 1)
        text.remove(0, 1);
    return text;
}

// One entry of the help, broken at blanks into lines of at most 78
// characters, the continuation lines indented under the entry's text.
QString Wrapped(const QString &AEntry)
{
    QString text;
    // Lines start with two blanks, continuation lines with eleven.
    QString line = QStringLiteral("  ");
    bool first = true;
    for (const QString &word : AEntry.split(QLatin1Char(' '))) {
        // The first word never breaks a line, nor does an empty word from two blanks in a row; a
        // single word longer than the room is kept whole.
        if (!first && !word.isEmpty() && line.size() + 1 + word.size() > 78) {
            text += line + QLatin1Char('\n');
            line = QStringLiteral("           ") + word;
        } else {
            line += (first ? QString() : QStringLiteral(" ")) + word;
        }
        first = false;
    }
    return text + line + QLatin1Char('\n');
}

QString Range(const NumberSetting &ANumber)
{
    // QString::arg prints the bounds as "0..100" or "0..4095".
    return QStringLiteral("%1..%2").arg(ANumber.Lowest).arg(ANumber.Highest);
}

} // namespace

SimulatedTransmitter::SimulatedTransmitter(int AInitReads) : FInitReads(AInitReads)
{
    // FactoryReset also sizes FChoices and FNumbers to the tables, which every indexed access
    // relies on.
    FactoryReset();
}

void SimulatedTransmitter::FactoryReset()
{
    FChoices.clear();
    for (const ChoiceSetting &c : Choices())
        FChoices.append(c.Factory);
    FNumbers.clear();
    for (const NumberSetting &n : Numbers())
        FNumbers.append(n.Factory);
    FChecksumError = false;
    // Refused symbols, the sensor fault and a fixed input are not touched; the init reads start
    // over, so p.v reads "init" again.
    FInitReadsLeft = FInitReads;
}

QByteArray SimulatedTransmitter::SymbolOf(const QByteArray &ARequest)
{
    const qsizetype blank = ARequest.indexOf(' ');
    // "pnt 2" gives "pnt"; a request without a blank is all symbol.
    return blank < 0 ? ARequest : ARequest.left(blank);
}

QList<QByteArray> SimulatedTransmitter::Symbols()
{
    QList<QByteArray> symbols;
    for (const ChoiceSetting &c : Choices())
        symbols.append(c.Symbol);
    for (const NumberSetting &n : Numbers())
        symbols.append(n.Symbol);
    symbols << ErrorSymbol << ProcessValueSymbol;
    return symbols;
}

QByteArray SimulatedTransmitter::SensorFaultWord(SensorFault AFault)
{
    switch (AFault) {
    case SensorFault::InputBreak:
        return QByteArrayLiteral("inp.br");
    case SensorFault::Noise:
        return QByteArrayLiteral("noise");
    case SensorFault::ReferenceBreak:
        return QByteArrayLiteral("break");
    case SensorFault::None:
        break;
    }
    return QByteArray();
}

std::optional<SimulatedTransmitter::SensorFault> SimulatedTransmitter::SensorFaultFromWord(const QByteArray &AWord)
{
    for (SensorFault f : {SensorFault::InputBreak, SensorFault::Noise, SensorFault::ReferenceBreak})
        if (SensorFaultWord(f) == AWord)
            return f;
    return std::nullopt;
}

QByteArray SimulatedTransmitter::Answer(const QByteArray &ARequest)
{
    const QByteArray symbol = SymbolOf(ARequest);
    // A request is a write when anything, even one blank, follows the symbol; "pnt " writes an
    // empty value, which no choice allows and ParseNumber refuses.
    const bool write = symbol.size() < ARequest.size();
    const QByteArray value = write ? ARequest.mid(symbol.size() + 1).trimmed() : QByteArray();
    const QByteArray prefix = symbol + ' ';

    // p.v comes first: a refusal never applies to it, and a write to it is an unknown command, not
    // a refused value.
    if (symbol == ProcessValueSymbol)
        return write ? InvalidCommand : prefix + ProcessValueText();
    // Only writes are refused; reads of a refused symbol still answer. This check precedes error,
    // so a refused "error 0" restores nothing.
    if (write && FRefused.contains(symbol))
        return InvalidValue;
    if (symbol == ErrorSymbol)
        return ErrorAnswer(write, value);

    if (const qsizetype c = Find(Choices(), symbol); c >= 0) {
        if (write) {
            // Values compare as exact bytes, so "PT100" is refused for inp.
            if (!Choices()[c].Allowed.contains(value))
                return InvalidValue;
            FChoices[c] = value;
        }
        return prefix + FChoices[c];
    }

    if (const qsizetype n = Find(Numbers(), symbol); n >= 0) {
        if (write) {
            const NumberSetting &setting = Numbers()[n];
            const std::optional<double> number = ParseNumber(value);
            if (!number)
                return InvalidValue;
            // "max 4000.5" is refused; "max 4000.0" is held as 4000.
            if (setting.Form == Shown::Whole && *number != std::floor(*number))
                return InvalidValue;
            // A setting with an ErrorCode takes any number: "grad 150" is held, and error then
            // reads 1.
            if (setting.ErrorCode == 0 && (*number < setting.Lowest || *number > setting.Highest))
                return InvalidValue;
            FNumbers[n] = *number;
        }
        return prefix + FormatNumber(symbol);
    }
    return InvalidCommand;
}

void SimulatedTransmitter::SetRefused(const QByteArray &ASymbol, bool AOn)
{
    // Removing first keeps one entry per symbol however often it is turned on; off just leaves it
    // removed.
    FRefused.removeAll(ASymbol);
    if (AOn)
        FRefused.append(ASymbol);
}

QByteArray SimulatedTransmitter::ErrorAnswer(bool AWrite, const QByteArray &AValue)
{
    if (AWrite) {
        // Writing the code 0 is the device's only way to restore its factory
        // settings; any other code is not something one can write.
        const std::optional<double> number = ParseNumber(AValue);
        // "error 0.0" parses to 0 and resets; the answer then reads the code after the reset,
        // which is 0, as every factory value lies in its working range.
        if (!number || *number != 0)
            return InvalidValue;
        FactoryReset();
    }
    return ErrorSymbol + ' ' + QByteArray::number(ErrorCode());
}

int SimulatedTransmitter::ErrorCode() const
{
    // A bad check sum reads -1 whatever the settings are.
    if (FChecksumError)
        return -1;
    // Several settings out of their range: the lowest code is reported.
    int code = 0;
    for (qsizetype i = 0; i < Numbers().size(); ++i) {
        const NumberSetting &n = Numbers()[i];
        // With grad 150 (code 1) and f.t 90 (code 2) both outside, the answer is 1.
        if (n.ErrorCode != 0 && (FNumbers[i] < n.Lowest || FNumbers[i] > n.Highest)
            && (code == 0 || n.ErrorCode < code))
            code = n.ErrorCode;
    }
    return code;
}

QByteArray SimulatedTransmitter::FormatNumber(const QByteArray &ASymbol) const
{
    // ASymbol must be a number setting; Answer calls this only after Find has found it.
    const qsizetype n = Find(Numbers(), ASymbol);
    const double value = FNumbers[n];
    switch (Numbers()[n].Form) {
    case Shown::Point:
        // pnt holds "0" to "3" as the decimals: 12.34 with pnt 1 reads "12.3".
        return Fixed(value, FChoices[ChoicePnt].toInt());
    case Shown::OneDecimal:
        return Fixed(value, 1);
    case Shown::Whole:
        return Fixed(value, 0);
    case Shown::General:
        break;
    }
    // The general form gives up to 15 significant digits, so f.t 30 reads "30" and 12.5 reads
    // "12.5".
    return QByteArray::number(value, 'g', 15);
}

double SimulatedTransmitter::InputPercent() const
{
    // A fixed input is used as is and may lie below 0 or above 100, which p.v then reports as
    // saturation.
    if (FInput)
        return *FInput;
    // A slow swing between 30 % and 70 % of the range, once a minute.
    constexpr double periodMs = 60000;
    // FClock is taken modulo the period: at 15000 the sine is 1 and the input 70 %, at 45000 it is
    // 30 %.
    return 50 + 20 * std::sin(2 * std::numbers::pi * double(FClock % qint64(periodMs)) / periodMs);
}

QByteArray SimulatedTransmitter::ProcessValueText()
{
    // The order decides what p.v shows: init reads first, even over a sensor fault, then the
    // fault, then saturation, then the value.
    if (FInitReadsLeft > 0) {
        --FInitReadsLeft;
        return QByteArrayLiteral("init");
    }
    if (FSensorFault != SensorFault::None)
        return SensorFaultWord(FSensorFault);
    const double percent = InputPercent();
    if (percent < 0)
        return QByteArrayLiteral("sat.lo");
    if (percent > 100)
        return QByteArrayLiteral("sat.hi");

    // indexOf always finds the held input, as inp only takes values from InputSymbols and its
    // factory value pt100 is among them.
    const InputSignal &input = InputSignals[InputSymbols().indexOf(FChoices[ChoiceInp])];
    double value;
    if (input.FixedRange) {
        // pt100 at 50 % gives -200 + 0.5 * 1050 = 325 °C; with unit f 325 * 1.8 + 32 = 617, and
        // i.cor -0.8 makes 616.2.
        value = input.Min + percent / 100 * (input.Max - input.Min);
        if (FChoices[ChoiceUnit] == "f")
            value = value * 1.8 + 32;
    } else {
        // A linear input ignores the unit: i.lo 0 and i.hi 100 at 25 % read 25.
        value = FNumbers[NumberILo] + percent / 100 * (FNumbers[NumberIHi] - FNumbers[NumberILo]);
    }
    // The correction is added after the unit conversion, so it counts in the unit shown.
    value += FNumbers[NumberICor];
    return Fixed(value, FChoices[ChoicePnt].toInt());
}

QString SimulatedTransmitter::Describe()
{
    // Built from the tables, so the help follows any change to the settings, their ranges or
    // factory values.
    QString text = QStringLiteral(
        "Requests (each line ends with CR LF; so does every answer):\n"
        "  SYMBOL          reads a setting: \"inp\" -> \"inp pt100\"\n"
        "  SYMBOL VALUE    writes it and confirms the value now held: \"pnt 2\" -> \"pnt 2\"\n"
        "  A refused value is answered \"%1\" and changes nothing; an unknown\n"
        "  word, a write to p.v and any other line (the echo probe too) is answered\n"
        "  \"%2\". Symbols and values are exact, letter case counts.\n\n"
        "Settings and the values the device takes (factory value first):\n")
                       .arg(QString::fromLatin1(InvalidValue), QString::fromLatin1(InvalidCommand));
    for (const ChoiceSetting &c : Choices()) {
        QStringList allowed;
        for (const QByteArray &value : c.Allowed)
            allowed.append(QString::fromLatin1(value));
        // A width of -6 pads the symbol on the right to six characters, giving the symbol column.
        text += Wrapped(QStringLiteral("%1 %2: %3")
                            .arg(QString::fromLatin1(c.Symbol), -6)
                            .arg(QString::fromLatin1(c.Factory), allowed.join(QLatin1Char(' '))));
    }
    for (const NumberSetting &n : Numbers()) {
        QString range;
        // A setting with an error code is described by its working range, an unbounded one as any
        // number, the rest by the accepted range, with whole numbers named.
        if (n.ErrorCode != 0)
            range = QStringLiteral("any number, works in %1, outside it \"error\" reads %2")
                        .arg(Range(n))
                        .arg(n.ErrorCode);
        else if (std::isinf(n.Highest))
            range = QStringLiteral("any number");
        else
            range = QStringLiteral("%1 %2").arg(n.Form == Shown::Whole ? QStringLiteral("whole numbers")
                                                                        : QStringLiteral("numbers"),
                                                 Range(n));
        const char *form = n.Form == Shown::Point        ? ", shown with the point position's decimals"
                           : n.Form == Shown::OneDecimal ? ", shown with one decimal"
                                                         : "";
        text += Wrapped(QStringLiteral("%1 %2: %3%4")
                            .arg(QString::fromLatin1(n.Symbol), -6)
                            .arg(n.Factory)
                            .arg(range, QString::fromLatin1(form)));
    }
    text += QStringLiteral(
        "  Numbers are kept as written; a read shows them rounded as the display does\n"
        "  (\"i.lo 12.5\" with pnt 2 reads \"i.lo 12.50\", with pnt 0 \"i.lo 13\").\n"
        "  error   reads 0, or the lowest code of a setting outside its working range,\n"
        "          or -1 while the check sum is bad; \"error 0\" restores the factory\n"
        "          settings (and the check sum) and answers \"error 0\".\n"
        "  p.v     read only: the measured value with the point position's decimals;\n"
        "          \"init\" for the first reads after power-up or \"error 0\", then the\n"
        "          sensor fault if one is on (\"inp.br\", \"noise\", \"break\"), else\n"
        "          \"sat.lo\"/\"sat.hi\" while the input is below/above its range.\n"
        "          A sensor reads its range in the unit (c or f) plus i.cor; a linear\n"
        "          input reads i.lo..i.hi plus i.cor. Sensor ranges in degrees C:\n");
    QStringList sensors;
    for (const InputSignal &s : InputSignals)
        if (s.FixedRange)
            sensors.append(QStringLiteral("%1 %2..%3").arg(QString::fromLatin1(s.Symbol)).arg(s.Min).arg(s.Max));
    // Four sensors per line; the twelve fixed-range sensors make three lines.
    for (qsizetype i = 0; i < sensors.size(); i += 4)
        text += QStringLiteral("          ") + sensors.mid(i, 4).join(QStringLiteral(", ")) + QLatin1Char('\n');
    text += QStringLiteral(
        "          The input drifts between 30 % and 70 % of its range once a minute\n"
        "          unless the command \"input\" fixes it.\n");
    return text;
}
