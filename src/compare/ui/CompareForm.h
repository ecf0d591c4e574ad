#pragma once

#include "widgets/CompareRows.h"
#include "compare/ConfigurationCompare.h"

#include <QHash>
#include <QWidget>

class QLabel;
class QPushButton;

// What the work file is compared with.
enum TCompareSource { csTransmitter, csFile };

// The compare window: the transmitter's (or another work file's) values
// beside the work file's and the factory defaults, one row per parameter the
// options show. Take copies the checked values into the work file; for a
// transmitter, Write Selected writes the checked parameters after keeping
// the transmitter's configuration as an as-found copy and shows per row what
// the transmitter's read-back says.
class TCompareForm : public QWidget {
    Q_OBJECT
public:
    // AWork: the work configuration; AnOther: the values compared;
    // AnOtherFileName: the other work file (csFile). AnOperations and ARun
    // write and read back (csTransmitter).
    TCompareForm(TConfiguration &AWork, TCompareSource ASource, const TValueSet &AnOther,
                 const QString &AnOtherFileName, TTransmitterOperations *AnOperations, TChainRunner ARun,
                 QWidget *AParent = nullptr);

    // The rows again against the work configuration as it is now: its
    // values and the options that show or hide parameters.
    void Refresh();
    // Writes the checked parameters (csTransmitter), the as-found copy first;
    // nothing is written when the copy cannot be saved.
    void WriteSelected();
    // Copies the checked values into the work configuration.
    void TakeSelected();
    void UpdateResources();

    TCompareView &View() const { return *FView; }
    // The as-found copy saved by the last Write Selected; empty before.
    const QString &AsFoundFile() const { return FAsFoundFile; }
    // What the last Write Selected achieved, from the read-back.
    QString Summary() const;

signals:
    // The work configuration's values were changed (Take): the working
    // windows show them.
    void WorkChanged();
    // A text for the status bar.
    void StatusText(const QString &AText);
    void HelpRequested();

protected:
    bool event(QEvent *AnEvent) override;

private:
    QList<TParameter *> Chosen() const;

    TConfiguration &FWork;
    TCompareSource FSource;
    TValueSet FOther;
    QString FOtherFileName;
    TTransmitterOperations *FOperations;
    TChainRunner FRun;
    QList<TCompareRow> FRows;
    // What the last Write Selected's read-back says, by parameter.
    QHash<const TParameter *, TWriteResult> FResults;
    QString FAsFoundFile;
    // A chain of Write Selected runs: the work configuration is not to be
    // looked at meanwhile.
    bool FWriting = false;

    QLabel *FHeading;
    TCompareView *FView;
    QLabel *FSummary;
    QLabel *FAsFound;
    QPushButton *FWriteButton;
    QPushButton *FTakeButton;
    QPushButton *FHelpButton;
    QPushButton *FCloseButton;
};
