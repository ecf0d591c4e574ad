#pragma once

#include "base/Exception.h"

// Raised for a failed system call; the message is the GetErrorId text.
class ESystemError : public Exception {
public:
    ESystemError(int AErrId, const QString &AMessage) : Exception(AMessage), FErrId(AErrId) {}
    int ErrId() const noexcept { return FErrId; }

private:
    int FErrId;
};

// "System Error %.4x - %s": the error number in four hex digits and the
// system's own text for it.
QString GetErrorId(int AErrId);
// The same for the calling thread's last error (errno).
QString GetLastErrorId();
[[noreturn]] void RaiseError(int AErrId);
[[noreturn]] void RaiseLastError();

double CelsiusToFahrenheit(double x);
