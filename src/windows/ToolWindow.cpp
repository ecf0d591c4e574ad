#include "ToolWindow.h"

#include <QMdiSubWindow>

void FitToolWindow(QMdiSubWindow *AForm)
{
    AForm->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    QWidget *content = AForm->widget();
    content->setFixedSize(QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX).boundedTo(content->sizeHint()));
    AForm->setFixedSize(AForm->sizeHint());
}
