#pragma once

#include <QString>

// Where the register lives and who records into it.

// This computer's register: register.sqlite in the program's data folder
// (its AppDataLocation, ~/.local/share/Velmor/Velmor), the same file for
// velmorctl.
QString LocalRegisterPath();

// The plant's shared register, a PostgreSQL URI; empty for the local one
// alone. The first that is set wins: ACommandLine (velmorctl --register),
// the environment variable VELMOR_REGISTER, the setting "Register".
QString SharedRegisterUri(const QString &ACommandLine = QString());
void SetSharedRegisterUri(const QString &AUri);
// The setting "Register" alone, as the settings dialog edits it.
QString SharedRegisterSetting();

// The name recorded as technician: the setting "Technician", else the
// computer user.
QString RegisterTechnician();
void SetRegisterTechnician(const QString &AName);
// The setting "Technician" alone; empty when the computer user stands in.
QString RegisterTechnicianSetting();
QString ComputerUserName();

// The parts of a URI as psql takes it:
// postgresql://[user[:password]@][host][:port][/database][?name=value&...]
// (also "postgres://"; a socket folder as the host percent-encoded, or as
// ?host=/path). What the driver has no field for (sslmode, ...) goes into
// Options as libpq's "name=value" pairs. No password: libpq reads ~/.pgpass.
struct TPostgresAddress {
    QString Host;
    int Port = -1;
    QString Database;
    QString User;
    QString Password;
    QString Options; // "name=value;name=value"
};
// Raises ERegister for what is not such a URI.
TPostgresAddress ParsePostgresUri(const QString &AUri);
// The URI with its password replaced by "***", for messages and logs.
QString RedactedUri(const QString &AUri);
