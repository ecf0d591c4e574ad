// A failed command's message: the operations' own text first, then what the
// line showed, naming the request that failed, in the selected language.
#include "model/Configuration.h"
#include "operations/FailureDiagnosis.h"
#include "serial/FakeSerialLine.h"
#include "serial/FrameExchanger.h"
#include "l10n/Resources.h"
#include "operations/TransmitterOperations.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// What the line does with every write.
enum class TLine { Silent, SilentAfterProbe, Garbled, Echo, Refuses, Lost };

} // namespace

// Registered so that the line's behaviour can be a column of the data-driven test below.
Q_DECLARE_METATYPE(TLine)

class TestFailureDiagnosis : public QObject {
    Q_OBJECT
private slots:
    void messageSaysWhatTheLineShowed_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<TLine>("line");
        QTest::addColumn<QString>("diagnosis"); // empty: the message is the operations' own
        QTest::addColumn<bool>("hint");
        // The expected texts show index 0 as the English language and index 1 as the Bulgarian
        // one.
        const QString english = LanguageID[0];
        const QString bulgarian = LanguageID[1];
        // The echo probe goes out first; a silent line is named by the
        // request the person gave, not by the probe.
        QTest::newRow("silent") << english << TLine::Silent << u"Nothing came back to \"min\""_s << true;
        QTest::newRow("silent, bg") << bulgarian << TLine::Silent << u"На „min“ не дойде нищо"_s << true;
        QTest::newRow("silent after the probe") << english << TLine::SilentAfterProbe
                                                << u"Nothing came back to \"min\""_s << true;
        QTest::newRow("garbled") << english << TLine::Garbled << u"The answers to \"min\" were garbled"_s << true;
        QTest::newRow("garbled, bg") << bulgarian << TLine::Garbled << u"Отговорите на „min“ бяха неразбираеми"_s
                                     << true;
        QTest::newRow("echo only") << english << TLine::Echo << u"Only the echo of \"min\" came back"_s << false;
        QTest::newRow("echo only, bg") << bulgarian << TLine::Echo << u"Върна се само ехото на „min“"_s << false;
        // Only "min" is refused; "max" is taken and not asked again.
        QTest::newRow("refused") << english << TLine::Refuses
                                 << u"The transmitter answered \"err 7\" to \"min\"."_s << false;
        QTest::newRow("refused, bg") << bulgarian << TLine::Refuses << u"Трансмитерът отговори „err 7“ на „min“."_s
                                     << false;
        // A lost line says why itself.
        QTest::newRow("line lost") << english << TLine::Lost << QString() << false;
    }

    void messageSaysWhatTheLineShowed()
    {
        QFETCH(QString, language);
        QFETCH(TLine, line);
        QFETCH(QString, diagnosis);
        QFETCH(bool, hint);
        TConfigurationModule module;
        SelectLanguage(language);
        Configuration->UpdateResources();
        Configuration->ComPort->SetValue(u"COM1"_s);
        Configuration->BaudRate->SetValue(u"9600 bps"_s);
        TFakeSerialLine fake;
        // Only the echo row turns on the fake's echo; its case in the write handler feeds nothing
        // more, so each request hears only itself back.
        fake.Echo = line == TLine::Echo;
        // Runs for every write, the echo probe included, and decides from the row what the line
        // sends back.
        fake.OnWrite = [&](const QByteArray &ABytes) {
            const bool probe = ABytes == QByteArray(HardwareEchoProbe);
            switch (line) {
            case TLine::Silent:
            case TLine::Echo:
                break;
            case TLine::SilentAfterProbe:
                // The probe passes, so the failure is named by the first real request, "min", as
                // in the plain silent row.
                if (probe)
                    fake.Feed(HardwareEchoReply);
                break;
            case TLine::Garbled:
                // Fed for every write, the probe included, and never ended by a line break.
                fake.Feed("\xe1\x9a\xc3\xf0\x8d");
                break;
            case TLine::Refuses:
                // The probe passes, a request starting with "min" is refused with "err 7", and any
                // other request gets "max 20".
                fake.Feed(probe ? QByteArray(HardwareEchoReply)
                                : ABytes.startsWith("min") ? QByteArray("err 7\r\n")
                                                           : QByteArray("max 20\r\n"));
                break;
            case TLine::Lost:
                // The probe passes and the first real request loses the line; that row expects no
                // diagnosis, only the operations' own message.
                if (!probe)
                    fake.Lose();
                else
                    fake.Feed(HardwareEchoReply);
                break;
            }
        };
        TTransmitterOperations operations(*Configuration);
        operations.Connection().SetLine(&fake);
        // A 40 ms answer time-out keeps the silent rows quick; the wait below allows up to 20 s
        // for the chain to end.
        operations.Connection().AnswerTimer()->setInterval(40);
        const QString findHint = u"(find it)"_s;
        // The hint is expected at the end of the message only for the silent and garbled rows.
        TFailureDiagnosis failure(operations, findHint);
        QList<TChainEnd> ends;
        QObject::connect(&operations, &TTransmitterOperations::ChainEnded, &operations,
                         [&](TChainEnd AnEnd) { ends << AnEnd; });
        // The expected texts show that this command's first request is "min".
        operations.Give(tcLoadOutputCalibration);
        operations.Start();
        QTRY_COMPARE_WITH_TIMEOUT(ends.size(), 1, 20000);
        QCOMPARE(ends.first(), ceFailed);

        // The separator goes between the operations' text and the diagnosis, so the diagnosis is
        // looked for right after a line break.
        const QString message = failure.Message(u"\n"_s);
        QVERIFY(!operations.FailureMessage().isEmpty());
        QVERIFY2(message.startsWith(operations.FailureMessage()), qPrintable(message));
        // An empty diagnosis means nothing is added, not even the hint.
        if (diagnosis.isEmpty())
            QCOMPARE(message, operations.FailureMessage());
        else
            QVERIFY2(message.contains(u"\n"_s + diagnosis), qPrintable(message));
        QCOMPARE(message.endsWith(findHint), hint);
    }
};

QTEST_GUILESS_MAIN(TestFailureDiagnosis)
#include "tst_failurediagnosis.moc"
