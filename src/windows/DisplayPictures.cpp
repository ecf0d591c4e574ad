#include "windows/DisplayPictures.h"

#include "windows/Display.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace {

// A digit's body in upright coordinates; the painter leans it to the right
// like the slanted digits of an LED display.
constexpr qreal BodyWidth = 27;
constexpr qreal BodyHeight = 50;
constexpr qreal Thickness = 6.6;
constexpr qreal Gap = 0.9;
constexpr qreal Slant = 0.1; // horizontal shift per unit of height
constexpr qreal BodyLeft = 5;
constexpr qreal BodyTop = 7;

QImage BlankPicture(QSize ASize, qreal ADevicePixelRatio, QImage::Format AFormat)
{
    QImage image(ASize * ADevicePixelRatio, AFormat);
    image.setDevicePixelRatio(ADevicePixelRatio);
    image.fill(Qt::white);
    return image;
}

// A segment between two points of its centre line, pointed at both ends.
QPainterPath Segment(QPointF AFrom, QPointF ATo)
{
    const qreal half = Thickness / 2;
    const bool horizontal = AFrom.y() == ATo.y();
    QPainterPath path;
    if (horizontal) {
        const qreal y = AFrom.y(), a = AFrom.x() + Gap, b = ATo.x() - Gap;
        path.moveTo(a, y);
        path.lineTo(a + half, y - half);
        path.lineTo(b - half, y - half);
        path.lineTo(b, y);
        path.lineTo(b - half, y + half);
        path.lineTo(a + half, y + half);
    } else {
        const qreal x = AFrom.x(), a = AFrom.y() + Gap, b = ATo.y() - Gap;
        path.moveTo(x, a);
        path.lineTo(x + half, a + half);
        path.lineTo(x + half, b - half);
        path.lineTo(x, b);
        path.lineTo(x - half, b - half);
        path.lineTo(x - half, a + half);
    }
    path.closeSubpath();
    return path;
}

// The outline of segment bit ASegment in upright coordinates.
QPainterPath SegmentOutline(int ASegment)
{
    const qreal half = Thickness / 2;
    const qreal left = half, right = BodyWidth - half;
    const qreal top = half, middle = BodyHeight / 2, bottom = BodyHeight - half;
    switch (ASegment) {
    case 0: return Segment({left, top}, {right, top});
    case 1: return Segment({right, top}, {right, middle});
    case 2: return Segment({right, middle}, {right, bottom});
    case 3: return Segment({left, bottom}, {right, bottom});
    case 4: return Segment({left, middle}, {left, bottom});
    case 5: return Segment({left, top}, {left, middle});
    case 6: return Segment({left, middle}, {right, middle});
    default: {
        QPainterPath point;
        point.addEllipse(QPointF(BodyWidth + 4.6, bottom), half + 0.3, half + 0.3);
        return point;
    }
    }
}

