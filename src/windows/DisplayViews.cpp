/*
 * Two fixed-size widgets draw the monitor's artwork: the display view paints a TDisplay that it
 * references but does not own, and the mode lamp paints one lamp picture. Each redraws its
 * pictures whenever the widget's device pixel ratio differs from the one they were last drawn at,
 * so they stay sharp after the window moves to another screen.
 */
#include "windows/DisplayViews.h"

#include <QPainter>

TDisplayView::TDisplayView(TDisplay &ADisplay, QWidget *AParent) : QWidget(AParent), FDisplay(ADisplay)
{
    setFixedSize(DisplayFrameSize);
    // The face is drawn whole on every paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QSize TDisplayView::sizeHint() const
{
    return DisplayFrameSize;
}

void TDisplayView::Refresh()
{
    // Call this after every change of the display's cells; the view has no other way to learn of
    // it.
    setAccessibleDescription(FDisplay.Text());
    update();
}

void TDisplayView::paintEvent(QPaintEvent *)
{
    if (FDisplay.DevicePixelRatio() != devicePixelRatioF())
        FDisplay.SetSegmentPictures(SegmentPictures(devicePixelRatioF()));
    QPainter painter(this);
    painter.setPen(DisplayBorderColor);
    FDisplay.Draw(rect(), painter);
}

TModeLamp::TModeLamp(TModePicture APicture, QWidget *AParent) : QWidget(AParent), FPicture(APicture)
{
    setFixedSize(ModePictureSize);
}

void TModeLamp::paintEvent(QPaintEvent *)
{
    // The image is null until the first paint, so it is only drawn when first needed.
    if (FImage.isNull() || FImage.devicePixelRatio() != devicePixelRatioF())
        FImage = ModePicture(FPicture, devicePixelRatioF());
    QPainter(this).drawImage(QPoint(0, 0), FImage);
}
