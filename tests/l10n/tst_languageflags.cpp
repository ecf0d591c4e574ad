/*
 * Checks the flag images that CreateFlags builds into LanguageFlag: each one is a 32 by 16
 * Format_Indexed8 image, selected pixels of the first two flags have exact colours, and the first
 * flag looks the same when turned half round. QtTest runs the slots in the order they are
 * declared, so flagsAreLoaded sees the images before anything has created them, and
 * pinwheelIsTurnedOneWay uses the images the earlier slots left behind.
 */
#include "l10n/LanguageFlags.h"

#include <QtTest>

class TestLanguageFlags : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void flagsAreLoaded()
    {
        // The first image is still null here, so the images exist only once CreateFlags has run.
        QVERIFY(LanguageFlag[0].isNull());
        CreateFlags();
        for (const QImage &flag : LanguageFlag) {
            QCOMPARE(flag.size(), QSize(32, 16));
            QCOMPARE(flag.format(), QImage::Format_Indexed8);
        }
    }

    void colours_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QPoint>("pixel");
        QTest::addColumn<QColor>("colour");
        // QColor equality is exact, so the palette of each indexed image must hold these RGB
        // values exactly.
        const QColor ukBlue(0x01, 0x21, 0x69), ukRed(0xC8, 0x10, 0x2E), white(Qt::white);
        QTest::newRow("uk centre: red cross") << 0 << QPoint(16, 8) << ukRed;
        QTest::newRow("uk top edge: red upright") << 0 << QPoint(15, 0) << ukRed;
        QTest::newRow("uk field") << 0 << QPoint(9, 1) << ukBlue;
        QTest::newRow("uk fimbriation") << 0 << QPoint(13, 0) << white;
        QTest::newRow("bg top: white") << 1 << QPoint(3, 2) << white;
        QTest::newRow("bg middle: green") << 1 << QPoint(16, 8) << QColor(0x00, 0x96, 0x6E);
        QTest::newRow("bg bottom: red") << 1 << QPoint(30, 14) << QColor(0xD6, 0x26, 0x12);
    }
    void colours()
    {
        QFETCH(int, language);
        QFETCH(QPoint, pixel);
        QFETCH(QColor, colour);
        // The guard lets a single data row run on its own, without flagsAreLoaded having run
        // first.
        if (LanguageFlag[language].isNull())
            CreateFlags();
        QCOMPARE(LanguageFlag[language].pixelColor(pixel), colour);
    }

    void pinwheelIsTurnedOneWay()
    {
        // The red diagonals lie below the centre line in the upper hoist and
        // above it in the lower fly: the flag reads the same turned half round.
        const QImage &uk = LanguageFlag[0];
        // Each pixel (x, y) is compared with (31 - x, 15 - y); for example (0, 0) is compared with
        // (31, 15), which tests symmetry under a half turn.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 32; ++x)
                QCOMPARE(uk.pixelColor(x, y), uk.pixelColor(31 - x, 15 - y));
        // The bottom corners differ, so the flag is not also symmetric left to right.
        QVERIFY(uk.pixelColor(0, 15) != uk.pixelColor(31, 15)); // but not mirrored
    }
};

QTEST_MAIN(TestLanguageFlags)
#include "tst_languageflags.moc"
