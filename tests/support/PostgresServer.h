#pragma once

#include <QString>
#include <QTemporaryDir>

// A throwaway PostgreSQL server for the tests: a cluster made by initdb in a
// temporary folder, listening only on a Unix socket in that folder, with
// password authentication (user "velmor"), stopped and removed at the end.
// The server refuses to run as root, so as root its programs run as the
// user "nobody".
class TPostgresServer {
public:
    TPostgresServer();
    ~TPostgresServer();
    TPostgresServer(const TPostgresServer &) = delete;
    TPostgresServer &operator=(const TPostgresServer &) = delete;

    // Where initdb and pg_ctl are; empty when PostgreSQL is not installed.
    static QString BinaryFolder();

    // Creates the cluster (once) and starts the server; false with AWhy.
    bool Start(QString &AWhy);
    // "fast" ends the connections cleanly, "immediate" as a crash would.
    bool Stop(const QString &AMode = QStringLiteral("fast"));

    static QString Password() { return QStringLiteral("s3cret-Pw"); }
    // postgresql://velmor:PASSWORD@<socket folder>:PORT/postgres, the socket
    // folder percent-encoded; without the password when not AWithPassword.
    QString Uri(bool AWithPassword = true) const;
    QString SocketFolder() const;
    int Port() const { return FPort; }

private:
    bool RunTool(const QString &ATool, const QStringList &AArgs, QString &AWhy);

    QTemporaryDir FDir;
    int FPort;
    bool FCreated = false;
};
