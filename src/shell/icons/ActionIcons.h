#pragma once

#include <QIcon>
#include <QString>

// The pictures of the command list, shared by the main window's tool bar and
// the working windows' tool bars. Picture numbers run from 0 to 31; the greyed
// form of a disabled command is QIcon's disabled mode.
constexpr int ActionIconCount = 34;

// The picture with the given number; raises Exception for a number outside 0..31.
QIcon ActionIcon(int APictureNumber);

// The window and application icon.
QIcon ApplicationIcon();

// The resource path of the application icon's SVG (for installing the desktop entry).
QString ApplicationIconPath();
