/*
 * Looks for transmitters on serial ports by asking each port for its input type, once at each
 * speed of ProbeSpeeds in turn. TPortProbe opens the port at one speed and runs a one-request
 * program through the programmable exchanger. In ProgramFinish it closes the port, turns the
 * result into a row, and either reports that row as the last or moves on to the next speed.
 * TPortScan runs one probe per port side by side and counts the probes still running, so that its
 * end callback comes once. OpenFailure and DeviceHolders explain why a port could not be opened by
 * looking at the device file and /proc.
 */
#include "find/PortProbe.h"

#include "model/Configuration.h"
#include "serial/LineDiagnosis.h"
#include "l10n/Resources.h"
#include "serial/SerialPortList.h"
#include "model/TextTools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <iterator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The reading every transmitter answers whatever its configuration: its
// input type ("inp" -> "inp pt100").
const QString InputTypeRequest = QStringLiteral("inp");

// The input type's name when AAnswer is a transmitter's answer to the
// request; empty otherwise.
QString InputTypeOf(const QString &AAnswer)
{
    // An answer counts only when it is exactly two words with "inp" first: "inp pt100" gives
    // {"inp","pt100"}, while "inp" alone or "inp pt 100" gives an empty result.
    const QStringList words = AAnswer.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.size() != 2 || words[0] != InputTypeRequest)
        return QString();
    // The second word is matched against each analog input's symbol. The result is that value's
    // Name, or the symbol itself when the name is empty. An unknown symbol gives an empty result,
    // which ProgramFinish reports as Garbled.
    for (const TAnalogSignal *signal : AnalogInputs) {
        const auto value = signal->CreateValue();
        if (value->Symbol() == words[1]) // the names come with the configuration's texts
            return value->Name().isEmpty() ? words[1] : value->Name();
    }
    return QString();
}

} // namespace

QString ProbeOutcomeText(TProbeOutcome AOutcome)
{
    switch (AOutcome) {
    case TProbeOutcome::Answered:
        return FindTransmitter_AnsweredStr;
    case TProbeOutcome::AnsweredWithEcho:
        return FindTransmitter_AnsweredWithEchoStr;
    case TProbeOutcome::EchoOnly:
        return FindTransmitter_EchoOnlyStr;
    case TProbeOutcome::Garbled:
        return FindTransmitter_GarbledStr;
    case TProbeOutcome::Silent:
        return FindTransmitter_SilentStr;
    case TProbeOutcome::Busy:
        return FindTransmitter_BusyStr;
    case TProbeOutcome::NoPermission:
        return FindTransmitter_NoPermissionStr;
    case TProbeOutcome::Vanished:
        return FindTransmitter_VanishedStr;
    }
    // Reached only for a value outside the enumerators, and it gives an empty text.
    return QString();
}

TPortProbe::TPortProbe(const TProbePort &APort, const TRowEvent &AOnRow, const std::function<void()> &AOnDone)
    : FPort(APort), FOnRow(AOnRow), FOnDone(AOnDone)
{
    // The line, timer and both exchangers are chained together once here. Each speed's probe only
    // sets the baud rate and opens the line, and the finish callback is the way an exchange gets
    // back into the probe.
    FLine.SetPort(FPort.Name);
    FTimer.setInterval(ResponseTimeoutMs);
    FFrameExchanger.SetComPort(&FLine);
    FFrameExchanger.SetTimer(&FTimer);
    FProgrammableExchanger.SetFrameExchanger(&FFrameExchanger);
    FProgrammableExchanger.SetOnFinish([this](QObject *) { ProgramFinish(); });
}

TPortProbe::~TPortProbe() = default;

void TPortProbe::Start()
{
    // Start always begins again at the first speed, so an ended probe can be started anew.
    FSpeed = 0;
    FRunning = true;
    ProbeSpeed();
}

void TPortProbe::Cancel()
{
    // FRunning is cleared first, so a ProgramFinish that still arrives returns at once and reports
    // nothing.
    FRunning = false;
    FTimer.stop();
    FLine.SetConnected(false);
}

