#pragma once

#include "base/Exception.h"

#include <QString>

#include <functional>

// The message AAction raises, or a text that says nothing was raised, so
// that a test compares a message in one line.
inline QString ExceptionText(const std::function<void()> &AAction)
{
    try {
        AAction();
    } catch (const Exception &e) {
        return e.Message();
    }
    return QStringLiteral("(nothing raised)");
}
