#pragma once

#include <QString>

// Whether the port (a COM name or a device path) can be opened, as the
// program opens it, right now: nobody, no probe among them, holds it.
bool PortFree(const QString &APort);
