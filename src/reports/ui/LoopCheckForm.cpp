/*
 * A window for running loop checks of a transmitter's analog output and an input check, and for
 * making certificates from their results. Run parameters go to a TLoopCheckDriver, and the form
 * redraws from the driver's state each time it signals Changed. Finished runs are kept as as-found
 * and as-left copies, and input points gather in an optional TInputCheck. FRecordedUuid non-empty
 * means the current results are already in the register; each change of results or of the ambient
 * text clears it, so the next save, print or run end records again and the certificate takes its
 * number and time from that record.
 */
#include "reports/ui/LoopCheckForm.h"

#include "widgets/Accelerators.h"
#include "reports/CertificateRecord.h"
#include "model/Configuration.h"
#include "base/Exception.h"
#include "reports/LoopCheckDriver.h"
#include "base/NumberText.h"
#include "settings/ProgramSettings.h"
#include "register/RegisterLocation.h"
#include "register/RegisterRecorder.h"
#include "reports/ReportHtml.h"
#include "l10n/Resources.h"
#include "shell/ShellDialogs.h"
#include "model/TextTools.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

using TState = TLoopCheckSequence::TState;

// A missing value gives an empty cell; a present one is written with ADecimals decimals.
QString Optional(const std::optional<double> &AValue, int ADecimals)
{
    return AValue ? FixedText(*AValue, ADecimals) : QString();
}

QString VerdictText(TVerdict AVerdict)
{
    // An open verdict, not yet decided, shows as an empty cell.
    switch (AVerdict) {
    case TVerdict::Pass: return Report_PassStr;
    case TVerdict::Fail: return Report_FailStr;
    case TVerdict::Open: break;
    }
    return QString();
}

// The cells of a row: the point's own, then reading, error in the unit and in
// % of span, verdict; numbers right-aligned.
void FillRow(QTableWidget *ATable, int ARow, const QStringList &ACells)
{
    for (int column = 0; column < ACells.size(); ++column) {
        auto *item = new QTableWidgetItem(ACells.at(column));
        // The flags leave out ItemIsEditable, so cells can be selected but never edited.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        // Every column except the last, the verdict, is right-aligned, so callers must keep the
        // text cell at the end.
        if (column < ACells.size() - 1)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The table takes ownership of the item; setItem replaces whatever item the cell held
        // before.
        ATable->setItem(ARow, column, item);
    }
}

QStringList Results(const TCheckPoint &APoint, double ASpan, double ATolerance)
{
    // Four cells follow the point's own: reading, error in the unit, error in % of span and
    // verdict; a missing optional gives an empty cell.
    return {Optional(APoint.Reading, ValueDecimals), Optional(APoint.Error(), ValueDecimals),
            Optional(APoint.ErrorPercent(ASpan), PercentDecimals), VerdictText(APoint.Verdict(ASpan, ATolerance))};
}

QTableWidget *NewTable(QWidget *AParent, const char *AName)
{
    auto *table = new QTableWidget(AParent);
    table->setObjectName(QLatin1String(AName));
    // Read-only tables with whole-row selection, no row numbers and the last column stretched to
    // the width.
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->verticalHeader()->setVisible(false);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->horizontalHeader()->setStretchLastSection(true);
    return table;
}

QLabel *ErrorLabel(QWidget *AParent, const char *AName)
{
    auto *label = new QLabel(AParent);
    label->setObjectName(QLatin1String(AName));
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: #b00000"));
    // Hidden until ShowError gives it some text.
    label->hide();
    return label;
}

void ShowError(QLabel *ALabel, const QString &AText)
{
    ALabel->setText(AText);
    // An empty text hides the label, so clearing an error also frees its space in the layout.
    ALabel->setVisible(!AText.isEmpty());
}

} // namespace