// A lit LED segment: a glow fading into the white face around a red body
// that is brightest along its middle.
void PaintSegment(QPainter &APainter, const QPainterPath &AnOutline)
{
    APainter.setBrush(Qt::NoBrush);
    for (const auto &[width, alpha] : {std::pair{5.0, 18}, std::pair{3.2, 30}, std::pair{1.8, 45}}) {
        APainter.setPen(QPen(QColor(255, 40, 20, alpha), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        APainter.drawPath(AnOutline);
    }
    const QRectF bounds = AnOutline.boundingRect();
    const bool horizontal = bounds.width() > bounds.height();
    QLinearGradient body(horizontal ? QPointF(0, bounds.top()) : QPointF(bounds.left(), 0),
                         horizontal ? QPointF(0, bounds.bottom()) : QPointF(bounds.right(), 0));
    body.setColorAt(0.0, QColor(168, 8, 8));
    body.setColorAt(0.5, QColor(240, 38, 28));
    body.setColorAt(1.0, QColor(168, 8, 8));
    APainter.setPen(QPen(QColor(150, 0, 0), 0.6));
    APainter.setBrush(body);
    APainter.drawPath(AnOutline);
}

// Two arrows chasing each other round a circle: the output follows the input.
QPainterPath AutoSymbol()
{
    QPainterPath path;
    const QRectF circle(17, 17, 26, 26);
    for (const qreal start : {20.0, 200.0}) {
        QPainterPath arc;
        arc.arcMoveTo(circle, start);
        arc.arcTo(circle, start, 130);
        path.addPath(QPainterPathStroker(QPen(Qt::black, 4.2, Qt::SolidLine, Qt::FlatCap)).createStroke(arc));
        // The arrow head at the arc's end, pointing along the circle.
        QTransform turn;
        turn.translate(30, 30);
        turn.rotate(-(start + 130));
        QPolygonF head;
        head << QPointF(13 - 6, 0) << QPointF(13 + 6, 0) << QPointF(13, -7.5);
        path.addPolygon(turn.map(head));
        path.closeSubpath();
    }
    return path.simplified();
}

// A raised hand: the output is held by the operator.
QPainterPath ManualSymbol()
{
    QPainterPath path;
    path.addRoundedRect(QRectF(21, 29, 19, 16), 5, 5); // palm
    const qreal fingers[4][2] = {{21.5, 20}, {26.2, 16.5}, {30.9, 17.5}, {35.6, 21}};
    for (const auto &finger : fingers)
        path.addRoundedRect(QRectF(finger[0], finger[1], 4.2, 34 - finger[1]), 2.1, 2.1);
    QPainterPath thumb;
    thumb.addRoundedRect(QRectF(-2.1, -9, 4.2, 14), 2.1, 2.1);
    path.addPath(QTransform().translate(20.5, 37).rotate(-38).map(thumb));
    path.setFillRule(Qt::WindingFill);
    return path.simplified();
}

} // namespace

QList<QImage> SegmentPictures(qreal ADevicePixelRatio)
{
    QList<QImage> pictures;
    for (int segment = 0; segment < TDisplay::SegmentCount; ++segment) {
        // Opaque pictures: the AND raster operation works on colour bits.
        QImage picture = BlankPicture(SegmentPictureSize, ADevicePixelRatio, QImage::Format_RGB32);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setTransform(QTransform(1, 0, -Slant, 1, BodyLeft + Slant * BodyHeight, BodyTop), true);
        PaintSegment(painter, SegmentOutline(segment));
        pictures.append(picture);
    }
    return pictures;
}

QImage ModePicture(TModePicture APicture, qreal ADevicePixelRatio)
{
    const bool automatic = APicture == mpAutoNormal || APicture == mpAutoAlternative;
    const bool lit = APicture == mpAutoNormal || APicture == mpManualNormal;
    // Green for automatic output, amber for manual.
    const QColor hue = automatic ? QColor(40, 200, 60) : QColor(255, 170, 20);

    QImage picture = BlankPicture(ModePictureSize, ADevicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(30, 30);

    // The lamp's metal bezel.
    QLinearGradient bezel(0, 2, 0, 58);
    bezel.setColorAt(0, QColor(225, 225, 225));
    bezel.setColorAt(1, QColor(95, 95, 95));
    painter.setPen(QPen(QColor(70, 70, 70), 1));
    painter.setBrush(bezel);
    painter.drawEllipse(centre, 28, 28);

    // The lens: glowing when lit, a dark tinted glass when not.
    QRadialGradient lens(QPointF(26, 24), 26);
    if (lit) {
        lens.setColorAt(0, hue.lighter(165));
        lens.setColorAt(0.55, hue);
        lens.setColorAt(1, hue.darker(170));
    } else {
        const QColor dark = QColor::fromHsv(hue.hue(), 120, 70);
        lens.setColorAt(0, dark.lighter(150));
        lens.setColorAt(1, dark.darker(160));
    }
    painter.setPen(QPen(QColor(40, 40, 40), 1.2));
    painter.setBrush(lens);
    painter.drawEllipse(centre, 23, 23);

    painter.setPen(QPen(lit ? hue.darker(190) : QColor(30, 30, 30), 1.1));
    painter.setBrush(lit ? QColor(255, 255, 255, 235) : QColor(150, 150, 150, 150));
    painter.drawPath(automatic ? AutoSymbol() : ManualSymbol());

    // A highlight on the glass.
    QRadialGradient shine(QPointF(24, 19), 11);
    shine.setColorAt(0, QColor(255, 255, 255, lit ? 150 : 70));
    shine.setColorAt(1, QColor(255, 255, 255, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(shine);
    painter.drawEllipse(QPointF(24, 19), 11, 8);
    return picture;
}
