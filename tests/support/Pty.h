#pragma once

#include <QByteArray>
#include <QString>

// A pseudo-terminal pair: the test holds the master (the device's end), the
// code under test opens the slave as its serial device.
class TPty {
public:
    TPty();
    ~TPty();
    TPty(const TPty &) = delete;
    TPty &operator=(const TPty &) = delete;

    // The slave's path; empty when no pair could be made.
    const QString &Slave() const { return FSlave; }
    int Master() const { return FMaster; }
    // The device's end goes away, as a pulled adapter.
    void CloseMaster();
    // True when every byte went to the slave's reader.
    bool Write(const QByteArray &ABytes) const;
    // What arrived from the slave, once ACount bytes are there or nothing
    // more came for AWaitMs.
    QByteArray Read(qsizetype ACount, int AWaitMs = 5000) const;

private:
    int FMaster = -1;
    QString FSlave;
};