void TPortProbe::ProbeSpeed()
{
    // FSpeed stays in range: on the last speed Report clears FRunning, so ProgramFinish never
    // increments past the end.
    FLine.SetBaudRate(ProbeSpeeds[FSpeed]);
    try {
        FLine.SetConnected(true);
    } catch (const EComPort &E) {
        // An open failure ends the probe at once (ALast): the problem is the port itself, so no
        // other speed is tried.
        Report(OpenFailure(E.Message()), true);
        return;
    }
    // After a successful exchange, ProgramFinish reads the first entry of this list as the
    // transmitter's answer.
    FProgramm = QStringList{InputTypeRequest};
    try {
        FProgrammableExchanger.Exchange(FProgramm);
    } catch (const Exception &E) {
        FLine.SetConnected(false);
        // A failure while starting the exchange is reported as the port vanishing; the port is
        // closed and the probe ends.
        Report(Row(TProbeOutcome::Vanished, E.Message()), true);
    }
}

void TPortProbe::ProgramFinish()
{
    if (!FRunning)
        return; // cancelled: the port is closed already
    // The port is closed before the result is judged, so each speed gets a fresh open.
    FLine.SetConnected(false);
    // A recognized answer ends the probe. An unrecognized one is reported as Garbled and is not
    // last, so the next speed is still tried.
    if (FProgrammableExchanger.State() == pesSuccess) {
        const QString inputType = InputTypeOf(FProgramm.first());
        if (!inputType.isEmpty()) {
            Report(Row(FFrameExchanger.HardwareEcho() ? TProbeOutcome::AnsweredWithEcho : TProbeOutcome::Answered, inputType), true);
            return;
        }
        Report(Row(TProbeOutcome::Garbled, FindTransmitter_GarbledDetailStr), false);
    } else if (FProgrammableExchanger.LineFailed()) {
        Report(Row(TProbeOutcome::Vanished, FProgrammableExchanger.LastError()), true);
        return;
    } else {
        // When the exchange neither succeeded nor lost the line, what the frame exchanger saw
        // decides the row, and each of these cases lets the next speed follow. For example, Silent
        // at 9600 leads on to 1200, and Report makes that 1200 row the last.
        switch (LineShowed(FFrameExchanger)) {
        case TLineShowed::NoAnswer:
            Report(Row(TProbeOutcome::Silent, QString()), false);
            break;
        case TLineShowed::EchoOnly:
            Report(Row(TProbeOutcome::EchoOnly, FindTransmitter_EchoOnlyDetailStr), false);
            break;
        case TLineShowed::Garbled:
        case TLineShowed::Refused:
            Report(Row(TProbeOutcome::Garbled, FindTransmitter_GarbledDetailStr), false);
            break;
        }
    }
    // FRunning is false here when Report took the last row, or when a row handler cancelled the
    // probe.
    if (FRunning) {
        ++FSpeed;
        ProbeSpeed();
    }
}

TProbeRow TPortProbe::Row(TProbeOutcome AOutcome, const QString &ADetail) const
{
    return {FPort, ProbeSpeeds[FSpeed], AOutcome, ADetail};
}

// ALast: no further speed is to be tried. After the last speed every row is
// the last.
void TPortProbe::Report(const TProbeRow &ARow, bool ALast)
{
    // With two speeds: at FSpeed 0 the row is last only if ALast is set; at FSpeed 1, 1 + 1 == 2,
    // so the row is always last.
    const bool last = ALast || FSpeed + 1 == std::size(ProbeSpeeds);
    if (last)
        FRunning = false;
    // FRunning is already cleared for a last row, so a row handler that checks Running sees the
    // probe ended; the done callback follows the row.
    if (FOnRow)
        FOnRow(ARow);
    if (last && FOnDone)
        FOnDone();
}