QList<double> ParsePercents(const QString &AText)
{
    QList<double> result;
    // Commas, semicolons and whitespace in any mix separate the points: "0, 25;50  75 100" gives
    // 0, 25, 50, 75 and 100, kept in the typed order and with any duplicates.
    const QStringList parts = AText.split(QRegularExpression(QStringLiteral("[,;\\s]+")), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        const std::optional<double> percent = TextToNumber(part);
        // Each part must be a number from 0 to 100 inclusive; the first part that fails raises and
        // names that part.
        if (!percent || *percent < 0 || *percent > 100)
            throw Exception(FormatText(LoopCheck_BadPointStr, {QuotedValue(part)}));
        result.append(*percent);
    }
    // Text made only of separators, or empty text, leaves no points and raises with the whole
    // text.
    if (result.isEmpty())
        throw Exception(FormatText(LoopCheck_BadPointStr, {QuotedValue(AText)}));
    return result;
}

TLoopCheckForm::TLoopCheckForm(TTransmitterOperations &AOperations, QWidget *AParent)
    : QWidget(AParent, Qt::Window), FWork(AOperations.Configuration()), FDriver(new TLoopCheckDriver(AOperations, this))
{
    setObjectName(QStringLiteral("LoopCheckForm"));
    auto *layout = new QVBoxLayout(this);

    auto *setup = new QGridLayout;
    FRunLabel = new QLabel(this);
    FRunCombo = new QComboBox(this);
    FRunCombo->setObjectName(QStringLiteral("RunCombo"));
    // Two items whose texts UpdateResources sets: index 0 is as-found and index 1 as-left, which
    // StartRun relies on.
    FRunCombo->addItems({QString(), QString()});
    FPointsLabel = new QLabel(this);
    FPointsEdit = new QLineEdit(this);
    FPointsEdit->setObjectName(QStringLiteral("PointsEdit"));
    QStringList points;
    for (double percent : DefaultLoopCheckPercents())
        points.append(NumberToText(percent));
    FPointsEdit->setText(points.join(QStringLiteral(", ")));
    FToleranceLabel = new QLabel(this);
    FToleranceEdit = new QLineEdit(this);
    FToleranceEdit->setObjectName(QStringLiteral("ToleranceEdit"));
    // The tolerance starts from the value saved by the last started run.
    FToleranceEdit->setText(NumberToText(LoopCheckSettings::Tolerance.Load()));
    FStartButton = new QPushButton(this);
    FStartButton->setObjectName(QStringLiteral("StartButton"));
    FCancelButton = new QPushButton(this);
    FCancelButton->setObjectName(QStringLiteral("CancelButton"));
    setup->addWidget(FRunLabel, 0, 0);
    setup->addWidget(FRunCombo, 0, 1);
    setup->addWidget(FToleranceLabel, 0, 2);
    setup->addWidget(FToleranceEdit, 0, 3);
    setup->addWidget(FPointsLabel, 1, 0);
    setup->addWidget(FPointsEdit, 1, 1, 1, 3);
    setup->addWidget(FStartButton, 0, 4);
    setup->addWidget(FCancelButton, 1, 4);
    setup->setColumnStretch(1, 1);
    layout->addLayout(setup);

    FTable = NewTable(this, "PointsTable");
    // Six columns: percent, expected value, then the four cells that Results gives, as ShowRun's
    // header names them.
    FTable->setColumnCount(6);
    layout->addWidget(FTable, 1);

    auto *reading = new QHBoxLayout;
    FReadingLabel = new QLabel(this);
    FReadingEdit = new QLineEdit(this);
    FReadingEdit->setObjectName(QStringLiteral("ReadingEdit"));
    FNextButton = new QPushButton(this);
    FNextButton->setObjectName(QStringLiteral("NextButton"));
    reading->addWidget(FReadingLabel);
    reading->addWidget(FReadingEdit, 1);
    reading->addWidget(FNextButton);
    layout->addLayout(reading);
    FReadingError = ErrorLabel(this, "ReadingError");
    layout->addWidget(FReadingError);
    FStatus = new QLabel(this);
    FStatus->setObjectName(QStringLiteral("StatusLabel"));
    FStatus->setWordWrap(true);
    FStatus->setFrameShape(QFrame::StyledPanel);
    layout->addWidget(FStatus);

    FInputGroup = new QGroupBox(this);
    auto *input = new QVBoxLayout(FInputGroup);
    auto *applied = new QHBoxLayout;
    FAppliedLabel = new QLabel(FInputGroup);
    FAppliedEdit = new QLineEdit(FInputGroup);
    FAppliedEdit->setObjectName(QStringLiteral("AppliedEdit"));
    FReadPVButton = new QPushButton(FInputGroup);
    FReadPVButton->setObjectName(QStringLiteral("ReadPVButton"));
    applied->addWidget(FAppliedLabel);
    applied->addWidget(FAppliedEdit, 1);
    applied->addWidget(FReadPVButton);
    input->addLayout(applied);
    FInputError = ErrorLabel(FInputGroup, "InputError");
    input->addWidget(FInputError);
    FInputTable = NewTable(FInputGroup, "InputTable");
    FInputTable->setColumnCount(5);
    // The row count is fixed at the largest number of input points; rows past the points taken
    // stay empty.
    FInputTable->setRowCount(TInputCheck::MaxInputPoints);
    input->addWidget(FInputTable);
    layout->addWidget(FInputGroup);

    // The conditions go on the certificate, above the buttons that make it;
    // they hold for every run of this window.
    auto *ambient = new QHBoxLayout;
    FAmbientLabel = new QLabel(this);
    FAmbientEdit = new QLineEdit(this);
    FAmbientEdit->setObjectName(QStringLiteral("AmbientEdit"));
    FAmbientLabel->setBuddy(FAmbientEdit);
    ambient->addWidget(FAmbientLabel);
    ambient->addWidget(FAmbientEdit, 1);
    layout->addLayout(ambient);

    auto *documents = new QHBoxLayout;
    FSaveButton = new QPushButton(this);
    FSaveButton->setObjectName(QStringLiteral("SavePdfButton"));
    FPrintButton = new QPushButton(this);
    FPrintButton->setObjectName(QStringLiteral("PrintButton"));
    documents->addStretch(1);
    documents->addWidget(FSaveButton);
    documents->addWidget(FPrintButton);
    layout->addLayout(documents);

    // Each label gets its field as buddy, so its accelerator moves the focus there; the ambient
    // label got its buddy above.
    for (QLabel *label : {FRunLabel, FPointsLabel, FToleranceLabel, FReadingLabel, FAppliedLabel})
        label->setBuddy(label == FRunLabel           ? static_cast<QWidget *>(FRunCombo)
                        : label == FPointsLabel      ? FPointsEdit
                        : label == FToleranceLabel   ? FToleranceEdit
                        : label == FReadingLabel     ? FReadingEdit
                                                     : FAppliedEdit);

    connect(FStartButton, &QPushButton::clicked, this, &TLoopCheckForm::StartRun);
    connect(FCancelButton, &QPushButton::clicked, this, &TLoopCheckForm::CancelRun);
    connect(FNextButton, &QPushButton::clicked, this, &TLoopCheckForm::EnterReading);
    connect(FReadingEdit, &QLineEdit::returnPressed, this, &TLoopCheckForm::EnterReading);
    // Typing again hides the error the last reading caused.
    connect(FReadingEdit, &QLineEdit::textEdited, this, [this] { ShowError(FReadingError, QString()); });
    connect(FReadPVButton, &QPushButton::clicked, this, &TLoopCheckForm::ReadProcessValue);
    connect(FAppliedEdit, &QLineEdit::returnPressed, this, &TLoopCheckForm::ReadProcessValue);
    // The record must show the conditions its certificate shows.
    connect(FAmbientEdit, &QLineEdit::textEdited, this, [this] { FRecordedUuid.clear(); });
    connect(FSaveButton, &QPushButton::clicked, this, &TLoopCheckForm::SaveCertificate);
    connect(FPrintButton, &QPushButton::clicked, this, &TLoopCheckForm::PrintCertificate);
    // Every change of the driver's state or run arrives here and redraws the run part.
    connect(FDriver, &TLoopCheckDriver::Changed, this, &TLoopCheckForm::DriverChanged);
    connect(FDriver, &TLoopCheckDriver::ProcessValueRead, this, &TLoopCheckForm::ProcessValueRead);

    // UpdateResources also calls ShowRun and ShowInputCheck, so the enabled states are right
    // before the window first shows.
    UpdateResources();
    // At least 720×640, larger when the contents ask for it.
    resize(sizeHint().expandedTo(QSize(720, 640)));
}

