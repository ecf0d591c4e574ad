/*
 * Turns a failed exchange into one sentence for the technician. ClassifyLine sorts what came back
 * into one of four cases, LineShowed feeds it the exchanger's bytes, and LineDiagnosisText formats
 * that case with the request as text.
 */
#include "serial/LineDiagnosis.h"

#include "serial/FrameExchanger.h"
#include "serial/LineText.h"
#include "l10n/Resources.h"
#include "model/TextTools.h"

#include <algorithm>

namespace {

// A readable answer line: no control characters, as line noise has.
bool IsText(const QByteArray &ALine)
{
    return std::all_of(ALine.begin(), ALine.end(), [](char AByte) {
        const auto byte = static_cast<unsigned char>(AByte);
        // Bytes from 0x80 up pass, so Windows-1251 letters count as text; an empty line also
        // passes, so an empty answer counts as Refused.
        return byte >= 0x20 && byte != 0x7F;
    });
}

} // namespace

QString RequestText(const QByteArray &ASent)
{
    QByteArray request = ASent;
    // Only a trailing CR LF is cut; a request without one stays whole.
    if (request.endsWith(LineTerminator))
        request.chop(2);
    return LineText(request);
}

TLineShowed ClassifyLine(const QByteArray &ASent, const QByteArray &AReceived, bool AAnswered)
{
    // A completed exchange had an answer line, so only Refused or Garbled are possible.
    if (AAnswered)
        return IsText(AReceived) ? TLineShowed::Refused : TLineShowed::Garbled;
    if (AReceived.isEmpty())
        return TLineShowed::NoAnswer;
    // Echoed once per sending; a repeated request may be echoed again.
    QByteArray rest = AReceived;
    // Every copy of the request is removed: sent "A\r\n" and received "A\r\nA\r\n" after a repeat
    // leaves nothing, which is EchoOnly; "A\r\nx" leaves "x", which is Garbled.
    if (!ASent.isEmpty())
        rest.replace(ASent, QByteArray());
    return rest.isEmpty() ? TLineShowed::EchoOnly : TLineShowed::Garbled;
}

TLineShowed LineShowed(const TFrameExchanger &AExchanger)
{
    const bool answered = AExchanger.State() == fesCompleted;
    // A completed exchange is judged by its answer line without CR LF, any other by every byte
    // received.
    return ClassifyLine(AExchanger.Sent(), answered ? AExchanger.OutputLine() : AExchanger.Received(), answered);
}

QString LineDiagnosisText(TLineShowed AShowed, const QString &ARequest, const QString &AAnswer)
{
    switch (AShowed) {
    case TLineShowed::NoAnswer:
        return FormatText(LineDiagnosis_NoAnswerStr, {ARequest});
    case TLineShowed::Garbled:
        return FormatText(LineDiagnosis_GarbledStr, {ARequest});
    case TLineShowed::EchoOnly:
        return FormatText(LineDiagnosis_EchoOnlyStr, {ARequest});
    case TLineShowed::Refused:
        return FormatText(LineDiagnosis_RefusedStr, {AAnswer, ARequest});
    }
    // Reached only by a value outside the four cases.
    return QString();
}

QString LineDiagnosisText(const TFrameExchanger &AExchanger)
{
    const TLineShowed showed = LineShowed(AExchanger);
    // The answer text is only read for Refused.
    return LineDiagnosisText(showed, RequestText(AExchanger.Sent()),
                             showed == TLineShowed::Refused ? LineText(AExchanger.OutputLine()) : QString());
}