// Rows from here carry baud rate 0 because no speed was tried. The checks run in order: a path
// that cannot be resolved, or is not a character device, gives Vanished; no read and write access
// gives NoPermission; anything else gives Busy, naming the holders or else the open error.
TProbeRow TPortProbe::OpenFailure(const QString &AReason) const
{
    QString path;
    try {
        path = PortDevicePath(FPort.Name);
    } catch (const Exception &) {
        return {FPort, 0, TProbeOutcome::Vanished, AReason};
    }
    const QByteArray nativePath = QFile::encodeName(path);
    struct stat status {};
    if (::stat(nativePath.constData(), &status) != 0 || !S_ISCHR(status.st_mode)) // gone, or no device there
        return {FPort, 0, TProbeOutcome::Vanished, AReason};
    // AT_EACCESS checks the access with the effective user and group ids, which are the ones an
    // open uses.
    if (::faccessat(AT_FDCWD, nativePath.constData(), R_OK | W_OK, AT_EACCESS) != 0)
        return {FPort, 0, TProbeOutcome::NoPermission, AReason};
    const QStringList holders = DeviceHolders(path);
    return {FPort, 0, TProbeOutcome::Busy, holders.isEmpty() ? AReason : holders.join(QStringLiteral(", "))};
}

TPortScan::TPortScan(const QList<TProbePort> &APorts, const TPortProbe::TRowEvent &AOnRow,
                     const std::function<void()> &AOnDone)
    : FOnDone(AOnDone)
{
    // Each probe's done callback captures this scan and counts FLeft down; the scan's FOnDone runs
    // when the count reaches zero.
    for (const TProbePort &port : APorts)
        FProbes.push_back(std::make_unique<TPortProbe>(port, AOnRow, [this] {
            // A cancel from within a row's handler has ended the scan already.
            if (FLeft > 0 && --FLeft == 0 && FOnDone)
                FOnDone();
        }));
}

TPortScan::~TPortScan() = default;

void TPortScan::Start()
{
    // FLeft is set before any probe starts, so a probe that ends at once inside Start, such as a
    // port that cannot be opened, still counts down correctly. With no ports, FOnDone is called
    // immediately.
    FLeft = FProbes.size();
    if (FProbes.empty() && FOnDone)
        FOnDone();
    for (const auto &probe : FProbes)
        probe->Start();
}

void TPortScan::Cancel()
{
    // With FLeft at zero, Running is false, and any late done callback fails the FLeft > 0 test.
    FLeft = 0;
    for (const auto &probe : FProbes)
        probe->Cancel();
}

bool TPortScan::Running() const
{
    return FLeft > 0;
}

QList<TProbePort> PresentPorts()
{
    // The shared port list is refreshed before it is read.
    SerialPortList.Update();
    QList<TProbePort> ports;
    for (int i = 0; i < SerialPortList.Count(); ++i)
        ports.append({SerialPortList.Items(i)->PortName(), SerialPortList.Items(i)->FriendlyName()});
    return ports;
}

QStringList DeviceHolders(const QString &ADevicePath)
{
    // canonicalFilePath resolves links, so the result compares with the targets of /proc fd links.
    // It is empty when the device is not there, and then no holders are returned.
    const QString device = QFileInfo(ADevicePath).canonicalFilePath();
    QStringList holders;
    if (device.isEmpty())
        return holders;
    const QString self = QString::number(::getpid());
    const QStringList processes = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Only numeric /proc entries are processes, and this program's own descriptors are not listed.
    for (const QString &pid : processes) {
        bool number = false;
        pid.toInt(&number);
        if (!number || pid == self)
            continue;
        const QString fds = QStringLiteral("/proc/%1/fd").arg(pid);
        // QDir::System is needed to list descriptor links that point at device files. A process
        // whose fd folder this user cannot read gives no entries, so it is left out.
        const QStringList entries = QDir(fds).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot);
        const bool holds = std::any_of(entries.begin(), entries.end(), [&](const QString &AFd) {
            return QFile::symLinkTarget(fds + QLatin1Char('/') + AFd) == device;
        });
        if (!holds)
            continue;
        QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
        // The process name comes from comm and stays empty when that file cannot be read.
        const QString name = comm.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(comm.readAll()).trimmed() : QString();
        holders << FormatText(FindTransmitter_HeldByStr, {name, pid});
    }
    return holders;
}
