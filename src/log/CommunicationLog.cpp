/*
 * Holds the recent line records as a flat table model, never more rows than the capacity, which
 * the constructor raises to at least 1. Add drops answered records. While paused, new records wait
 * in a held-back queue of the same capacity and are appended in order on resume. Each record is
 * stored with its bytes cut to MaxKeptBytes, and the cut count is kept. Cell formats every column
 * from the current language texts for the view, for Text and for the saved file, so
 * UpdateResources only has to announce that headers and cells changed.
 */
#include "log/CommunicationLog.h"

#include "serial/LineText.h"
#include "l10n/Resources.h"
#include "model/TextTools.h"

#include <QSaveFile>

namespace {

// The bytes as readable text: the Windows-1251 text with control bytes shown
// by name ("<CR>", "<LF>") or in hex ("<1B>").
QString VisibleLineText(const QByteArray &ABytes)
{
    QString result;
    qsizetype from = 0;
    // The loop runs one past the end so the last run of printable bytes is flushed too, and each
    // control byte ends a run. Bytes from 0x80 up count as printable and go to LineText. For
    // "AB\rC" the result is "AB<CR>C".
    for (qsizetype i = 0; i <= ABytes.size(); ++i) {
        if (i < ABytes.size() && static_cast<unsigned char>(ABytes[i]) >= 0x20 && ABytes[i] != '\x7F')
            continue;
        result += LineText(ABytes.mid(from, i - from));
        if (i < ABytes.size()) {
            const char byte = ABytes[i];
            result += byte == '\r'   ? QStringLiteral("<CR>")
                      : byte == '\n' ? QStringLiteral("<LF>")
                                     : QStringLiteral("<%1>").arg(static_cast<unsigned char>(byte), 2, 16,
                                                                  QLatin1Char('0')).toUpper();
        }
        from = i + 1;
    }
    return result;
}

} // namespace

TCommunicationLog::TCommunicationLog(int ACapacity, QObject *AParent)
    : QAbstractTableModel(AParent), FCapacity(std::max(1, ACapacity))
{
}

void TCommunicationLog::Add(const TLineRecord &ARecord)
{
    // Answered records are never logged, paused or not.
    if (ARecord.Kind == lrkAnswered)
        return;
    if (!FPaused) {
        Append(Kept(ARecord));
        return;
    }
    FHeldBack.push_back(Kept(ARecord));
    // The held-back queue keeps only the newest FCapacity records, dropping the oldest, and the
    // signal reports that it changed.
    if (FHeldBack.size() > size_t(FCapacity))
        FHeldBack.pop_front();
    emit PauseChanged();
}

TCommunicationLog::TKeptRecord TCommunicationLog::Kept(const TLineRecord &ARecord)
{
    TKeptRecord kept{ARecord};
    // Copies of their own, so that no record holds a larger buffer it shared.
    kept.Line.Bytes = QByteArray(ARecord.Bytes.constData(), std::min(ARecord.Bytes.size(), MaxKeptBytes));
    // CutBytes counts only the bytes dropped from Bytes: a record of MaxKeptBytes + 10 bytes keeps
    // MaxKeptBytes and notes 10. The error text is cut to as many characters, with no count kept.
    kept.CutBytes = ARecord.Bytes.size() - kept.Line.Bytes.size();
    kept.Line.Error = ARecord.Error.left(MaxKeptBytes);
    kept.Line.Error.squeeze();
    return kept;
}

void TCommunicationLog::Append(const TKeptRecord &ARecord)
{
    // The oldest row goes first, inside its own remove notification, so the new row's index is
    // taken after the removal and views stay in step.
    if (FRows.size() >= size_t(FCapacity)) {
        beginRemoveRows(QModelIndex(), 0, 0);
        FRows.pop_front();
        endRemoveRows();
    }
    const int row = int(FRows.size());
    beginInsertRows(QModelIndex(), row, row);
    FRows.push_back(ARecord);
    endInsertRows();
}

void TCommunicationLog::Clear()
{
    beginResetModel();
    FRows.clear();
    FHeldBack.clear();
    endResetModel();
    // The held-back records are gone too, so listeners of the pause state are told.
    emit PauseChanged();
}

void TCommunicationLog::SetPaused(bool APaused)
{
    if (APaused == FPaused)
        return;
    FPaused = APaused;
    if (!FPaused) {
        // The swap empties FHeldBack before replaying. Replaying through Append keeps the capacity
        // rule, so a full held-back queue can push out every older row.
        std::deque<TKeptRecord> heldBack;
        heldBack.swap(FHeldBack);
        for (const TKeptRecord &record : heldBack)
            Append(record);
    }
    emit PauseChanged();
}

