#pragma once

#include <QStringList>

#include <optional>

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

enum ExitStatus { ExitOk = 0, ExitFailed = 1, ExitUsage = 2 };

// Writes a message to standard error, one line.
void PrintError(const QString &AMessage);
// Writes text to standard output as it stands (UTF-8).
void PrintOut(const QString &AText);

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

// The transmitter commands (TransmitterCommands.cpp).
int RunDownload(const QStringList &AArgs);
int RunUpload(const QStringList &AArgs);
int RunDefaults(const QStringList &AArgs);
int RunOutput(const QStringList &AArgs);
int RunAuto(const QStringList &AArgs);
int RunPv(const QStringList &AArgs);
int RunDiff(const QStringList &AArgs);

// velmorctl report (ReportCommands.cpp).
int RunReport(const QStringList &AArgs);

// The command line of a command that makes one PDF document: one subject (a
// work file, an event id), -o/--output PDF and one further option with a
// value (AnOption). A usage error is written in the command's words, naming
// the subject as ASubject ("work file") and ASubjectNeeded ("a work file");
// none is returned then (ReportCommands.cpp).
struct TDocumentArguments {
    QString Subject;
    QString Output;
    QString Option;
};
std::optional<TDocumentArguments> ParseDocumentArguments(const QString &ACommand, const QStringList &AArgs,
                                                         const QString &AnOption, const QString &ASubject,
                                                         const QString &ASubjectNeeded);

// velmorctl certificate (CertificateCommand.cpp).
int RunCertificate(const QStringList &AArgs);

// velmorctl history (HistoryCommands.cpp).
int RunHistory(const QStringList &AArgs);
