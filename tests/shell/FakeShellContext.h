#pragma once

#include "shell/ChildForm.h"
#include "model/Configuration.h"
#include "serial/SerialPortList.h"
#include "shell/ScriptedDialogs.h"
#include "shell/ShellContext.h"

#include <QStringList>
#include <QWidget>

// The program as one window sees it, without a main window: the
// configuration it is given, commands of its own, dialogs answered from a
// script, transmitter operations that open no line until a command is
// started, and a record of what the window asked of the program. Grabbing a
// window copies it into the configuration inside the update bracket, as the
// main window does; nothing is hosted or shown.
class TFakeShellContext : public TShellContext {
public:
    explicit TFakeShellContext(TConfiguration &AConfiguration)
        : FConfiguration(AConfiguration), FCommands(&FWindow), FOperations(AConfiguration)
    {
    }

    // What the window asked, in order: the function's name, with its
    // argument where it has one ("OutputCalibrationFormCalibrationState(true)").
    QStringList Calls;
    bool PortLocked = false;
    mutable TScriptedDialogs Script;

    TConfiguration &WorkConfiguration() const override { return FConfiguration; }
    TTransmitterOperations &Operations() const override { return FOperations; }
    bool RunOwnChain(std::initializer_list<TTransmitterCommand>) override
    {
        Called("RunOwnChain");
        return false;
    }
    QAction *Command(TCommandId AnId) const override { return FCommands.Action(AnId); }
    TShellDialogs &Dialogs() const override { return Script; }
    TSerialPortList &Ports() const override { return SerialPortList; }
    QWidget *Window() const override { return &FWindow; }
    void SetStatusText(const QString &AText) override { Called("SetStatusText", AText); }
    void ShowHelp(const QString &AHelpLocation) override { Called("ShowHelp", AHelpLocation); }
    QString HelpWebsiteAddressHeader() const override { return QStringLiteral("http://127.0.0.1:1/"); }
    QString HelpWebsiteAddress() const override { return HelpWebsiteAddressHeader() + QStringLiteral("index.html"); }
    bool CheckModified(TCheckModifiedState) override
    {
        Called("CheckModified");
        return true;
    }
    bool ComPortLocked() const override { return PortLocked; }
    void UsePort(const QString &APortName, int) override { Called("UsePort", APortName); }
    void SetOutputManual(bool AManual) override { Called("SetOutputManual", Flag(AManual)); }
    void UpdateAllContent() override { Called("UpdateAllContent"); }
    void UpdateLanguage() override { Called("UpdateLanguage"); }
    void AddWindowsMenuAction(QAction *) override { Called("AddWindowsMenuAction"); }
    void AddManualModeAction(QAction *) override { Called("AddManualModeAction"); }
    void ChildFormCreate(TChildForm *) override { Called("ChildFormCreate"); }
    void ChildFormDestroy(TChildForm *) override { Called("ChildFormDestroy"); }
    void GrabChildForm(TChildForm *AForm) override
    {
        Called("GrabChildForm");
        TUpdateBracket Bracket(FConfiguration);
        AForm->Grab();
    }
    void GrabConfiguration() override { Called("GrabConfiguration"); }
    void OptionsFormChange() override { Called("OptionsFormChange"); }
    void OptionsFormLanguageChange() override { Called("OptionsFormLanguageChange"); }
    void OutputCalibrationSetValueChanged() override { Called("OutputCalibrationSetValueChanged"); }
    void OutputCalibrationMinEditChange() override { Called("OutputCalibrationMinEditChange"); }
    void OutputCalibrationMaxEditChange() override { Called("OutputCalibrationMaxEditChange"); }
    void OutputCalibrationFormCalibrationState(bool AValue) override
    {
        Called("OutputCalibrationFormCalibrationState", Flag(AValue));
    }

private:
    static QString Flag(bool AValue) { return AValue ? QStringLiteral("true") : QStringLiteral("false"); }
    void Called(const char *AName) { Calls.append(QLatin1String(AName)); }
    void Called(const char *AName, const QString &AnArgument)
    {
        Calls.append(QLatin1String(AName) + QLatin1Char('(') + AnArgument + QLatin1Char(')'));
    }

    TConfiguration &FConfiguration;
    mutable QWidget FWindow;
    TCommands FCommands;
    mutable TTransmitterOperations FOperations;
};
