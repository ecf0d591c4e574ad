#include "PortLinkRegistration.h"

#include "PortLinks.h"
#include "SimulatorCommands.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

PortLinkRegistration::PortLinkRegistration(const QString &APortName, const QString &ATarget) : FTarget(ATarget)
{
    static const QRegularExpression portName(QStringLiteral("^com([1-9][0-9]{0,2})$"),
                                             QRegularExpression::CaseInsensitiveOption);
    if (!portName.match(APortName).hasMatch())
        throw ESimulator(QStringLiteral("'%1' is not a port name like COM9").arg(APortName));
    const QString folder = PortLinkFolder();
    if (!QDir().mkpath(folder))
        throw ESimulator(QStringLiteral("cannot create the port link folder %1").arg(folder));
    const QString linkPath = folder + QLatin1Char('/') + APortName.toLower();

    // A link left behind by a simulator that was killed leads nowhere and is
    // replaced; anything else belongs to someone and stays.
    const QFileInfo existing(linkPath);
    if (existing.isSymLink() && !existing.exists()) {
        QFile::remove(linkPath);
    } else if (existing.exists() || existing.isSymLink()) {
        throw ESimulator(QStringLiteral("the port %1 is taken: %2 already exists").arg(APortName.toUpper(), linkPath));
    }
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
