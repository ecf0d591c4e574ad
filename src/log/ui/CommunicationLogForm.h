#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QTableView;
class TCommunicationLog;

// The communication log's window: shows the program's log (it is not the
// log's owner; the log runs whether the window is open or not) with Pause,
// Clear, Copy and Save. A window of its own, outside the work file.
class TCommunicationLogForm : public QWidget {
    Q_OBJECT
public:
    explicit TCommunicationLogForm(TCommunicationLog &ALog, QWidget *AParent = nullptr);

    // Applies the selected language's texts.
    void UpdateResources();

    // The commands, as the buttons run them.
    void SetPaused(bool APaused);
    void Clear();
    // The selected rows, or every row when none is selected, to the clipboard.
    void Copy();
    // Asks for a file and saves the whole log there; a failure is shown and
    // the log stays as it was.
    void Save();
    void SaveToFile(const QString &AFileName);

    QTableView *Table() const { return FTable; }

private:
    void ShowCount();

    TCommunicationLog &FLog;
    QPushButton *FPause;
    QPushButton *FClear;
    QPushButton *FCopy;
    QPushButton *FSave;
    QTableView *FTable;
    QLabel *FCount;
};