TLoopCheckForm::~TLoopCheckForm() = default;

void TLoopCheckForm::UpdateResources()
{
    setWindowTitle(LoopCheck_Caption);
    setAccessibleName(LoopCheck_Caption);
    FRunLabel->setText(LoopCheck_RunKindStr);
    FRunCombo->setItemText(0, Report_AsFoundStr);
    FRunCombo->setItemText(1, Report_AsLeftStr);
    FPointsLabel->setText(LoopCheck_PointsStr);
    FToleranceLabel->setText(LoopCheck_ToleranceStr);
    FStartButton->setText(LoopCheck_StartStr);
    FCancelButton->setText(LoopCheck_CancelStr);
    FNextButton->setText(LoopCheck_NextStr);
    FInputGroup->setTitle(Report_InputCheckStr);
    FReadPVButton->setText(LoopCheck_ReadPVStr);
    FSaveButton->setText(LoopCheck_SavePdfStr);
    FPrintButton->setText(LoopCheck_PrintStr);
    FAmbientLabel->setText(LoopCheck_AmbientStr);
    FAmbientEdit->setPlaceholderText(LoopCheck_AmbientHintStr);
    FTable->setAccessibleName(LoopCheck_PointsTableStr);
    FInputTable->setAccessibleName(LoopCheck_InputTableStr);
    // Buddies whose labels never change get their accessible names here; the reading and applied
    // edits get theirs in ShowRun, since their labels carry the unit.
    for (QLabel *label : {FRunLabel, FPointsLabel, FToleranceLabel, FAmbientLabel})
        label->buddy()->setAccessibleName(AccessibleCaption(label->text()));
    FStatus->setAccessibleName(AccessibleCaption(LoopCheck_Caption));
    ShowRun();
    ShowInputCheck();
    // Runs after all texts are set, so accelerator letters are chosen from the final captions.
    MakeAcceleratorsUnique(this);
}

