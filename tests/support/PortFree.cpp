/*
 * Tries to open the port exactly as the program does and closes it again; any Exception while
 * opening means someone holds it.
 */
#include "support/PortFree.h"

#include "serial/ComPort.h"
#include "base/Exception.h"

bool PortFree(const QString &APort)
{
    TComPort line;
    line.SetPort(APort);
    try {
        line.SetConnected(true);
    } catch (const Exception &) {
        return false;
    }
    line.SetConnected(false);
    return true;
}
