// The work file: the persistent lines of the configuration, "name = value",
// each ended by CR LF; in Windows-1251 when every character fits in it, else
// in UTF-8 without a byte-order mark.
#include "CodePage.h"
#include "Configuration.h"
#include "Resources.h"
#include "TextTools.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

QStringList ReadTextLines(const QString &AFileName)
{
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(FormatText(WorkFile_CannotOpenStr, {AFileName, file.errorString()}));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw Exception(FormatText(WorkFile_CannotReadStr, {AFileName, file.errorString()}));

    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) {
        // Files written by earlier installations on Windows, and our own
        // whenever they fit, are in the Cyrillic code page.
        try {
            text = FromWindows1251(bytes);
        } catch (const Exception &e) {
            throw Exception(FormatText(WorkFile_CannotReadStr, {AFileName, e.Message()}));
        }
    }

    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines.append(text.mid(start, i - start));
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.append(text.mid(start));
    return lines;
}

void TConfiguration::SaveCopyToFile(const QString &AFileName) const
{
    QString text;
    for (const QString &line : GetValue(false))
        text += line + QLatin1String("\r\n");
    const auto fail = [&AFileName](const QString &AReason) {
        throw Exception(FormatText(WorkFile_CannotSaveStr, {AFileName, AReason}));
    };
    // Older installations read the system's single-byte code page: for them
    // a UTF-8 "°C" reads "В°C". UTF-8 only for what Windows-1251 lacks.
    QByteArray data;
    try {
        data = ToWindows1251(text).value_or(text.toUtf8());
    } catch (const Exception &e) {
        fail(e.Message());
    }

    // Written beside the old file and renamed over it only when complete, so
    // a failure of any kind leaves the previous file whole. Unbuffered, so
    // that every write reports what really reached the disk: a short write
    // (full disk, file size limit) must not pass for a complete one. Only a
    // folder in which we may not create the temporary file, while the file
    // itself may be written, has the file written in place.
    QSaveFile file(AFileName);
    file.setDirectWriteFallback(true);
    const auto cancel = [&file, &fail](const QString &AReason) {
        file.cancelWriting();
        fail(AReason);
    };
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        cancel(file.errorString());
    const qint64 written = file.write(data);
    if (written < 0)
        cancel(file.errorString());
    if (written != data.size())
        cancel(FormatText(WorkFile_ShortWriteStr, {QString::number(written), QString::number(data.size())}));
    if (!file.commit())
        cancel(file.errorString());
}

void TConfiguration::Save()
{
    if (FFileName.isEmpty())
        throw Exception(QStringLiteral("Cannot save. Missig file name"));
    SaveCopyToFile(FFileName);
    SetModified(false);
}

void TConfiguration::SaveToFile(const QString &AFileName)
{
    SetFileName(AFileName);
    Save();
}

void TConfiguration::LoadFromFile(const QString &AFileName)
{
    const QStringList backup = GetValue(false);
    const QString previousFileName = FFileName;
    const QStringList previousSnapshot = FOriginalValue;
    const QStringList lines = ReadTextLines(AFileName);
    try {
        SetValue(lines);
        SetFileName(AFileName);
        SetModified(false);
        if (FOnFileLoad)
            FOnFileLoad(this);
    } catch (...) {
        // A failed load leaves the configuration as it was: its values, and
        // also its file name and snapshot, so that a later save cannot write
        // the old values over the file that failed to load.
        // The snapshot first: restoring the values reports the modified
        // state, which must be judged against the old snapshot.
        FOriginalValue = previousSnapshot;
        SetValue(backup);
        SetFileName(previousFileName);
        throw;
    }
}
