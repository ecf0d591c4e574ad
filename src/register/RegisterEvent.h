#pragma once

#include "base/Exception.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// A register that cannot be opened, read or written; the message says which
// and why, without a password.
class ERegister : public Exception {
public:
    using Exception::Exception;
};

// A check recorded with a loop check event: a run of the output ("as-found",
// "as-left") or the input check ("input"), its range and unit, its tolerance
// in % of span, and each point as measured with the verdict given then.
struct TRegisterCheckPoint {
    double Point = 0;    // per cent of the output range, or the applied input
    double Expected = 0; // in the unit
    std::optional<double> Reading;
    QString Verdict; // "pass", "fail" or "open"

    bool operator==(const TRegisterCheckPoint &) const = default;
};

struct TRegisterCheck {
    QString Run;
    double Low = 0;
    double High = 0;
    QString Unit;
    double Tolerance = 0;
    QList<TRegisterCheckPoint> Points;

    bool operator==(const TRegisterCheck &) const = default;
};

// What a transmitter command or a polling run did, as the register keeps it.
// A device is known by its tag; the work file's base name is the default
// (technicians name their files by tag: "TT-104.trs").
struct TRegisterEvent {
    QString Uuid;   // the key that makes every push idempotent
    QDateTime Time; // UTC; for a polling run its start
    QString Tag;
    QString Kind;   // the velmorctl command's name: "download", "upload", "pv", ...
    QString Result; // "ok" or "failed"
    QString Message;
    QString Technician;
    QString ComputerUser;
    QString Program; // "velmor 2.6" or "velmorctl 2.6"
    QString Port;
    int Speed = 0;
    QString WorkFile;
    int RequestCount = 0;
    qint64 DurationMs = 0;
    std::optional<int> Readings; // polling runs only
    std::optional<int> Failures; // polling runs only
    QString AsFound; // the configuration in work-file form before the command
    QString AsLeft;  // ... and after it; empty where it does not apply
    QList<TRegisterCheck> Checks; // a loop check's runs; read back by Checks()
    QString Ambient; // a loop check's ambient conditions, as typed
    // Read back only: recorded here and not yet pushed to the shared register.
    bool Pending = false;
};

inline const QString RegisterResultOk = QStringLiteral("ok");
inline const QString RegisterResultFailed = QStringLiteral("failed");

// The tag of a device configured from AWorkFile: the file's base name,
// "TT-104" for ".../TT-104.trs"; "untitled" without a file.
QString TagForWorkFile(const QString &AWorkFile);

// A new event of this computer: a fresh UUID, the time now, the computer
// user, the technician from the settings (the computer user when none is
// set), the program and version given.
TRegisterEvent NewRegisterEvent(const QString &AKind, const QString &AWorkFile, const QString &AProgram);

// The fixed timestamp form in the database: ISO 8601 UTC with milliseconds,
// so that text order is time order on every database.
QString RegisterTimeText(const QDateTime &ATime);
QDateTime RegisterTimeFromText(const QString &AText);
