#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

// A PDF file read back with poppler's tools (poppler-utils, scripts/deps.sh).
// Returns the tool's standard output, or an empty text when it failed.
inline QString PopplerOutput(const QString &ATool, const QStringList &AArgs)
{
    const QString program = QStandardPaths::findExecutable(ATool);
    if (program.isEmpty())
        return QString();
    QProcess process;
    process.start(program, AArgs);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The text of a PDF as laid out (a table's row on one line), every run of
// white space made one blank.
inline QString PdfText(const QString &AFileName)
{
    return PopplerOutput(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"),
                                                       QStringLiteral("UTF-8"), AFileName, QStringLiteral("-")})
        .simplified();
}
