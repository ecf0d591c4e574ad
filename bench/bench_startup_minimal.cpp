// The reference for bench_startup: the smallest Qt Widgets program with a
// main window, started and shown the way velmor is.

#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication Application(argc, argv);
    QMainWindow Window;
    Window.setWindowTitle(QStringLiteral("Minimal"));
    Window.resize(715, 389);
    Window.show();
    return QApplication::exec();
}
