/*
 * Works out where the register lives and whose name goes on its events, and splits a PostgreSQL
 * URI into the parts a Qt SQL connection takes. The shared URI and the technician each come from
 * the first source in a chain that gives a non-empty value. ParsePostgresUri reads the query
 * parameters first; the steps after them fill only fields still empty, so a parameter beats the
 * same part written in the URI. It then takes the user info, the database and the port off what
 * remains. RedactedUri masks the password, and the parser's errors go through it.
 */
#include "register/RegisterLocation.h"

#include "register/RegisterEvent.h"
#include "l10n/Resources.h"
#include "model/TextTools.h"
#include "settings/ProgramSettings.h"

#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>
#include <QUrlQuery>

namespace {

QString Decoded(QStringView AText)
{
    // Percent-decodes through UTF-8, so a socket folder written as "%2Fsome%2Fdir" in the host
    // place becomes "/some/dir".
    return QUrl::fromPercentEncoding(AText.toUtf8());
}

// The user-info part of a URI: what lies between "://" and the last "@"
// before the path.
qsizetype UserInfoEnd(QStringView ARest)
{
    // Only the authority before the first "/" is searched, and its last "@" ends the user info: in
    // "a:b@c@h/db" it is at 5, so the user info is "a:b@c". The result is -1 when there is none.
    const qsizetype PathStart = ARest.indexOf(QLatin1Char('/'));
    const QStringView Authority = PathStart < 0 ? ARest : ARest.left(PathStart);
    return Authority.lastIndexOf(QLatin1Char('@'));
}

QStringView WithoutScheme(QStringView AUri)
{
    for (const QLatin1StringView Scheme : {QLatin1StringView("postgresql://"), QLatin1StringView("postgres://")})
        if (AUri.startsWith(Scheme))
            return AUri.mid(Scheme.size());
    return {};
}

} // namespace

QString LocalRegisterPath()
{
    // The program's AppDataLocation spelled out, so that velmorctl (another
    // application name) finds the same file.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Velmor/Velmor/register.sqlite");
}

QString SharedRegisterUri(const QString &ACommandLine)
{
    // An empty value counts as unset, so an empty --register falls through to the environment and
    // then the setting.
    if (!ACommandLine.isEmpty())
        return ACommandLine;
    const QString Environment = qEnvironmentVariable("VELMOR_REGISTER");
    if (!Environment.isEmpty())
        return Environment;
    return RegisterSettings::Register.Load();
}

void SetSharedRegisterUri(const QString &AUri)
{
    // An empty URI removes the setting instead of storing an empty one.
    if (AUri.isEmpty())
        RegisterSettings::Register.Remove();
    else
        RegisterSettings::Register.Save(AUri);
}

QString SharedRegisterSetting()
{
    return RegisterSettings::Register.Load();
}

QString ComputerUserName()
{
    const QString User = qEnvironmentVariable("USER");
    // May still be empty when neither variable is set.
    return User.isEmpty() ? qEnvironmentVariable("LOGNAME") : User;
}

QString RegisterTechnicianSetting()
{
    return RegisterSettings::Technician.Load();
}

QString RegisterTechnician()
{
    const QString Name = RegisterTechnicianSetting();
    return Name.isEmpty() ? ComputerUserName() : Name;
}

void SetRegisterTechnician(const QString &AName)
{
    RegisterSettings::Technician.Save(AName);
}

