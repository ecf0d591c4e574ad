/*
 * A dialog that scans the ports returned by FPorts, shows one table row per probe row, and offers
 * a port when exactly one port answered. Search resets everything and starts a TPortScan, AddRow
 * appends rows as they come, and a deferred SearchEnded states the result and asks whether to use
 * the offered port. FRows and the table's rows are appended together, so they share indices.
 * FStateText points at the current state's resource string and FStateValues fills its
 * placeholders. UpdateResources rewrites every language-dependent text, including the speed and
 * outcome cells, and is called after each change of state.
 */
#include "find/ui/FindTransmitterForm.h"

#include "widgets/Accelerators.h"
#include "l10n/Resources.h"
#include "shell/ShellDialogs.h"
#include "model/TextTools.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The column order matches the header labels set in UpdateResources; ColumnCount, placed last,
// equals the number of columns (5).
enum TColumn { coPort, coDescription, coSpeed, coOutcome, coDetail, ColumnCount };

QString SpeedText(int ABaudRate)
{
    // A rate of 0 means the port could not be opened, and it is shown as a dash.
    return ABaudRate ? FormatText(FindTransmitter_SpeedStr, {QString::number(ABaudRate)}) : QStringLiteral("–");
}

} // namespace

// Returns the last answered row when every answered row belongs to the same port, and none when
// nothing answered or two ports answered. Example: COM3 9600 Answered and COM4 9600 Silent give
// the COM3 row; COM3 and COM4 both answered give none.
std::optional<TProbeRow> OfferedRow(const QList<TProbeRow> &ARows)
{
    std::optional<TProbeRow> offered;
    for (const TProbeRow &row : ARows) {
        if (!row.Answered())
            continue;
        if (offered && offered->Port.Name != row.Port.Name)
            return std::nullopt;
        offered = row;
    }
    return offered;
}

