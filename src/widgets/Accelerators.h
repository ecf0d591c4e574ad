#pragma once

#include <QString>

class QWidget;

// Gives every accelerator letter of a window's labels, buttons and
// groups to one control only, in the window's current language. A letter
// the main window's menu bar or its commands (Alt+X) already use, or
// an earlier control of the window, moves to the next free letter of the
// caption; a caption with no free letter loses its accelerator. The texts
// themselves stay as the catalogue has them. Run after the captions are set.
void MakeAcceleratorsUnique(QWidget *AForm);

// A label's caption as the accessible name of its field: without the
// accelerator mark and the colon.
QString AccessibleCaption(const QString &ACaption);
