// The seven-segment display: the cell masks for numbers and states, and the
// drawing, checked pixel by pixel against the masks.

#include "windows/Display.h"
#include "windows/DisplayCells.h"
#include "windows/DisplayPictures.h"
#include "base/Exception.h"

#include <QtTest>
#include <cmath>
#include <functional>


namespace {

// A strongly lit pixel of a segment and a pixel of the bare white face.
bool IsLit(QRgb APixel)
{
    // A strongly lit pixel needs red above 130 with green and blue both below 90. The faint tint
    // of an unlit segment fails this test, and unlitSegmentsTinted checks exactly that.
    return qRed(APixel) > 130 && qGreen(APixel) < 90 && qBlue(APixel) < 90;
}
bool IsFaceWhite(QRgb APixel)
{
    // All three channels must be high, so only a near-white pixel passes. The bounds are loose
    // enough that the faint tint of unlit segments still counts as face: drawnDisplay needs more
    // than 90 % face-white pixels on each unlit segment.
    return qRed(APixel) > 235 && qGreen(APixel) > 200 && qBlue(APixel) > 200;
}

// The strongly lit pixels of each segment picture, in device pixels.
QList<QList<QPoint>> LitPixels(const QList<QImage> &APictures)
{
    // One list per picture, in the pictures' order, so index n holds segment n's lit points.
    // Coordinates are device pixels, so at 200 % a segment has about four times as many points as
    // at 100 %.
    QList<QList<QPoint>> result;
    for (const QImage &picture : APictures) {
        QList<QPoint> lit;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (IsLit(picture.pixel(x, y)))
                    lit << QPoint(x, y);
        result << lit;
    }
    return result;
}

// The mean of the points. An empty list would divide by zero, but segmentPictures reaches its
// callers only after checking that every segment has more than 10·ratio² lit pixels.
QPointF Centre(const QList<QPoint> &APoints)
{
    QPointF sum;
    for (const QPoint &point : APoints)
        sum += point;
    return sum / qreal(APoints.size());
}

} // namespace

