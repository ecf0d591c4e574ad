#pragma once

#include <QByteArray>
#include <QString>

class TFrameExchanger;

// What the line showed in an exchange that failed: the technician's first
// clue to what is wrong.
enum class TLineShowed {
    NoAnswer, // nothing came back: power, cable or port
    Garbled,  // bytes came back that make no answer: most often the wrong speed
    EchoOnly, // only the request came back: a line that echoes, no transmitter behind it
    Refused,  // the transmitter answered, with a text that was not accepted
};

// The request as the person knows it, from the bytes sent: without its line end.
QString RequestText(const QByteArray &ASent);

// Classifies what came back (AReceived) for the request or probe sent
// (ASent, with its CR LF). AAnswered: the exchange completed, AReceived is
// its answer line and only its contents were not accepted.
TLineShowed ClassifyLine(const QByteArray &ASent, const QByteArray &AReceived, bool AAnswered);

// The same for the frame exchanger's last exchange.
TLineShowed LineShowed(const TFrameExchanger &AExchanger);

// One sentence in the selected language that names the request and says what
// the line showed and what to check; AAnswer is only used for Refused.
QString LineDiagnosisText(TLineShowed AShowed, const QString &ARequest, const QString &AAnswer = QString());

// LineDiagnosisText for the frame exchanger's last exchange.
QString LineDiagnosisText(const TFrameExchanger &AExchanger);
