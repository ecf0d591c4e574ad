/*
 * Builds the program settings dialog, fills it from the stored report, register and technician
 * settings, and writes them back only when every field passes its check. The constructor lays out
 * the widgets and wires the buttons, then calls Load and UpdateResources, so the fields hold their
 * values before texts and accessible names are applied. accept runs Save. A failed check throws an
 * Exception, which Save catches itself and shows in the red error label, keeping the dialog open.
 * The reference table is read back cell by cell, and a row equal to a default reference instrument
 * is dropped.
 */
#include "settings/ui/ProgramSettingsDialog.h"

#include "widgets/Accelerators.h"
#include "base/Exception.h"
#include "reports/LoopCheck.h"
#include "base/NumberText.h"
#include "settings/ProgramSettings.h"
#include "register/RegisterLocation.h"
#include "l10n/Resources.h"
#include "shell/ShellDialogs.h"
#include "model/TextTools.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Returns the trimmed text of a cell, or an empty string when the cell has no item; a row made by
// insertRow has no items until they are edited.
QString CellText(const QTableWidget *ATable, int ARow, int AColumn)
{
    const QTableWidgetItem *item = ATable->item(ARow, AColumn);
    return item ? item->text().trimmed() : QString();
}

} // namespace

TProgramSettingsDialog::TProgramSettingsDialog(QWidget *AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("ProgramSettingsDialog"));
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    // Puts a label and a line edit on one grid row and makes the edit the label's buddy. The
    // label's accelerator then focuses the edit, and UpdateResources reaches the edit through
    // buddy().
    const auto Row = [this, grid](QLabel *&ALabel, QLineEdit *&AnEdit, const char *AName, int ARow) {
        ALabel = new QLabel(this);
        AnEdit = new QLineEdit(this);
        AnEdit->setObjectName(QLatin1String(AName));
        ALabel->setBuddy(AnEdit);
        grid->addWidget(ALabel, ARow, 0);
        grid->addWidget(AnEdit, ARow, 1);
    };
    Row(FCompanyLabel, FCompanyEdit, "CompanyEdit", 0);
    Row(FLogoLabel, FLogoEdit, "LogoEdit", 1);
    // The browse button sits in column 2 of the logo row, beside the logo edit.
    FLogoButton = new QPushButton(this);
    FLogoButton->setObjectName(QStringLiteral("LogoButton"));
    grid->addWidget(FLogoButton, 1, 2);
    Row(FToleranceLabel, FToleranceEdit, "ToleranceEdit", 2);
    Row(FTechnicianLabel, FTechnicianEdit, "TechnicianEdit", 3);
    Row(FRegisterLabel, FRegisterEdit, "RegisterEdit", 4);
    // Only the edit column grows when the dialog widens.
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);

    FReferencesLabel = new QLabel(this);
    layout->addWidget(FReferencesLabel);
    auto *references = new QHBoxLayout;
    // Three columns (name, serial number, certificate due) and no rows until Load fills them.
    FReferences = new QTableWidget(0, 3, this);
    FReferences->setObjectName(QStringLiteral("ReferencesTable"));
    FReferences->verticalHeader()->setVisible(false);
    // The name takes the room left; the number and the date keep their
    // headers whole in either language.
    FReferences->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The general rule is set first, then column 0 is overridden to stretch.
    FReferences->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    FReferencesLabel->setBuddy(FReferences);
    references->addWidget(FReferences, 1);
    auto *referenceButtons = new QVBoxLayout;
    FAddButton = new QPushButton(this);
    FAddButton->setObjectName(QStringLiteral("AddReferenceButton"));
    FRemoveButton = new QPushButton(this);
    FRemoveButton->setObjectName(QStringLiteral("RemoveReferenceButton"));
    referenceButtons->addWidget(FAddButton);
    referenceButtons->addWidget(FRemoveButton);
    referenceButtons->addStretch(1);
    references->addLayout(referenceButtons);
    // Stretch factor 1 gives the table row any extra height of the dialog.
    layout->addLayout(references, 1);

    FError = new QLabel(this);
    FError->setObjectName(QStringLiteral("SettingsError"));
    FError->setWordWrap(true);
    FError->setStyleSheet(QStringLiteral("color: #b00000"));
    // The error label stays hidden until Save fails.
    FError->hide();
    layout->addWidget(FError);
    FButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(FButtons);

    connect(FButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(FButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(FLogoButton, &QPushButton::clicked, this, &TProgramSettingsDialog::ChooseLogo);
    connect(FAddButton, &QPushButton::clicked, this, &TProgramSettingsDialog::AddReference);
    connect(FRemoveButton, &QPushButton::clicked, this, &TProgramSettingsDialog::RemoveReference);

    // The window is at least 640 by 440, and larger when the layout's size hint asks for more.
    Load();
    UpdateResources();
    resize(QSize(640, 440).expandedTo(sizeHint()));
}

void TProgramSettingsDialog::UpdateResources()
{
    // Any "..." is removed from the caption, so a menu caption ending in dots becomes a plain
    // window title.
    const QString title = AccessibleCaption(ProgramSettings_Caption).remove(QStringLiteral("..."));
    setWindowTitle(title);
    setAccessibleName(title);
    FCompanyLabel->setText(ProgramSettings_CompanyStr);
    FLogoLabel->setText(ProgramSettings_LogoStr);
    FLogoButton->setText(ProgramSettings_BrowseStr);
    FToleranceLabel->setText(LoopCheck_ToleranceStr);
    FTechnicianLabel->setText(ProgramSettings_TechnicianStr);
    FRegisterLabel->setText(ProgramSettings_RegisterStr);
    FReferencesLabel->setText(ProgramSettings_ReferencesStr);
    FAddButton->setText(ProgramSettings_AddStr);
    FRemoveButton->setText(ProgramSettings_RemoveStr);
    // The headers are set here, not in the constructor, so they follow a change of language.
    FReferences->setHorizontalHeaderLabels({Report_InstrumentStr, Report_SerialNumberStr, Report_CertificateDueStr});
    // Each label's buddy gets the label's text as its accessible name; for FReferencesLabel the
    // buddy is the table.
    for (QLabel *label : {FCompanyLabel, FLogoLabel, FToleranceLabel, FTechnicianLabel, FRegisterLabel,
                          FReferencesLabel})
        label->buddy()->setAccessibleName(AccessibleCaption(label->text()));
    // The button's accessible name joins the logo label and the button text, so a screen reader
    // says which field the button browses for.
    FLogoButton->setAccessibleName(AccessibleCaption(FLogoLabel->text()) + QStringLiteral(": ")
                                   + AccessibleCaption(FLogoButton->text()));
    FTechnicianEdit->setPlaceholderText(ComputerUserName());
    FRegisterEdit->setPlaceholderText(ProgramSettings_RegisterHint);
    FTechnicianEdit->setToolTip(ProgramSettings_TechnicianHint);
    FRegisterEdit->setToolTip(ProgramSettings_RegisterHint);
    // Called last, once every text of the dialog is in place.
    MakeAcceleratorsUnique(this);
}

void TProgramSettingsDialog::Load()
{
    const TReportSettings reportSettings = LoadReportSettings();
    FCompanyEdit->setText(reportSettings.CompanyName);
    FLogoEdit->setText(reportSettings.LogoFile);
    FToleranceEdit->setText(NumberToText(reportSettings.Tolerance));
    // Clearing the rows first keeps a second Load from appending to the old rows.
    FReferences->setRowCount(0);
    for (const TReferenceInstrument &reference : reportSettings.References) {
        // Each stored reference becomes a new last row, with one item per column.
        const int row = FReferences->rowCount();
        FReferences->insertRow(row);
        FReferences->setItem(row, 0, new QTableWidgetItem(reference.Name));
        FReferences->setItem(row, 1, new QTableWidgetItem(reference.SerialNumber));
        FReferences->setItem(row, 2, new QTableWidgetItem(reference.CertificateDue));
    }
    // The technician and the register come from their own settings, not from the report settings.
    FTechnicianEdit->setText(RegisterTechnicianSetting());
    FRegisterEdit->setText(SharedRegisterSetting());
}

bool TProgramSettingsDialog::Save()
{
    // Settings are built in a fresh object, and nothing is written until the three save calls at
    // the end of the try block.
    TReportSettings reportSettings;
    try {
        reportSettings.CompanyName = FCompanyEdit->text().trimmed();
        reportSettings.LogoFile = FLogoEdit->text().trimmed();
        // An empty logo is allowed. A non-empty one must name an existing file, or the logo edit
        // gets focus and the message names the path.
        if (!reportSettings.LogoFile.isEmpty() && !QFileInfo(reportSettings.LogoFile).isFile()) {
            FLogoEdit->setFocus();
            throw Exception(FormatText(ProgramSettings_NoLogoStr, {reportSettings.LogoFile}));
        }
        // The inner catch moves focus to the failing field and rethrows, so the outer catch still
        // shows the message.
        try {
            reportSettings.Tolerance = ParseTolerance(FToleranceEdit->text());
        } catch (const Exception &) {
            FToleranceEdit->setFocus();
            throw;
        }
        // Rows are kept in table order. For example, a row whose three cells are blank or only
        // spaces trims to empty and is skipped when that equals a default instrument.
        for (int row = 0; row < FReferences->rowCount(); ++row) {
            const TReferenceInstrument reference{CellText(FReferences, row, 0), CellText(FReferences, row, 1),
                                                 CellText(FReferences, row, 2)};
            if (reference != TReferenceInstrument())
                reportSettings.References.append(reference);
        }
        const QString uri = FRegisterEdit->text().trimmed();
        // The URI is parsed only to check it and the result is not used. An empty URI skips the
        // check and is saved as empty.
        if (!uri.isEmpty()) {
            try {
                ParsePostgresUri(uri);
            } catch (const Exception &) {
                FRegisterEdit->setFocus();
                throw;
            }
        }
        // An Exception from any of these three calls is shown like a failed check, and the calls
        // after it do not run.
        SaveReportSettings(reportSettings);
        SetSharedRegisterUri(uri);
        SetRegisterTechnician(FTechnicianEdit->text());
    } catch (const Exception &E) {
        FError->setText(E.Message());
        FError->show();
        return false;
    }
    // A successful save hides a message left by an earlier failed attempt.
    FError->hide();
    return true;
}

void TProgramSettingsDialog::accept()
{
    // When Save returns false, the dialog stays open with the reason shown.
    if (Save())
        QDialog::accept();
}

void TProgramSettingsDialog::ChooseLogo()
{
    // The chooser starts in the folder of the current logo path, with the current text as the
    // proposed file.
    const QString fileName = Dialogs().ChooseOpenFile(AccessibleCaption(ProgramSettings_LogoStr),
                                                      QFileInfo(FLogoEdit->text()).path(),
                                                      ProgramSettings_PictureFilterStr, FLogoEdit->text());
    // An empty name leaves the logo field as it was.
    if (!fileName.isEmpty())
        FLogoEdit->setText(fileName);
}

void TProgramSettingsDialog::AddReference()
{
    // Appends an empty row at the end, makes its first cell current and opens the editor there.
    const int row = FReferences->rowCount();
    FReferences->insertRow(row);
    FReferences->setCurrentCell(row, 0);
    FReferences->editItem(FReferences->item(row, 0));
}

void TProgramSettingsDialog::RemoveReference()
{
    // Nothing happens when no row is current (currentRow is -1).
    if (FReferences->currentRow() >= 0)
        FReferences->removeRow(FReferences->currentRow());
}
