#pragma once

#include "serial/ComPort.h"
#include "serial/FrameExchanger.h"
#include "serial/ProgrammableExchanger.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

// The speeds a transmitter may be set to, in the order they are tried.
inline constexpr int ProbeSpeeds[] = {9600, 1200};

// How probing a port at one speed ended.
enum class TProbeOutcome {
    Answered,         // a transmitter read its input type
    AnsweredWithEcho, // the same over a line that echoes what is sent
    EchoOnly,         // the line echoes, nothing answers
    Garbled,          // bytes came back that make no answer: most often the wrong speed
    Silent,           // nothing came back
    Busy,             // another program holds the port
    NoPermission,     // this user may not open the port
    Vanished,         // the port is not there (any more)
};

// A port to probe: its name as the program shows it (a COM name, or a device
// path) and its description.
struct TProbePort {
    QString Name;
    QString Description;
};

// One line of the probe's table. BaudRate is 0 when the port could not be
// opened at all. Detail: the input type read, what the line showed, who holds
// the port, or why it could not be opened.
struct TProbeRow {
    TProbePort Port;
    int BaudRate = 0;
    TProbeOutcome Outcome = TProbeOutcome::Silent;
    QString Detail;

    bool operator==(const TProbeRow &ARow) const
    {
        return Port.Name == ARow.Port.Name && BaudRate == ARow.BaudRate && Outcome == ARow.Outcome;
    }
    bool Answered() const
    {
        return Outcome == TProbeOutcome::Answered || Outcome == TProbeOutcome::AnsweredWithEcho;
    }
};

// The outcome's name in the selected language.
QString ProbeOutcomeText(TProbeOutcome AOutcome);

// Probes one port: at each speed in turn, the echo probe and one reading of
// the input type (the line's own repetitions and time-outs), until one
// answers. Nothing is ever written into the transmitter. The port is opened
// only for each speed's probe and closed again, which puts back the settings
// it had.
class TPortProbe : public QObject {
public:
    using TRowEvent = std::function<void(const TProbeRow &ARow)>;

    // AOnRow receives each speed's row; AOnDone follows the last one.
    TPortProbe(const TProbePort &APort, const TRowEvent &AOnRow, const std::function<void()> &AOnDone);
    ~TPortProbe() override;

    void Start();
    // Closes the port at once; no further row or end is reported.
    void Cancel();
    bool Running() const { return FRunning; }

private:
    void ProbeSpeed();
    void ProgramFinish();
    // A row for the speed being probed.
    TProbeRow Row(TProbeOutcome AOutcome, const QString &ADetail) const;
    void Report(const TProbeRow &ARow, bool ALast);
    // The outcome of a port that cannot be opened, and what to say about it.
    TProbeRow OpenFailure(const QString &AReason) const;

    TProbePort FPort;
    TRowEvent FOnRow;
    std::function<void()> FOnDone;
    TComPort FLine;
    QTimer FTimer;
    TFrameExchanger FFrameExchanger;
    TProgrammableExchanger FProgrammableExchanger;
    QStringList FProgramm;
    size_t FSpeed = 0;
    bool FRunning = false;
};

// Probes every given port, all at once (each port on its own line), and
// reports the rows as they come.
class TPortScan {
public:
    TPortScan(const QList<TProbePort> &APorts, const TPortProbe::TRowEvent &AOnRow,
              const std::function<void()> &AOnDone);
    ~TPortScan();
    TPortScan(const TPortScan &) = delete; // its probes report to this object
    TPortScan &operator=(const TPortScan &) = delete;

    void Start();
    // Stops every probe and closes every port at once; AOnDone is not called.
    void Cancel();
    bool Running() const;

private:
    std::vector<std::unique_ptr<TPortProbe>> FProbes;
    std::function<void()> FOnDone;
    size_t FLeft = 0; // probes still running
};

// The serial ports present, as the program lists them.
QList<TProbePort> PresentPorts();

// Which programs hold the device open: "name (process id)" for each one the
// system lets this user see.
QStringList DeviceHolders(const QString &ADevicePath);
