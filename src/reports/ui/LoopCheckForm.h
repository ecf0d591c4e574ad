#pragma once

#include "reports/Certificate.h"
#include "reports/LoopCheck.h"

#include <QWidget>

#include <optional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TConfiguration;
class TLoopCheckDriver;
class TTransmitterOperations;

// The loop check window: the output driven through a table of test points
// (as found or as left), each compared with the reference meter's reading
// typed by the technician; an input check against a calibrator's known
// input; and the certificate of the runs as a PDF or on paper. A window of
// its own beside the main window. Whatever ends a run, the window included,
// returns the transmitter to automatic mode.
class TLoopCheckForm : public QWidget {
    Q_OBJECT
public:
    explicit TLoopCheckForm(TTransmitterOperations &AOperations, QWidget *AParent = nullptr);
    ~TLoopCheckForm() override;

    // The selected language's texts.
    void UpdateResources();
    TLoopCheckDriver &Driver() const { return *FDriver; }
    // The certificate of the runs made in this window so far, with the
    // ambient conditions typed; once they are recorded in the register, it
    // carries the number of that record.
    TCertificate Certificate() const;
    // Records the runs and the input check in the register, unless nothing
    // changed since they were last recorded (no register: nothing happens).
    void Record();

    // The actions of the buttons, for keyboard, mouse and tests alike.
    void StartRun();
    void CancelRun();
    void EnterReading();
    void ReadProcessValue();
    // Raise nothing: errors are shown in the dialogs.
    void SaveCertificate();
    void PrintCertificate();

signals:
    // The transmitter may hold a forced output: the main window warns.
    void OutputForced();

protected:
    void closeEvent(QCloseEvent *AnEvent) override;

private:
    void DriverChanged();
    void ShowRun();
    void ShowInputCheck();
    void ProcessValueRead(std::optional<double> AValue);

    // The work file's configuration, on which the operations run.
    TConfiguration &FWork;
    TLoopCheckDriver *FDriver;
    std::optional<TLoopCheckRun> FAsFound;
    std::optional<TLoopCheckRun> FAsLeft;
    std::optional<TInputCheck> FInputCheck;
    // The last record of the checks; empty when they changed since.
    QString FRecordedUuid;
    QDateTime FRecordedTime;
    bool FRunActive = false;

    QLabel *FRunLabel;
    QComboBox *FRunCombo;
    QLabel *FPointsLabel;
    QLineEdit *FPointsEdit;
    QLabel *FToleranceLabel;
    QLineEdit *FToleranceEdit;
    QPushButton *FStartButton;
    QPushButton *FCancelButton;
    QTableWidget *FTable;
    QLabel *FReadingLabel;
    QLineEdit *FReadingEdit;
    QPushButton *FNextButton;
    QLabel *FReadingError;
    QLabel *FStatus;
    QGroupBox *FInputGroup;
    QLabel *FAppliedLabel;
    QLineEdit *FAppliedEdit;
    QPushButton *FReadPVButton;
    QLabel *FInputError;
    QTableWidget *FInputTable;
    QLabel *FAmbientLabel;
    QLineEdit *FAmbientEdit;
    QPushButton *FSaveButton;
    QPushButton *FPrintButton;
};

// The points typed as per cents of the range, separated by commas or
// blanks; raises with the reason for anything else or an empty list.
QList<double> ParsePercents(const QString &AText);