TCertificate TLoopCheckForm::Certificate() const
{
    // The report settings are loaded on each call, so a change made in the settings shows on the
    // next certificate.
    const TReportSettings reportSettings = LoadReportSettings();
    TCertificate certificate;
    // Unrecorded results get the current time and a fresh number; recorded ones take the record's
    // time and a number made from that time and the record's id, so saving and printing the same
    // record give the same number.
    certificate.Date = FRecordedUuid.isEmpty() ? QDateTime::currentDateTime() : FRecordedTime.toLocalTime();
    certificate.Number = FRecordedUuid.isEmpty() ? NewCertificateNumber(certificate.Date)
                                                 : RecordedCertificateNumber(FRecordedTime, FRecordedUuid);
    certificate.WorkFile = FWork.FileName();
    // completeBaseName drops only the last suffix: "TT-101.cfg" gives the tag "TT-101".
    certificate.Tag = QFileInfo(certificate.WorkFile).completeBaseName();
    certificate.Technician = RegisterTechnician();
    certificate.Ambient = FAmbientEdit->text().trimmed();
    certificate.CompanyName = reportSettings.CompanyName;
    certificate.LogoFile = reportSettings.LogoFile;
    certificate.References = reportSettings.References;
    certificate.AsFound = FAsFound;
    certificate.AsLeft = FAsLeft;
    certificate.InputCheck = FInputCheck;
    return certificate;
}

