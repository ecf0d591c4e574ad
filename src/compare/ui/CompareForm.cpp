/*
 * Shows a window that compares the work configuration with the transmitter's snapshot or another
 * file's values. From it the user can write chosen differing parameters to the transmitter, or
 * take them into the work configuration. Refresh rebuilds the rows from CompareRows on activation,
 * after each action and after a change of texts, and Chosen maps the checked captions back to
 * parameters. A write saves an as-found copy first, then writes, records each result and replaces
 * FOther with the read-back. FWriting keeps Refresh out while the write has the work values
 * altered.
 */
#include "compare/ui/CompareForm.h"

#include "widgets/Accelerators.h"
#include "model/Configuration.h"
#include "l10n/Resources.h"
#include "shell/ShellDialogs.h"
#include "model/TextTools.h"

#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

QString ShownFileName(const QString &AFileName)
{
    // An unsaved configuration shows a fixed caption; otherwise only the file name is shown,
    // without its folder.
    return AFileName.isEmpty() ? CompareForm_UnsavedStr : QFileInfo(AFileName).fileName();
}

// ABefore with the transmitter's read-back values in place of the old ones.
TValueSet WithReadBack(const TConfiguration &AWork, const TValueSet &ABefore, const QList<TWriteRow> &ARows)
{
    // A fresh configuration takes ABefore by catalogue position. work.indexOf finds the position
    // of each row's work parameter in side, and rows without a read-back keep their old value.
    TConfiguration side;
    ABefore.Apply(side);
    const QList<TParameter *> &work = AWork.Parameters();
    for (const TWriteRow &row : ARows)
        if (row.ReadBack)
            side.Parameters().at(work.indexOf(row.Parameter))->SetValue(*row.ReadBack);
    return TValueSet::Take(side);
}

QString ResultText(TWriteResult AResult)
{
    // wrUnverified, and any value outside the enum, falls through to the unverified text.
    switch (AResult) {
    case wrWritten:
        return CompareForm_TakenStr;
    case wrKept:
        return CompareForm_KeptStr;
    case wrOther:
        return CompareForm_OtherStr;
    case wrUnverified:
        break;
    }
    return CompareForm_UnverifiedStr;
}

} // namespace

