#pragma once

class QMdiSubWindow;

// Makes a working window a fixed-size tool window: a title with a close
// button only, and always exactly the size its contents ask for, so that
// longer texts in another language widen it rather than being cut off.
// Needs the window's widget with its layout; running it again is harmless.
void FitToolWindow(QMdiSubWindow *AForm);
