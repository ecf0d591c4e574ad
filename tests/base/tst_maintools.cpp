/*
 * Checks how system error numbers become text and exceptions, and the Celsius-to-Fahrenheit
 * conversion, as data-driven Qt tests that run without a GUI.
 */
#include "base/MainTools.h"

#include <QtTest>
#include <cerrno>

class TestMainTools : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void errorText_data()
    {
        QTest::addColumn<int>("errId");
        QTest::addColumn<QString>("expected");
        // The number appears as four hexadecimal digits with lowercase letters, followed by the
        // system's message for it.
        QTest::newRow("ENOENT") << ENOENT << QStringLiteral("System Error 0002 - No such file or directory");
        QTest::newRow("EACCES") << EACCES << QStringLiteral("System Error 000d - Permission denied");
        QTest::newRow("EBUSY") << EBUSY << QStringLiteral("System Error 0010 - Device or resource busy");
    }
    void errorText()
    {
        QFETCH(int, errId);
        QFETCH(QString, expected);
        QCOMPARE(GetErrorId(errId), expected);
    }

    void raiseLastErrorCarriesErrnoText()
    {
        // RaiseLastError reads errno, so errno is set just before the call; returning instead of
        // throwing fails the test.
        errno = EACCES;
        try {
            RaiseLastError();
            QFAIL("RaiseLastError returned");
        } catch (const ESystemError &e) {
            QCOMPARE(e.ErrId(), EACCES);
            QCOMPARE(e.Message(), GetErrorId(EACCES));
            QCOMPARE(QString::fromUtf8(e.what()), e.Message());
        }
    }

    void celsiusToFahrenheit_data()
    {
        QTest::addColumn<double>("celsius");
        QTest::addColumn<double>("fahrenheit");
        QTest::newRow("freezing") << 0.0 << 32.0;
        QTest::newRow("boiling") << 100.0 << 212.0;
        QTest::newRow("same on both") << -40.0 << -40.0;
        // F = C × 9 / 5 + 32: 37.5 gives 67.5 + 32 = 99.5, and −40 is where both scales meet.
        QTest::newRow("fraction") << 37.5 << 99.5;
    }
    void celsiusToFahrenheit()
    {
        QFETCH(double, celsius);
        QFETCH(double, fahrenheit);
        QCOMPARE(CelsiusToFahrenheit(celsius), fahrenheit);
    }
};

QTEST_GUILESS_MAIN(TestMainTools)
#include "tst_maintools.moc"
