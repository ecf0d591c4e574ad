/*
 * Formats system error numbers as message text, raises them as ESystemError, and converts Celsius
 * to Fahrenheit.
 */
#include "base/MainTools.h"

#include <cerrno>
#include <cstring>

QString GetErrorId(int AErrId)
{
    // strerror_r (GNU form) is thread-safe, unlike strerror.
    char buffer[256];
    const char *text = strerror_r(AErrId, buffer, sizeof buffer);
    // Error 2 reads "System Error 0002 - " followed by the system's text. A negative number wraps
    // through the unsigned cast.
    return QStringLiteral("System Error %1 - %2")
        .arg(static_cast<unsigned>(AErrId), 4, 16, QLatin1Char('0'))
        .arg(QString::fromLocal8Bit(text));
}

QString GetLastErrorId()
{
    return GetErrorId(errno);
}

void RaiseError(int AErrId)
{
    throw ESystemError(AErrId, GetErrorId(AErrId));
}

void RaiseLastError()
{
    RaiseError(errno);
}

double CelsiusToFahrenheit(double x)
{
    // 100 gives 212, and -40 gives -40.
    return x * 1.8 + 32;
}
