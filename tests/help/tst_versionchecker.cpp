// The version check against a local web site.

#include "base/ProgramModule.h"
#include "help/VersionCheckLoader.h"
#include "help/VersionChecker.h"

#include <QSignalSpy>
#include <QtTest>
#include <httplib.h>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;

namespace {

// A web site on 127.0.0.1 publishing a version document; what it answers
// (status, body, delay) is set by each test.
class TWebSite {
public:
    // Registers the handler, binds a free port on the loopback address and serves on a second
    // thread. It then spins until the server runs, so a checker created right afterwards cannot
    // connect before anyone listens.
    TWebSite()
    {
        // The answer settings are copied under the lock and the lock is released before the delay.
        // A Publish from the test thread therefore never waits out a slow answer.
        FServer.Get("/admin/velmor.xml", [this](const httplib::Request &, httplib::Response &AResponse) {
            std::unique_lock lock(FMutex);
            const int status = FStatus;
            const std::string body = FBody;
            const auto delay = FDelay;
            lock.unlock();
            std::this_thread::sleep_for(delay);
            AResponse.status = status;
            AResponse.set_content(body, "text/xml");
            // Counted only after the delay and the answer are done. With an 800 ms delay, the
            // count rises about 800 ms after the request arrives.
            ++FRequests;
        });
        FPort = FServer.bind_to_any_port("127.0.0.1");
        FThread = std::thread([this] { FServer.listen_after_bind(); });
        while (!FServer.is_running())
            std::this_thread::yield();
    }
    // stop makes listen_after_bind return on the server thread. Without it, join would block
    // forever.
    ~TWebSite()
    {
        FServer.stop();
        FThread.join();
    }

    // The settings hold for every later request until the next Publish. The defaults give an
    // immediate 200 answer.
    void Publish(const std::string &ABody, int AStatus = 200, std::chrono::milliseconds ADelay = 0ms)
    {
        std::lock_guard lock(FMutex);
        FBody = ABody;
        FStatus = AStatus;
        FDelay = ADelay;
    }
    QUrl DocumentUrl() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/admin/velmor.xml").arg(FPort)); }
    int Requests() const { return FRequests; }

private:
    httplib::Server FServer;
    std::thread FThread;
    int FPort = 0;
    // Guards FBody, FStatus and FDelay, which the server thread reads while tests write them.
    // FRequests is atomic instead, since it is read without the lock.
    std::mutex FMutex;
    std::string FBody;
    int FStatus = 200;
    std::chrono::milliseconds FDelay{0};
    std::atomic<int> FRequests{0};
};

} // namespace

// A single FSite serves every test of the object, so what one test publishes stays for the next.
// The last tests reset it with an empty body.
class TestVersionChecker : public QObject {
    Q_OBJECT

private slots:
    void isNewerVersion_data()
    {
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("current");
        QTest::addColumn<bool>("newer");
        QTest::newRow("2.7") << "2.7" << "2.6" << true;
        QTest::newRow("same") << "2.6" << "2.6" << false;
        QTest::newRow("older") << "2.5" << "2.6" << false;
        // Parts compare as numbers: 10 > 6, although "2.10" sorts before "2.6" as text.
        QTest::newRow("2.10 by numbers") << "2.10" << "2.6" << true;
        QTest::newRow("2.06 is 2.6") << "2.06" << "2.6" << false;
        // A missing part counts as zero: 2.6.1 against 2.6 compares 1 with 0, while 2.6.0 equals
        // 2.6.
        QTest::newRow("more parts") << "2.6.1" << "2.6" << true;
        QTest::newRow("trailing zero") << "2.6.0" << "2.6" << false;
        QTest::newRow("major") << "3" << "2.6" << true;
        QTest::newRow("older major") << "1.99" << "2.6" << false;
        // The expected values are newer for "2.6b" and not newer for "2.5b", because a non-numeric
        // part falls back to a text comparison.
        QTest::newRow("text falls back") << "2.6b" << "2.6" << true;
        QTest::newRow("text older") << "2.5b" << "2.6" << false;
        // An empty part makes the version never count as newer.
        QTest::newRow("empty part") << "2..7" << "2.6" << false;
    }

    void isNewerVersion()
    {
        QFETCH(QString, last);
        QFETCH(QString, current);
        QFETCH(bool, newer);
        QCOMPARE(IsNewerVersion(last, current), newer);
    }

