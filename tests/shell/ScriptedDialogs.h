#pragma once

#include "shell/ShellDialogs.h"

#include <QList>
#include <functional>
#include <QStringList>

// Answers the program's questions and file dialogs from a script and records
// what was shown, so main-window tests run without modal loops. Installed
// for its lifetime.
class TScriptedDialogs : public TShellDialogs {
public:
    TScriptedDialogs() { SetDialogs(this); }
    ~TScriptedDialogs() override { SetDialogs(nullptr); }

    // Answers to Confirm, in turn; without one left, Cancel.
    QList<TAnswer> Answers;
    // Files chosen in the file dialogs, in turn; an empty entry or none left
    // cancels.
    QStringList Files;

    QStringList Questions;
    QStringList Informations;
    QStringList Errors;
    QList<TErrorButton> ErrorButtons;
    // One entry per file dialog: its title, folder and proposed name.
    struct TFileDialog {
        QString Title, Folder, Filter, ProposedName;
        bool Save;
    };
    QList<TFileDialog> FileDialogs;
    QList<QUrl> OpenedUrls;
    // Whether a browser starts for OpenUrl.
    bool BrowserStarts = true;
    // Runs while a question is open, as the person or an automation could
    // act then (the box blocks only the mouse and the keyboard).
    std::function<void()> WhileAsking;

    TAnswer Confirm(const QString &AText, TButtons AButtons, TKind) override
    {
        Questions.append(AText);
        if (WhileAsking)
            WhileAsking();
        if (!Answers.isEmpty())
            return Answers.takeFirst();
        return AButtons == dbYesNo ? daNo : daCancel;
    }
    void Inform(const QString &AText) override { Informations.append(AText); }
    void ShowError(const QString &AText, TErrorButton AButton) override
    {
        Errors.append(AText);
        ErrorButtons.append(AButton);
    }
    QString ChooseOpenFile(const QString &ATitle, const QString &AFolder, const QString &AFilter,
                           const QString &AProposedName) override
    {
        FileDialogs.append({ATitle, AFolder, AFilter, AProposedName, false});
        return Files.isEmpty() ? QString() : Files.takeFirst();
    }
    QString ChooseSaveFile(const QString &ATitle, const QString &AFolder, const QString &AFilter,
                           const QString &AProposedName) override
    {
        FileDialogs.append({ATitle, AFolder, AFilter, AProposedName, true});
        return Files.isEmpty() ? QString() : Files.takeFirst();
    }
    QString ChooseFolder(const QString &, const QString &) override
    {
        return Files.isEmpty() ? QString() : Files.takeFirst();
    }
    bool OpenUrl(const QUrl &AnUrl) override
    {
        OpenedUrls.append(AnUrl);
        return BrowserStarts;
    }
};
