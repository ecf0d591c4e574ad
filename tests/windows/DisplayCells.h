#pragma once

#include "windows/Display.h"

#include <QMetaType>
#include <QStringList>

// Display cells in tables of test cases, and as text in failure messages.
using TCells = TDisplay::TCells;
Q_DECLARE_METATYPE(TCells)

inline QString CellsText(const TCells &ACells)
{
    QStringList cells;
    for (const uint8_t cell : ACells)
        cells << QStringLiteral("0x%1").arg(cell, 2, 16, QLatin1Char('0'));
    return cells.join(QLatin1Char(' '));
}
