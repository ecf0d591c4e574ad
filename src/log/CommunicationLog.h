#pragma once

#include "serial/FrameExchanger.h"

#include <QAbstractTableModel>

#include <deque>

// The exchanges of this run of the program as a table: time, direction, the
// text, a note (echo probe, repetition, time-out, line failure) and the
// bytes. It keeps the last Capacity() records, dropping the oldest, so it
// can run from the start of the program to its end. While paused, new
// records are held back (as many) and added when it resumes, so the rows
// stand still while someone reads them.
class TCommunicationLog : public QAbstractTableModel {
    Q_OBJECT
public:
    enum TColumn { lcTime, lcDirection, lcText, lcNote, lcBytes, lcCount };
    static constexpr int DefaultCapacity = 10000;

    explicit TCommunicationLog(int ACapacity = DefaultCapacity, QObject *AParent = nullptr);

    int Capacity() const { return FCapacity; }
    // Keeps the record; a completed answer adds nothing (its bytes came as
    // received records).
    void Add(const TLineRecord &ARecord);
    void Clear();
    bool Paused() const { return FPaused; }
    void SetPaused(bool APaused);
    int HeldBack() const { return int(FHeldBack.size()); }
    const TLineRecord &Record(int ARow) const { return FRows.at(size_t(ARow)); }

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
    void Append(const TLineRecord &ARecord);
    QString Cell(const TLineRecord &ARecord, int AColumn) const;

    const int FCapacity;
    std::deque<TLineRecord> FRows;
    std::deque<TLineRecord> FHeldBack;
    bool FPaused = false;
};
