#pragma once

#include "Exception.h"

#include <QDateTime>
#include <QString>
#include <optional>

// A register that cannot be opened, read or written; the message says which
// and why, without a password.
class ERegister : public Exception {
public:
    using Exception::Exception;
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
