// The references for bench_startup: the smallest Qt Widgets program with a
// main window, started and shown the way velmor is; with --text the window
// also has a menu and a status bar message, so that it pays for the font
// system (reading the fontconfig set-up, loading a font) as every program
// that shows a word does.

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>

int main(int argc, char *argv[])
{
    QApplication Application(argc, argv);
    QMainWindow Window;
    Window.setWindowTitle(QStringLiteral("Minimal"));
    if (QApplication::arguments().contains(QStringLiteral("--text"))) {
        Window.menuBar()->addMenu(QStringLiteral("File"));
        Window.statusBar()->showMessage(QStringLiteral("Ready"));
    }
    Window.resize(715, 389);
    Window.show();
    return QApplication::exec();
}