TFindTransmitterForm::TFindTransmitterForm(TPortsSource APorts, TUsePort AUsePort, QWidget *AParent)
    : QDialog(AParent), FPorts(std::move(APorts)), FUsePort(std::move(AUsePort))
{
    setObjectName(QStringLiteral("FindTransmitterForm"));
    FIntro = new QLabel(this);
    FIntro->setWordWrap(true);
    FTable = new QTableWidget(0, ColumnCount, this);
    FTable->setObjectName(QStringLiteral("FindTransmitterTable"));
    FTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    FTable->setSelectionMode(QAbstractItemView::SingleSelection);
    FTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FTable->verticalHeader()->hide();
    // The details (a permission's fix is a long one) wrap in the last column.
    FTable->horizontalHeader()->setStretchLastSection(true);
    FTable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FTable->setWordWrap(true);
    // Row heights are measured again whenever a column's width changes, so wrapped details keep
    // fitting.
    connect(FTable->horizontalHeader(), &QHeaderView::sectionResized, FTable, &QTableWidget::resizeRowsToContents);
    FState = new QLabel(this);
    FState->setObjectName(QStringLiteral("FindTransmitterState"));
    FState->setWordWrap(true);
    FUseButton = new QPushButton(this);
    FUseButton->setObjectName(QStringLiteral("FindTransmitterUse"));
    FAgainButton = new QPushButton(this);
    FAgainButton->setObjectName(QStringLiteral("FindTransmitterAgain"));
    FStopCloseButton = new QPushButton(this);
    FStopCloseButton->setObjectName(QStringLiteral("FindTransmitterStopClose"));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(FUseButton);
    buttons->addWidget(FAgainButton);
    buttons->addStretch();
    buttons->addWidget(FStopCloseButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(FIntro);
    layout->addWidget(FTable, 1);
    layout->addWidget(FState);
    layout->addLayout(buttons);

    connect(FTable, &QTableWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    // A double-click and the Use button follow the same rule: only a selected row that answered
    // can be used.
    connect(FTable, &QTableWidget::cellDoubleClicked, this, [this] {
        if (const auto row = SelectedRow(); row && row->Answered())
            Use(*row);
    });
    connect(FUseButton, &QPushButton::clicked, this, [this] {
        if (const auto row = SelectedRow(); row && row->Answered())
            Use(*row);
    });
    connect(FAgainButton, &QPushButton::clicked, this, [this] { Search(); });
    // The same button stops a running search and otherwise closes the dialog.
    connect(FStopCloseButton, &QPushButton::clicked, this, [this] {
        if (Searching())
            Stop();
        else
            close();
    });
    // All texts come from UpdateResources. No search starts here, so the table stays empty until
    // Search is called.
    UpdateResources();
    resize(760, 380);
}

TFindTransmitterForm::~TFindTransmitterForm() = default; // the scan closes its ports

void TFindTransmitterForm::Search()
{
    // The old scan is cancelled before it is destroyed, so none of its callbacks reach the cleared
    // rows.
    Stop();
    FScan.reset();
    FRows.clear();
    FTable->setRowCount(0);
    const QList<TProbePort> ports = FPorts();
    // SearchEnded later compares this pointer with the probing text. With no ports, the text stays
    // NoPorts, so the deferred SearchEnded leaves it unchanged.
    FStateText = ports.isEmpty() ? &FindTransmitter_NoPortsStr : &FindTransmitter_ProbingStr;
    FStateValues.clear();
    FScan = std::make_unique<TPortScan>(
        ports, [this](const TProbeRow &ARow) { AddRow(ARow); },
        // The offer is a question: asked once the probe's own call has returned.
        [this] { QTimer::singleShot(0, this, [this] { SearchEnded(); }); });
    FScan->Start();
    UpdateResources();
}

bool TFindTransmitterForm::Searching() const
{
    return FScan && FScan->Running();
}

void TFindTransmitterForm::Stop()
{
    // When no scan is running nothing changes, so a finished search keeps its state text.
    if (!Searching())
        return;
    FScan->Cancel();
    FStateText = &FindTransmitter_StoppedStr;
    FStateValues.clear();
    UpdateResources();
}

void TFindTransmitterForm::reject()
{
    // Closing the dialog, by Escape or by the window's close, goes through reject, so the scan is
    // cancelled and its ports are closed.
    Stop();
    QDialog::reject();
}

void TFindTransmitterForm::AddRow(const TProbeRow &ARow)
{
    // FRows is appended together with the table row, keeping their indices equal. The cells start
    // empty, and the speed and outcome texts are filled in by UpdateResources.
    FRows.append(ARow);
    const int row = FTable->rowCount();
    FTable->insertRow(row);
    for (int column = 0; column < ColumnCount; ++column) {
        auto *item = new QTableWidgetItem;
        FTable->setItem(row, column, item);
    }
    FTable->item(row, coPort)->setText(ARow.Port.Name);
    FTable->item(row, coDescription)->setText(ARow.Port.Description);
    FTable->item(row, coDetail)->setText(ARow.Detail);
    FTable->item(row, coDetail)->setToolTip(ARow.Detail);
    FTable->item(row, coDescription)->setToolTip(ARow.Port.Description);
    UpdateResources();
}

void TFindTransmitterForm::SearchEnded()
{
    if (Searching() || FStateText != &FindTransmitter_ProbingStr)
        return; // stopped, or searching again, meanwhile
    const bool answered = std::any_of(FRows.begin(), FRows.end(), [](const TProbeRow &ARow) { return ARow.Answered(); });
    const std::optional<TProbeRow> offered = OfferedRow(FRows);
    // No answered row gives NoneAnswered; answered rows from one port give OneAnswered, with that
    // port and speed as values; answered rows from several ports give SeveralAnswered.
    FStateText = !answered ? &FindTransmitter_NoneAnsweredStr
                 : offered ? &FindTransmitter_OneAnsweredStr
                           : &FindTransmitter_SeveralAnsweredStr;
    FStateValues.clear();
    if (offered)
        FStateValues << offered->Port.Name << QString::number(offered->BaudRate);
    UpdateResources();
    if (!offered)
        return;
    // indexOf uses TProbeRow::operator==, which compares port name, speed and outcome but not the
    // detail.
    FTable->selectRow(int(FRows.indexOf(*offered)));
    const QString question = FormatText(FindTransmitter_UseQuestionStr, FStateValues);
    if (Dialogs().Confirm(question, TShellDialogs::dbYesNo) == TShellDialogs::daYes)
        Use(*offered);
}

void TFindTransmitterForm::Use(const TProbeRow &ARow)
{
    // The dialog stays open after the port is handed over and then shows the Used state with its
    // port and speed.
    FUsePort(ARow.Port.Name, ARow.BaudRate);
    FStateText = &FindTransmitter_UsedStr;
    FStateValues = {ARow.Port.Name, QString::number(ARow.BaudRate)};
    UpdateResources();
}

std::optional<TProbeRow> TFindTransmitterForm::SelectedRow() const
{
    const QModelIndexList selected = FTable->selectionModel()->selectedRows();
    // An empty selection, or one with no matching entry in FRows, gives no row.
    if (selected.isEmpty() || selected.first().row() >= FRows.size())
        return std::nullopt;
    return FRows.at(selected.first().row());
}

void TFindTransmitterForm::UpdateButtons()
{
    const std::optional<TProbeRow> row = SelectedRow();
    FUseButton->setEnabled(row && row->Answered());
    FStopCloseButton->setText(Searching() ? FindTransmitter_StopButtonStr : FindTransmitter_CloseButtonStr);
}

void TFindTransmitterForm::UpdateResources()
{
    setWindowTitle(FindTransmitter_CaptionStr);
    setAccessibleName(FindTransmitter_CaptionStr);
    FIntro->setText(FindTransmitter_IntroStr);
    FTable->setHorizontalHeaderLabels({FindTransmitter_PortColumnStr, FindTransmitter_DescriptionColumnStr,
                                       FindTransmitter_SpeedColumnStr, FindTransmitter_OutcomeColumnStr,
                                       FindTransmitter_DetailColumnStr});
    FTable->setAccessibleName(FindTransmitter_TableStr);
    // Only the speed and outcome cells depend on the language; port, description and detail keep
    // the text they were given.
    for (int row = 0; row < FRows.size(); ++row) {
        FTable->item(row, coSpeed)->setText(SpeedText(FRows[row].BaudRate));
        FTable->item(row, coOutcome)->setText(ProbeOutcomeText(FRows[row].Outcome));
    }
    // Every column before the detail column is sized to its contents, and the detail column
    // stretches to fill the rest.
    for (int column = 0; column < coDetail; ++column)
        FTable->resizeColumnToContents(column);
    FTable->resizeRowsToContents();
    FState->setText(FStateText ? FormatText(*FStateText, FStateValues) : QString());
    FState->setAccessibleName(FState->text());
    FUseButton->setText(FindTransmitter_UseButtonStr);
    FAgainButton->setText(FindTransmitter_AgainButtonStr);
    UpdateButtons();
    // Runs after every text has been set, because the accelerators depend on the final texts.
    MakeAcceleratorsUnique(this);
}
