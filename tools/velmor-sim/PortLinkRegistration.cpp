#include "velmor-sim/PortLinkRegistration.h"

#include "serial/PortLinks.h"
#include "velmor-sim/SimulatorCommands.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

PortLinkRegistration::PortLinkRegistration(const QString &APortName, const QString &ATarget) : FTarget(ATarget)
{
    static const QRegularExpression portName(QStringLiteral("^com([1-9][0-9]{0,2})$"),
                                             QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = portName.match(APortName);
    if (!match.hasMatch())
        throw ESimulator(QStringLiteral("'%1' is not a port name like COM9").arg(APortName));
    const int number = match.captured(1).toInt();
    const QString folder = PortLinkFolder();
    if (!QDir().mkpath(folder))
        throw ESimulator(QStringLiteral("cannot create the port link folder %1").arg(folder));

    // Any link of that number counts, whatever its letter case or leading
    // zeros, as the port list reads them all. One that leads to a vanished
    // pseudo-terminal was left by a simulator that was killed and is
    // replaced; any other belongs to someone (a link to an unplugged adapter
    // keeps its number) and stays.
    static const QRegularExpression linkName(QStringLiteral("^com([0-9]+)$"), QRegularExpression::CaseInsensitiveOption);
    const QDir dir(folder);
    for (const QString &name :
         dir.entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QRegularExpressionMatch other = linkName.match(name);
        if (!other.hasMatch() || other.captured(1).toInt() != number)
            continue;
        const QFileInfo existing(dir.filePath(name));
        if (existing.isSymLink() && !existing.exists()
            && existing.symLinkTarget().startsWith(QLatin1String("/dev/pts/"))) {
            QFile::remove(existing.filePath());
            continue;
        }
        throw ESimulator(QStringLiteral("the port COM%1 is taken: %2 already exists").arg(number).arg(existing.filePath()));
    }
    const QString linkPath = dir.filePath(QStringLiteral("com%1").arg(number));
    if (!QFile::link(ATarget, linkPath))
        throw ESimulator(QStringLiteral("cannot create the port link %1").arg(linkPath));
    FLinkPath = linkPath;
}

PortLinkRegistration::~PortLinkRegistration()
{
    Remove();
}

void PortLinkRegistration::Remove()
{
    if (FLinkPath.isEmpty())
        return;
    const QFileInfo link(FLinkPath);
    if (link.isSymLink() && link.symLinkTarget() == FTarget)
        QFile::remove(FLinkPath);
    FLinkPath.clear();
}
