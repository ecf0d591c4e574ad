/*
 * Shows a register window: devices matching a search on the left, the timeline of the selected
 * device's events (or of every device) beside it, and a comparison of the selected events'
 * snapshots below. All reads go through a TRegisterView that Reload replaces, both at construction
 * and on Synchronize. A refresh cascades: ShowDevices refills the device table and calls
 * ShowEvents, which refills the timeline and calls Compare. Selection signals are blocked while a
 * table is refilled, so refilling does not re-enter that cascade. Register errors are caught and
 * shown in red in the status line, or in an error dialog for user commands.
 */
#include "register/ui/RegisterForm.h"

#include "widgets/Accelerators.h"

#include "widgets/CompareView.h"
#include "model/Configuration.h"
#include "shell/ShellContext.h"
#include "model/ReadingCsv.h"
#include "register/RegisterLocation.h"
#include "l10n/Resources.h"
#include "shell/ShellDialogs.h"
#include "register/ui/SnapshotComparison.h"
#include "model/TextTools.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QSplitter>
#include <QTableWidget>

namespace {

// The timeline of every device together shows the newest this many.
constexpr int AllDevicesLimit = 2000;

// Register times are converted to local time for display, to the second, with a sortable
// year-first format.
QString LocalTimeText(const QDateTime &ATime)
{
    return ATime.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Read-only tables selected by whole rows, without row numbers or wrapping; the last column takes
// the spare width.
QTableWidget *NewTable(QWidget *AParent)
{
    auto *Table = new QTableWidget(AParent);
    Table->setSelectionBehavior(QAbstractItemView::SelectRows);
    Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Table->verticalHeader()->hide();
    Table->horizontalHeader()->setStretchLastSection(true);
    Table->setWordWrap(false);
    return Table;
}

// Column headings come as one localized text separated by '|': a text with two bars gives three
// columns, and the column count follows the number of names.
void SetColumns(QTableWidget *ATable, const QString &ANames)
{
    const QStringList Names = ANames.split(QLatin1Char('|'));
    ATable->setColumnCount(int(Names.size()));
    ATable->setHorizontalHeaderLabels(Names);
}

} // namespace

// Qt::Window makes the form a top-level window even though it has a parent.
TRegisterForm::TRegisterForm(const QString &ALocalPath, const QString &ASharedUri, QWidget *AParent)
    : QWidget(AParent, Qt::Window), FLocalPath(ALocalPath), FSharedUri(ASharedUri)
{
    setObjectName(QStringLiteral("RegisterForm"));
    FSearchLabel = new QLabel(this);
    FSearch = new QLineEdit(this);
    FSearch->setObjectName(QStringLiteral("RegisterSearch"));
    FSearch->setClearButtonEnabled(true);
    FSearchLabel->setBuddy(FSearch);
    FDevices = NewTable(this);
    FDevices->setObjectName(QStringLiteral("RegisterDevices"));
    FDevices->setSelectionMode(QAbstractItemView::SingleSelection);
    FTag = new QLineEdit(this);
    FTag->setObjectName(QStringLiteral("RegisterTag"));
    FRename = new QPushButton(this);

    FEventsLabel = new QLabel(this);
    FFilter = new QLineEdit(this);
    FFilter->setObjectName(QStringLiteral("RegisterFilter"));
    FFilter->setClearButtonEnabled(true);
    FEventsLabel->setBuddy(FFilter);
    FTimeline = NewTable(this);
    FTimeline->setObjectName(QStringLiteral("RegisterTimeline"));
    FTimeline->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FCompare = new QPushButton(this);
    FOpen = new QPushButton(this);
    FExport = new QPushButton(this);
    FSynchronize = new QPushButton(this);
    // Object names identify the controls independently of their localized captions.
    for (auto [Button, Name] : {std::pair(FRename, "RegisterRename"), std::pair(FCompare, "RegisterCompare"),
                                std::pair(FOpen, "RegisterOpen"), std::pair(FExport, "RegisterExport"),
                                std::pair(FSynchronize, "RegisterSynchronize")})
        Button->setObjectName(QLatin1StringView(Name));

    FComparison = new TCompareView(this);
    FComparison->setObjectName(QStringLiteral("RegisterComparison"));
    FComparison->Model().SetResultColumn(false);
    FDifferences = new QLabel(this);
    FDifferences->setObjectName(QStringLiteral("RegisterDifferences"));
    FStatus = new QLabel(this);
    FStatus->setObjectName(QStringLiteral("RegisterStatus"));
    FStatus->setWordWrap(true);
    FStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *DevicePane = new QWidget(this);
    auto *DeviceLayout = new QVBoxLayout(DevicePane);
    DeviceLayout->setContentsMargins(0, 0, 0, 0);
    DeviceLayout->addWidget(FSearchLabel);
    DeviceLayout->addWidget(FSearch);
    DeviceLayout->addWidget(FDevices);
    auto *RenameRow = new QHBoxLayout;
    RenameRow->addWidget(FTag, 1);
    RenameRow->addWidget(FRename);
    DeviceLayout->addLayout(RenameRow);

    auto *EventPane = new QWidget(this);
    auto *EventLayout = new QVBoxLayout(EventPane);
    EventLayout->setContentsMargins(0, 0, 0, 0);
    EventLayout->addWidget(FEventsLabel);
    EventLayout->addWidget(FFilter);
    EventLayout->addWidget(FTimeline);
    auto *Commands = new QHBoxLayout;
    for (QPushButton *Button : {FCompare, FOpen, FExport})
        Commands->addWidget(Button);
    Commands->addStretch();
    Commands->addWidget(FSynchronize);
    EventLayout->addLayout(Commands);

    auto *ComparePane = new QWidget(this);
    auto *CompareLayout = new QVBoxLayout(ComparePane);
    CompareLayout->setContentsMargins(0, 0, 0, 0);
    CompareLayout->addWidget(FComparison);
    CompareLayout->addWidget(FDifferences);

    auto *Top = new QSplitter(Qt::Horizontal, this);
    Top->addWidget(DevicePane);
    Top->addWidget(EventPane);
    // The event pane, with six columns, gets three times the device pane's share when the window
    // grows.
    Top->setStretchFactor(1, 3);
    Top->setSizes({360, 640});
    auto *Split = new QSplitter(Qt::Vertical, this);
    Split->addWidget(Top);
    Split->addWidget(ComparePane);
    // As much room for the comparison, a row per parameter, as for the
    // devices and events.
    Split->setStretchFactor(0, 1);
    Split->setStretchFactor(1, 1);
    auto *Layout = new QVBoxLayout(this);
    Layout->addWidget(Split, 1);
    Layout->addWidget(FStatus);

    // Each edit or selection change refreshes only the panes that depend on it: a new search
    // refills devices, a new filter refills events, and a new timeline selection recompares.
    connect(FSearch, &QLineEdit::textChanged, this, [this] { ShowDevices(); });
    connect(FFilter, &QLineEdit::textChanged, this, [this] { ShowEvents(); });
    connect(FDevices, &QTableWidget::itemSelectionChanged, this, [this] {
        // The rename box starts from the selected tag so it can be edited in place.
        FTag->setText(SelectedTag());
        ShowEvents();
    });
    connect(FTimeline, &QTableWidget::itemSelectionChanged, this, [this] { Compare(); });
    connect(FRename, &QPushButton::clicked, this, [this] { RenameTag(); });
    connect(FCompare, &QPushButton::clicked, this, [this] { Compare(); });
    connect(FOpen, &QPushButton::clicked, this, [this] { OpenAsWorkFile(); });
    connect(FExport, &QPushButton::clicked, this, [this] {
        const QString FileName = Dialogs().ChooseSaveFile(RegisterForm_ExportDialog_Title, QString(),
                                                          MonitorForm_CsvFilter, QStringLiteral("register.csv"));
        if (!FileName.isEmpty())
            ExportCsv(FileName);
    });
    connect(FSynchronize, &QPushButton::clicked, this, [this] { Synchronize(); });

    resize(1000, 680);
    // UpdateResources must run before Reload: it sets the column counts that ShowDevices and
    // ShowEvents fill by column index. FView is still null here, which UpdateResources checks.
    UpdateResources();
    Reload();
}

TRegisterForm::~TRegisterForm() = default;

// An empty handler keeps the Open button disabled (see Compare).
void TRegisterForm::SetOpenWorkFile(std::function<void(const QString &)> AHandler)
{
    FOpenWorkFile = std::move(AHandler);
}

void TRegisterForm::UpdateResources()
{
    setWindowTitle(RegisterForm_Caption);
    setAccessibleName(RegisterForm_Caption);
    FSearchLabel->setText(RegisterForm_Search_Caption);
    FEventsLabel->setText(RegisterForm_Timeline_Caption);
    // Each control gets an accessible name and description; tables share the caption and hint of
    // the edit that filters them.
    const struct {
        QWidget *Widget;
        const QString &Name;
        const QString &Hint;
    } Controls[] = {{FSearch, RegisterForm_Search_Caption, RegisterForm_Search_Hint},
                    {FDevices, RegisterForm_Search_Caption, RegisterForm_Search_Hint},
                    {FTag, RegisterForm_Rename_Caption, RegisterForm_Rename_Hint},
                    {FRename, RegisterForm_Rename_Caption, RegisterForm_Rename_Hint},
                    {FFilter, RegisterForm_Timeline_Caption, RegisterForm_Filter_Hint},
                    {FTimeline, RegisterForm_Timeline_Caption, RegisterForm_Filter_Hint},
                    {FCompare, RegisterForm_Compare_Caption, RegisterForm_Compare_Hint},
                    {FOpen, RegisterForm_Open_Caption, RegisterForm_Open_Hint},
                    {FExport, RegisterForm_Export_Caption, RegisterForm_Export_Hint},
                    {FSynchronize, RegisterForm_Synchronize_Caption, RegisterForm_Synchronize_Hint}};
    for (const auto &Control : Controls) {
        // The '&' accelerator marker and a label's trailing colon are dropped from the spoken
        // name.
        Control.Widget->setAccessibleName(QString(Control.Name).remove(QLatin1Char('&')).remove(QLatin1Char(':')));
        Control.Widget->setToolTip(Control.Hint);
        Control.Widget->setAccessibleDescription(Control.Hint);
    }
    for (auto [Button, Caption] : {std::pair(FRename, &RegisterForm_Rename_Caption),
                                   std::pair(FCompare, &RegisterForm_Compare_Caption),
                                   std::pair(FOpen, &RegisterForm_Open_Caption),
                                   std::pair(FExport, &RegisterForm_Export_Caption),
                                   std::pair(FSynchronize, &RegisterForm_Synchronize_Caption)})
        Button->setText(*Caption);
    FSearch->setPlaceholderText(RegisterForm_Search_Hint);
    FFilter->setPlaceholderText(RegisterForm_Filter_Hint);
    FComparison->SetTexts(CompareForm_OnlyDifferences_Caption, CompareForm_Table_Caption);
    FComparison->Table()->setToolTip(RegisterForm_Compare_Hint);
    FComparison->Table()->setAccessibleDescription(RegisterForm_Compare_Hint);
    // Setting the columns again replaces the headings with the current language's texts.
    SetColumns(FDevices, RegisterForm_DeviceColumns);
    SetColumns(FTimeline, RegisterForm_EventColumns);
    // Status and comparison texts are localized too, so they are rebuilt once a view exists.
    if (FView) {
        ShowProblems();
        Compare();
    }
    // Runs last so it sees every caption set above.
    MakeAcceleratorsUnique(this);
}

void TRegisterForm::Reload()
{
    // The tag is read before the view is replaced, so the same device can be selected again
    // afterwards if it is still listed.
    const QString Tag = SelectedTag();
    FView = std::make_unique<TRegisterView>(FLocalPath, FSharedUri);
    ShowProblems();
    ShowDevices();
    const QList<QTableWidgetItem *> Found = FDevices->findItems(Tag, Qt::MatchExactly);
    if (!Tag.isEmpty() && !Found.isEmpty())
        FDevices->selectRow(Found.first()->row());
}

void TRegisterForm::ShowProblems()
{
    // Each problem the view reports goes on its own red line; problem texts are escaped because
    // the label renders them as rich text.
    QString Text = FView->IsShared() ? FormatText(RegisterForm_SharedStr, {RedactedUri(FSharedUri)})
                                     : FormatText(RegisterForm_LocalStr, {FLocalPath});
    for (const QString &Problem : FView->Problems())
        Text += QStringLiteral("<br><font color=\"red\">%1</font>").arg(Problem.toHtmlEscaped());
    FStatus->setText(Text);
}

void TRegisterForm::ShowDevices()
{
    // Taken before clearContents, which would lose the selection.
    const QString Tag = SelectedTag();
    QList<TRegisterDevice> Devices;
    try {
        Devices = FView->Devices(FSearch->text().trimmed());
    } catch (const ERegister &Error) {
        FStatus->setText(QStringLiteral("<font color=\"red\">%1</font>").arg(Error.Message().toHtmlEscaped()));
    }
    // Without the blocker, clearing and reselecting rows would run the device selection handler
    // for each change.
    const QSignalBlocker Blocker(FDevices);
    FDevices->clearContents();
    FDevices->setRowCount(int(Devices.size()));
    for (int Row = 0; Row < Devices.size(); ++Row) {
        const TRegisterDevice &Device = Devices.at(Row);
        auto *TagItem = new QTableWidgetItem(Device.Tag);
        // The tooltip holds location and notes on separate lines; trimming leaves it empty when
        // both are empty.
        TagItem->setToolTip(QStringList{Device.Location, Device.Notes}.join(QLatin1Char('\n')).trimmed());
        FDevices->setItem(Row, 0, TagItem);
        FDevices->setItem(Row, 1, new QTableWidgetItem(Device.LastSeen.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"))));
        auto *Count = new QTableWidgetItem(QString::number(Device.EventCount));
        Count->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        FDevices->setItem(Row, 2, Count);
        if (Device.Tag == Tag)
            FDevices->selectRow(Row);
    }
    FDevices->resizeColumnsToContents();
    // The timeline depends on the device selection just restored, so it is always refilled.
    ShowEvents();
}

QString TRegisterForm::SelectedTag() const
{
    const QList<QTableWidgetItem *> Selected = FDevices->selectedItems();
    // With single selection all selected items share one row; the tag is read from column 0
    // whatever cell was picked.
    return Selected.isEmpty() ? QString() : FDevices->item(Selected.first()->row(), 0)->text();
}

// Limit stays 0 here, which the filter treats as all events; only the displayed timeline adds a
// cap.
TRegisterFilter TRegisterForm::EventFilter() const
{
    TRegisterFilter Filter;
    Filter.Tag = SelectedTag();
    Filter.Text = FFilter->text().trimmed();
    return Filter;
}

void TRegisterForm::ShowEvents()
{
    TRegisterFilter Filter = EventFilter();
    // With no device selected every device's events are shown, capped at the newest
    // AllDevicesLimit.
    if (Filter.Tag.isEmpty())
        Filter.Limit = AllDevicesLimit;
    // Cleared first so a failed read leaves FEvents empty too: row N of the timeline must always
    // be FEvents[N], as SelectedEvents relies on.
    FEvents.clear();
    try {
        FEvents = FView->Events(Filter);
    } catch (const ERegister &Error) {
        FStatus->setText(QStringLiteral("<font color=\"red\">%1</font>").arg(Error.Message().toHtmlEscaped()));
    }
    const QSignalBlocker Blocker(FTimeline);
    FTimeline->clearContents();
    FTimeline->setRowCount(int(FEvents.size()));
    for (int Row = 0; Row < FEvents.size(); ++Row) {
        const TRegisterEvent &Event = FEvents.at(Row);
        // Pending events get a trailing " *" on their time; CR LF pairs in the message become
        // spaces so each event stays on one line.
        const QString Cells[] = {LocalTimeText(Event.Time) + (Event.Pending ? QStringLiteral(" *") : QString()),
                                 Event.Tag, Event.Kind, Event.Result, Event.Technician,
                                 QString(Event.Message).replace(QStringLiteral("\r\n"), QStringLiteral(" "))};
        for (int Column = 0; Column < int(std::size(Cells)); ++Column) {
            auto *Item = new QTableWidgetItem(Cells[Column]);
            if (Event.Pending)
                Item->setToolTip(RegisterForm_PendingHint);
            // Any result other than RegisterResultOk shows the whole row in red.
            if (Event.Result != RegisterResultOk)
                Item->setForeground(Qt::red);
            FTimeline->setItem(Row, Column, Item);
        }
    }
    FTimeline->resizeColumnsToContents();
    Compare();
}

QList<TRegisterEvent> TRegisterForm::SelectedEvents() const
{
    QList<TRegisterEvent> Selected;
    // Snapshots are fetched from the view only for the selected rows, one AsFound and one AsLeft
    // read per event.
    for (const QModelIndex &Row : FTimeline->selectionModel()->selectedRows()) {
        TRegisterEvent Event = FEvents.at(Row.row());
        Event.AsFound = FView->Snapshot(Event.Uuid, TSnapshotRole::AsFound);
        Event.AsLeft = FView->Snapshot(Event.Uuid, TSnapshotRole::AsLeft);
        Selected.append(Event);
    }
    return Selected;
}

void TRegisterForm::Compare()
{
    // A failed read leaves Comparison empty, and the empty comparison below then clears the view.
    std::optional<TSnapshotComparison> Comparison;
    try {
        Comparison = CompareSnapshots(SelectedEvents());
    } catch (const ERegister &Error) {
        FStatus->setText(QStringLiteral("<font color=\"red\">%1</font>").arg(Error.Message().toHtmlEscaped()));
    }
    const TSnapshotComparison Shown = Comparison.value_or(TSnapshotComparison());
    FComparison->Model().SetHeadings({OperationsCompare_ParameterStr, Shown.LeftTitle, Shown.RightTitle});
    FComparison->Model().SetRows(Shown.Rows);
    FComparison->FitColumns();
    FComparison->ScrollToFirstDifference();
    const auto Differing =
        std::count_if(Shown.Rows.cbegin(), Shown.Rows.cend(), [](const TCompareViewRow &ARow) { return ARow.Differs; });
    // With a comparison the label counts differing rows; with events selected but no comparison it
    // reports a missing snapshot; with nothing selected it is blank.
    FDifferences->setText(Comparison ? FormatText(RegisterForm_DifferencesStr, {QString::number(Differing)})
                          : FTimeline->selectionModel()->hasSelection() ? RegisterForm_NoSnapshotStr
                                                                        : QString());
    // Open needs a left snapshot to open and a handler to pass it to.
    FOpen->setEnabled(!Shown.Left.isEmpty() && FOpenWorkFile != nullptr);
}

void TRegisterForm::OpenAsWorkFile()
{
    // The comparison is recomputed from the current selection, and its left snapshot text is what
    // gets opened.
    const std::optional<TSnapshotComparison> Comparison = CompareSnapshots(SelectedEvents());
    if (Comparison && !Comparison->Left.isEmpty() && FOpenWorkFile)
        FOpenWorkFile(Comparison->Left);
}

void TRegisterForm::ExportCsv(const QString &AFileName)
{
    try {
        // QSaveFile writes to a temporary file and replaces AFileName only on commit, so a failed
        // export leaves an existing file unchanged.
        QSaveFile File(AFileName);
        // The register is read again with the timeline's filter but without its display cap, so
        // the export can hold more events than the table shows; a failed open skips the write.
        if (!File.open(QIODevice::WriteOnly) || File.write(RegisterEventsCsv(FView->Events(EventFilter())).toUtf8()) < 0 ||
            !File.commit())
            Dialogs().ShowError(FormatText(MonitorForm_ExportFailedStr, {AFileName, File.errorString()}));
    } catch (const ERegister &Error) {
        Dialogs().ShowError(Error.Message());
    }
}

void TRegisterForm::RenameTag()
{
    const QString Old = SelectedTag();
    const QString New = FTag->text().trimmed();
    // Nothing to do without a selected device, with an empty new tag, or with the same tag.
    if (Old.isEmpty() || New.isEmpty() || New == Old)
        return;
    // A new tag already in the device list means the two devices merge, which needs confirmation.
    if (!FDevices->findItems(New, Qt::MatchExactly).isEmpty() &&
        Dialogs().Confirm(FormatText(RegisterForm_MergeQuestionStr, {New, Old}), TShellDialogs::dbYesNo) !=
            TShellDialogs::daYes)
        return;
    try {
        FView->RenameTag(Old, New);
    } catch (const ERegister &Error) {
        Dialogs().ShowError(Error.Message());
    }
    // The search is cleared so the renamed device is listed whatever was typed; this runs even
    // after a failed rename, to show the register as it now is.
    FSearch->clear();
    ShowDevices();
    const QList<QTableWidgetItem *> Found = FDevices->findItems(New, Qt::MatchExactly);
    // The row is selected with signals on, so the rename box and the timeline follow the renamed
    // device.
    if (!Found.isEmpty())
        FDevices->selectRow(Found.first()->row());
}

void TRegisterForm::Synchronize()
{
    // Replacing the view reopens the registers and reloads every pane while keeping the selected
    // device.
    Reload();
}

void OpenSnapshotAsWorkFile(TShellContext &AContext, const QString &AText)
{
    // When CheckModified returns false the work configuration is left untouched.
    if (!AContext.CheckModified(cmsFileChange))
        return;
    TConfiguration &work = AContext.WorkConfiguration();
    // The snapshot is loaded into a new file, so nothing from the previous work configuration
    // remains.
    work.NewFile();
    // The snapshot may select another language, also when a value of it is
    // refused (the others are taken, the refusal shown as any error).
    try {
        work.SetValue(SnapshotLines(AText));
    } catch (...) {
        AContext.UpdateLanguage();
        throw;
    }
    AContext.UpdateLanguage();
}
