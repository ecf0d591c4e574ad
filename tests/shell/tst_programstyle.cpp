// The program's style reads the extension buttons' pictures late; they must
// still be the platform style's pictures, and a bar too narrow for its
// entries must show its extension button with that picture.

#include "shell/ProgramStyle.h"

#include <QAction>
#include <QMainWindow>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

// Checks that the program's style gives back the base style's standard icons, both when asked
// directly and on a real tool bar's extension button.
class TestProgramStyle : public QObject {
    Q_OBJECT

private slots:
    void PicturesAreTheBaseStyles_data()
    {
        // Kept as an int, which QTest stores without a declared metatype, and cast back on fetch;
        // the last two rows are pictures other than the extension buttons.
        QTest::addColumn<int>("pixmap");
        QTest::addRow("horizontal extension") << int(QStyle::SP_ToolBarHorizontalExtensionButton);
        QTest::addRow("vertical extension") << int(QStyle::SP_ToolBarVerticalExtensionButton);
        QTest::addRow("warning, passed on") << int(QStyle::SP_MessageBoxWarning);
        QTest::addRow("open folder, passed on") << int(QStyle::SP_DirOpenIcon);
    }

    void PicturesAreTheBaseStyles()
    {
        QFETCH(int, pixmap);
        TProgramStyle style;
        const auto which = QStyle::StandardPixmap(pixmap);
        const QIcon icon = style.standardIcon(which);
        const QIcon base = style.baseStyle()->standardIcon(which);
        QVERIFY(!base.isNull());
        // Sizes, actual sizes and images at 8, 16 and 32 pixels, normal and disabled, are compared
        // so the icon must draw like the base one, not merely exist.
        QCOMPARE(icon.availableSizes(), base.availableSizes());
        for (const int size : {8, 16, 32}) {
            QCOMPARE(icon.actualSize(QSize(size, size)), base.actualSize(QSize(size, size)));
            QCOMPARE(icon.pixmap(size).toImage(), base.pixmap(size).toImage());
            QCOMPARE(icon.pixmap(size, QIcon::Disabled).toImage(), base.pixmap(size, QIcon::Disabled).toImage());
        }
        // A copy that is changed is an icon of its own, drawn alike.
        QIcon copy = icon;
        // QIcon is implicitly shared, so adding a pixmap detaches the copy; the original must
        // still draw as the base icon afterwards.
        copy.addPixmap(QPixmap(4, 4));
        QCOMPARE(icon.pixmap(16).toImage(), base.pixmap(16).toImage());
    }

    void NarrowBarShowsItsExtension()
    {
        // Made on the heap because QApplication::setStyle takes ownership of it, and set before
        // the window is built so the bar uses it.
        auto *style = new TProgramStyle;
        QApplication::setStyle(style);
        QMainWindow window;
        QToolBar *bar = window.addToolBar(QStringLiteral("Tools"));
        // Thirty actions cannot fit in a 200-pixel-wide window, so the bar has to hide some behind
        // its extension button.
        for (int i = 0; i < 30; ++i)
            bar->addAction(QStringLiteral("Command %1").arg(i));
        window.menuBar()->addMenu(QStringLiteral("File"));
        window.resize(200, 150);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QToolButton *extension = nullptr;
        for (QToolButton *button : bar->findChildren<QToolButton *>())
            if (button->objectName() == QLatin1String("qt_toolbar_ext_button"))
                extension = button;
        QVERIFY(extension);
        // Waits because the bar lays itself out only after the window is shown.
        QTRY_VERIFY(extension->isVisible());
        QVERIFY(!extension->icon().isNull());
        const QImage drawn = extension->icon().pixmap(16).toImage();
        // Compared with the horizontal picture because addToolBar puts the bar along the top.
        QCOMPARE(drawn, style->baseStyle()->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton).pixmap(16).toImage());
    }
};

QTEST_MAIN(TestProgramStyle)
#include "tst_programstyle.moc"
