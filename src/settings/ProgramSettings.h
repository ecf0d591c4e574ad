#pragma once

#include "base/SettingsFile.h"

#include <array>

// The rates at which the process value can be polled: the time from the start
// of one reading to the start of the next, in ms. 0 reads flat out, the next
// reading right after the last.
inline constexpr std::array<int, 6> PollingIntervals{0, 500, 1000, 2000, 5000, 10000};
// The chosen one ("PV Polling Interval"); flat out when none, or one not
// offered, was stored.
int PollingInterval();
void SetPollingInterval(int AMilliseconds);
