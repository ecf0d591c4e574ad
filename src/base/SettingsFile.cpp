/*
 * Opens the per-user native settings store named Velmor.
 */
#include "base/SettingsFile.h"

QSettings ProgramSettings()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Velmor"),
                     QStringLiteral("Velmor"));
}
