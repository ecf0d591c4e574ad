#pragma once

#include <QString>
#include <QUrl>

// Every question, message, file choice and browser hand-over the program puts
// to the person at the screen goes through this seam: the program uses
// message boxes and file dialogs, tests put in an object that answers.
class TShellDialogs {
public:
    enum TAnswer { daYes, daNo, daCancel, daOk };
    enum TButtons { dbYesNo, dbYesNoCancel, dbOkCancel };
    // The box's icon: a question, or a piece of news offered with a choice.
    enum TKind { dkQuestion, dkInformation };
    // The single button of an error box: OK, or Cancel where the error ends
    // what the user had started.
    enum TErrorButton { ebOk, ebCancel };

    virtual ~TShellDialogs() = default;

    // A question; closing the box answers daCancel (daNo for dbYesNo).
    virtual TAnswer Confirm(const QString &AText, TButtons AButtons, TKind AKind = dkQuestion) = 0;
    // Information with an OK button.
    virtual void Inform(const QString &AText) = 0;
    // An error with a single button.
    virtual void ShowError(const QString &AText, TErrorButton AButton = ebOk) = 0;
    // File and folder choices; an empty result means cancelled. AFilter in
    // Qt's form, for example "Transmitter (*.trs)".
    virtual QString ChooseOpenFile(const QString &ATitle, const QString &AFolder, const QString &AFilter,
                                   const QString &AProposedName) = 0;
    virtual QString ChooseSaveFile(const QString &ATitle, const QString &AFolder, const QString &AFilter,
                                   const QString &AProposedName) = 0;
    virtual QString ChooseFolder(const QString &ATitle, const QString &AStartFolder) = 0;
    // Opens an address in the user's default browser.
    virtual bool OpenUrl(const QUrl &AnUrl) = 0;
};

// The dialogs in use: message boxes and file dialogs unless replaced.
TShellDialogs &Dialogs();
// Replaces them (not owned); nullptr restores the program's own.
void SetDialogs(TShellDialogs *ADialogs);
