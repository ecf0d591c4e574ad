#pragma once

#include "serial/SerialPortList.h"

#include <functional>

class QMenu;

// Fills the Communication Port menu afresh: one checkable item per port
// present, in the list's order, the one named ACurrent checked (none when it
// is empty). Choosing an item calls AOnChoose with its port's COM name.
void FillPortMenu(QMenu *AMenu, const TPortEntries &AnEntries, const QString &ACurrent,
                  const std::function<void(const QString &)> &AOnChoose);
