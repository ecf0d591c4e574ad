/*
 * Shows a TCommunicationLog in a window of its own, as a table with Pause, Clear, Copy and Save
 * buttons, each button running a method of the form that passes on to the log. The form holds only
 * a reference to the log and makes it the table's model, so the log must outlive the form. The
 * log's PauseChanged, rowsInserted and modelReset signals keep the count label and the Pause
 * button's check state in step with the log. A handler on rowsAboutToBeInserted keeps the view at
 * the newest rows, but only while the reader is already at the bottom. UpdateResources sets every
 * text first and then sizes the columns, since the widths depend on those texts.
 */
#include "log/ui/CommunicationLogForm.h"

#include "widgets/Accelerators.h"
#include "log/CommunicationLog.h"
#include "l10n/Resources.h"
#include "shell/ShellDialogs.h"
#include "model/TextTools.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

TCommunicationLogForm::TCommunicationLogForm(TCommunicationLog &ALog, QWidget *AParent)
    : QWidget(AParent, Qt::Window), FLog(ALog), FPause(new QPushButton(this)), FClear(new QPushButton(this)),
      FCopy(new QPushButton(this)), FSave(new QPushButton(this)), FTable(new QTableView(this)),
      FCount(new QLabel(this))
{
    setObjectName(QStringLiteral("CommunicationLogForm"));
    FPause->setObjectName(QStringLiteral("CommunicationLogPause"));
    // Checkable, so the button's pressed state shows whether the log is paused; its toggled
    // signal, not clicked, drives SetPaused.
    FPause->setCheckable(true);
    FClear->setObjectName(QStringLiteral("CommunicationLogClear"));
    FCopy->setObjectName(QStringLiteral("CommunicationLogCopy"));
    FSave->setObjectName(QStringLiteral("CommunicationLogSave"));
    FCount->setObjectName(QStringLiteral("CommunicationLogCount"));

    FTable->setObjectName(QStringLiteral("CommunicationLogTable"));
    FTable->setModel(&FLog);
    FTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    FTable->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FTable->setWordWrap(false);
    FTable->verticalHeader()->hide();
    // A fixed row height spares the view from measuring every row; with up to Capacity() rows this
    // keeps scrolling cheap.
    FTable->verticalHeader()->setDefaultSectionSize(FTable->fontMetrics().height() + 6);
    FTable->horizontalHeader()->setStretchLastSection(true);
    // The font's own figures line up the times and the bytes.
    QFont Fixed(QStringLiteral("DejaVu Sans Mono"));
    // If the named family is not installed, the hint makes Qt fall back to another fixed-pitch
    // font, so the columns still line up.
    Fixed.setStyleHint(QFont::Monospace);
    FTable->setFont(Fixed);

    auto *Commands = new QHBoxLayout;
    for (QPushButton *Button : {FPause, FClear, FCopy, FSave})
        Commands->addWidget(Button);
    Commands->addStretch();
    Commands->addWidget(FCount);
    auto *Layout = new QVBoxLayout(this);
    Layout->addLayout(Commands);
    Layout->addWidget(FTable, 1);

    // toggled fires for clicks and for setChecked with a new value, so the log is paused or
    // resumed either way.
    connect(FPause, &QPushButton::toggled, this, [this](bool AChecked) { SetPaused(AChecked); });
    connect(FClear, &QPushButton::clicked, this, [this] { Clear(); });
    connect(FCopy, &QPushButton::clicked, this, [this] { Copy(); });
    connect(FSave, &QPushButton::clicked, this, [this] { Save(); });
    connect(&FLog, &TCommunicationLog::PauseChanged, this, [this] {
        // Pause can change in the log itself, so the button follows the log. setChecked with the
        // state it already has emits no toggled, so this does not loop back into SetPaused.
        FPause->setChecked(FLog.Paused());
        ShowCount();
    });
    connect(&FLog, &QAbstractItemModel::rowsInserted, this, [this] { ShowCount(); });
    connect(&FLog, &QAbstractItemModel::modelReset, this, [this] { ShowCount(); });
    // New rows scroll into view unless the reader has scrolled up.
    connect(&FLog, &QAbstractItemModel::rowsAboutToBeInserted, this, [this] {
        // Tested before the rows go in, while the maximum still belongs to the old content; once
        // the rows are in, the maximum has grown and the reader would no longer seem to be at the
        // bottom.
        QScrollBar *Bar = FTable->verticalScrollBar();
        if (Bar->value() == Bar->maximum())
            QMetaObject::invokeMethod(FTable, &QTableView::scrollToBottom, Qt::QueuedConnection);
    });

    // The log runs without the window and may already be paused when the form is made.
    FPause->setChecked(FLog.Paused());
    resize(1040, 520);
    UpdateResources();
    // Opens on the newest records.
    FTable->scrollToBottom();
}

