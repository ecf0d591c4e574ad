// Where Tile and Cascade put the working windows, and how a place is kept on
// the screen: plain geometry, checked without windows.

#include "shell/WindowArrangement.h"

#include <QTest>

// Both piece types must be declared as metatypes so that lists of them can be QTest columns.
Q_DECLARE_METATYPE(TTilePiece)
Q_DECLARE_METATYPE(TCascadePiece)

class TWindowArrangementTest : public QObject {
    Q_OBJECT

private slots:
    // Tiling keeps fixed-size windows whole and apart, and resizable ones at
    // a usable width.
    void tilePlaces_data()
    {
        // Each piece is its size, whether that size is fixed, and the least width a resizable one
        // may be given.
        QTest::addColumn<QList<TTilePiece>>("pieces");
        QTest::addColumn<QSize>("area");
        QTest::newRow("two resizable") << QList<TTilePiece>{{{200, 100}, false, 150}, {{200, 100}, false, 150}}
                                       << QSize(700, 400);
        // The fixed widths add to 1030 and the resizable one needs 504, 1534 in all against 1200,
        // so some fixed ones must go below others.
        QTest::newRow("fixed packed, help at its width")
            << QList<TTilePiece>{{{300, 200}, true, 0},
                                 {{250, 300}, true, 0},
                                 {{200, 150}, true, 0},
                                 {{400, 300}, false, 504},
                                 {{280, 120}, true, 0}}
            << QSize(1200, 450);
        QTest::newRow("the five working windows")
            << QList<TTilePiece>{{{580, 440}, true, 0},
                                 {{530, 265}, true, 0},
                                 {{530, 545}, true, 0},
                                 {{525, 180}, true, 0},
                                 {{504, 384}, false, 504}}
            << QSize(1280, 680);
        // 600 + 500 + 400 exceeds 800, so places may run past the area; only overlap and the
        // top-left corner are checked.
        QTest::newRow("more than the area holds")
            << QList<TTilePiece>{{{600, 400}, true, 0}, {{500, 400}, true, 0}, {{300, 300}, false, 400}}
            << QSize(800, 450);
    }

    void tilePlaces()
    {
        QFETCH(QList<TTilePiece>, pieces);
        QFETCH(QSize, area);
        const QList<QRect> Rects = TileRects(pieces, area);
        QCOMPARE(Rects.size(), pieces.size());
        for (qsizetype Index = 0; Index < Rects.size(); ++Index) {
            const QRect &Rect = Rects.at(Index);
            // Only the top-left corner is bounded: right and bottom edges may pass the area when
            // it is too small.
            QVERIFY(Rect.left() >= 0 && Rect.top() >= 0);
            if (pieces.at(Index).Fixed) {
                QCOMPARE(Rect.size(), pieces.at(Index).Size);
            } else {
                QCOMPARE(Rect.height(), area.height());
                QVERIFY(Rect.width() >= pieces.at(Index).MinimumWidth);
            }
            // Each place is checked against every earlier one, and a failing pair is named by its
            // two indices.
            for (qsizetype Other = 0; Other < Index; ++Other)
                QVERIFY2(!Rect.intersects(Rects.at(Other)),
                         qPrintable(QStringLiteral("%1 and %2").arg(Index).arg(Other)));
        }
        // Resizable windows fill the width where they have room.
        const QRect &Last = Rects.constLast();
        // QRect::right() is left + width - 1, hence the minus one; a last window held at its least
        // width may end elsewhere.
        if (!pieces.constLast().Fixed && Last.width() > pieces.constLast().MinimumWidth)
            QCOMPARE(Last.right(), area.width() - 1);
    }

    // The exact places of a few arrangements a technician meets.
    void tileExactPlaces_data()
    {
        QTest::addColumn<QList<TTilePiece>>("pieces");
        QTest::addColumn<QSize>("area");
        QTest::addColumn<QList<QRect>>("expected");
        QTest::newRow("none") << QList<TTilePiece>{} << QSize(800, 400) << QList<QRect>{};
        QTest::newRow("two fixed side by side")
            << QList<TTilePiece>{{{300, 200}, true, 0}, {{250, 300}, true, 0}} << QSize(800, 400)
            << QList<QRect>{{0, 0, 300, 200}, {300, 0, 250, 300}};
        // 500 + 400 = 900 exceeds 800, so the second window sits under the first, at its bottom y
        // = 200.
        QTest::newRow("a fixed one below where no room is beside")
            << QList<TTilePiece>{{{500, 200}, true, 0}, {{400, 150}, true, 0}} << QSize(800, 400)
            << QList<QRect>{{0, 0, 500, 200}, {0, 200, 400, 150}};
        // Beside needs 900 of 800 wide and below needs 300 + 350 = 650 of 400 high, so it goes
        // right of all at x = 500, past the area.
        QTest::newRow("one too large for any place goes right of all")
            << QList<TTilePiece>{{{500, 300}, true, 0}, {{400, 350}, true, 0}} << QSize(800, 400)
            << QList<QRect>{{0, 0, 500, 300}, {500, 0, 400, 350}};
        // 900 - 300 = 600 is left, split evenly into two 300-wide columns of full height.
        QTest::newRow("resizable ones share the width left")
            << QList<TTilePiece>{{{300, 200}, true, 0}, {{100, 100}, false, 100}, {{100, 100}, false, 100}}
            << QSize(900, 400) << QList<QRect>{{0, 0, 300, 200}, {300, 0, 300, 400}, {600, 0, 300, 400}};
        // Only 900 - 600 = 300 is left, under 504, so it keeps 504 and ends at 1104, past the
        // area.
        QTest::newRow("a resizable one keeps its usable width")
            << QList<TTilePiece>{{{600, 200}, true, 0}, {{100, 100}, false, 504}} << QSize(900, 400)
            << QList<QRect>{{0, 0, 600, 200}, {600, 0, 504, 400}};
    }