    void parseVersionDocument_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QString>("version");
        QTest::newRow("plain") << QByteArray("<velmor version=\"2.7\"/>") << "2.7";
        // The root element's name is not checked, and the attribute value is trimmed of blanks and
        // tabs.
        QTest::newRow("blanks trimmed") << QByteArray("<program version=\"  2.7 \t\"></program>") << "2.7";
        // A byte-order mark and an XML declaration before the root are accepted, as are other
        // attributes and child elements.
        QTest::newRow("declaration and mark")
            << QByteArray("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<velmor name=\"x\" version=\"2.10\">"
                          "<news>text</news></velmor>\n")
            << "2.10";
        QTest::newRow("no attribute") << QByteArray("<velmor release=\"2.7\"/>") << "";
        // Only the root element's attribute counts; a nested element with a version is ignored.
        QTest::newRow("inner element only") << QByteArray("<site><velmor version=\"2.7\"/></site>") << "";
        // The document must be complete XML with a single root, otherwise the result is empty.
        QTest::newRow("unclosed") << QByteArray("<velmor version=\"2.7\">") << "";
        QTest::newRow("two roots") << QByteArray("<velmor version=\"2.7\"/><x/>") << "";
        QTest::newRow("not XML") << QByteArray("version=2.7") << "";
        QTest::newRow("HTML page") << QByteArray("<html><body version=\"9\"><br></body></html>") << "";
        QTest::newRow("empty") << QByteArray() << "";
    }

    void parseVersionDocument()
    {
        QFETCH(QByteArray, document);
        QFETCH(QString, version);
        QCOMPARE(ParseVersionDocument(document), version);
    }

    void check_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("announced"); // empty: nothing
        QTest::newRow("2.7") << QByteArray("<velmor version=\"2.7\"/>") << 200 << "2.7";
        QTest::newRow("2.6") << QByteArray("<velmor version=\"2.6\"/>") << 200 << "";
        QTest::newRow("2.5") << QByteArray("<velmor version=\"2.5\"/>") << 200 << "";
        QTest::newRow("2.10") << QByteArray("<velmor version=\" 2.10 \"/>") << 200 << "2.10";
        QTest::newRow("malformed") << QByteArray("<velmor version=\"2.7\"") << 200 << "";
        QTest::newRow("no attribute") << QByteArray("<velmor/>") << 200 << "";
        // Any status other than 200 discards the body, even when it holds a newer version.
        QTest::newRow("not found page") << QByteArray("<velmor version=\"2.7\"/>") << 404 << "";
        QTest::newRow("server error") << QByteArray("<velmor version=\"2.7\"/>") << 500 << "";
        // A body this large is refused although its version would be newer.
        QTest::newRow("too large") << "<velmor version=\"2.7\">" + QByteArray(200000, ' ') + "</velmor>" << 200 << "";
    }

    void check()
    {
        QFETCH(QByteArray, document);
        QFETCH(int, status);
        QFETCH(QString, announced);
        FSite.Publish(document.toStdString(), status);
        // Construction alone starts the request; no further call is needed before waiting for
        // Checked.
        TVersionChecker checker(QStringLiteral("2.6"), FSite.DocumentUrl(), 5s);
        QSignalSpy newer(&checker, &TVersionChecker::NewerVersion);
        QSignalSpy checked(&checker, &TVersionChecker::Checked);
        // Not done right after construction: the answer is only handled once the event loop runs
        // inside wait.
        QVERIFY(!checker.Done());
        // Checked arrives in every case, whether or not a newer version was announced.
        QVERIFY(checked.wait(5000));
        QVERIFY(checker.Done());
        QCOMPARE(checker.CurrentVersion(), QStringLiteral("2.6"));
        if (announced.isEmpty()) {
            QCOMPARE(newer.count(), 0);
        } else {
            QCOMPARE(newer.count(), 1);
            QCOMPARE(newer.at(0).at(0).toString(), announced);
            QCOMPARE(checker.LastVersion(), announced);
        }
        // Once per checker: nothing more arrives.
        QTest::qWait(100);
        QCOMPARE(newer.count(), announced.isEmpty() ? 0 : 1);
    }

    void noServer()
    {
        quint16 port;
        {
            TWebSite closed; // a port that surely was free a moment ago
            port = quint16(closed.DocumentUrl().port());
        }
        // After the site object is destroyed, nothing listens on this port, so the connection
        // fails. The checker must still report Checked without an announcement.
        TVersionChecker checker(QStringLiteral("2.6"), QUrl(QStringLiteral("http://127.0.0.1:%1/admin/velmor.xml").arg(port)), 5s);
        QSignalSpy newer(&checker, &TVersionChecker::NewerVersion);
        QSignalSpy checked(&checker, &TVersionChecker::Checked);
        QVERIFY(checked.wait(5000));
        QCOMPARE(newer.count(), 0);
        QVERIFY(checker.LastVersion().isEmpty());
    }

    void slowAnswerTimesOut()
    {
        FSite.Publish("<velmor version=\"2.7\"/>", 200, 1500ms);
        // The timeout of 300 ms is far below the site's delay of 1500 ms.
        TVersionChecker checker(QStringLiteral("2.6"), FSite.DocumentUrl(), 300ms);
        QSignalSpy newer(&checker, &TVersionChecker::NewerVersion);
        QSignalSpy checked(&checker, &TVersionChecker::Checked);
        QElapsedTimer timer;
        timer.start();
        QVERIFY(checked.wait(5000));
        // Finishing well before 1400 ms shows that Checked came from the timeout rather than from
        // the late answer.
        QVERIFY(timer.elapsed() < 1400);
        QCOMPARE(newer.count(), 0);
        QTest::qWait(1500); // the late answer is not heard either
        QCOMPARE(newer.count(), 0);
    }

    // The main window abandons the check (the option was switched off) while
    // the answer is still on its way: nothing is reported, also later.
    void abandonedDuringSlowAnswer()
    {
        FSite.Publish("<velmor version=\"2.7\"/>", 200, 800ms);
        const int requestsBefore = FSite.Requests();
        int reports = 0;
        QObject listener;
        auto *checker = new TVersionChecker(QStringLiteral("2.6"), FSite.DocumentUrl(), 5s);
        connect(checker, &TVersionChecker::NewerVersion, &listener, [&] { ++reports; });
        connect(checker, &TVersionChecker::Checked, &listener, [&] { ++reports; });
        QTest::qWait(200);
        // The checker is deleted while its request is pending. The listener's counters would catch
        // any signal emitted during or after the deletion.
        delete checker;
        QTest::qWait(1500);
        QCOMPARE(reports, 0);
        // The site did get the request, so it was the answer that was dropped.
        QVERIFY(FSite.Requests() > requestsBefore);
        // Empties the shared site's body so that later tests do not find this version document.
        FSite.Publish("", 200);
    }

    // The program starts the check from its module, loaded then: the module
    // beside the executable is found and reports through the callback.
    void fromTheModule()
    {
        FSite.Publish("<velmor version=\"2.7\"/>", 200);
        QStringList announced;
        // The returned object owns the running check; unique_ptr deletes it at the end of the
        // test. The callback receives only the announced version.
        std::unique_ptr<QObject> checker(StartVersionCheck(QStringLiteral("2.6"), FSite.DocumentUrl(),
                                                           [&announced](const QString &AVersion) { announced << AVersion; }));
        QVERIFY(checker);
        // QTRY keeps processing events, which is how the asynchronous answer reaches the callback.
        QTRY_COMPARE_WITH_TIMEOUT(announced, QStringList{QStringLiteral("2.7")}, 5000);
        FSite.Publish("", 200);
    }

    void missingModule()
    {
        QString error = QStringLiteral("stale");
        // A module file that does not exist yields false and an emptied error, so the stale text
        // must be cleared.
        QVERIFY(!ResolveProgramModule(QStringLiteral("velmor_no_such_module.so"), "CreateVersionChecker", error));
        QVERIFY(error.isEmpty());
        // A file that is no module: the loader's reason is kept.
        QVERIFY(!ResolveProgramModule(QCoreApplication::applicationFilePath().section(QLatin1Char('/'), -1),
                                      "CreateVersionChecker", error));
        QVERIFY(!error.isEmpty());
    }

private:
    TWebSite FSite;
};

QTEST_GUILESS_MAIN(TestVersionChecker)
#include "tst_versionchecker.moc"
