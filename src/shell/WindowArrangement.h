#pragma once

// Where the main window's working windows go: plain geometry, so that every
// arrangement can be checked without a window.

#include <QList>
#include <QRect>
#include <QSize>

// A working window to tile: its size, whether that is fixed, and the least
// width at which a resizable one is usable.
struct TTilePiece {
    QSize Size;
    bool Fixed;
    int MinimumWidth;
};
// The places of the tiled windows in an area of AnArea, by index: fixed-size
// windows in turn at the leftmost (then topmost) free place where they fit
// whole, the others side by side in the width left, the full height.
QList<QRect> TileRects(const QList<TTilePiece> &APieces, const QSize &AnArea);

// A working window to cascade: its size, the least size it allows, and how
// far the next window moves right and down from it (its title bar and frame).
struct TCascadePiece {
    QSize Size;
    QSize MinimumSize;
    int Step;
};
// The places of the cascaded windows in AnArea, bottom one first: each a
// step lower and to the right of the one below it, so that every title stays
// visible; a resizable window is shortened to end inside the area, a
// fixed-size one that does not fit is moved back into it.
QList<QRect> CascadeRects(const QList<TCascadePiece> &APieces, const QRect &AnArea);

// APlace moved, and shrunk where it is larger, to lie wholly inside AnArea.
QRect FitOnScreen(const QRect &APlace, const QRect &AnArea);