void TLoopCheckForm::Record()
{
    TRegisterRecorder *recorder = RegisterRecorder();
    // Nothing is recorded without a recorder, when these results are already recorded, or when
    // there is neither a run nor an input point.
    if (!recorder || !FRecordedUuid.isEmpty() || (!FAsFound && !FAsLeft && !(FInputCheck && FInputCheck->Count())))
        return;
    const TCertificate certificate = Certificate();
    TRegisterEvent event = NewRegisterEvent(LoopCheckEventKind, FWork.FileName(),
                                            QStringLiteral("velmor " VELMOR_VERSION));
    // The driver's failure text, if any, marks the event as failed even when some points were
    // read.
    event.Result = FDriver->Failure().isEmpty() ? RegisterResultOk : RegisterResultFailed;
    event.Message = Report_OverallVerdictStr + QStringLiteral(": ") + VerdictText(certificate.Overall());
    event.Port = FWork.ComPort->Value();
    // The configuration the certificate describes, for making it again.
    event.AsLeft = FWork.GetValue(false).join(QStringLiteral("\r\n"));
    event.Checks = CheckRecords(certificate);
    event.Ambient = certificate.Ambient;
    // The time is kept before the id: Certificate uses both once the id is non-empty.
    FRecordedTime = event.Time;
    FRecordedUuid = recorder->Record(event);
}

void TLoopCheckForm::StartRun()
{
    ShowError(FReadingError, QString());
    try {
        // Checked in this order: output type, tolerance, points; the first that fails shows its
        // message under the reading and nothing is saved or started.
        const TSymbolicParameter *type = FWork.AnalogOutputConfiguration;
        if (!type->IsSetValue())
            throw Exception(LoopCheck_NoOutputTypeStr);
        const TOutputRange range = OutputRangeOf(type->Value());
        const double tolerance = ParseTolerance(FToleranceEdit->text());
        const QList<double> percents = ParsePercents(FPointsEdit->text());
        // The tolerance typed stays for the next check.
        LoopCheckSettings::Tolerance.Save(tolerance);
        // Any index but 1 is taken as as-found.
        const TRunKind kind = FRunCombo->currentIndex() == 1 ? TRunKind::AsLeft : TRunKind::AsFound;
        FDriver->Start(TLoopCheckRun(kind, range, tolerance, percents));
        FReadingEdit->setFocus();
    } catch (const Exception &E) {
        ShowError(FReadingError, E.Message());
    }
}

void TLoopCheckForm::CancelRun()
{
    FDriver->Cancel();
}

void TLoopCheckForm::EnterReading()
{
    try {
        // The driver checks the text and raises on a bad reading; only an accepted reading clears
        // the edit.
        FDriver->Read(FReadingEdit->text());
        FReadingEdit->clear();
        ShowError(FReadingError, QString());
    } catch (const Exception &E) {
        // The text stays for the technician to correct.
        ShowError(FReadingError, E.Message());
        FReadingEdit->setFocus();
        FReadingEdit->selectAll();
    }
}

void TLoopCheckForm::ReadProcessValue()
{
    ShowError(FInputError, QString());
    try {
        const std::optional<double> applied = TextToNumber(FAppliedEdit->text().trimmed());
        // Text that is not a number, or is infinite or NaN, stops here before any check is made.
        if (!applied || !std::isfinite(*applied))
            throw Exception(FormatText(LoopCheck_AppliedNotANumberStr, {QuotedValue(FAppliedEdit->text())}));
        // The input check is made with the first point, from the output's low and high
        // equivalents, the input unit and the tolerance in the edit at that moment; later points
        // go to the same check.
        if (!FInputCheck) {
            const TConfiguration &c = FWork;
            // Both equivalents must be set and differ, since their difference is the span the
            // errors are given as a percentage of.
            if (!c.OutputLowEq->IsSetValue() || !c.OutputHighEq->IsSetValue()
                || c.OutputLowEq->Number() == c.OutputHighEq->Number())
                throw Exception(LoopCheck_NoRangeStr);
            FInputCheck.emplace(c.OutputLowEq->Number(), c.OutputHighEq->Number(), InputUnit(c),
                                ParseTolerance(FToleranceEdit->text()));
        }
        // The point is added without a reading; the driver's answer arrives in ProcessValueRead
        // and fills in this latest point.
        FInputCheck->AddPoint(*applied);
        FAppliedEdit->clear();
        FDriver->ReadProcessValue();
        ShowInputCheck();
    } catch (const Exception &E) {
        ShowError(FInputError, E.Message());
    }
}

