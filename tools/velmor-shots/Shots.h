#pragma once

#include <QImage>
#include <QString>
#include <functional>

// Receives one screenshot: the language (0 English, 1 Bulgarian) and the
// picture's file name, for example "main_w.jpg".
using TShotSink = std::function<void(int ALanguage, const QString &AName, const QImage &AImage)>;

// Builds the main window with the working windows the program registers,
// fills the configuration with a plausible transmitter and grabs the windows
// in both languages. A window the program does not offer yet is skipped and
// named on standard error.
void WriteWindowShots(const TShotSink &ASink);
