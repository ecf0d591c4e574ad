#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QTimer>

#include <deque>
#include <memory>
#include <termios.h>

class LineBehaviour;
class QSocketNotifier;
class SimulatedTransmitter;

// The transmitter's end of a serial line: a pseudo-terminal it creates or a
// device node it is given. Frames requests at CR LF, hands each to the
// transmitter, and sends the answer shaped by the line behaviour. With a
// speed set, a request counts as arrived only when its last character has
// had its time on the line, and answers leave one character at a time at the
// line rate (11 bits per character, 8E1); a client that set another speed on
// the pseudo-terminal gets noise instead of answers. Everything runs on the
// event loop.
class SimulatorLine : public QObject {
    Q_OBJECT
public:
    SimulatorLine(SimulatedTransmitter &ATransmitter, LineBehaviour &ABehaviour, QObject *AParent = nullptr);
    ~SimulatorLine() override;

    // Creates a pseudo-terminal and serves its device side; returns the path
    // of the other side, where the program connects. Raises ESimulator.
    // Whenever the last client has closed that side, its settings are put
    // back, whatever the client left behind, so the next one can open it.
    QString OpenPseudoTerminal();
    // Serves an existing serial device node, set to raw 8E1 at the behaviour's
    // speed (left as it is when that is 0). Raises ESimulator.
    void OpenDevice(const QString &APath);
    bool IsOpen() const { return FFd >= 0; }
    // Stops serving and closes the line; what is still queued is lost, as
    // with a pulled adapter.
    void Close();

    // Appends one line per complete request to this file: a time stamp, a TAB,
    // the request's bytes as received. Raises ESimulator when it cannot open.
    void SetLogFile(const QString &APath);

Q_SIGNALS:
    // The line failed under the simulator (the device node went away).
    void LineLost(const QString &AMessage);

private:
    struct Timed {
        QByteArray Bytes;
        qint64 DueNs; // when it has crossed the line
    };

    void StartServing(int AFd);
    void WatchClients(const QByteArray &APath);
    void ClientsChanged();
    void ReadLine();
    void Pump();
    void ArmTimer();
    void Receive(char AByte, qint64 AtNs);
    void RequestComplete(const QByteArray &ARequest, bool ATooLong, qint64 AtNs);
    // The client set another speed on the pseudo-terminal than ours.
    bool SpeedMismatch() const;
    void KeepClientSetUpAChange();
    QByteArray Noise(qsizetype ALength);
    void Send(const QByteArray &ABytes, qint64 ADueNs);
    void Log(const QByteArray &ARequest);
    qint64 CharacterNs() const;

    SimulatedTransmitter &FTransmitter;
    LineBehaviour &FBehaviour;
    int FFd = -1;
    int FHeldFd = -1; // our own hold on a pseudo-terminal's other side
    termios FHeldSettings{}; // what we set on it
    int FWatchFd = -1;       // inotify: clients opening and closing that side
    int FClients = 0;
    std::unique_ptr<QSocketNotifier> FWatchNotifier;
    std::unique_ptr<QSocketNotifier> FReadNotifier;
    QTimer FPumpTimer;
    QElapsedTimer FClock;
    std::deque<Timed> FReceived; // bytes read, waiting for their time on the line
    std::deque<Timed> FOutgoing; // bytes to send, in the order of their due time
    qint64 FReceiveFreeNs = 0;   // when the receiving line is free for the next character
    qint64 FSendFreeNs = 0;      // likewise for sending
    QByteArray FRequest;         // the request line being received
    bool FRequestTooLong = false;
    char FPrevious = 0;          // the byte received before, to find CR LF
    quint32 FNoiseSeed = 1;
    QFile FLog;
};
