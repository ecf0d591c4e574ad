#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

// velmorctl (VELMORCTL_PATH) run for a document command, without a display:
// the tool needs none. Status -1 when it did not end, -2 when it crashed.
struct TDocumentRun {
    int Status;
    QString Errors;
};

inline TDocumentRun RunWithoutDisplay(const QStringList &AArgs)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("DISPLAY"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(VELMORCTL_PATH), AArgs);
    if (!process.waitForFinished(60000))
        return {-1, process.errorString()};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2,
            QString::fromUtf8(process.readAllStandardError())};
}
