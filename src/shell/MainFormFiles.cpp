// The File commands and the unsaved-changes guard.

#include "model/Configuration.h"
#include "shell/BatchCommunicationProcess.h"
#include "shell/MainFormPrivate.h"
#include "l10n/Resources.h"
#include "shell/ShellDialogs.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>

#include "shell/Application.h"

namespace {

const QString FileFilter = QStringLiteral("Transmitter (*.trs)");

} // namespace

void TMainForm::TPrivate::NewFileActionExecute()
{
    Configuration->NewFile();
}

void TMainForm::TPrivate::OpenFileActionExecute()
{
    if (!q->CheckModified(cmsFileChange))
        return;
    const QString FileName =
        Dialogs().ChooseOpenFile(MainForm_OpenDialog_Title, DialogFolder(), FileFilter, LastFileName);
    if (FileName.isEmpty())
        return;
    LastFolder = QFileInfo(FileName).absolutePath();
    LastFileName = QFileInfo(FileName).fileName();
    // The file may select another language, also when it loads only in part.
    try {
        Configuration->LoadFromFile(FileName);
    } catch (...) {
        q->UpdateLanguage();
        throw;
    }
    q->UpdateLanguage();
}

bool TMainForm::TPrivate::SaveToFileActionExecute(bool ASender)
{
    if (Configuration->FileName().isEmpty())
        return SaveAsActionExecute(ASender);
    if (ASender)
        q->Grab();
    Configuration->Save();
    return true;
}

bool TMainForm::TPrivate::SaveAsActionExecute(bool ASender)
{
    const QString FileName = ChooseSaveFile();
    if (FileName.isEmpty())
        return false;
    if (ASender)
        q->Grab();
    Configuration->SaveToFile(FileName);
    return true;
}

void TMainForm::TPrivate::SaveCopyActionExecute()
{
    const QString FileName = ChooseSaveFile();
    if (FileName.isEmpty())
        return;
    q->Grab();
    Configuration->SaveCopyToFile(FileName);
}

QString TMainForm::TPrivate::ChooseSaveFile()
{
    const QString FileName =
        Dialogs().ChooseSaveFile(MainForm_SaveDialog_Title, DialogFolder(), FileFilter, LastFileName);
    if (!FileName.isEmpty()) {
        LastFolder = QFileInfo(FileName).absolutePath();
        LastFileName = QFileInfo(FileName).fileName();
    }
    return FileName;
}

// The work folder when one is set, else where the last dialog ended, else
// the work file's folder, else the home folder.
QString TMainForm::TPrivate::DialogFolder() const
{
    if (Configuration->WorkFolder->IsSetValue() && !Configuration->WorkFolder->Value().isEmpty())
        return Configuration->WorkFolder->Value();
    if (!LastFolder.isEmpty())
        return LastFolder;
    if (!Configuration->FileName().isEmpty())
        return QFileInfo(Configuration->FileName()).absolutePath();
    return QDir::homePath();
}

bool TMainForm::CheckModified(TCheckModifiedState AState)
{
    try {
        Grab();
    } catch (...) {
        // A window that cannot give its values back must not block the end.
        if (AState == cmsExit)
            return true;
        throw;
    }
    if (!Configuration->Modified())
        return true;
    switch (AState) {
    case cmsFileChange:
        if (Configuration->SuppressFileLoadChangeConfirmation->IsSetYes())
            return true;
        break;
    case cmsLoadFromTransmitter:
        if (Configuration->SuppressTransmitterLoadChangeConfirmation->IsSetYes())
            return true;
        break;
    case cmsExit:
        if (Configuration->KeepChanges->IsSetYes() && !Configuration->FileName().isEmpty()) {
            Configuration->Save();
            return true;
        }
        break;
    }
    switch (Dialogs().Confirm(MainForm_ConfigurationModified, TShellDialogs::dbYesNoCancel)) {
    case TShellDialogs::daYes:
        // Cancelling the Save As dialog keeps the changes unsaved, so the
        // caller must not go on and lose them.
        return d->SaveToFileActionExecute(false);
    case TShellDialogs::daNo:
        return true;
    default:
        return false;
    }
}

bool TMainForm::TPrivate::LeaveManualMode()
{
    if (!OutputManual)
        return true;
    switch (Dialogs().Confirm(MainForm_ReturnToAutoModeStr, TShellDialogs::dbYesNoCancel)) {
    case TShellDialogs::daYes:
        break;
    case TShellDialogs::daNo:
        return true;
    default:
        return false;
    }
    // "manual no" as the Auto Mode command sends it; polling ends, so that
    // the chain does, and the program closes when it has (a failure is
    // shown and keeps the program open).
    CloseAfterAutoMode = true;
    Command(ciPV)->setChecked(false);
    Command(ciAutoMode)->setChecked(true);
    if (!q->BatchCommunicationProcess()->IsActive())
        CloseAfterAutoMode = false;
    return false;
}

void TMainForm::closeEvent(QCloseEvent *AnEvent)
{
    // A save that fails keeps the program open with the changes.
    bool CanClose = false;
    try {
        CanClose = d->LeaveManualMode() && CheckModified(cmsExit);
    } catch (...) {
        TApplication::ShowException(std::current_exception());
    }
    if (CanClose)
        QMainWindow::closeEvent(AnEvent);
    else
        AnEvent->ignore();
}
