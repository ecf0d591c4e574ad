#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// The transmitter as its serial line sees it: the settings it keeps and the
// one answer line it gives to one request line. It does no I/O and has no
// clock of its own (the caller sets the time), so every answer can be
// reproduced; the line side, with its framing, pacing and faults, wraps it.
class SimulatedTransmitter {
public:
    // The faults of the input circuit that the process value reports.
    enum class SensorFault { None, InputBreak, Noise, ReferenceBreak };

    // How many process-value reads answer "init" after power-up or a factory
    // reset, unless told otherwise.
    static constexpr int DefaultInitReads = 2;

    // The answer to a request the device does not know (an unknown word, a
    // write to a read-only value, a line of foreign bytes).
    static const QByteArray InvalidCommand;
    // The answer to a write whose value the device refuses. It contains none
    // of the device symbols, so the sender sees the write was not taken.
    static const QByteArray InvalidValue;

    explicit SimulatedTransmitter(int AInitReads = DefaultInitReads);

    // The answer to one request line, both without their CR LF. A request is a
    // device symbol alone (a read) or the symbol, one blank and a value (a
    // write); a write is confirmed with the value as the device now holds it.
    QByteArray Answer(const QByteArray &ARequest);

    // Every setting back to the factory values, the check-sum fault cleared
    // and the process value initialising again; what "error 0" does.
    void FactoryReset();

    // While on, "error" reads -1 until the factory settings are restored.
    void SetChecksumError(bool AOn) { FChecksumError = AOn; }
    bool ChecksumError() const { return FChecksumError; }

    void SetSensorFault(SensorFault AFault) { FSensorFault = AFault; }
    SensorFault CurrentSensorFault() const { return FSensorFault; }

    // While on, every write to ASymbol is answered as a refused value, as a
    // device does with a setting locked or out of its own range.
    void SetRefused(const QByteArray &ASymbol, bool AOn);

    // The next ANumber process-value reads answer "init".
    void SetInitReads(int ANumber) { FInitReadsLeft = ANumber; }

    // The measured input as a percentage of the selected input's range:
    // below 0 and above 100 saturate. Without a value the input drifts slowly
    // inside the range, following the time given to SetClock.
    void SetInput(std::optional<double> APercent) { FInput = APercent; }
    // Milliseconds since power-up; drives the drifting input.
    void SetClock(qint64 AMilliseconds) { FClock = AMilliseconds; }

    // The word a request line starts with: everything before its first blank.
    static QByteArray SymbolOf(const QByteArray &ARequest);

    // The device symbols the transmitter answers to.
    static QList<QByteArray> Symbols();
    // The status word of a sensor fault ("inp.br", "noise", "break"), and back.
    static QByteArray SensorFaultWord(SensorFault AFault);
    static std::optional<SensorFault> SensorFaultFromWord(const QByteArray &AWord);

    // The requests, value lists, ranges and process-value behaviour, for the
    // program's --help.
    static QString Describe();

private:
    QByteArray ErrorAnswer(bool AWrite, const QByteArray &AValue);
    QByteArray ProcessValueText();
    int ErrorCode() const;
    double InputPercent() const;
    QByteArray FormatNumber(const QByteArray &ASymbol) const;

    QList<QByteArray> FChoices; // current value of each choice setting, by table position
    QList<double> FNumbers;     // current value of each number setting, by table position
    QList<QByteArray> FRefused; // symbols whose writes are refused
    bool FChecksumError = false;
    SensorFault FSensorFault = SensorFault::None;
    int FInitReads;
    int FInitReadsLeft = 0;
    std::optional<double> FInput;
    qint64 FClock = 0;
};
