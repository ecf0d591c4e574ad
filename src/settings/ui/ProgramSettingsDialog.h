#pragma once

#include "settings/ProgramSettings.h"

#include <QDialog>

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// What the program keeps per user and computer, not in any work file, that
// has no other window: the company and logo on documents, the loop check's
// tolerance, the reference instruments, the shared register and the
// technician's name. OK saves everything at once, after every field was
// checked; a field that is wrong keeps the dialog open and says why.
class TProgramSettingsDialog : public QDialog {
    Q_OBJECT
public:
    explicit TProgramSettingsDialog(QWidget *AParent = nullptr);

    void UpdateResources();
    // Checks the fields and saves them; false with the reason shown when a
    // field is wrong (nothing is saved then).
    bool Save();
    void ChooseLogo();

    void accept() override;

private:
    void Load();
    void AddReference();
    void RemoveReference();

    QLabel *FCompanyLabel;
    QLineEdit *FCompanyEdit;
    QLabel *FLogoLabel;
    QLineEdit *FLogoEdit;
    QPushButton *FLogoButton;
    QLabel *FToleranceLabel;
    QLineEdit *FToleranceEdit;
    QLabel *FReferencesLabel;
    QTableWidget *FReferences;
    QPushButton *FAddButton;
    QPushButton *FRemoveButton;
    QLabel *FRegisterLabel;
    QLineEdit *FRegisterEdit;
    QLabel *FTechnicianLabel;
    QLineEdit *FTechnicianEdit;
    QLabel *FError;
    QDialogButtonBox *FButtons;
};