void TLoopCheckForm::ProcessValueRead(std::optional<double> AValue)
{
    // The reading belongs to the most recently added point; a null value leaves that point without
    // a reading.
    if (FInputCheck && FInputCheck->Count() > 0)
        FInputCheck->SetReading(FInputCheck->Count() - 1, AValue);
    FRecordedUuid.clear();
    // A null value means the read failed, and the error says so.
    ShowError(FInputError, AValue ? QString() : LoopCheck_PVFailedStr);
    ShowInputCheck();
}

void TLoopCheckForm::SaveCertificate()
{
    // Recording first gives the certificate the record's number and time, and that number names
    // the suggested file.
    Record();
    const TCertificate certificate = Certificate();
    const QString title = AccessibleCaption(LoopCheck_SavePdfStr).remove(QStringLiteral("..."));
    const QString fileName =
        Dialogs().ChooseSaveFile(title, QFileInfo(certificate.WorkFile).absolutePath(), LoopCheck_PdfFilterStr,
                                 certificate.Number + QStringLiteral(".pdf"));
    // An empty name means the dialog was cancelled; the record made above stays.
    if (fileName.isEmpty())
        return;
    try {
        CertificateDocument(certificate, FWork).WritePdf(fileName);
        Dialogs().Inform(FormatText(LoopCheck_PdfSavedStr, {QDir::toNativeSeparators(fileName)}));
    } catch (const Exception &E) {
        Dialogs().ShowError(E.Message());
    }
}

void TLoopCheckForm::PrintCertificate()
{
    try {
        Record();
        // A cancelled print dialog returns false and leaves nothing further to do.
        PrintWithDialog(CertificateDocument(Certificate(), FWork), this);
    } catch (const Exception &E) {
        Dialogs().ShowError(E.Message());
    }
}

void TLoopCheckForm::closeEvent(QCloseEvent *AnEvent)
{
    // Closing the window cancels any run through the driver, as the Cancel button does.
    FDriver->Cancel();
    QWidget::closeEvent(AnEvent);
}

void TLoopCheckForm::DriverChanged()
{
    if (const TLoopCheckRun *run = FDriver->Run()) {
        (run->Kind() == TRunKind::AsFound ? FAsFound : FAsLeft) = *run;
        FRecordedUuid.clear();
    }
    if (FDriver->OutputForced())
        emit OutputForced();
    ShowRun();
    // Every run is recorded as it ends, with the output back in automatic
    // mode or not.
    const bool active = FDriver->State() == TState::Driving || FDriver->State() == TState::Reading;
    if (FRunActive && !active)
        Record();
    FRunActive = active;
}

