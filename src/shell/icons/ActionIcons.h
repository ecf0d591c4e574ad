#pragma once

#include <QIcon>
#include <QString>

// The pictures of the command list, shared by the main window's tool bar and
// the working windows' tool bars. Picture numbers run from 0 to 34; the greyed
// form of a disabled command is QIcon's disabled mode.
constexpr int ActionIconCount = 35;

// The picture with the given number; raises Exception for a number outside 0..34.
QIcon ActionIcon(int APictureNumber);

// The window and application icon, drawn at the sizes the X11 window code
// hands the window manager.
QIcon ApplicationIcon();
inline constexpr int ApplicationIconSizes[] = {16, 32, 64, 128};

// The resource path of the drawing the application icon is made from.
QString ApplicationIconPath();
