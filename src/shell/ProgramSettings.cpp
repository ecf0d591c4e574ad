/*
 * Opens the program's per-user native settings, and reads and writes the polling interval kept in
 * them.
 */
#include "ProgramSettings.h"

#include <algorithm>

namespace {

const QString PollingIntervalKey = QStringLiteral("PV Polling Interval");

} // namespace

QSettings ProgramSettings()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Velmor"),
                     QStringLiteral("Velmor"));
}

int PollingInterval()
{
    bool isNumber = false;
    const int interval = ProgramSettings().value(PollingIntervalKey).toInt(&isNumber);
    const bool offered = std::find(PollingIntervals.begin(), PollingIntervals.end(), interval) != PollingIntervals.end();
    // A stored value that is not a number, or is not one of PollingIntervals, reads as 0.
    return isNumber && offered ? interval : 0;
}

void SetPollingInterval(int AMilliseconds)
{
    QSettings settings = ProgramSettings();
    settings.setValue(PollingIntervalKey, AMilliseconds);
}