// Each slot with a _data twin runs once per row of that table. Bit n of a cell mask lights segment
// n, and 0x80 is the point (segment 7 in segmentPictures).
class TestDisplay : public QObject {
    Q_OBJECT

private slots:
    // Columns are the number of decimals, the value, and the four expected cell masks from left to
    // right. OR-ing 0x80 into a cell puts the point after that cell's digit.
    void displayValue_data()
    {
        QTest::addColumn<int>("pointPosition");
        QTest::addColumn<double>("value");
        QTest::addColumn<TCells>("cells");
        // 25.3 with one decimal becomes the digits 0253. The leading zero is blanked, and the
        // point sits on the third cell, left of the single decimal.
        QTest::newRow("25.3 with one decimal") << 1 << 25.3 << TCells{0x00, 0x5B, 0x6D | 0x80, 0x4F};
        // The minus goes in the cell just left of the first digit, not in the leftmost cell.
        QTest::newRow("-5: the minus moves next to the digit") << 0 << -5.0 << TCells{0x00, 0x00, 0x40, 0x6D};
        QTest::newRow("-1234: minus and one share a cell") << 0 << -1234.0 << TCells{0x46, 0x5B, 0x4F, 0x66};
        QTest::newRow("-1999") << 0 << -1999.0 << TCells{0x46, 0x6F, 0x6F, 0x6F};
        QTest::newRow("0 shows its last zero") << 0 << 0.0 << TCells{0x00, 0x00, 0x00, 0x3F};
        QTest::newRow("0.5: the zero with the point stays") << 1 << 0.5 << TCells{0x00, 0x00, 0x3F | 0x80, 0x6D};
        // Scaled by 100, 12.999 is 1299.9. The digits come from truncation to 1299, not from
        // rounding to 1300.
        QTest::newRow("12.999 truncated to 12.99") << 2 << 12.999 << TCells{0x06, 0x5B | 0x80, 0x6F, 0x6F};
        QTest::newRow("-12.999 truncated toward zero") << 2 << -12.999 << TCells{0x46, 0x5B | 0x80, 0x6F, 0x6F};
        // In binary, 0.29·100 is 28.999999999999996, so a plain truncation would show 28. The row
        // needs 29. Likewise 1.15·100 is 114.99999999999999, and the next row needs 115.
        QTest::newRow("0.29 is not 0.28 for binary rounding") << 2 << 0.29 << TCells{0x00, 0x3F | 0x80, 0x5B, 0x6F};
        QTest::newRow("1.15 is not 1.14") << 2 << 1.15 << TCells{0x00, 0x06 | 0x80, 0x06, 0x6D};
        QTest::newRow("0.007 with three decimals") << 3 << 0.007 << TCells{0x3F | 0x80, 0x3F, 0x3F, 0x07};
        QTest::newRow("-0.5") << 1 << -0.5 << TCells{0x00, 0x40, 0x3F | 0x80, 0x6D};
        QTest::newRow("-1.5") << 1 << -1.5 << TCells{0x00, 0x40, 0x06 | 0x80, 0x6D};
        // Truncated at one decimal, -0.04 is zero, so no minus is shown: the cells read "0." then
        // 0.
        QTest::newRow("-0.04 truncates to an unsigned zero") << 1 << -0.04 << TCells{0x00, 0x00, 0x3F | 0x80, 0x3F};
        QTest::newRow("1005: a digit stops the blanking") << 0 << 1005.0 << TCells{0x06, 0x3F, 0x3F, 0x6D};
        QTest::newRow("100.5: inner zero shown") << 1 << 100.5 << TCells{0x06, 0x3F, 0x3F | 0x80, 0x6D};
        // The edges of the four cells, and values beyond them: the bracket of
        // their end, never some of their digits.
        const TCells over{0x31, 0x01, 0x01, 0x07}, under{0x38, 0x08, 0x08, 0x0E};
        // The over and under masks used below are the same as the sat.hi and sat.lo patterns in
        // patterns_data. 9999 is the largest whole number that fits; 10000 is already over.
        QTest::newRow("9999 fills the cells") << 0 << 9999.0 << TCells{0x6F, 0x6F, 0x6F, 0x6F};
        QTest::newRow("-999") << 0 << -999.0 << TCells{0x40, 0x6F, 0x6F, 0x6F};
        QTest::newRow("99.995 with two decimals is 99.99") << 2 << 99.995 << TCells{0x6F, 0x6F | 0x80, 0x6F, 0x6F};
        QTest::newRow("999.95 with one decimal is 999.9") << 1 << 999.95 << TCells{0x6F, 0x6F, 0x6F | 0x80, 0x6F};
        // With two decimals, 999.95 needs the five digits 99995, one more than there are cells.
        QTest::newRow("999.95 with two decimals is over") << 2 << 999.95 << over;
        // With one decimal, 3987.5 is 39875: five digits, so over.
        QTest::newRow("3987.5 with one decimal is over") << 1 << 3987.5 << over;
        QTest::newRow("12345 is over") << 0 << 12345.0 << over;
        QTest::newRow("10000 is over") << 0 << 10000.0 << over;
        // -2005 needs a minus and four digits. Only a leading 1 can share its cell with the minus,
        // so -1999 fits and -2005 does not.
        QTest::newRow("-2005 is under") << 0 << -2005.0 << under;
        // With two decimals, -20.5 is -2050. That is a minus plus four digits with a leading 2, so
        // under.
        QTest::newRow("-20.5 with two decimals is under") << 2 << -20.5 << under;
        // A value far beyond any integer range still gives the over masks, never a few stray
        // digits.
        QTest::newRow("beyond the whole numbers") << 0 << 1e300 << over;
        QTest::newRow("scaled beyond them") << 3 << -9e14 << under;
        // Positive infinity reads as over. NaN, by contrast, raises an error in unshowableValues.
        QTest::newRow("infinite") << 1 << double(HUGE_VAL) << over;
        QTest::newRow("7.25 with two decimals") << 2 << 7.25 << TCells{0x00, 0x07 | 0x80, 0x5B, 0x6D};
        QTest::newRow("0.05 with two decimals") << 2 << 0.05 << TCells{0x00, 0x3F | 0x80, 0x3F, 0x6D};
    }
    // Pictures at 100 % are enough here, since only the masks are compared.
    void displayValue()
    {
        QFETCH(int, pointPosition);
        QFETCH(double, value);
        QFETCH(TCells, cells);
        TDisplay display(SegmentPictures(1));
        display.DisplayValue(pointPosition, value);
        QCOMPARE(CellsText(display.Digits()), CellsText(cells));
    }

