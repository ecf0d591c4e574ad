// What the line showed in a failed exchange, classified from the bytes that
// came back, and the sentence that names the request and what to check.
#include "serial/FakeSerialLine.h"
#include "serial/FrameExchanger.h"
#include "serial/LineDiagnosis.h"
#include "l10n/Resources.h"

#include <QTimer>
#include <QtTest>

Q_DECLARE_METATYPE(TLineShowed)

class TestLineDiagnosis : public QObject {
    Q_OBJECT
private slots:
    void init() { SelectLanguage(LanguageID[0]); }

    // One exchange on the fake line: the echo probe or the input type's
    // request, and what the device sends back after the write.
    void whatTheLineShowed_data()
    {
        QTest::addColumn<bool>("probe");
        QTest::addColumn<bool>("echo");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<TLineShowed>("showed");
        QTest::newRow("probe, nothing") << true << false << QByteArray() << TLineShowed::NoAnswer;
        QTest::newRow("request, nothing") << false << false << QByteArray() << TLineShowed::NoAnswer;
        // The wrong speed: bytes with no line end, never announced by the line.
        QTest::newRow("probe, noise") << true << false << QByteArray("\xe1\x9a\xc3\xf0\x8d") << TLineShowed::Garbled;
        QTest::newRow("request, noise") << false << false << QByteArray("\xe1\x9a\xc3\xf0\x8d\xb2\xff")
                                        << TLineShowed::Garbled;
        QTest::newRow("probe, noise before the reply's end")
            << true << false << QByteArrayLiteral("\x00\xff#~?\r\n") << TLineShowed::Garbled;
        QTest::newRow("request, answer with noise")
            << false << false << QByteArrayLiteral("\x00\xff#~?inp pt100\r\n") << TLineShowed::Garbled;
        QTest::newRow("probe, echo only") << true << true << QByteArray() << TLineShowed::EchoOnly;
        QTest::newRow("probe, echo and noise") << true << true << QByteArray("\x8d\xb2") << TLineShowed::Garbled;
        QTest::newRow("request, refused") << false << false << QByteArray("invalid command.\r\n")
                                          << TLineShowed::Refused;
    }

    void whatTheLineShowed()
    {
        QFETCH(bool, probe);
        QFETCH(bool, echo);
        QFETCH(QByteArray, answer);
        QFETCH(TLineShowed, showed);
        TFakeSerialLine line;
        line.Echo = echo;
        line.OnWrite = [&](const QByteArray &) {
            if (!answer.isEmpty())
                line.Feed(answer);
        };
        line.SetConnected(true);
        QTimer timer;
        timer.setInterval(50);
        TFrameExchanger exchanger;
        exchanger.SetComPort(&line);
        exchanger.SetTimer(&timer);
        bool finished = false;
        exchanger.SetOnFinish([&](QObject *) { finished = true; });
        if (probe)
            exchanger.DetermineHardwareEcho();
        else
            exchanger.Exchange("inp");
        QTRY_VERIFY_WITH_TIMEOUT(finished, 10000);
        QCOMPARE(LineShowed(exchanger), showed);
        // The sentence names what was sent.
        const QString text = LineDiagnosisText(exchanger);
        QVERIFY2(text.contains(probe ? QStringLiteral("\"нещо грешно\"") : QStringLiteral("\"inp\"")), qPrintable(text));
        if (showed == TLineShowed::Refused)
            QVERIFY2(text.contains(QStringLiteral("\"invalid command.\"")), qPrintable(text));
    }

    // Each kind has a sentence of its own in each language, naming the request
    // in the language's quotes.
    void sentencesInBothLanguages_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("quoted");
        QTest::newRow("English") << QString(LanguageID[0]) << QStringLiteral("\"o.lo\"");
        QTest::newRow("Bulgarian") << QString(LanguageID[1]) << QStringLiteral("„o.lo“");
    }

    void sentencesInBothLanguages()
    {
        QFETCH(QString, language);
        QFETCH(QString, quoted);
        SelectLanguage(language);
        QSet<QString> texts;
        for (TLineShowed showed :
             {TLineShowed::NoAnswer, TLineShowed::Garbled, TLineShowed::EchoOnly, TLineShowed::Refused}) {
            const QString text = LineDiagnosisText(showed, QStringLiteral("o.lo"), QStringLiteral("o.lo 4.5"));
            QVERIFY2(text.contains(quoted), qPrintable(text));
            texts.insert(text);
        }
        QCOMPARE(texts.size(), 4);
        const QString refused = LineDiagnosisText(TLineShowed::Refused, QStringLiteral("o.lo"), QStringLiteral("err"));
        QVERIFY2(refused.indexOf(QStringLiteral("err")) >= 0, qPrintable(refused));
        const bool bulgarian = language == LanguageID[1];
        QCOMPARE(LineDiagnosisText(TLineShowed::Garbled, QStringLiteral("inp")).contains(QStringLiteral("скорост")),
                 bulgarian);
    }
};

QTEST_GUILESS_MAIN(TestLineDiagnosis)
#include "tst_linediagnosis.moc"
