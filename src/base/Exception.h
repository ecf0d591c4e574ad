#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// The program's general error: every error it raises carries a message text
// meant for the person at the screen. Subsystems derive their own kinds from it
// so that a handler can catch exactly what it has a fallback for.
class Exception : public std::exception {
public:
    explicit Exception(const QString &AMessage) : FMessage(AMessage), FUtf8(AMessage.toUtf8()) {}

    const QString &Message() const noexcept { return FMessage; }
    const char *what() const noexcept override { return FUtf8.constData(); }

private:
    QString FMessage;
    QByteArray FUtf8;
};