    // Each row wraps one TDisplay member function as a callable taking the display, next to the
    // masks it must leave.
    void patterns_data()
    {
        QTest::addColumn<std::function<void(TDisplay &)>>("show");
        QTest::addColumn<TCells>("cells");
        QTest::newRow("init") << std::function<void(TDisplay &)>(&TDisplay::DisplayInit)
                              << TCells{0x10, 0x54, 0x10, 0x78};
        QTest::newRow("sat.lo") << std::function<void(TDisplay &)>(&TDisplay::DisplaySatLow)
                                << TCells{0x38, 0x08, 0x08, 0x0E};
        QTest::newRow("sat.hi") << std::function<void(TDisplay &)>(&TDisplay::DisplaySatHigh)
                                << TCells{0x31, 0x01, 0x01, 0x07};
        QTest::newRow("inp.br") << std::function<void(TDisplay &)>(&TDisplay::DisplayInputBreak)
                                << TCells{0x40, 0x40, 0x40, 0x40};
        QTest::newRow("noise") << std::function<void(TDisplay &)>(&TDisplay::DisplayNoise)
                               << TCells{0x54, 0x5C, 0x10, 0x6D};
        QTest::newRow("break") << std::function<void(TDisplay &)>(&TDisplay::DisplayBreak)
                               << TCells{0x00, 0x7C, 0x50, 0x7A};
        // DisplayAnything sets every bit, points included.
        QTest::newRow("anything") << std::function<void(TDisplay &)>(&TDisplay::DisplayAnything)
                                  << TCells{0xFF, 0xFF, 0xFF, 0xFF};
        QTest::newRow("nothing") << std::function<void(TDisplay &)>(&TDisplay::DisplayNothing)
                                 << TCells{0x00, 0x00, 0x00, 0x00};
    }
    void patterns()
    {
        QFETCH(std::function<void(TDisplay &)>, show);
        QFETCH(TCells, cells);
        TDisplay display(SegmentPictures(1));
        // 8888 lights every digit segment first, so each pattern must overwrite all four cells.
        // DisplayNothing must clear them.
        display.DisplayValue(0, 8888);
        show(display);
        QCOMPARE(CellsText(display.Digits()), CellsText(cells));
    }

    void unshowableValues_data()
    {
        QTest::addColumn<int>("pointPosition");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("message");
        // NaN gets past the point-position check and fails in digit decoding, with the DecodeDigit
        // message. Positions 0 to 3 are accepted in displayValue_data, while 4 and -1 are refused
        // with a message naming the position.
        const QString digit = QStringLiteral("TDisplay.DisplayValue.DecodeDigit - Digit value is out of range");
        QTest::newRow("not a number") << 0 << std::nan("") << digit;
        QTest::newRow("four decimals") << 4 << 1.0
                                       << QStringLiteral("TDisplay.DisplayValue - Point position 4 is out of range");
        QTest::newRow("negative decimals")
            << -1 << 1.0 << QStringLiteral("TDisplay.DisplayValue - Point position -1 is out of range");
    }
    // The cells keep what they showed.
    void unshowableValues()
    {
        QFETCH(int, pointPosition);
        QFETCH(double, value);
        QFETCH(QString, message);
        TDisplay display(SegmentPictures(1));
        // A known value goes in first, so the comparison after the error shows that a refused
        // value leaves the cells untouched.
        display.DisplayValue(1, 25.3);
        const TCells before = display.Digits();
        try {
            display.DisplayValue(pointPosition, value);
            QFAIL("no error raised");
        } catch (const Exception &error) {
            QCOMPARE(error.Message(), message);
        }
        QCOMPARE(CellsText(display.Digits()), CellsText(before));
    }

    // What a screen reader reads from the display.
    void text_data()
    {
        QTest::addColumn<TCells>("cells");
        QTest::addColumn<QString>("text");
        // Text reads the cells back. Blank cells are skipped, a point bit gives '.', and pattern
        // masks read as their pattern names.
        QTest::newRow("25.3") << TCells{0x00, 0x5B, 0x6D | 0x80, 0x4F} << "25.3";
        QTest::newRow("-5") << TCells{0x00, 0x00, 0x40, 0x6D} << "-5";
        QTest::newRow("-1234") << TCells{0x46, 0x5B, 0x4F, 0x66} << "-1234";
        QTest::newRow("0.007") << TCells{0x3F | 0x80, 0x3F, 0x3F, 0x07} << "0.007";
        QTest::newRow("dark") << TCells{0x00, 0x00, 0x00, 0x00} << "";
        QTest::newRow("init") << TCells{0x10, 0x54, 0x10, 0x78} << "init";
        QTest::newRow("over") << TCells{0x31, 0x01, 0x01, 0x07} << "sat.hi";
        QTest::newRow("under") << TCells{0x38, 0x08, 0x08, 0x0E} << "sat.lo";
        QTest::newRow("dashes") << TCells{0x40, 0x40, 0x40, 0x40} << "inp.br";
        QTest::newRow("noise") << TCells{0x54, 0x5C, 0x10, 0x6D} << "noise";
        QTest::newRow("break") << TCells{0x00, 0x7C, 0x50, 0x7A} << "break";
        // Every segment reads as 8 followed by a point, in each of the four cells.
        QTest::newRow("every segment") << TCells{0xFF, 0xFF, 0xFF, 0xFF} << "8.8.8.8.";
    }
    void text()
    {
        QFETCH(TCells, cells);
        QFETCH(QString, text);
        TDisplay display(SegmentPictures(1));
        // SetDigits writes the masks directly, so Text is tested apart from DisplayValue.
        display.SetDigits(cells);
        QCOMPARE(display.Text(), text);
    }