QString TCommunicationLog::Cell(const TKeptRecord &AKept, int AColumn) const
{
    const TLineRecord &ARecord = AKept.Line;
    switch (AColumn) {
    case lcTime:
        return ARecord.Time.toString(QStringLiteral("HH:mm:ss.zzz"));
    case lcDirection:
        return ARecord.Kind == lrkSent       ? QString(CommunicationLog_SentStr)
               : ARecord.Kind == lrkReceived ? QString(CommunicationLog_ReceivedStr)
                                             : QString();
    case lcText:
        return VisibleLineText(ARecord.Bytes);
    case lcBytes:
        return QString::fromLatin1(ARecord.Bytes.toHex(' ').toUpper());
    case lcNote: {
        QStringList notes;
        switch (ARecord.Kind) {
        case lrkSent:
            if (ARecord.Probe)
                notes << CommunicationLog_ProbeStr;
            if (ARecord.Repeated)
                notes << CommunicationLog_RepeatedStr;
            break;
        case lrkEcho:
            notes << (ARecord.Echo ? CommunicationLog_EchoStr : CommunicationLog_NoEchoStr);
            break;
        case lrkTimerFired:
            notes << CommunicationLog_TimeoutStr;
            break;
        case lrkLineFailed:
            notes << FormatText(CommunicationLog_LineFailedStr, {ARecord.Error});
            break;
        default:
            break;
        }
        if (AKept.CutBytes > 0)
            notes << FormatText(CommunicationLog_CutStr, {QString::number(AKept.CutBytes)});
        return notes.join(QStringLiteral("; "));
    }
    default:
        return QString();
    }
}

QString TCommunicationLog::Text(const QList<int> &ARows) const
{
    QString result;
    for (int row : ARows) {
        const TKeptRecord &record = FRows.at(size_t(row));
        // Here the time column gets the date as well, and the other columns come from Cell. Cells
        // are tab-separated, one line per row. Each row must be a valid index, as at() throws
        // otherwise.
        QStringList cells{record.Line.Time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))};
        for (int column = lcDirection; column < lcCount; ++column)
            cells << Cell(record, column);
        result += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    return result;
}

QString TCommunicationLog::Text() const
{
    QList<int> rows;
    for (int row = 0; row < rowCount(); ++row)
        rows << row;
    return Text(rows);
}

void TCommunicationLog::SaveToFile(const QString &AFileName) const
{
    QSaveFile file(AFileName);
    const auto fail = [&AFileName, &file] {
        throw Exception(FormatText(CommunicationLog_SaveFailedStr, {AFileName, file.errorString()}));
    };
    // QSaveFile replaces the target only on a successful commit, so a failed write leaves the old
    // file as it was. Either failure raises Exception naming the file and the error.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        fail();
    if (file.write(Text().toUtf8()) < 0 || !file.commit())
        fail();
}

void TCommunicationLog::UpdateResources()
{
    emit headerDataChanged(Qt::Horizontal, 0, lcCount - 1);
    // dataChanged is skipped on an empty log, where index(0, 0) would be invalid.
    if (!FRows.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, lcCount - 1));
}

int TCommunicationLog::rowCount(const QModelIndex &AParent) const
{
    return AParent.isValid() ? 0 : int(FRows.size());
}

int TCommunicationLog::columnCount(const QModelIndex &AParent) const
{
    return AParent.isValid() ? 0 : lcCount;
}

QVariant TCommunicationLog::data(const QModelIndex &AnIndex, int ARole) const
{
    if (!AnIndex.isValid() || AnIndex.row() >= rowCount())
        return QVariant();
    // The tooltip gets the same text as the cell.
    if (ARole == Qt::DisplayRole || ARole == Qt::ToolTipRole)
        return Cell(FRows.at(size_t(AnIndex.row())), AnIndex.column());
    return QVariant();
}

QVariant TCommunicationLog::headerData(int ASection, Qt::Orientation AnOrientation, int ARole) const
{
    if (AnOrientation != Qt::Horizontal || ARole != Qt::DisplayRole)
        return QAbstractTableModel::headerData(ASection, AnOrientation, ARole);
    switch (ASection) {
    case lcTime:
        return QString(CommunicationLog_TimeColumn);
    case lcDirection:
        return QString(CommunicationLog_DirectionColumn);
    case lcText:
        return QString(CommunicationLog_TextColumn);
    case lcBytes:
        return QString(CommunicationLog_BytesColumn);
    case lcNote:
        return QString(CommunicationLog_NoteColumn);
    default:
        return QVariant();
    }
}
