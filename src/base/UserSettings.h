#pragma once

#include <QSettings>

// The settings kept per user apart from any work file
// (~/.config/Velmor/Velmor.conf), the same for the program and velmorctl.
QSettings UserSettings();
