/*
 * Computes where the working windows go as plain rectangles. TileRects packs the fixed-size
 * windows first, then shares the width left among the resizable ones. CascadeRects steps each
 * window down and right from the one before and keeps it inside the area through FitOnScreen. No
 * window is touched here, so every layout can be checked from the sizes alone.
 */
#include "shell/WindowArrangement.h"

#include <algorithm>
#include <optional>

QList<QRect> TileRects(const QList<TTilePiece> &APieces, const QSize &AnArea)
{
    // Sized to the pieces so that each result keeps its piece's index; the two passes below fill
    // the fixed and the resizable entries.
    QList<QRect> Result(APieces.size());
    // Fixed-size windows, in turn, at the leftmost (then topmost) free place
    // beside or below one placed before where they fit whole; one that fits
    // nowhere goes right of all.
    QList<QRect> Placed;
    int Right = 0;
    for (qsizetype Index = 0; Index < APieces.size(); ++Index) {
        const TTilePiece &Piece = APieces.at(Index);
        if (!Piece.Fixed)
            continue;
        // The candidate places are the origin and, for each window placed so far, the point just
        // right of it and the point just below it.
        QList<QPoint> Candidates = {QPoint(0, 0)};
        for (const QRect &Other : std::as_const(Placed))
            Candidates << QPoint(Other.right() + 1, Other.top()) << QPoint(Other.left(), Other.bottom() + 1);
        std::optional<QRect> Best;
        for (const QPoint &Candidate : std::as_const(Candidates)) {
            const QRect Place(Candidate, Piece.Size);
            // A place must end inside the area and overlap no placed window.
            if (Place.right() >= AnArea.width() || Place.bottom() >= AnArea.height() ||
                std::any_of(Placed.begin(), Placed.end(), [&Place](const QRect &AnOther) {
                    return AnOther.intersects(Place);
                }))
                continue;
            // Comparing (x, y) pairs picks the leftmost place, and the topmost among those of
            // equal x.
            if (!Best || std::pair(Place.x(), Place.y()) < std::pair(Best->x(), Best->y()))
                Best = Place;
        }
        // A window that fits nowhere goes at the top, right of every fixed window, even where that
        // runs past the area.
        Result[Index] = Best.value_or(QRect(QPoint(Right, 0), Piece.Size));
        Placed.append(Result[Index]);
        // Right follows the right edge of every fixed window, overflowing ones included, so the
        // resizable windows start after all of them.
        Right = qMax(Right, Result[Index].right() + 1);
    }
    // The others share the width left, the full height, none narrower than
    // it can be used at (the area scrolls where they do not fit).
    const qsizetype Count = std::count_if(APieces.begin(), APieces.end(), [](const TTilePiece &APiece) {
        return !APiece.Fixed;
    });
    int Left = Right;
    qsizetype Done = 0;
    for (qsizetype Index = 0; Index < APieces.size(); ++Index) {
        const TTilePiece &Piece = APieces.at(Index);
        if (Piece.Fixed)
            continue;
        // Count − Done is at least 1 here. For example, with an area 1000 wide, Right 400 and
        // three resizable windows, each gets 200. If the first needs 300, it takes 300 and the
        // other two share (1000 − 700) / 2 = 150 each.
        const int Width = qMax(Piece.MinimumWidth, (AnArea.width() - Left) / int(Count - Done));
        Result[Index] = QRect(Left, 0, Width, AnArea.height());
        Left += Width;
        ++Done;
    }
    return Result;
}

QList<QRect> CascadeRects(const QList<TCascadePiece> &APieces, const QRect &AnArea)
{
    QList<QRect> Result;
    QPoint Offset = AnArea.topLeft();
    for (const TCascadePiece &Piece : APieces) {
        // The room is the space from the offset to the area's bottom-right corner.
        const QSize Room(AnArea.right() + 1 - Offset.x(), AnArea.bottom() + 1 - Offset.y());
        Result.append(
            FitOnScreen(QRect(Offset, Piece.Size.boundedTo(Room).expandedTo(Piece.MinimumSize)), AnArea));
        // Each step is the window's own, so the next window clears its title bar.
        Offset += QPoint(Piece.Step, Piece.Step);
    }
    return Result;
}

QRect FitOnScreen(const QRect &APlace, const QRect &AnArea)
{
    // Shrinking first keeps the upper bounds below from falling under the area's left and top.
    QRect Place(APlace.topLeft(), APlace.size().boundedTo(AnArea.size()));
    // For example, a window 300 wide at x = 900 in an area from 0 to 999 is moved to x = 700.
    Place.moveLeft(qBound(AnArea.left(), Place.left(), AnArea.right() - Place.width() + 1));
    Place.moveTop(qBound(AnArea.top(), Place.top(), AnArea.bottom() - Place.height() + 1));
    return Place;
}
