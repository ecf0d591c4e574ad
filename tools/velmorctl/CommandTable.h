#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// One sub-command of velmorctl. Run receives the arguments after the
// command's name and returns the process exit status:
// 0 success, 1 the transmitter operation failed, 2 usage or file error.
struct Command {
    const char *Name;
    const char *Synopsis; // one line for the overview of --help
    int (*Run)(const QStringList &AArgs);
    // Documents need fonts, and with them a QGuiApplication (on the offscreen
    // platform unless another is asked for: the tool shows no window).
    bool NeedsGui = false;
};

// Every command, in the order of the overview (CommandTable.cpp).
extern const std::vector<Command> Commands;

enum ExitStatus { ExitOk = 0, ExitFailed = 1, ExitUsage = 2 };

// A failure that ends the command with its exit status and message.
struct TFailure {
    int Status;
    QString Message;
};

// velmorctl ports (PortCommands.cpp).
int RunPorts(const QStringList &AArgs);

// velmorctl find (FindCommand.cpp).
int RunFind(const QStringList &AArgs);

// Selects the language a work file asks for, so that the messages about it
// are in that language; the global Configuration must exist
// (FileCommands.cpp).
void SelectWorkFileLanguage(const QString &AFileName);

// velmorctl new and show (FileCommands.cpp).
int RunNew(const QStringList &AArgs);
int RunShow(const QStringList &AArgs);

// Reading and writing the transmitter's configuration (TransferCommands.cpp).
int RunDownload(const QStringList &AArgs);
int RunUpload(const QStringList &AArgs);
int RunDefaults(const QStringList &AArgs);
int RunDiff(const QStringList &AArgs);

// The output set by hand and back to automatic (OutputCommands.cpp).
int RunOutput(const QStringList &AArgs);
int RunAuto(const QStringList &AArgs);

// Polling the process value (PvCommand.cpp).
int RunPv(const QStringList &AArgs);

// velmorctl report (ReportCommands.cpp).
int RunReport(const QStringList &AArgs);

// velmorctl certificate (CertificateCommand.cpp).
int RunCertificate(const QStringList &AArgs);

// velmorctl history (HistoryCommands.cpp).
int RunHistory(const QStringList &AArgs);
