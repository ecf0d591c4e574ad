/*
 * Small text helpers for catalogue messages, work-file values, terminal output and captions; each
 * result depends only on its arguments.
 */
#include "model/TextTools.h"

QString FormatText(const QString &AFormat, const QStringList &AArguments)
{
    QString result;
    result.reserve(AFormat.size());
    qsizetype next = 0;
    for (qsizetype i = 0; i < AFormat.size(); ++i) {
        const QChar c = AFormat.at(i);
        // A "%" as the last character is copied as it is.
        if (c != QLatin1Char('%') || i + 1 == AFormat.size()) {
            result += c;
            continue;
        }
        const QChar kind = AFormat.at(i + 1);
        if (kind == QLatin1Char('%')) {
            result += c;
            ++i;
        } else if (kind == QLatin1Char('s') || kind == QLatin1Char('d')) {
            // A placeholder with no argument left is dropped and leaves nothing in its place.
            if (next < AArguments.size())
                result += AArguments.at(next++);
            ++i;
        } else {
            // Any other "%x" keeps the percent sign, and the next pass copies the x.
            result += c;
        }
    }
    return result;
}

static bool IsBlank(QChar AChar)
{
    // Tab, CR and LF count as blanks through the control category; other spaces such as a no-break
    // space do not.
    return AChar == QLatin1Char(' ') || AChar.category() == QChar::Other_Control;
}

QString TrimBlanks(const QString &AText)
{
    qsizetype begin = 0;
    qsizetype end = AText.size();
    while (begin < end && IsBlank(AText.at(begin)))
        ++begin;
    while (end > begin && IsBlank(AText.at(end - 1)))
        --end;
    return AText.mid(begin, end - begin);
}

QString QuotedValue(const QString &AValue)
{
    constexpr qsizetype MaxQuoted = 40;
    // A value of 41 characters or more becomes its first 40 and the ellipsis, 41 characters in
    // all.
    return AValue.size() <= MaxQuoted ? AValue : AValue.left(MaxQuoted) + QChar(0x2026);
}

QString PlainCaption(const QString &ACaption)
{
    QString caption = ACaption;
    // "&&" is parked as \x01 so that removing single marks spares it: "Low && &High" gives "Low &
    // High".
    caption.replace(QLatin1String("&&"), QLatin1String("\x01"));
    caption.remove(QLatin1Char('&'));
    caption.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return caption;
}

QString VisibleControls(const QString &AText)
{
    QString result;
    result.reserve(AText.size());
    for (const QChar c : AText) {
        if (c.category() == QChar::Other_Control)
            result += QStringLiteral("<%1>").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
        else
            result += c;
    }
    return result;
}
