// velmor-helpframe FRAME OUTPUT_FOLDER PAGE...: writes each help page's
// source framed by FRAME into OUTPUT_FOLDER under the page's file name.
// Runs at build time; any malformed page fails the build with its reason.

#include "velmor-helpframe/HelpFrame.h"

#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <cstdio>
#include <stdexcept>

namespace {

QByteArray ReadAll(const QString &APath)
{
    QFile file(APath);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("%1: %2").arg(APath, file.errorString()).toStdString());
    return file.readAll();
}

void WriteAll(const QString &APath, const QByteArray &AData)
{
    QFile file(APath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(AData) != AData.size() || !file.flush())
        throw std::runtime_error(QStringLiteral("%1: %2").arg(APath, file.errorString()).toStdString());
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 3) {
        std::fputs("usage: velmor-helpframe FRAME OUTPUT_FOLDER PAGE...\n", stderr);
        return 2;
    }
    try {
        const QByteArray frame = ReadAll(QString::fromLocal8Bit(argv[1]));
        const QDir output(QString::fromLocal8Bit(argv[2]));
        for (int i = 3; i < argc; ++i) {
            const QString source = QString::fromLocal8Bit(argv[i]);
            const QString name = QFileInfo(source).fileName();
            try {
                WriteAll(output.filePath(name), FramedHelpPage(frame, ReadAll(source), name));
            } catch (const std::runtime_error &error) {
                throw std::runtime_error(source.toStdString() + ": " + error.what());
            }
        }
    } catch (const std::runtime_error &error) {
        std::fprintf(stderr, "velmor-helpframe: %s\n", error.what());
        return 1;
    }
    return 0;
}
