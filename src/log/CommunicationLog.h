#pragma once

#include "serial/FrameExchanger.h"

#include <QAbstractTableModel>

#include <deque>

// The exchanges of this run of the program as a table: time, direction, the
// text, a note (echo probe, repetition, time-out, line failure) and the
// bytes. It keeps the last Capacity() records, dropping the oldest, so it
// can run from the start of the program to its end. While paused, new
// records are held back (as many) and added when it resumes, so the rows
// stand still while someone reads them. A record keeps at most
// MaxKeptBytes of its bytes (and of a failure's text), the rest counted and
// named in its note, so the log's memory is bounded by bytes as well as by
// rows whatever the line delivers.
class TCommunicationLog : public QAbstractTableModel {
    Q_OBJECT
public:
    enum TColumn { lcTime, lcDirection, lcText, lcNote, lcBytes, lcCount };
    static constexpr int DefaultCapacity = 10000;
    // Far longer than any line the transmitter sends.
    static constexpr qsizetype MaxKeptBytes = 256;

    explicit TCommunicationLog(int ACapacity = DefaultCapacity, QObject *AParent = nullptr);

    int Capacity() const { return FCapacity; }
    // Keeps the record; a completed answer adds nothing (its bytes came as
    // received records).
    void Add(const TLineRecord &ARecord);
    void Clear();
    bool Paused() const { return FPaused; }
    void SetPaused(bool APaused);
    int HeldBack() const { return int(FHeldBack.size()); }
    const TLineRecord &Record(int ARow) const { return FRows.at(size_t(ARow)).Line; }
    // How many of the record's bytes were not kept.
    qsizetype CutBytes(int ARow) const { return FRows.at(size_t(ARow)).CutBytes; }

    // The rows as text, one line per row with the columns tab-separated and
    // the full date in the time: what Copy and Save give.
    QString Text(const QList<int> &ARows) const;
    QString Text() const;
    // Writes Text() to the file at once or not at all; raises Exception with
    // a message that names the file and the reason.
    void SaveToFile(const QString &AFileName) const;

    // The texts of the selected language.
    void UpdateResources();

    int rowCount(const QModelIndex &AParent = QModelIndex()) const override;
    int columnCount(const QModelIndex &AParent = QModelIndex()) const override;
    QVariant data(const QModelIndex &AnIndex, int ARole = Qt::DisplayRole) const override;
    QVariant headerData(int ASection, Qt::Orientation AnOrientation, int ARole = Qt::DisplayRole) const override;

signals:
    // Paused or resumed, or the held-back count changed.
    void PauseChanged();

private:
    struct TKeptRecord {
        TLineRecord Line;
        qsizetype CutBytes = 0;
    };
    static TKeptRecord Kept(const TLineRecord &ARecord);
    void Append(const TKeptRecord &ARecord);
    QString Cell(const TKeptRecord &ARecord, int AColumn) const;

    const int FCapacity;
    std::deque<TKeptRecord> FRows;
    std::deque<TKeptRecord> FHeldBack;
    bool FPaused = false;
};
