#include "windows/Display.h"

#include "windows/DisplayPictures.h"
#include "base/Exception.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

const QString DigitOutOfRange = QStringLiteral("TDisplay.DisplayValue.DecodeDigit - Digit value is out of range");

// Margin between the face's edge and the first cell.
constexpr int FaceMargin = 4;

// The scaled values the four cells hold: 9999, and -1999 with the minus and
// the one sharing the leftmost cell.
constexpr double MaxShown = 9999;
constexpr double MinShown = -1999;

// How much of a lit segment's colour an unlit one keeps: a faint trace, so
// that a dark display still looks like a display.
constexpr double UnlitStrength = 0.1;

// ALit pictures a lit segment on white; the unlit segment is the same
// shape, faded towards white.
QImage UnlitPicture(const QImage &ALit)
{
    QImage unlit = ALit.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < unlit.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(unlit.scanLine(y));
        for (int x = 0; x < unlit.width(); ++x) {
            const auto fade = [](int AChannel) { return 255 - int((255 - AChannel) * UnlitStrength); };
            line[x] = qRgb(fade(qRed(line[x])), fade(qGreen(line[x])), fade(qBlue(line[x])));
        }
    }
    return unlit;
}

// AValue x 10^APointPosition truncated toward zero. A reading such as 0.29
// is 28.999999999999996 when scaled in binary; the transmitter showed a whole
// number of hundredths, so a product that lies within rounding noise of a
// whole number is that number, and only true fractions are dropped.
double ScaledValue(int APointPosition, double AValue)
{
    static constexpr double Power[TDisplay::MaxPointPosition + 1] = {1, 10, 100, 1000};
    const double scaled = AValue * Power[APointPosition];
    const double nearest = std::round(scaled);
    if (std::fabs(scaled - nearest) <= 1e-9 * std::max(1.0, std::fabs(scaled)))
        return nearest;
    return std::trunc(scaled);
}

} // namespace

TDisplay::TDisplay(const QList<QImage> &ASegmentPictures)
{
    SetSegmentPictures(ASegmentPictures);
}

void TDisplay::SetSegmentPictures(const QList<QImage> &ASegmentPictures)
{
    for (int segment = 0; segment < SegmentCount; ++segment) {
        FSegmentImage[segment] = ASegmentPictures.at(segment).copy();
        FUnlitImage[segment] = UnlitPicture(FSegmentImage[segment]);
    }
}

uint8_t TDisplay::DecodeDigit(int ADigit)
{
    if (ADigit < 0 || ADigit > 9)
        throw Exception(DigitOutOfRange);
    return DigitCode[ADigit];
}

void TDisplay::DisplayValue(int APointPosition, double AValue)
{
    if (APointPosition < 0 || APointPosition > MaxPointPosition)
        throw Exception(QStringLiteral("TDisplay.DisplayValue - Point position %1 is out of range")
                            .arg(APointPosition));
    const double scaled = ScaledValue(APointPosition, AValue);
    // NaN has no digits at all.
    if (std::isnan(scaled))
        throw Exception(DigitOutOfRange);
    // A value that does not fit the four cells shows the bracket of its end
    // of the range: dropping its highest digits would show another number.
    if (scaled > MaxShown) {
        DisplaySatHigh();
        return;
    }
    if (scaled < MinShown) {
        DisplaySatLow();
        return;
    }
    const bool negative = scaled < 0;
    auto n = static_cast<int64_t>(std::fabs(scaled));

    TCells cells{};
    for (int cell = CellCount - 1; cell >= 0; --cell) {
        cells[cell] = DecodeDigit(int(n % 10));
        n /= 10;
    }
    if (negative)
        cells[0] = cells[0] == DigitCode[1] ? MinusOneCode : MinusCode;
    if (APointPosition > 0)
        cells[CellCount - 1 - APointPosition] |= sgPoint;

    // Leading zeros go dark, and a lone minus moves right with them, up to
    // the cell before the one with the point (cell 3 when there is none).
    for (int cell = 0; cell <= 2 - APointPosition; ++cell) {
        if (cell == 0) {
            if (cells[0] == DigitCode[0])
                cells[0] = 0;
            else if (cells[0] != MinusCode)
                break;
            continue;
        }
        if (cells[cell] != DigitCode[0])
            break;
        if (cells[cell - 1] == MinusCode) {
            cells[cell - 1] = 0;
            cells[cell] = MinusCode;
        } else {
            cells[cell] = 0;
        }
    }
    FDigit = cells;
}

QString TDisplay::Text() const
{
    static const struct {
        TCells Cells;
        const char *Word;
    } Patterns[] = {{{0x10, 0x54, 0x10, 0x78}, "init"},   {{0x38, 0x08, 0x08, 0x0E}, "sat.lo"},
                    {{0x31, 0x01, 0x01, 0x07}, "sat.hi"}, {{0x40, 0x40, 0x40, 0x40}, "inp.br"},
                    {{0x54, 0x5C, 0x10, 0x6D}, "noise"},  {{0x00, 0x7C, 0x50, 0x7A}, "break"}};
    for (const auto &Pattern : Patterns)
        if (FDigit == Pattern.Cells)
            return QLatin1String(Pattern.Word);
    QString Text;
    for (const uint8_t Cell : FDigit) {
        const uint8_t Segments = Cell & ~sgPoint;
        const auto Digit = std::find(DigitCode.begin(), DigitCode.end(), Segments);
        if (Digit != DigitCode.end())
            Text += QChar('0' + int(Digit - DigitCode.begin()));
        else if (Segments == MinusCode)
            Text += QLatin1Char('-');
        else if (Segments == MinusOneCode)
            Text += QLatin1String("-1");
        else if (Segments != 0)
            Text += QLatin1Char('?');
        if (Cell & sgPoint)
            Text += QLatin1Char('.');
    }
    return Text;
}

void TDisplay::Draw(const QRect &ARect, QPainter &ACanvas) const
{
    ACanvas.save();
    ACanvas.setBrush(Qt::white);
    ACanvas.drawRect(ARect.adjusted(0, 0, -1, -1));
    // The pictures are white around their segment: AND-ing them leaves the
    // face white and lets the segments of one cell add up.
    ACanvas.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
    const int cellWidth = int(FSegmentImage[0].deviceIndependentSize().width());
    for (int cell = 0; cell < CellCount; ++cell)
        DrawDigit(cell, ARect.left() + FaceMargin + cell * cellWidth, ARect.top() + FaceMargin, ACanvas);
    ACanvas.restore();
}

void TDisplay::DrawDigit(int ACell, int ALeft, int ATop, QPainter &ACanvas) const
{
    for (int segment = 0; segment < SegmentCount; ++segment)
        ACanvas.drawImage(QPoint(ALeft, ATop),
                          FDigit[ACell] & (1u << segment) ? FSegmentImage[segment] : FUnlitImage[segment]);
}

QImage RenderDisplay(const TDisplay::TCells &ACells, qreal ADevicePixelRatio)
{
    TDisplay display(SegmentPictures(ADevicePixelRatio));
    display.SetDigits(ACells);
    const QSize size = DisplayFrameSize;
    QImage image(size * ADevicePixelRatio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ADevicePixelRatio);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(DisplayBorderColor);
    display.Draw(QRect(QPoint(0, 0), size), painter);
    return image;
}
