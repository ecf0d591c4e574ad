// The work file: the persistent lines of the configuration, "name = value",
// each ended by CR LF; in Windows-1251 when every character fits in it, else
// in UTF-8 without a byte-order mark.
#include "base/CodePage.h"
#include "model/Configuration.h"
#include "l10n/Resources.h"
#include "model/TextTools.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QScopeGuard>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// Real work files hold a few kilobytes; a file this large is none, and
// reading it whole would only exhaust the memory (WorkFile_TooLargeStr).
constexpr qint64 MaxWorkFileBytes = 1024 * 1024;

QByteArray ReadWorkFileBytes(const QString &AFileName)
{
    // Opened without waiting (a named pipe would wait for a writer) and
    // checked before anything is read: a device such as /dev/zero never ends.
    const int fd = ::open(QFile::encodeName(AFileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw Exception(FormatText(WorkFile_CannotOpenStr, {AFileName, qt_error_string(errno)}));
    QFile file;
    file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        throw Exception(FormatText(WorkFile_CannotReadStr, {AFileName, qt_error_string(errno)}));
    if (!S_ISREG(status.st_mode))
        throw Exception(FormatText(WorkFile_CannotOpenStr, {AFileName, WorkFile_NotRegularFileStr}));
    const QString tooLarge = FormatText(WorkFile_CannotOpenStr, {AFileName, WorkFile_TooLargeStr});
    if (status.st_size > MaxWorkFileBytes)
        throw Exception(tooLarge);
    const QByteArray bytes = file.read(MaxWorkFileBytes + 1);
    if (file.error() != QFileDevice::NoError)
        throw Exception(FormatText(WorkFile_CannotReadStr, {AFileName, file.errorString()}));
    if (bytes.size() > MaxWorkFileBytes) // grew while we read it
        throw Exception(tooLarge);
    return bytes;
}

QString DecodeWorkFile(const QString &AFileName, const QByteArray &ABytes)
{
    // A file that an editor saved as UTF-16 says so in its byte-order mark.
    const std::optional<QStringConverter::Encoding> marked = QStringConverter::encodingForData(ABytes);
    if (marked && *marked != QStringConverter::Utf8) {
        QStringDecoder decoder(*marked);
        const QString text = decoder.decode(ABytes);
        if (!decoder.hasError())
            return text;
    }
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8.decode(ABytes);
    if (!utf8.hasError())
        return text;
    // Files written by earlier installations on Windows, and our own
    // whenever they fit, are in the Cyrillic code page.
    try {
        return FromWindows1251(ABytes);
    } catch (const Exception &e) {
        throw Exception(FormatText(WorkFile_CannotReadStr, {AFileName, e.Message()}));
    }
}

} // namespace

QStringList ReadTextLines(const QString &AFileName)
{
    const QString text = DecodeWorkFile(AFileName, ReadWorkFileBytes(AFileName));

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

namespace {

// Writes or reads ASize bytes at AOffset; the count done, short of ASize
// when the disk or a limit stopped it (errno then says why).
template <typename TTransfer>
qint64 TransferAt(TTransfer ATransfer, qint64 ASize, off_t AOffset)
{
    qint64 done = 0;
    while (done < ASize) {
        const ssize_t n = ATransfer(done, size_t(ASize - done), AOffset + done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            break;
        }
        done += n;
    }
    return done;
}

qint64 WriteAt(int AFd, const QByteArray &ABytes, qint64 AFrom, qint64 ASize, off_t AOffset)
{
    return TransferAt([&](qint64 ADone, size_t ACount, off_t AAt) {
        return ::pwrite(AFd, ABytes.constData() + AFrom + ADone, ACount, AAt);
    }, ASize, AOffset);
}

// Replaces the content of an existing file in place, for a folder in which
// no temporary file can be made beside it. That cannot be atomic, but a
// failure must still not cost the old content: the file first grows to its
// new size with the new content's tail (a full disk or a size limit fails
// there, before any old byte has changed), and any failure after that puts
// the old bytes back. Returns why it failed, or nothing.
std::optional<QString> WriteInPlace(const QString &AFileName, const QByteArray &AData)
{
    const int fd = ::open(QFile::encodeName(AFileName).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return qt_error_string(errno);
    const auto closeFile = qScopeGuard([fd] { ::close(fd); });
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        return qt_error_string(errno);
    if (!S_ISREG(status.st_mode))
        return WorkFile_NotRegularFileStr;
    const qint64 oldSize = status.st_size;
    const qint64 newSize = AData.size();
    if (oldSize > MaxWorkFileBytes) // its old bytes could not be kept to put back
        return WorkFile_TooLargeStr;
    QByteArray old(oldSize, Qt::Uninitialized);
    const auto readOld = [&](qint64 ADone, size_t ACount, off_t AAt) {
        return ::pread(fd, old.data() + ADone, ACount, AAt);
    };
    if (TransferAt(readOld, oldSize, 0) != oldSize)
        return qt_error_string(errno);

    if (newSize > oldSize && WriteAt(fd, AData, oldSize, newSize - oldSize, oldSize) != newSize - oldSize) {
        const QString reason = qt_error_string(errno);
        [[maybe_unused]] const int cut = ::ftruncate(fd, oldSize);
        return reason;
    }
    const qint64 head = std::min(oldSize, newSize);
    if (WriteAt(fd, AData, 0, head, 0) == head && ::ftruncate(fd, newSize) == 0 && ::fdatasync(fd) == 0)
        return std::nullopt;
    const QString reason = qt_error_string(errno);
    const bool restored = WriteAt(fd, old, 0, oldSize, 0) == oldSize && ::ftruncate(fd, oldSize) == 0
                          && ::fdatasync(fd) == 0;
    return restored ? reason : FormatText(WorkFile_NotRestoredStr, {reason});
}

// A read-only file system is named as such: the system's own words for it
// ("Existing file is not writable", or an English error text) hide the cause.
bool OnReadOnlyFileSystem(const QString &AFileName)
{
    const QFileInfo info(AFileName);
    const QString where = info.exists() ? info.absoluteFilePath() : info.absolutePath();
    struct statvfs fileSystem {};
    return ::statvfs(QFile::encodeName(where).constData(), &fileSystem) == 0 && (fileSystem.f_flag & ST_RDONLY);
}

} // namespace

void TConfiguration::SaveCopyToFile(const QString &AFileName) const
{
    QString text;
    for (const QString &line : GetValue(false))
        text += line + QLatin1String("\r\n");
    const auto fail = [&AFileName](const QString &AReason) {
        throw Exception(FormatText(WorkFile_CannotSaveStr,
                                   {AFileName, OnReadOnlyFileSystem(AFileName) ? WorkFile_ReadOnlyFileSystemStr
                                                                               : AReason}));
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
    // (full disk, file size limit) must not pass for a complete one.
    QSaveFile file(AFileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        // Most likely a folder in which we may not create the temporary
        // file: an existing file that we may write is written in place.
        if (!QFileInfo::exists(AFileName))
            fail(file.errorString());
        if (const std::optional<QString> failure = WriteInPlace(AFileName, data))
            fail(*failure);
        return;
    }
    const auto cancel = [&file, &fail](const QString &AReason) {
        file.cancelWriting();
        fail(AReason);
    };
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
    // Any other file would load as an empty configuration, and the next save
    // would put a few lines over it.
    const bool blank = std::all_of(lines.cbegin(), lines.cend(),
                                   [](const QString &ALine) { return TrimBlanks(ALine).isEmpty(); });
    if (!blank && !NamesAParameter(lines))
        throw Exception(FormatText(WorkFile_NotAWorkFileStr, {AFileName}));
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