    void decodeDigit()
    {
        // For 0 to 9, DecodeDigit returns the matching DigitCode entry. Just outside that range,
        // -1 and 10 must raise Exception.
        for (int digit = 0; digit <= 9; ++digit)
            QCOMPARE(TDisplay::DecodeDigit(digit), TDisplay::DigitCode[digit]);
        for (const int digit : {-1, 10})
            QVERIFY_THROWS_EXCEPTION(Exception, TDisplay::DecodeDigit(digit));
    }

    // Each picture draws its own segment where a seven-segment digit has it,
    // on white, so that the pictures add up by AND.
    void segmentPictures_data()
    {
        // The pictures are checked at device pixel ratios 1 and 2.
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("100 %") << qreal(1);
        QTest::newRow("200 %") << qreal(2);
    }
    void segmentPictures()
    {
        QFETCH(qreal, ratio);
        const QList<QImage> pictures = SegmentPictures(ratio);
        // One picture per segment, indexed like the mask bits.
        QCOMPARE(pictures.size(), TDisplay::SegmentCount);
        const QList<QList<QPoint>> lit = LitPixels(pictures);
        for (int segment = 0; segment < TDisplay::SegmentCount; ++segment) {
            // At every ratio the logical size stays SegmentPictureSize, and the ratio is carried
            // on the image. The lit-pixel minimum scales with the ratio squared: more than 10 at
            // 100 %, more than 40 at 200 %.
            QCOMPARE(pictures[segment].deviceIndependentSize().toSize(), SegmentPictureSize);
            QCOMPARE(pictures[segment].devicePixelRatio(), ratio);
            QVERIFY2(lit[segment].size() > 10 * ratio * ratio, qPrintable(QString::number(segment)));
            // Three corners of each picture must be pure white.
            for (const QPoint corner : {QPoint(0, 0), QPoint(pictures[segment].width() - 1, 0),
                                        QPoint(0, pictures[segment].height() - 1)})
                QCOMPARE(pictures[segment].pixel(corner), qRgb(255, 255, 255));
        }
        // Where each segment lies, as fractions of the cell.
        const auto at = [&](int ASegment) {
            const QPointF centre = Centre(lit[ASegment]);
            // Dividing by picture 0's size works for every segment, because the loop above gave
            // all pictures the same size.
            return QPointF(centre.x() / pictures[0].width(), centre.y() / pictures[0].height());
        };
        QVERIFY(at(0).y() < 0.25);                             // top
        QVERIFY(at(1).x() > 0.5 && at(1).y() < 0.5);           // upper right
        QVERIFY(at(2).x() > 0.5 && at(2).y() > 0.5);           // lower right
        QVERIFY(at(3).y() > 0.75);                             // bottom
        QVERIFY(at(4).x() < 0.5 && at(4).y() > 0.5);           // lower left
        QVERIFY(at(5).x() < 0.5 && at(5).y() < 0.5);           // upper left
        QVERIFY(qAbs(at(6).y() - 0.5) < 0.1);                  // middle
        // The point's centre lies both right of and below the lower-right segment's centre.
        QVERIFY(at(7).x() > at(2).x() && at(7).y() > at(2).y()); // point, right of the digit
        // No pixel lit in one segment's picture may be lit in another's. The segments therefore
        // never overlap, and combining pictures by AND keeps each one whole.
        for (int segment = 0; segment < TDisplay::SegmentCount; ++segment)
            for (int other = 0; other < TDisplay::SegmentCount; ++other)
                if (other != segment)
                    for (const QPoint &point : lit[segment])
                        QVERIFY(!IsLit(pictures[other].pixel(point)));
    }

