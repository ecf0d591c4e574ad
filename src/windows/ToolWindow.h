#pragma once

class QMdiSubWindow;

// Makes a working window a fixed-size tool window: a title with a close
// button only, and exactly the size its contents ask for. Run again after
// the texts changed, since longer captions widen the contents.
void FitToolWindow(QMdiSubWindow *AForm);
