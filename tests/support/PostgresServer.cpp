/*
 * Drives initdb and pg_ctl as child processes to run a private server. Start creates the cluster
 * in the temporary folder on its first call, then starts the server. Stop ends the server, and the
 * destructor stops a created cluster immediately. Every tool goes through RunTool, which runs it
 * from that folder, drops to the nobody account when the test runs as root, and turns any failure
 * into a text. The folder, the port and whether the cluster exists are the state these calls
 * share. The port is chosen once, so a restart keeps the same URI.
 */
#include "support/PostgresServer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QUrl>

#include <unistd.h>

namespace {

// nobody on Debian.
constexpr uint NobodyId = 65534;

} // namespace

// The port is drawn from 20000..49999, since bounded(30000) gives 0..29999. QTemporaryDir replaces
// XXXXXX with a unique name.
TPostgresServer::TPostgresServer()
    : FDir(QStringLiteral("/tmp/velmor-pg-XXXXXX")), FPort(20000 + int(QRandomGenerator::global()->bounded(30000)))
{
}

TPostgresServer::~TPostgresServer()
{
    // Only a cluster that initdb made needs stopping; "immediate" does not wait for clients.
    // QTemporaryDir then removes the folder when the member is destroyed.
    if (FCreated)
        Stop(QStringLiteral("immediate"));
}

QString TPostgresServer::BinaryFolder()
{
    // Debian keeps the server's programs out of PATH, per major version.
    const QDir Versions(QStringLiteral("/usr/lib/postgresql"));
    // Folders are tried in reverse name order, so of 15 and 16 the folder 16 is tried first. Only
    // a folder holding both tools is returned.
    for (const QString &Version : Versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::Reversed)) {
        const QString Folder = Versions.filePath(Version + QStringLiteral("/bin"));
        if (QFile::exists(Folder + QStringLiteral("/initdb")) && QFile::exists(Folder + QStringLiteral("/pg_ctl")))
            return Folder;
    }
    return QString();
}

QString TPostgresServer::SocketFolder() const
{
    return FDir.path();
}

QString TPostgresServer::Uri(bool AWithPassword) const
{
    // The socket folder is the URI's host, percent-encoded so its slashes do not end the authority
    // part, e.g. /tmp/x becomes %2Ftmp%2Fx.
    return QStringLiteral("postgresql://velmor%1@%2:%3/postgres")
        .arg(AWithPassword ? QLatin1Char(':') + Password() : QString(),
             QString::fromLatin1(QUrl::toPercentEncoding(SocketFolder())), QString::number(FPort));
}

bool TPostgresServer::RunTool(const QString &ATool, const QStringList &AArgs, QString &AWhy)
{
    QProcess Process;
    // Merging the channels lets the failure text carry both the tool's output and its error
    // messages.
    Process.setProcessChannelMode(QProcess::MergedChannels);
    Process.setWorkingDirectory(FDir.path());
    const QString Program = BinaryFolder() + QLatin1Char('/') + ATool;
    // As root, setpriv switches to nobody's user and group IDs and clears the supplementary groups
    // before it runs the tool. The tool's own arguments follow the program path.
    if (geteuid() == 0)
        Process.start(QStringLiteral("setpriv"), QStringList{QStringLiteral("--reuid=%1").arg(NobodyId),
                                                            QStringLiteral("--regid=%1").arg(NobodyId),
                                                            QStringLiteral("--clear-groups"), Program} +
                                                     AArgs);
    else
        Process.start(Program, AArgs);
    // initdb writes a cluster: generous on a loaded machine.
    if (!Process.waitForFinished(120000) || Process.exitStatus() != QProcess::NormalExit ||
        Process.exitCode() != 0) {
        // readAll returns whatever the tool printed. errorString adds Qt's reason when the process
        // could not start or timed out.
        AWhy = ATool + QStringLiteral(" failed: ") + QString::fromLocal8Bit(Process.readAll()) + Process.errorString();
        return false;
    }
    return true;
}

bool TPostgresServer::Start(QString &AWhy)
{
    // The folder may not have been created; nothing below can work without it.
    if (!FDir.isValid()) {
        AWhy = QStringLiteral("no temporary folder");
        return false;
    }
    const QString Data = FDir.filePath(QStringLiteral("data"));
    // Only the first Start runs initdb. A later Start after Stop starts the existing data folder
    // again.
    if (!FCreated) {
        // initdb and the server run as nobody, so as root the folder must belong to nobody or they
        // could not write into it.
        if (geteuid() == 0 && chown(QFile::encodeName(FDir.path()).constData(), NobodyId, NobodyId) != 0) {
            AWhy = QStringLiteral("cannot give the folder to nobody");
            return false;
        }
        const QString PasswordFile = FDir.filePath(QStringLiteral("password"));
        QFile File(PasswordFile);
        // initdb reads the superuser's password from this file.
        if (!File.open(QIODevice::WriteOnly) || File.write(Password().toUtf8() + '\n') < 0) {
            AWhy = QStringLiteral("cannot write the password file");
            return false;
        }
        File.close();
        // As root the file stays root's while initdb runs as nobody, so it needs read access for
        // others.
        File.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
        if (!RunTool(QStringLiteral("initdb"),
                     {QStringLiteral("-D"), Data, QStringLiteral("-U"), QStringLiteral("velmor"),
                      QStringLiteral("--auth=scram-sha-256"), QStringLiteral("--pwfile=") + PasswordFile,
                      QStringLiteral("--no-sync"), QStringLiteral("-E"), QStringLiteral("UTF8")},
                     AWhy))
            return false;
        // This is set only after initdb succeeds, so the destructor stops only a cluster that
        // exists.
        FCreated = true;
    }
    // -w waits up to 120 s for the server to accept connections. The empty listen_addresses turns
    // TCP off, so the port only names the socket file in the folder. fsync=off skips flushes for
    // this throwaway cluster.
    return RunTool(QStringLiteral("pg_ctl"),
                   {QStringLiteral("-D"), Data, QStringLiteral("-l"), FDir.filePath(QStringLiteral("server.log")),
                    QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("120"), QStringLiteral("-o"),
                    QStringLiteral("-c listen_addresses='' -k %1 -p %2 -c fsync=off").arg(FDir.path()).arg(FPort),
                    QStringLiteral("start")},
                   AWhy);
}

bool TPostgresServer::Stop(const QString &AMode)
{
    // The reason is dropped; callers learn only whether pg_ctl succeeded.
    QString Why;
    return RunTool(QStringLiteral("pg_ctl"),
                   {QStringLiteral("-D"), FDir.filePath(QStringLiteral("data")), QStringLiteral("-m"), AMode,
                    QStringLiteral("-w"), QStringLiteral("stop")},
                   Why);
}
