#pragma once

#include <QString>

// The simulated line registered under a port name ("COM9") among the user's
// port links, so that the program finds it like any other port. The link is
// removed again by Remove or the destructor, unless someone replaced it.
class PortLinkRegistration {
public:
    // Raises ESimulator when APortName is not COM followed by a number
    // (1..999), or when a link for that number exists, unless it leads to a
    // pseudo-terminal that is gone.
    PortLinkRegistration(const QString &APortName, const QString &ATarget);
    ~PortLinkRegistration();
    PortLinkRegistration(const PortLinkRegistration &) = delete;
    PortLinkRegistration &operator=(const PortLinkRegistration &) = delete;

    QString LinkPath() const { return FLinkPath; }
    void Remove();

private:
    QString FLinkPath;
    QString FTarget;
};
