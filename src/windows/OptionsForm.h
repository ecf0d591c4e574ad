#pragma once

#include "shell/ChildForm.h"

#include <QComboBox>
#include <QLineEdit>
#include <vector>

class TShellContext;
class QCheckBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QToolBar;
class QToolButton;
class TConfiguration;

// A drop-down list that tells before it opens, so that its items can be
// made current first. A port's long name loses its beginning (the product
// name) rather than its device and COM name at the end; the list and the
// tool tip show it whole.
class TDropDownComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TDropDownComboBox(QWidget *AParent = nullptr);
    void showPopup() override;
    // The text shown in the closed list.
    QString ShownText() const;

signals:
    void DropDown();

protected:
    void paintEvent(QPaintEvent *AnEvent) override;
};

// A read-only field for a path: the whole path is its text, to select and
// copy; while it does not have the focus it shows the path shortened in the
// middle when too long (the folder's own name stays in sight), with the
// whole path as its tool tip.
class TPathEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TPathEdit(QWidget *AParent = nullptr);
    // The text shown while the field does not have the focus.
    QString ShownText() const;

protected:
    bool event(QEvent *AnEvent) override;
    void paintEvent(QPaintEvent *AnEvent) override;

private:
    QRect TextRect() const;
};

// The options window: the program's options, each change taken into the
// configuration at once (there is no OK or Cancel), the serial port and its
// speed, the work folder, the language, and a copy of the profiles menu.
class TOptionsForm : public TChildForm {
    Q_OBJECT
public:
    explicit TOptionsForm(TShellContext &AContext);
    ~TOptionsForm() override;

    void UpdateContent() override;
    void UpdateResources() override;
    void Grab() override;
    // Refills the port list and selects the port of the ComPort option.
    void UpdatePortCombo();

signals:
    // The user changed an option / chose another language. Connected to the
    // main window, which takes the values in.
    void OptionsChanged();
    void LanguageChanged();

private:
    // The work file's configuration, which the window shows and edits.
    TConfiguration &FConfiguration;
    void CheckBoxClick();
    void UseDOSNamesCheckBoxClick();
    void LanguageComboBoxChange();
    void WorkFolderButtonClick();
    void ClearWorkFolderButtonClick();
    void SetPortLocked(bool ALocked);

    QCheckBox *AddCheckBox(const char *AName, TStringParameter *TConfiguration::*AnOption);

    // True while UpdateContent fills the controls: their changes are not the
    // user's and are not reported.
    bool FUpdateState = false;

    struct TOptionBox {
        QCheckBox *Box;
        TStringParameter *TConfiguration::*Option;
    };
    std::vector<TOptionBox> FOptionBoxes;

    // The groups stand in two columns of equal width.
    QGridLayout *FGroups;
    QToolBar *ToolBar;
    QToolButton *ProfilesToolButton;
    QMenu *ProfilesPopupMenu;
    QGroupBox *PermissionGroupBox, *SuppressGroupBox, *ExitGroupBox, *CommunicationGroupBox,
        *LanguageGroupBox, *WorkDirectoryGroupBox;
    QCheckBox *PermissionAnalogOutputSelectionCheckBox, *PermissionAnalogInputSelectionCheckBox,
        *PermissionLinearAnalogInputCheckBox, *PermissionManualModeCheckBox, *PermissionCalibrationCheckBox,
        *PermissionFineAdjustmentCheckBox, *PermissionCheckNewerVersionCheckBox;
    QCheckBox *SuppressCalibrationConfirmCheckBox, *SuppressFileLoadConfirmCheckBox,
        *SuppressTransmitterLoadCheckBox, *SuppressDefaultsConfirmationCheckBox, *SuppressInDataAcquisitionCheckBox;
    QCheckBox *WorkFileCheckBox, *AutoSaveCheckBox, *UseDOSNamesCheckBox;
    QLabel *PortLabel, *BaudRateLabel, *LanguageLabel;
    TDropDownComboBox *PortComboBox;
    QComboBox *BaudRateComboBox, *LanguageComboBox;
    TPathEdit *WorkFolderEdit;
    QPushButton *WorkFolderButton, *ClearWorkFolderButton;
};
