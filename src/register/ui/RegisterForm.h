#pragma once

#include "register/RegisterHistory.h"

#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TCompareView;

// The register window: the devices with a search, the selected device's
// events newest first (those not yet in the shared register marked), two
// configurations side by side in the compare view, CSV export of the events
// shown, renaming and merging of tags, Synchronize. A window of its own beside the main window:
// it is not part of the work file.
class TRegisterForm : public QWidget {
    Q_OBJECT
public:
    // Opens ALocalPath's register and, with ASharedUri, the plant's.
    TRegisterForm(const QString &ALocalPath, const QString &ASharedUri, QWidget *AParent = nullptr);
    ~TRegisterForm() override;

    // Opening the configuration on the left as a new work file is the
    // main window's business.
    void SetOpenWorkFile(std::function<void(const QString &AText)> AHandler);

    // Applies the selected language's texts.
    void UpdateResources();
    // Reads the registers again (pushing what is queued).
    void Reload();

    // The events the timeline shows: the selected device's (every device's
    // when none is selected) that pass the filter.
    const QList<TRegisterEvent> &ShownEvents() const { return FEvents; }
    // The event table's selection, with their snapshots.
    QList<TRegisterEvent> SelectedEvents() const;

    // The commands, as the buttons run them.
    void Compare();
    void OpenAsWorkFile();
    // Writes the events that pass the filter (not only those shown) to AFileName.
    void ExportCsv(const QString &AFileName);
    void RenameTag();
    void Synchronize();

private:
    void ShowDevices();
    void ShowEvents();
    void ShowProblems();
    QString SelectedTag() const;
    TRegisterFilter EventFilter() const;

    QString FLocalPath, FSharedUri;
    std::unique_ptr<TRegisterView> FView;
    QList<TRegisterEvent> FEvents;
    std::function<void(const QString &)> FOpenWorkFile;

    QLabel *FSearchLabel, *FEventsLabel, *FStatus, *FDifferences;
    QLineEdit *FSearch, *FFilter, *FTag;
    QTableWidget *FDevices, *FTimeline;
    QPushButton *FRename, *FCompare, *FOpen, *FExport, *FSynchronize;
    TCompareView *FComparison;
};

// Opens AText (a configuration in work-file form) in the program as a new,
// unsaved work file, after the unsaved-changes question.
class TShellContext;
void OpenSnapshotAsWorkFile(TShellContext &AContext, const QString &AText);
