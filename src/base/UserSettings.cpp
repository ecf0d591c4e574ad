/*
 * Opens the per-user native settings store named Velmor, as ProgramSettings does.
 */
#include "UserSettings.h"

QSettings UserSettings()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Velmor"),
                     QStringLiteral("Velmor"));
}