TCompareForm::TCompareForm(TConfiguration &AWork, TCompareSource ASource, const TValueSet &AnOther,
                           const QString &AnOtherFileName, TTransmitterOperations *AnOperations, TChainRunner ARun,
                           QWidget *AParent)
    : QWidget(AParent, Qt::Window), FWork(AWork), FSource(ASource), FOther(AnOther), FOtherFileName(AnOtherFileName),
      FOperations(AnOperations), FRun(std::move(ARun)), FHeading(new QLabel(this)), FView(new TCompareView(this)),
      FSummary(new QLabel(this)), FAsFound(new QLabel(this)), FWriteButton(new QPushButton(this)),
      FTakeButton(new QPushButton(this)), FHelpButton(new QPushButton(this)), FCloseButton(new QPushButton(this))
{
    setObjectName(QStringLiteral("CompareForm"));
    FHeading->setObjectName(QStringLiteral("HeadingLabel"));
    FSummary->setObjectName(QStringLiteral("SummaryLabel"));
    FAsFound->setObjectName(QStringLiteral("AsFoundLabel"));
    FWriteButton->setObjectName(QStringLiteral("WriteSelectedButton"));
    FTakeButton->setObjectName(QStringLiteral("TakeButton"));
    FHelpButton->setObjectName(QStringLiteral("HelpButton"));
    FCloseButton->setObjectName(QStringLiteral("CloseButton"));
    // The summary and as-found labels stay hidden until a write gives them text. Their text can be
    // selected so it can be copied.
    for (QLabel *label : {FSummary, FAsFound}) {
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        label->hide();
    }
    FHeading->setWordWrap(true);
    // Writing makes sense only against a transmitter; WriteSelected checks the source again.
    FWriteButton->setVisible(FSource == csTransmitter);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(FWriteButton);
    buttons->addWidget(FTakeButton);
    buttons->addStretch();
    buttons->addWidget(FHelpButton);
    buttons->addWidget(FCloseButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(FHeading);
    layout->addWidget(FView, 1);
    layout->addWidget(FSummary);
    layout->addWidget(FAsFound);
    layout->addLayout(buttons);

    connect(FWriteButton, &QPushButton::clicked, this, &TCompareForm::WriteSelected);
    connect(FTakeButton, &QPushButton::clicked, this, &TCompareForm::TakeSelected);
    connect(FHelpButton, &QPushButton::clicked, this, &TCompareForm::HelpRequested);
    connect(FCloseButton, &QPushButton::clicked, this, &QWidget::close);
    // Write and Take act on the checked rows: without one they have nothing to do.
    const auto updateButtons = [this] {
        const bool anyChecked = !FView->Model().Checked().isEmpty();
        FWriteButton->setEnabled(anyChecked);
        FTakeButton->setEnabled(anyChecked);
    };
    // The buttons follow each reset and each data change of the model, which covers new rows and
    // changed checks.
    connect(&FView->Model(), &QAbstractItemModel::modelReset, this, updateButtons);
    connect(&FView->Model(), &QAbstractItemModel::dataChanged, this, updateButtons);
    auto *help = new QShortcut(QKeySequence::HelpContents, this);
    connect(help, &QShortcut::activated, this, &TCompareForm::HelpRequested);
    auto *escape = new QShortcut(QKeySequence::Cancel, this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);

    // UpdateResources ends in Refresh, which fills the rows, so FitColumns measures real content.
    UpdateResources();
    FView->FitColumns();
    resize(920, 520);
}

void TCompareForm::UpdateResources()
{
    setWindowTitle(CompareForm_Caption);
    setAccessibleName(CompareForm_Caption);
    FView->SetTexts(CompareForm_OnlyDifferences_Caption, CompareForm_Table_Caption);
    // The second heading names the compared source, and the fifth column carries the write
    // results.
    FView->Model().SetHeadings({OperationsCompare_ParameterStr,
                                FSource == csTransmitter ? OperationsCompare_TransmitterStr
                                                         : OperationsCompare_OtherFileStr,
                                OperationsCompare_WorkFileStr, OperationsCompare_DefaultStr, CompareForm_ResultStr});
    FWriteButton->setText(CompareForm_WriteSelected_Caption);
    FWriteButton->setToolTip(CompareForm_WriteSelected_Hint);
    FWriteButton->setAccessibleDescription(CompareForm_WriteSelected_Hint);
    FTakeButton->setText(FSource == csTransmitter ? CompareForm_TakeFromTransmitter_Caption
                                                  : CompareForm_TakeFromFile_Caption);
    FTakeButton->setToolTip(CompareForm_Take_Hint);
    FTakeButton->setAccessibleDescription(CompareForm_Take_Hint);
    FHelpButton->setText(CompareForm_Help_Caption);
    FCloseButton->setText(CompareForm_Close_Caption);
    // The as-found line gets text only after a copy has been saved, so a language change before
    // then leaves it empty.
    if (!FAsFoundFile.isEmpty())
        FAsFound->setText(FormatText(OperationsCompare_AsFoundStr, {FAsFoundFile}));
    FSummary->setText(Summary());
    // Accelerators are made unique only after every caption is set, since the texts differ by
    // language.
    MakeAcceleratorsUnique(this);
    Refresh(); // the rows' names and choices in the selected language
}

void TCompareForm::Refresh()
{
    // While a write runs, the work configuration holds guarded or cleared values, and rows built
    // from them would be wrong.
    if (FWriting)
        return;
    // The work file may have been saved under another name meanwhile.
    FHeading->setText(FSource == csTransmitter
                          ? FormatText(CompareForm_TransmitterHeading, {ShownFileName(FWork.FileName())})
                          : FormatText(CompareForm_FileHeading, {ShownFileName(FOtherFileName),
                                                                 ShownFileName(FWork.FileName())}));
    // The rows are rebuilt each time against the work configuration's current values and FOther.
    FRows = CompareRows(FWork, FOther);
    QHash<const TParameter *, TCompareResult> results;
    for (auto result = FResults.cbegin(); result != FResults.cend(); ++result)
        results.insert(result.key(), {ResultText(result.value()), result.value() != wrWritten});
    FView->Model().SetRows(CompareViewRows(FWork, FRows, FOther, results));
}

QList<TParameter *> TCompareForm::Chosen() const
{
    const QStringList names = FView->Model().Checked();
    QList<TParameter *> chosen;
    for (const TCompareRow &row : FRows)
        if (row.State == crDiffers && names.contains(ParameterCaption(FWork, row.Parameter)))
            chosen.append(row.Parameter);
    return chosen;
}

void TCompareForm::WriteSelected()
{
    // Without a transmitter source, operations or a runner there is nothing to write to.
    if (FSource != csTransmitter || !FOperations || !FRun)
        return;
    // Refreshing first makes the states current, so Chosen picks what the rows show now.
    Refresh(); // what is written is what the rows show now
    const QList<TParameter *> chosen = Chosen();
    if (chosen.isEmpty())
        return;
    // Nothing goes to the transmitter unless what it holds now is kept.
    try {
        // The copy goes beside the work file or, failing that, into the data folder. An empty
        // folder is skipped, and when none takes the copy the write is abandoned.
        FAsFoundFile = SaveAsFoundCopy(FWork, FOther,
                                       {AsFoundFolderBeside(FWork.FileName()), AsFoundDataFolder()},
                                       QDateTime::currentDateTimeUtc());
    } catch (const Exception &E) {
        Dialogs().ShowError(FormatText(CompareForm_AsFoundFailedStr, {E.Message()}));
        return;
    }
    const QString asFound = FormatText(OperationsCompare_AsFoundStr, {FAsFoundFile});
    FAsFound->setText(asFound);
    FAsFound->show();
    QList<TWriteRow> written;
    try {
        // FWriting is true only inside this block and returns to false when it is left, also by an
        // exception.
        QScopedValueRollback writing(FWriting, true);
        written = ::WriteSelected(FWork, *FOperations, FRun, chosen, FOther);
    } catch (const Exception &E) { // the line did not open: nothing is known of what the transmitter took
        Dialogs().ShowError(E.Message());
        // Each chosen parameter gets an unverified row, with the work value as the wanted one.
        for (TParameter *parameter : chosen)
            written.append({parameter, parameter->Value(), std::nullopt, wrUnverified});
    }
    emit StatusText(asFound);
    // Results of earlier writes are dropped, so the summary tells only of this write.
    FResults.clear();
    for (const TWriteRow &row : std::as_const(written))
        FResults.insert(row.Parameter, row.Result);
    // The rows show what the transmitter holds now.
    FOther = WithReadBack(FWork, FOther, written);
    // FWriting is false again here, so the rows are rebuilt against the read-back values.
    Refresh();
    FSummary->setText(Summary());
    // The summary label stays hidden when no row has a result.
    FSummary->setVisible(!FSummary->text().isEmpty());
}

// Sorts rows with a recorded result into written, not written (kept or other) and unverified, in
// row order. For example, A written and B kept give the written list with A, then the not-written
// list with B, joined by a space.
QString TCompareForm::Summary() const
{
    QStringList written, notWritten, unverified;
    for (const TCompareRow &row : FRows) {
        const auto result = FResults.constFind(row.Parameter);
        if (result == FResults.cend())
            continue;
        const QString name = ParameterCaption(FWork, row.Parameter);
        (*result == wrWritten ? written : *result == wrUnverified ? unverified : notWritten) << name;
    }
    QStringList parts;
    const QString comma = QStringLiteral(", ");
    if (!written.isEmpty())
        parts << FormatText(CompareForm_WrittenListStr, {written.join(comma)});
    if (!notWritten.isEmpty())
        parts << FormatText(CompareForm_NotWrittenListStr, {notWritten.join(comma)});
    if (!unverified.isEmpty())
        parts << FormatText(CompareForm_UnverifiedListStr, {unverified.join(comma)});
    return parts.join(QLatin1Char(' '));
}

void TCompareForm::TakeSelected()
{
    Refresh();
    const QList<TParameter *> chosen = Chosen();
    if (chosen.isEmpty())
        return;
    {
        // All values go in one update bracket. Parameters for which the other side has no value
        // are left unchanged.
        TUpdateBracket bracket(FWork);
        for (TParameter *parameter : chosen)
            if (const std::optional<QString> value = FOther.Value(FWork, parameter))
                parameter->SetValue(*value);
    }
    // The signal comes after the bracket closes, so listeners see the finished values. The
    // following Refresh shows the taken rows as equal.
    emit WorkChanged();
    Refresh();
}

bool TCompareForm::event(QEvent *AnEvent)
{
    // The work file may have been edited or its options changed meanwhile.
    if (AnEvent->type() == QEvent::WindowActivate)
        Refresh();
    return QWidget::event(AnEvent);
}
