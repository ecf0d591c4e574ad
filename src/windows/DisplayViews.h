#pragma once

#include "windows/Display.h"
#include "windows/DisplayPictures.h"

#include <QWidget>

// The frame a display is drawn in. The display itself belongs to the
// window; the view draws it at the pixel ratio of the screen it is on.
class TDisplayView : public QWidget {
    Q_OBJECT
public:
    TDisplayView(TDisplay &ADisplay, QWidget *AParent = nullptr);
    QSize sizeHint() const override;
    // Shows the display's cells anew; a screen reader reads what they show
    // as the view's accessible description.
    void Refresh();

protected:
    void paintEvent(QPaintEvent *AnEvent) override;

private:
    TDisplay &FDisplay;
};

// One output-mode lamp picture.
class TModeLamp : public QWidget {
    Q_OBJECT
public:
    TModeLamp(TModePicture APicture, QWidget *AParent = nullptr);
    QSize sizeHint() const override { return ModePictureSize; }

protected:
    void paintEvent(QPaintEvent *AnEvent) override;

private:
    TModePicture FPicture;
    QImage FImage; // drawn at the last pixel ratio painted at
};
