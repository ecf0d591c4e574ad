#pragma once

#include <QSettings>

// The program's own settings, kept per user apart from any work file
// (~/.config/Velmor/Velmor.conf): what belongs to this computer and this
// person rather than to a transmitter. The program and velmorctl share them.
QSettings ProgramSettings();