void TCommunicationLogForm::UpdateResources()
{
    setWindowTitle(CommunicationLog_Caption);
    setAccessibleName(CommunicationLog_Caption);
    // Caption and Hint are references to the resource strings, which outlive this loop.
    const struct {
        QPushButton *Button;
        const QString &Caption;
        const QString &Hint;
    } Buttons[] = {{FPause, CommunicationLog_Pause_Caption, CommunicationLog_Pause_Hint},
                   {FClear, CommunicationLog_Clear_Caption, CommunicationLog_Clear_Hint},
                   {FCopy, CommunicationLog_Copy_Caption, CommunicationLog_Copy_Hint},
                   {FSave, CommunicationLog_Save_Caption, CommunicationLog_Save_Hint}};
    for (const auto &Entry : Buttons) {
        Entry.Button->setText(Entry.Caption);
        Entry.Button->setToolTip(Entry.Hint);
        // The accelerator marker is dropped for screen readers, so "&Pause" is announced as
        // "Pause".
        Entry.Button->setAccessibleName(QString(Entry.Caption).remove(QLatin1Char('&')));
        Entry.Button->setAccessibleDescription(Entry.Hint);
    }
    // Runs after the captions are set, because the accelerator letters can only be made unique
    // once the texts are in place.
    MakeAcceleratorsUnique(this);
    FTable->setAccessibleName(CommunicationLog_Table_Name);
    // The log's header texts change first, so that the next line measures the new headers.
    FLog.UpdateResources();
    FTable->resizeColumnsToContents();
    // Wide enough for a time, a request and a note; the bytes take the rest.
    const int Chars = FTable->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    // Each listed column keeps the larger of its content width and its minimum: with Chars = 8,
    // the time column gets at least 14 × 8 = 112 pixels.
    for (const auto &[Column, Least] : {std::pair(TCommunicationLog::lcTime, 14), std::pair(TCommunicationLog::lcText, 24),
                                       std::pair(TCommunicationLog::lcNote, 30)})
        FTable->setColumnWidth(Column, std::max(FTable->columnWidth(Column), Least * Chars));
    ShowCount();
}

void TCommunicationLogForm::ShowCount()
{
    QString Text = FormatText(CommunicationLog_CountStr,
                              {QString::number(FLog.rowCount()), QString::number(FLog.Capacity())});
    // The held-back count is only shown while paused, after a dash, because only then do records
    // wait.
    if (FLog.Paused())
        Text += QStringLiteral(" \u2014 ") + FormatText(CommunicationLog_HeldBackStr, {QString::number(FLog.HeldBack())});
    FCount->setText(Text);
    FCount->setAccessibleName(Text);
}

void TCommunicationLogForm::SetPaused(bool APaused)
{
    FLog.SetPaused(APaused);
}

void TCommunicationLogForm::Clear()
{
    FLog.Clear();
}

void TCommunicationLogForm::Copy()
{
    QList<int> Rows;
    // selectedRows gives the rows in the order they were selected, not in table order.
    for (const QModelIndex &Index : FTable->selectionModel()->selectedRows())
        Rows << Index.row();
    // Sorted so the copied text keeps the log's order whatever order the rows were picked in.
    std::sort(Rows.begin(), Rows.end());
    QApplication::clipboard()->setText(Rows.isEmpty() ? FLog.Text() : FLog.Text(Rows));
}

void TCommunicationLogForm::Save()
{
    const QString FileName =
        Dialogs().ChooseSaveFile(QString(CommunicationLog_Caption), QString(), CommunicationLog_SaveFilter,
                                 QStringLiteral("communication-log.txt"));
    // An empty name means the dialog was cancelled; nothing is written.
    if (!FileName.isEmpty())
        SaveToFile(FileName);
}

void TCommunicationLogForm::SaveToFile(const QString &AFileName)
{
    try {
        FLog.SaveToFile(AFileName);
    } catch (const Exception &Error) {
        // The failure is reported here and goes no further; the log itself is left as it was.
        Dialogs().ShowError(Error.Message());
    }
}
