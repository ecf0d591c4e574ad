#include "support/ExceptionText.h"
#include "l10n/Resources.h"
#include "serial/FakeSerialLine.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// What every serial line shares: the received bytes, the LF event and the
// open and close notifications.
class TestSerialLine : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { SelectLanguage(LanguageID[0]); }

    // The event comes from the event loop, never from inside the arrival,
    // once per LF-bearing arrival not yet delivered.
    void rxFlag_data()
    {
        QTest::addColumn<QList<QByteArray>>("arrivals"); // fed before delivery
        QTest::addColumn<int>("events");
        QTest::addColumn<QByteArray>("waiting");

        QTest::newRow("no LF, no event") << QList<QByteArray>{"12\r"} << 0 << QByteArray("12\r");
        QTest::newRow("LF") << QList<QByteArray>{"12\r\n"} << 1 << QByteArray("12\r\n");
        QTest::newRow("LF in a later arrival") << QList<QByteArray>{"12\r", "\n"} << 1 << QByteArray("12\r\n");
        QTest::newRow("several lines, one event")
            << QList<QByteArray>{"a\r\n", "b\r\n", "c"} << 1 << QByteArray("a\r\nb\r\nc");
    }

    void rxFlag()
    {
        QFETCH(QList<QByteArray>, arrivals);
        QFETCH(int, events);
        QFETCH(QByteArray, waiting);

        TFakeSerialLine Line;
        Line.SetConnected(true);
        int Events = 0;
        QByteArray Seen;
        Line.SetOnRxFlag([&](QObject *Sender) {
            QCOMPARE(Sender, &Line);
            ++Events;
            Seen = Line.ReadStr(Line.InputCount());
        });
        for (const QByteArray &Bytes : arrivals)
            Line.Feed(Bytes);
        QCOMPARE(Events, 0);
        TFakeSerialLine::Deliver();
        QCOMPARE(Events, events);
        if (events)
            QCOMPARE(Seen, waiting);
        else
            QCOMPARE(Line.ReadStr(Line.InputCount()), waiting);
    }

    // What is read is a copy of its own: bytes that arrived in a large
    // buffer do not keep that buffer alive in whoever holds them.
    void readBytesAreTheirOwn()
    {
        TFakeSerialLine Line;
        Line.SetConnected(true);
        QByteArray Buffer;
        Buffer.reserve(64 * 1024);
        Buffer.append("p.v 12.5\r\n");
        Line.Feed(Buffer);
        const QByteArray Read = Line.ReadStr(Line.InputCount());
        QCOMPARE(Read, QByteArray("p.v 12.5\r\n"));
        QVERIFY2(Read.capacity() <= 64, qPrintable(QString::number(Read.capacity())));
        Line.Feed("a\r\nb");
        QCOMPARE(Line.ReadStr(3), QByteArray("a\r\n"));
        QCOMPARE(Line.ReadStr(10), QByteArray("b"));
    }

    // A line closed before its event is delivered reports nothing and has
    // forgotten what it received.
    void closedBeforeDelivery()
    {
        TFakeSerialLine Line;
        Line.SetConnected(true);
        int Events = 0;
        Line.SetOnRxFlag([&](QObject *) { ++Events; });
        Line.Feed("1\r\n");
        Line.SetConnected(false);
        TFakeSerialLine::Deliver();
        QCOMPARE(Events, 0);
        Line.SetConnected(true);
        QCOMPARE(Line.InputCount(), 0);
    }

    void openAndClose()
    {
        TFakeSerialLine Line;
        QStringList Calls;
        Line.SetOnBeforeOpen([&](QObject *) { Calls << u"before open"_s; });
        Line.SetOnAfterClose([&](QObject *) { Calls << u"after close"_s; });
        QCOMPARE(ExceptionText([&] { Line.WriteStr("x"); }), QStringLiteral("The serial port COM1 is not open."));
        Line.SetConnected(true);
        Line.SetConnected(true);
        Line.SetConnected(false);
        Line.SetConnected(false);
        QCOMPARE(Calls, (QStringList{u"before open"_s, u"after close"_s}));

        // A refused open reports the reason and leaves the line closed.
        Line.OpenFailure = QStringLiteral("held elsewhere");
        QCOMPARE(ExceptionText([&] { Line.SetConnected(true); }), QStringLiteral("held elsewhere"));
        QVERIFY(!Line.Connected());
    }

    // The device vanishes: the close is reported once, waiting bytes are
    // gone, and every use raises the reason until the line is opened again.
    void lost()
    {
        TFakeSerialLine Line;
        int Closes = 0;
        Line.SetOnAfterClose([&](QObject *) { ++Closes; });
        Line.SetConnected(true);
        Line.Feed("1\r\n");
        Line.Lose();
        QCOMPARE(Closes, 1);
        const QString Reason = QStringLiteral("The serial port COM1 is no longer available.");
        QCOMPARE(ExceptionText([&] { (void)Line.InputCount(); }), Reason);
        QCOMPARE(ExceptionText([&] { (void)Line.ReadStr(1); }), Reason);
        QCOMPARE(ExceptionText([&] { Line.DiscardInput(); }), Reason);
        QCOMPARE(ExceptionText([&] { Line.WriteStr("x"); }), Reason);
        Line.SetConnected(false);
        QCOMPARE(Closes, 1);
        Line.SetConnected(true);
        QCOMPARE(Line.InputCount(), 0);
        Line.WriteStr("x");
        QCOMPARE(Line.Writes, QList<QByteArray>{"x"});
    }
};

QTEST_GUILESS_MAIN(TestSerialLine)
#include "tst_serialline.moc"