TPostgresAddress ParsePostgresUri(const QString &AUri)
{
    QStringView Rest = WithoutScheme(AUri);
    // The message carries the redacted URI, so a password never reaches it.
    if (Rest.data() == nullptr)
        throw ERegister(FormatText(Register_NotAUriStr, {RedactedUri(AUri)}));
    TPostgresAddress Address;
    QStringList Options;
    const qsizetype QueryStart = Rest.indexOf(QLatin1Char('?'));
    if (QueryStart >= 0) {
        const QUrlQuery Query(Rest.mid(QueryStart + 1).toString());
        // Unknown names are kept for libpq, except ones with ";" in the name or value: Options is
        // joined with ";" and such a pair would split.
        for (const auto &[Name, Value] : Query.queryItems(QUrl::FullyDecoded)) {
            if (Name == QLatin1StringView("host"))
                Address.Host = Value;
            else if (Name == QLatin1StringView("port"))
                Address.Port = Value.toInt();
            else if (Name == QLatin1StringView("user"))
                Address.User = Value;
            else if (Name == QLatin1StringView("password"))
                Address.Password = Value;
            else if (Name == QLatin1StringView("dbname"))
                Address.Database = Value;
            else if (!Name.contains(QLatin1Char(';')) && !Value.contains(QLatin1Char(';')))
                Options.append(Name + QLatin1Char('=') + Value);
        }
        // Cut off the parameters so that a "@", "/" or ":" inside them cannot mislead the steps
        // below.
        Rest = Rest.left(QueryStart);
    }
    const qsizetype At = UserInfoEnd(Rest);
    if (At >= 0) {
        const QStringView UserInfo = Rest.left(At);
        // The first colon splits user from password, so a password may contain ":": "u:p:q" gives
        // user "u" and password "p:q".
        const qsizetype Colon = UserInfo.indexOf(QLatin1Char(':'));
        if (Address.User.isEmpty())
            Address.User = Decoded(Colon < 0 ? UserInfo : UserInfo.left(Colon));
        if (Colon >= 0 && Address.Password.isEmpty())
            Address.Password = Decoded(UserInfo.mid(Colon + 1));
        Rest = Rest.mid(At + 1);
    }
    // Everything after the first remaining "/" is the database: "h:5433/plant" gives "plant" and
    // leaves "h:5433".
    const qsizetype Slash = Rest.indexOf(QLatin1Char('/'));
    if (Slash >= 0) {
        if (Address.Database.isEmpty())
            Address.Database = Decoded(Rest.mid(Slash + 1));
        Rest = Rest.left(Slash);
    }
    // host[:port], the host possibly "[v6 address]".
    const qsizetype Bracket = Rest.lastIndexOf(QLatin1Char(']'));
    const qsizetype Colon = Rest.lastIndexOf(QLatin1Char(':'));
    QStringView Host = Rest;
    // The port colon must come after any "]": "[::1]:5433" has "]" at 4 and ":" at 5, so it has
    // port 5433, while in "[::1]" the last ":" is at 3 and there is no port. An empty port, as in
    // "h:", fails toInt and raises.
    if (Colon > Bracket) {
        bool IsNumber = false;
        const int Port = Rest.mid(Colon + 1).toInt(&IsNumber);
        if (!IsNumber || Port <= 0 || Port > 65535)
            throw ERegister(FormatText(Register_NotAUriStr, {RedactedUri(AUri)}));
        // A port given as a parameter wins over the one in the authority.
        if (Address.Port < 0)
            Address.Port = Port;
        Host = Rest.left(Colon);
    }
    if (Host.startsWith(QLatin1Char('[')) && Host.endsWith(QLatin1Char(']')))
        Host = Host.mid(1, Host.size() - 2);
    if (Address.Host.isEmpty())
        Address.Host = Decoded(Host);
    // An offline laptop must not wait long for a server it cannot reach.
    if (!Options.join(QLatin1Char(' ')).contains(QLatin1StringView("connect_timeout=")))
        Options.append(QStringLiteral("connect_timeout=5"));
    Address.Options = Options.join(QLatin1Char(';'));
    return Address;
}

QString RedactedUri(const QString &AUri)
{
    QString Redacted = AUri;
    const QStringView Rest = WithoutScheme(AUri);
    if (Rest.data() != nullptr) {
        // Where the part after the scheme starts in AUri, to turn offsets in Rest into offsets in
        // Redacted.
        const qsizetype Start = AUri.size() - Rest.size();
        // The last "@" anywhere before the parameters, not only in the
        // authority: a password with an unencoded "/" would otherwise be
        // taken for a path and shown.
        const qsizetype Query = Rest.indexOf(QLatin1Char('?'));
        // "u:p/w@h/db" gives At 5 and Colon 1, so the three characters "p/w" become "***", giving
        // "u:***@h/db".
        const qsizetype At = (Query < 0 ? Rest : Rest.left(Query)).lastIndexOf(QLatin1Char('@'));
        // Only a colon before the "@" marks a password; a user without one leaves the text
        // unchanged.
        const qsizetype Colon = At < 0 ? -1 : Rest.left(At).indexOf(QLatin1Char(':'));
        if (Colon >= 0)
            Redacted.replace(Start + Colon + 1, At - Colon - 1, QStringLiteral("***"));
    }
    // A password given as a parameter.
    static const QRegularExpression PasswordParameter(QStringLiteral("([?&]password=)[^&]*"));
    // The captured "?password=" or "&password=" is kept and the value up to the next "&" is
    // masked.
    return Redacted.replace(PasswordParameter, QStringLiteral("\\1***"));
}
