#include "shell/icons/ActionIcons.h"
#include "base/Exception.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QSvgRenderer>
#include <QtTest>

// The tool bars show these pictures at 32 pixels (64 at double scaling) and
// grey them out for disabled commands (the widget style derives the greyed form,
// so this runs as a widgets application); a missing or broken file only shows up
// as an empty button, so every picture is drawn and inspected here.
class TestActionIcons : public QObject {
    Q_OBJECT

private:
    struct Look {
        int Opaque = 0;       // pixels with some coverage
        int Colours = 0;      // distinct colours among them
        bool Grey = true;     // no pixel carries colour
    };

    static Look Inspect(const QImage &AImage)
    {
        Look look;
        QSet<QRgb> colours;
        const QImage image = AImage.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                if (qAlpha(pixel) < 32)
                    continue;
                ++look.Opaque;
                colours.insert(pixel);
                if (qAbs(qRed(pixel) - qGreen(pixel)) > 24 || qAbs(qGreen(pixel) - qBlue(pixel)) > 24)
                    look.Grey = false;
            }
        look.Colours = colours.size();
        return look;
    }

    static void CheckDrawing(const QIcon &AIcon)
    {
        QVERIFY(!AIcon.isNull());
        for (const int size : {32, 64}) {
            const QImage normal = AIcon.pixmap(size, QIcon::Normal).toImage();
            QCOMPARE(normal.size(), QSize(size, size));
            const Look look = Inspect(normal);
            // A picture fills a good part of its square and is more than a flat blot.
            QVERIFY2(look.Opaque > size * size / 5, qPrintable(QStringLiteral("%1 px: %2 opaque pixels").arg(size).arg(look.Opaque)));
            QVERIFY2(look.Colours >= 8, qPrintable(QStringLiteral("%1 px: %2 colours").arg(size).arg(look.Colours)));

            const QImage disabled = AIcon.pixmap(size, QIcon::Disabled).toImage();
            QCOMPARE(disabled.size(), QSize(size, size));
            QVERIFY(disabled != normal);
            const Look greyed = Inspect(disabled);
            QVERIFY(greyed.Opaque > 0);
            QVERIFY2(greyed.Grey, "the disabled form still shows colour");
        }
    }

private slots:
    void DrawsEveryPicture_data()
    {
        QTest::addColumn<int>("number");
        for (int number = 0; number < ActionIconCount; ++number)
            QTest::addRow("picture %d", number) << number;
    }

    void DrawsEveryPicture()
    {
        QFETCH(int, number);
        CheckDrawing(ActionIcon(number));
    }

    // The pictures are read when first drawn, by an engine of our own; what
    // it draws, normal and greyed, is what the toolkit's SVG engine draws.
    void DrawsAsTheToolkit_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QIcon>("icon");
        for (int number = 0; number < ActionIconCount; ++number)
            QTest::addRow("picture %d", number)
                << QStringLiteral(":/velmor/icons/action%1.svg").arg(number, 2, 10, QLatin1Char('0'))
                << ActionIcon(number);
    }

    void DrawsAsTheToolkit()
    {
        QFETCH(QString, path);
        QFETCH(QIcon, icon);
        const QIcon toolkit(path);
        for (const int size : {16, 24, 32, 48, 64})
            for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected}) {
                QCOMPARE(icon.actualSize(QSize(size, size), mode), toolkit.actualSize(QSize(size, size), mode));
                QVERIFY2(icon.pixmap(size, mode).toImage() == toolkit.pixmap(size, mode).toImage(),
                         qPrintable(QStringLiteral("%1 px, mode %2").arg(size).arg(int(mode))));
            }
    }

    void PicturesAreDistinct()
    {
        // Two numbers sharing one drawing would mean a file slipped into the wrong place.
        QSet<QByteArray> drawings;
        for (int number = 0; number < ActionIconCount; ++number) {
            const QImage image = ActionIcon(number).pixmap(32).toImage().convertToFormat(QImage::Format_ARGB32);
            const QByteArray bytes(reinterpret_cast<const char *>(image.constBits()), image.sizeInBytes());
            QVERIFY2(!drawings.contains(bytes), qPrintable(QStringLiteral("picture %1 repeats another").arg(number)));
            drawings.insert(bytes);
        }
    }

    // A picture asked for again is the same icon, drawn once: a window that
    // is opened and closed again and again must not render its tool-bar
    // pictures anew into the global pixmap cache each time.
    void PicturesAreDrawnOnce()
    {
        const QIcon first = ActionIcon(9);
        const QPixmap drawn = first.pixmap(32);
        const QIcon again = ActionIcon(9);
        QCOMPARE(again.cacheKey(), first.cacheKey());
        QCOMPARE(again.pixmap(32).cacheKey(), drawn.cacheKey());
    }

    void RejectsNumbersOutsideTheList_data()
    {
        QTest::addColumn<int>("number");
        QTest::addRow("below") << -1;
        QTest::addRow("just above") << ActionIconCount;
        QTest::addRow("far above") << 1000;
    }

    void RejectsNumbersOutsideTheList()
    {
        QFETCH(int, number);
        QVERIFY_THROWS_EXCEPTION(Exception, ActionIcon(number));
    }

    // The window icon comes drawn at its sizes when the program is built; each
    // must be the drawing of the SVG. Two renderers' edge smoothing differs by
    // up to about 5 per channel at 16 px; another of our pictures by about 60.
    void DrawsTheApplicationIcon()
    {
        QVERIFY(QFile::exists(ApplicationIconPath()));
        QSvgRenderer renderer(ApplicationIconPath());
        QVERIFY(renderer.isValid());
        const QIcon icon = ApplicationIcon();
        CheckDrawing(icon);
        QCOMPARE(icon.availableSizes().size(), int(std::size(ApplicationIconSizes)));
        for (const int size : ApplicationIconSizes) {
            const QImage drawn = icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
            QCOMPARE(drawn.size(), QSize(size, size));
            QImage expected(size, size, QImage::Format_ARGB32_Premultiplied);
            expected.fill(Qt::transparent);
            QPainter painter(&expected);
            renderer.render(&painter);
            painter.end();
            expected = expected.convertToFormat(QImage::Format_ARGB32);
            qint64 difference = 0;
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x) {
                    const QRgb a = drawn.pixel(x, y), b = expected.pixel(x, y);
                    difference += qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) +
                                  qAbs(qBlue(a) - qBlue(b)) + qAbs(qAlpha(a) - qAlpha(b));
                }
            const double perChannel = double(difference) / (size * size * 4);
            QVERIFY2(perChannel < 12.0, qPrintable(QStringLiteral("%1 px: %2 per channel").arg(size).arg(perChannel)));
        }
        const Look large = Inspect(icon.pixmap(128).toImage());
        QVERIFY(large.Opaque > 128 * 128 / 2);
    }
};

QTEST_MAIN(TestActionIcons)
#include "tst_actionicons.moc"