void TLoopCheckForm::ShowRun()
{
    const TLoopCheckRun *run = FDriver->Run();
    // Without a run the headers show no unit.
    const QString unit = run ? run->Range().Unit : QString();
    FTable->setHorizontalHeaderLabels({Report_PointPercentStr, FormatText(Report_ExpectedStr, {unit}),
                                       FormatText(Report_ReadingStr, {unit}), FormatText(Report_ErrorUnitStr, {unit}),
                                       Report_ErrorPercentStr, Report_VerdictStr});
    FTable->setRowCount(run ? int(run->Count()) : 0);
    for (qsizetype i = 0; run && i < run->Count(); ++i)
        FillRow(FTable, int(i),
                QStringList{NumberToText(run->Percent(i)), FixedText(run->Point(i).Expected, ValueDecimals)}
                    + Results(run->Point(i), run->Span(), run->Tolerance()));

    const TState state = FDriver->State();
    const qsizetype current = FDriver->Sequence() ? FDriver->Sequence()->Current() : -1;
    // A point is selected only while the run drives or reads it; when idle or restoring, no row is
    // selected.
    if (run && current >= 0 && state != TState::Idle && state != TState::Restoring)
        FTable->selectRow(int(current));
    else
        FTable->clearSelection();
    const bool idle = state == TState::Idle;
    FRunCombo->setEnabled(idle);
    FPointsEdit->setEnabled(idle);
    FToleranceEdit->setEnabled(idle);
    FStartButton->setEnabled(idle);
    // Cancel stays usable when idle if the output is still forced, so the technician can ask the
    // driver again.
    FCancelButton->setEnabled(!idle || FDriver->OutputForced());
    FReadingEdit->setEnabled(state == TState::Reading);
    FNextButton->setEnabled(state == TState::Reading);
    FReadingLabel->setText(FormatText(LoopCheck_ReadingStr, {run ? unit : QStringLiteral("—")}));
    FReadingEdit->setAccessibleName(AccessibleCaption(FReadingLabel->text()));
    FAppliedLabel->setText(FormatText(LoopCheck_AppliedStr, {InputUnit(FWork)}));
    FAppliedEdit->setAccessibleName(AccessibleCaption(FAppliedLabel->text()));

    QString status;
    // While the output is forced the status shows in bold red, whatever its text.
    bool warning = FDriver->OutputForced();
    switch (state) {
    case TState::Idle:
        // Idle after a failure shows the failure and the return to automatic; idle after a run
        // shows only the return; idle before any run shows the idle text.
        status = !FDriver->Failure().isEmpty() ? FormatText(LoopCheck_FailedStr, {FDriver->Failure()})
                                                   + QLatin1Char(' ') + LoopCheck_BackToAutomaticStr
                 : run ? LoopCheck_BackToAutomaticStr
                       : LoopCheck_IdleStr;
        break;
    case TState::Driving:
        // These states read the run and the current point without checking them, so the driver
        // must have both whenever it is driving or reading.
        status = FormatText(LoopCheck_DrivingStr, {NumberToText(run->Percent(current))});
        break;
    case TState::Reading:
        status = FormatText(LoopCheck_AwaitingStr,
                            {NumberToText(run->Percent(current)),
                             FixedText(run->Point(current).Expected, ValueDecimals) + QLatin1Char(' ') + unit});
        break;
    case TState::Restoring:
        // A failed restore says the output is still forced, with any failure text in front.
        status = FDriver->RestoreFailed() ? LoopCheck_StillForcedStr : LoopCheck_RestoringStr;
        if (!FDriver->Failure().isEmpty())
            status = FormatText(LoopCheck_FailedStr, {FDriver->Failure()}) + QLatin1Char(' ') + status;
        break;
    }
    FStatus->setText(status);
    FStatus->setStyleSheet(warning ? QStringLiteral("QLabel { color: #b00000; font-weight: bold; }") : QString());
    // The documents need at least one run or one input point; ShowInputCheck applies the same
    // rule, since either part can change it.
    const bool documents = FAsFound || FAsLeft || (FInputCheck && FInputCheck->Count() > 0);
    FSaveButton->setEnabled(documents);
    FPrintButton->setEnabled(documents);
}

void TLoopCheckForm::ShowInputCheck()
{
    // Once the check exists its own unit is used, so later changes to the configuration do not
    // relabel points already taken.
    const QString unit = FInputCheck ? FInputCheck->Unit() : InputUnit(FWork);
    FInputTable->setHorizontalHeaderLabels({FormatText(Report_AppliedStr, {unit}),
                                            FormatText(Report_ProcessValueStr, {unit}),
                                            FormatText(Report_ErrorUnitStr, {unit}), Report_ErrorPercentStr,
                                            Report_VerdictStr});
    // clearContents keeps the fixed row count and empties every cell, so rows beyond the current
    // points show blank.
    FInputTable->clearContents();
    for (qsizetype i = 0; FInputCheck && i < FInputCheck->Count(); ++i)
        FillRow(FInputTable, int(i),
                QStringList{FixedText(FInputCheck->Point(i).Expected, ValueDecimals)}
                    + Results(FInputCheck->Point(i), FInputCheck->Span(), FInputCheck->Tolerance()));
    const bool full = FInputCheck && FInputCheck->Count() >= TInputCheck::MaxInputPoints;
    // Reading is blocked when the table is full or while a process value read is still pending.
    FReadPVButton->setEnabled(!full && !FDriver->ReadingProcessValue());
    FAppliedEdit->setEnabled(!full);
    const bool documents = FAsFound || FAsLeft || (FInputCheck && FInputCheck->Count() > 0);
    FSaveButton->setEnabled(documents);
    FPrintButton->setEnabled(documents);
}