    // A drawn display lights exactly the segments its masks name, cell by
    // cell, and leaves the rest of its face white.
    void drawnDisplay_data()
    {
        QTest::addColumn<TCells>("cells");
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("-1234") << TCells{0x46, 0x5B, 0x4F, 0x66} << qreal(1);
        QTest::newRow("25.3 at 200 %") << TCells{0x00, 0x5B, 0xED, 0x4F} << qreal(2);
        QTest::newRow("every segment") << TCells{0xFF, 0xFF, 0xFF, 0xFF} << qreal(1);
        QTest::newRow("noise at 150 %") << TCells{0x54, 0x5C, 0x10, 0x6D} << qreal(1.5);
        QTest::newRow("dark") << TCells{0x00, 0x00, 0x00, 0x00} << qreal(1);
    }
    void drawnDisplay()
    {
        QFETCH(TCells, cells);
        QFETCH(qreal, ratio);
        // The rendered image has DisplayFrameSize in logical pixels; its device pixels are scaled
        // by ratio.
        const QImage image = RenderDisplay(cells, ratio);
        QCOMPARE(image.deviceIndependentSize().toSize(), DisplayFrameSize);
        const QList<QList<QPoint>> lit = LitPixels(SegmentPictures(ratio));
        for (int cell = 0; cell < TDisplay::CellCount; ++cell) {
            // A cell's top-left corner in device pixels is a 4-pixel margin plus the cell index
            // times the picture width, times ratio, rounded. At 150 %, cell 1 starts at x = (4 +
            // w)·1.5 rounded, where w is SegmentPictureSize's width.
            const QPoint origin = QPointF((4 + cell * SegmentPictureSize.width()) * ratio, 4 * ratio).toPoint();
            for (int segment = 0; segment < TDisplay::SegmentCount; ++segment) {
                // The mask bit for this segment decides whether its pixels must be lit or must
                // stay face.
                const bool on = cells[cell] & (1u << segment);
                int litCount = 0, whiteCount = 0;
                for (const QPoint &point : lit[segment]) {
                    const QRgb pixel = image.pixel(origin + point);
                    litCount += IsLit(pixel);
                    whiteCount += IsFaceWhite(pixel);
                }
                const QString where = QStringLiteral("cell %1 segment %2").arg(cell).arg(segment);
                // A lit segment needs every one of its lit pixels lit. An unlit one needs none lit
                // and more than nine tenths face-white in integer arithmetic: of 50 pixels, at
                // least 46.
                if (on)
                    QVERIFY2(litCount == lit[segment].size(), qPrintable(where + QStringLiteral(" not lit")));
                else
                    QVERIFY2(litCount == 0 && whiteCount > lit[segment].size() * 9 / 10,
                             qPrintable(where + QStringLiteral(" lit")));
            }
        }
        // The face is framed by the border colour.
        QCOMPARE(QColor(image.pixel(0, 0)), DisplayBorderColor);
    }

    // A dark display still shows its segments, faintly tinted on the white
    // face, so that it reads as a display and not as an empty field.
    void unlitSegmentsTinted()
    {
        const QImage image = RenderDisplay(TCells{0x00, 0x00, 0x00, 0x00});
        const QList<QList<QPoint>> lit = LitPixels(SegmentPictures(1));
        for (int cell = 0; cell < TDisplay::CellCount; ++cell)
            for (int segment = 0; segment < TDisplay::SegmentCount; ++segment) {
                int tinted = 0;
                for (const QPoint &point : lit[segment]) {
                    const QRgb pixel = image.pixel(QPoint(4 + cell * SegmentPictureSize.width(), 4) + point);
                    QVERIFY(!IsLit(pixel));
                    // A pixel counts as tinted when its red exceeds its green by more than 8 and
                    // its green is below 240: visibly reddish, but not lit.
                    tinted += qRed(pixel) > qGreen(pixel) + 8 && qGreen(pixel) < 240;
                }
                // More than nine tenths of each segment's pixels must carry the tint.
                QVERIFY2(tinted > lit[segment].size() * 9 / 10,
                         qPrintable(QStringLiteral("cell %1 segment %2 not tinted").arg(cell).arg(segment)));
            }
        // Between the cells the face stays white.
        QCOMPARE(image.pixel(DisplayFrameSize.width() - 3, DisplayFrameSize.height() / 2), qRgb(255, 255, 255));
    }
};

QTEST_MAIN(TestDisplay)
#include "tst_display.moc"
