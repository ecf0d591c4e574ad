#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QSize>

// The monitor window's artwork, drawn here rather than stored, so that it is
// sharp at whatever device pixel ratio the screen has.

// The segment pictures of one display cell: eight pictures (segment bit i is
// picture i) of 44 x 64 logical pixels, each white except for its own red
// segment, so that the pictures of a cell combine by AND-ing them on white.
inline constexpr QSize SegmentPictureSize(44, 64);
QList<QImage> SegmentPictures(qreal ADevicePixelRatio);

// The border drawn around a display's white face.
inline constexpr QColor DisplayBorderColor(64, 64, 64);

// The output-mode lamps between the displays, 60 x 60 logical pixels: the
// automatic and the manual lamp, each lit (normal) and dark (alternative),
// the two phases of its blinking.
inline constexpr QSize ModePictureSize(60, 60);
enum TModePicture { mpAutoNormal, mpAutoAlternative, mpManualNormal, mpManualAlternative };
QImage ModePicture(TModePicture APicture, qreal ADevicePixelRatio);