    void tileExactPlaces()
    {
        QFETCH(QList<TTilePiece>, pieces);
        QFETCH(QSize, area);
        QFETCH(QList<QRect>, expected);
        QCOMPARE(TileRects(pieces, area), expected);
    }

    // Each window a step lower and to the right of the one below it; a
    // resizable one is shortened to end inside the area (never below its
    // least size), a fixed-size one is moved back into it.
    void cascadePlaces_data()
    {
        QTest::addColumn<QList<TCascadePiece>>("pieces");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QList<QRect>>("expected");
        QTest::newRow("none") << QList<TCascadePiece>{} << QRect(0, 0, 800, 400) << QList<QRect>{};
        // Each piece is its size, its least size and a step; the places here go 0, 25, 50.
        QTest::newRow("small windows, one step each")
            << QList<TCascadePiece>{{{200, 100}, {50, 50}, 25}, {{300, 150}, {50, 50}, 25}, {{100, 100}, {50, 50}, 30}}
            << QRect(0, 0, 800, 400) << QList<QRect>{{0, 0, 200, 100}, {25, 25, 300, 150}, {50, 50, 100, 100}};
        // At (25, 25) the area leaves 775 by 375, so the 900 by 500 window is cut to that, still
        // above its 50 by 50 least size.
        QTest::newRow("a resizable window is shortened to the room left")
            << QList<TCascadePiece>{{{200, 100}, {50, 50}, 25}, {{900, 500}, {50, 50}, 25}} << QRect(0, 0, 800, 400)
            << QList<QRect>{{0, 0, 200, 100}, {25, 25, 775, 375}};
        // Its least size equals its size, so it cannot shrink; at y = 25 it would end at 415, so
        // it moves up to 400 - 390 = 10 while x = 25 still fits.
        QTest::newRow("a fixed window that does not fit is moved back")
            << QList<TCascadePiece>{{{200, 100}, {50, 50}, 25}, {{600, 390}, {600, 390}, 25}} << QRect(0, 0, 800, 400)
            << QList<QRect>{{0, 0, 200, 100}, {25, 10, 600, 390}};
        // The result is the whole area even though the least size of 900 by 500 is larger than it.
        QTest::newRow("a window larger than the area is fitted")
            << QList<TCascadePiece>{{{1000, 600}, {900, 500}, 25}} << QRect(0, 0, 800, 400)
            << QList<QRect>{{0, 0, 800, 400}};
        // Steps count from the area's corner (10, 30), not from the origin.
        QTest::newRow("an area not at the origin")
            << QList<TCascadePiece>{{{200, 100}, {50, 50}, 20}, {{200, 100}, {50, 50}, 20}}
            << QRect(10, 30, 800, 400) << QList<QRect>{{10, 30, 200, 100}, {30, 50, 200, 100}};
    }

    void cascadePlaces()
    {
        QFETCH(QList<TCascadePiece>, pieces);
        QFETCH(QRect, area);
        QFETCH(QList<QRect>, expected);
        QCOMPARE(CascadeRects(pieces, area), expected);
    }

    void fitOnScreen_data()
    {
        QTest::addColumn<QRect>("place");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QRect>("expected");
        const QRect Screen(0, 0, 1280, 800);
        QTest::newRow("inside stays") << QRect(100, 100, 400, 300) << Screen << QRect(100, 100, 400, 300);
        // 1100 + 400 = 1500 passes 1280, so it moves left to 1280 - 400 = 880 and keeps its size.
        QTest::newRow("past the right edge") << QRect(1100, 100, 400, 300) << Screen << QRect(880, 100, 400, 300);
        QTest::newRow("above the top") << QRect(100, -50, 400, 300) << Screen << QRect(100, 0, 400, 300);
        // Each axis is corrected on its own: x from -300 to 0, y from 700 to 800 - 300 = 500.
        QTest::newRow("left of and below") << QRect(-300, 700, 400, 300) << Screen << QRect(0, 500, 400, 300);
        QTest::newRow("larger than the area") << QRect(-10, -10, 2000, 1000) << Screen << Screen;
        // Far past both edges, it goes to the bottom-right corner: 1280 - 600 = 680 and 800 - 400
        // = 400.
        QTest::newRow("from a larger screen, far away")
            << QRect(3000, 2000, 600, 400) << Screen << QRect(680, 400, 600, 400);
        // The area starts at y = 32, so a place at the very top is pushed below the panel.
        QTest::newRow("an area with a panel on top")
            << QRect(0, 0, 400, 300) << QRect(0, 32, 1280, 768) << QRect(0, 32, 400, 300);
    }

    void fitOnScreen()
    {
        QFETCH(QRect, place);
        QFETCH(QRect, area);
        QFETCH(QRect, expected);
        QCOMPARE(FitOnScreen(place, area), expected);
    }
};

QTEST_APPLESS_MAIN(TWindowArrangementTest)
#include "tst_windowarrangement.moc"
