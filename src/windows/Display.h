#pragma once

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <array>
#include <cstdint>

class QPainter;
class QRect;

// One four-digit seven-segment display, as on the transmitter's front. The
// display holds a segment mask per cell; drawing combines the pictures of the
// segments, lit ones red and unlit ones a faint tint, by AND-ing them onto a
// white face.
class TDisplay {
public:
    static constexpr int CellCount = 4;
    static constexpr int SegmentCount = 8;
    // Segment bits: picture i draws bit i.
    enum TSegment : uint8_t {
        sgTop = 0x01,
        sgUpperRight = 0x02,
        sgLowerRight = 0x04,
        sgBottom = 0x08,
        sgLowerLeft = 0x10,
        sgUpperLeft = 0x20,
        sgMiddle = 0x40,
        sgPoint = 0x80
    };
    static constexpr std::array<uint8_t, 10> DigitCode = {0x3F, 0x06, 0x5B, 0x4F, 0x66,
                                                          0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    static constexpr uint8_t MinusCode = 0x40;
    // A minus and a one share the leftmost cell of -1000 to -1999.
    static constexpr uint8_t MinusOneCode = 0x46;
    static constexpr int MaxPointPosition = 3;

    // The masks of the cells, left to right.
    using TCells = std::array<uint8_t, CellCount>;

    // ASegmentPictures: at least eight pictures, one per segment bit, all of
    // one size; the display keeps its own copies.
    explicit TDisplay(const QList<QImage> &ASegmentPictures);
    // Replaces the pictures, for a screen of another pixel ratio.
    void SetSegmentPictures(const QList<QImage> &ASegmentPictures);
    qreal DevicePixelRatio() const { return FSegmentImage[0].devicePixelRatio(); }

    const TCells &Digits() const { return FDigit; }
    void SetDigits(const TCells &ACells) { FDigit = ACells; }

    // Shows AValue with APointPosition decimals (0 to 3): the value scaled
    // and truncated toward zero, its four digits, the sign in the leftmost
    // cell, leading zeros blanked. A value beyond the four cells (above 9999
    // or below -1999 once scaled) shows the over-range or under-range
    // bracket, never some of its digits.
    void DisplayValue(int APointPosition, double AValue);

    // The fixed patterns.
    void DisplayInit() { FDigit = {0x10, 0x54, 0x10, 0x78}; }
    void DisplaySatLow() { FDigit = {0x38, 0x08, 0x08, 0x0E}; }
    void DisplaySatHigh() { FDigit = {0x31, 0x01, 0x01, 0x07}; }
    void DisplayInputBreak() { FDigit = {0x40, 0x40, 0x40, 0x40}; }
    void DisplayNoise() { FDigit = {0x54, 0x5C, 0x10, 0x6D}; }
    void DisplayBreak() { FDigit = {0x00, 0x7C, 0x50, 0x7A}; }
    void DisplayAnything() { FDigit = {0xFF, 0xFF, 0xFF, 0xFF}; }
    void DisplayNothing() { FDigit = {0x00, 0x00, 0x00, 0x00}; }

    // What the display shows, as text for a screen reader: the number as
    // on the cells ("-12.5"), or the transmitter's word for a pattern
    // ("init", "sat.hi", "inp.br", ...); empty when dark.
    QString Text() const;

    // Fills ARect white, bordered with the painter's pen, and draws the cells
    // from its top left corner, 4 pixels in.
    void Draw(const QRect &ARect, QPainter &ACanvas) const;
    // Draws the segments of one cell at ALeft, ATop, lit or unlit.
    void DrawDigit(int ACell, int ALeft, int ATop, QPainter &ACanvas) const;

    // The code of one decimal digit; anything but 0..9 raises.
    static uint8_t DecodeDigit(int ADigit);

private:
    std::array<QImage, SegmentCount> FSegmentImage;
    // The same segments unlit: a faint tint on white.
    std::array<QImage, SegmentCount> FUnlitImage;
    TCells FDigit{};
};

// The frame a display is drawn into: its four cells and a margin.
inline constexpr QSize DisplayFrameSize(183, 72);

// A display showing ACells on its framed face, as the monitor window draws
// it, at ADevicePixelRatio (pictures for help pages and documents).
QImage RenderDisplay(const TDisplay::TCells &ACells, qreal ADevicePixelRatio = 1);
