#pragma once

#include "find/PortProbe.h"

#include <QDialog>
#include <QList>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QTableWidget;

// The row to offer when a search has ended: the one port that answered
// (at its speed); none when no port or several ports answered.
std::optional<TProbeRow> OfferedRow(const QList<TProbeRow> &ARows);

// Find Transmitter: tries every serial port present (all at once, each at
// 9600 and then 1200 bit/s, readings only) and shows each port's outcome per
// speed as it comes. When exactly one port answered, it offers to use that
// port and speed; with several, the person picks a row. Stopping, closing or
// searching again closes every port the search opened at once.
class TFindTransmitterForm : public QDialog {
public:
    using TPortsSource = std::function<QList<TProbePort>()>;
    // Makes the chosen port and speed the work file's.
    using TUsePort = std::function<void(const QString &APort, int ABaudRate)>;

    TFindTransmitterForm(TPortsSource APorts, TUsePort AUsePort, QWidget *AParent = nullptr);
    ~TFindTransmitterForm() override;

    // Starts a search afresh (stopping one that runs).
    void Search();
    bool Searching() const;
    // Stops the search; every port it opened is closed.
    void Stop();
    void UpdateResources();

protected:
    // Escape and the window's close button stop the search first.
    void reject() override;

private:
    void AddRow(const TProbeRow &ARow);
    void SearchEnded();
    void Use(const TProbeRow &ARow);
    void UpdateButtons();
    std::optional<TProbeRow> SelectedRow() const;

    TPortsSource FPorts;
    TUsePort FUsePort;
    std::unique_ptr<TPortScan> FScan;
    // The table's rows, in its order.
    QList<TProbeRow> FRows;
    QLabel *FIntro;
    QTableWidget *FTable;
    QLabel *FState;
    QPushButton *FUseButton;
    QPushButton *FAgainButton;
    QPushButton *FStopCloseButton;
    // The state line's text, kept as a catalogue text and its values so that
    // it follows a change of language.
    const QString *FStateText = nullptr;
    QStringList FStateValues;
};
