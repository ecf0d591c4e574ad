#include "settings/ProgramSettings.h"

#include <algorithm>

namespace {

const QString PollingIntervalKey = QStringLiteral("PV Polling Interval");

} // namespace

int PollingInterval()
{
    bool isNumber = false;
    const int interval = ProgramSettings().value(PollingIntervalKey).toInt(&isNumber);
    const bool offered = std::find(PollingIntervals.begin(), PollingIntervals.end(), interval) != PollingIntervals.end();
    return isNumber && offered ? interval : 0;
}

void SetPollingInterval(int AMilliseconds)
{
    QSettings settings = ProgramSettings();
    settings.setValue(PollingIntervalKey, AMilliseconds);
}
