// The work file: the persistent lines of the configuration, "name = value",
// each ended by CR LF, in UTF-8 without a byte-order mark.
#include "Configuration.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

QStringList ReadTextLines(const QString &AFileName)
{
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot open file \"%1\": %2").arg(AFileName, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw Exception(QStringLiteral("Cannot read file \"%1\": %2").arg(AFileName, file.errorString()));

    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) {
        // Files written by earlier installations on Windows are in the
        // Cyrillic code page.
        QStringDecoder cp1251("windows-1251");
        if (!cp1251.isValid())
            throw Exception(QStringLiteral("Cannot read file \"%1\": the Windows-1251 encoding is not available")
                                .arg(AFileName));
        text = cp1251.decode(bytes);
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
    QByteArray data;
    for (const QString &line : GetValue(false))
        data += line.toUtf8() + "\r\n";

    // Written beside the old file and renamed over it only when complete, so
    // a failure of any kind leaves the previous file whole. Unbuffered, so
    // that every write reports what really reached the disk: a short write
    // (full disk, file size limit) must not pass for a complete one.
    QSaveFile file(AFileName);
    const auto fail = [&file, &AFileName](const QString &AReason) {
        file.cancelWriting();
        throw Exception(QStringLiteral("Cannot save file \"%1\": %2").arg(AFileName, AReason));
    };
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        fail(file.errorString());
    const qint64 written = file.write(data);
    if (written < 0)
        fail(file.errorString());
    if (written != data.size())
        fail(QStringLiteral("only %1 of %2 bytes could be written").arg(written).arg(data.size()));
    if (!file.commit())
        fail(file.errorString());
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
        SetValue(backup);
        FOriginalValue = previousSnapshot;
        SetFileName(previousFileName);
        throw;
    }
}
