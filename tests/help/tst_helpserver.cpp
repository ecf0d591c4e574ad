// The help tables and the help server over real loopback sockets.

#include "help/HelpAddress.h"
#include "help/HelpResource.h"
#include "help/HelpServer.h"

#include <QDirIterator>
#include <QSet>
#include <QTcpSocket>
#include <QtTest>
#include <atomic>
#include <QDir>
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Documents that tell their language and path apart; the pages are large so
// that a response torn between two tables would show.
THelpTable FixtureTable(const QByteArray &ALanguage)
{
    THelpTable table;
    for (int i = 0; i < HelpResourceCount; ++i) {
        const QByteArray path(HelpResource_id[i].data(), qsizetype(HelpResource_id[i].size()));
        const QByteArray line = ALanguage + ' ' + path + '\n';
        table[i] = path.endsWith(".html") ? line.repeated(4000) : line;
    }
    return table;
}

const THelpTable EnglishFixture = FixtureTable("english");
const THelpTable BulgarianFixture = FixtureTable("bulgarian");

QByteArray Document(const THelpTable &ATable, const char *APath)
{
    return *ATable[HelpResourceIndex(APath)];
}

// The status line and the whole raw answer to a raw request.
QByteArray RawExchange(int APort, const QByteArray &ARequest)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(APort));
    if (!socket.waitForConnected(3000))
        return QByteArray();
    socket.write(ARequest);
    socket.waitForBytesWritten(3000);
    QByteArray answer;
    qsizetype end = -1;
    while ((end = answer.indexOf("\r\n\r\n")) < 0 && socket.waitForReadyRead(3000))
        answer += socket.readAll();
    const qsizetype lengthAt = answer.indexOf("Content-Length: ");
    if (end < 0 || lengthAt < 0 || lengthAt > end)
        return answer;
    const qsizetype length = answer.mid(lengthAt + 16, answer.indexOf('\r', lengthAt) - lengthAt - 16).toLongLong();
    while (answer.size() < end + 4 + length && socket.waitForReadyRead(3000))
        answer += socket.readAll();
    return answer;
}

int StatusOf(const QByteArray &AnAnswer)
{
    // "HTTP/1.1 404 Not Found"
    return AnAnswer.startsWith("HTTP/1.") ? AnAnswer.mid(9, 3).toInt() : 0;
}

// The server's end of each open connection to APort in this process.
std::vector<int> AcceptedConnections(int APort)
{
    std::vector<int> sockets;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &name : fds.entryList(QDir::System | QDir::NoDotAndDotDot)) {
        const int fd = name.toInt();
        sockaddr_in local{}, peer{};
        socklen_t length = sizeof local;
        if (getsockname(fd, reinterpret_cast<sockaddr *>(&local), &length) != 0 || local.sin_family != AF_INET
            || ntohs(local.sin_port) != APort)
            continue;
        length = sizeof peer;
        if (getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &length) == 0) // not the listening socket
            sockets.push_back(fd);
    }
    return sockets;
}

// A plain blocking client socket connected to the server, or -1.
int Connected(int APort)
{
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(APort));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(socket, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        ::close(socket);
        return -1;
    }
    return socket;
}

bool SendAll(int ASocket, const QByteArray &AData)
{
    return ::send(ASocket, AData.constData(), size_t(AData.size()), MSG_NOSIGNAL) == AData.size();
}

// The answers read from ASocket until ACount are complete (each by its
// Content-Length, HEAD answers not expected), the server closes, or nothing
// comes for five seconds.
QList<QByteArray> ReadAnswers(int ASocket, int ACount)
{
    QByteArray received;
    QList<QByteArray> answers;
    pollfd polled{ASocket, POLLIN, 0};
    while (answers.size() < ACount) {
        const qsizetype end = received.indexOf("\r\n\r\n");
        const qsizetype lengthAt = received.indexOf("Content-Length: ");
        if (end >= 0 && lengthAt >= 0 && lengthAt < end) {
            const qsizetype length =
                received.mid(lengthAt + 16, received.indexOf('\r', lengthAt) - lengthAt - 16).toLongLong();
            if (received.size() >= end + 4 + length) {
                answers.append(received.left(end + 4 + length));
                received.remove(0, end + 4 + length);
                continue;
            }
        }
        char buffer[65536];
        if (::poll(&polled, 1, 5000) <= 0)
            break;
        const ssize_t count = ::recv(ASocket, buffer, sizeof buffer, 0);
        if (count <= 0)
            break;
        received.append(buffer, count);
    }
    return answers;
}

// True when the server has closed its end of ASocket (end of stream or reset).
bool ClosedByServer(int ASocket)
{
    char byte;
    const ssize_t count = ::recv(ASocket, &byte, 1, MSG_DONTWAIT | MSG_PEEK);
    return count == 0 || (count < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
}

// Waits up to ASeconds for the server to close ASocket.
bool ClosedByServerWithin(int ASocket, int ASeconds)
{
    pollfd polled{ASocket, POLLIN, 0};
    return ::poll(&polled, 1, ASeconds * 1000) > 0 && ClosedByServer(ASocket);
}

} // namespace

class TestHelpServer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Server.ActivateHTTPServer();
        QVERIFY(Server.Active());
        QVERIFY(Server.Port() >= 10000 && Server.Port() <= 60000);
        QCOMPARE(Server.HelpWebsiteAddressHeader(), QStringLiteral("http://127.0.0.1:%1/").arg(Server.Port()));
    }

    void init() { SelectHelpResource(EnglishFixture); }

    void pathTable()
    {
        QSet<std::string_view> paths(HelpResource_id.begin(), HelpResource_id.end());
        QCOMPARE(paths.size(), HelpResourceCount);
        QCOMPARE(HelpResourceIndex("/analog-input-block.html"), 0);
        QCOMPARE(HelpResourceIndex("/index.html"), 9);
        QCOMPARE(HelpResourceIndex("/css/style.css"), 27);
        QCOMPARE(HelpResourceIndex("/images/layout/velmor-logo.png"), 88);
        QCOMPARE(HelpResourceIndex("/Index.html"), -1);
        QCOMPARE(HelpResourceIndex("index.html"), -1);
    }

    // Every document built into the program is one of the table's, in a
    // folder of a language or the shared one: a misnamed file would never be
    // served.
    void builtInDocumentsAreTablePaths()
    {
        const QString root = QStringLiteral(":/velmor/help/");
        QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString name = it.next().mid(root.size());
            const qsizetype slash = name.indexOf(u'/');
            QVERIFY2(QStringList({u"english"_s, u"bulgarian"_s, u"common"_s}).contains(name.left(slash)),
                     qPrintable(name));
            QVERIFY2(HelpResourceIndex(name.mid(slash).toStdString()) >= 0, qPrintable(name));
        }
    }

    void redirectFromRoot()
    {
        httplib::Client client("127.0.0.1", Server.Port());
        const httplib::Result result = client.Get("/");
        QVERIFY(result);
        QCOMPARE(result->status, 302);
        QCOMPARE(result->get_header_value("Location"), std::string("index.html"));

    }

    void notFound_data()
    {
        QTest::addColumn<QByteArray>("target"); // as sent on the request line
        QTest::addColumn<QByteArray>("shown");  // as the page must show it
        QTest::newRow("other case") << QByteArray("/Index.html") << QByteArray("/Index.html");
        QTest::newRow("unknown") << QByteArray("/images/content/nothing.gif")
                                 << QByteArray("/images/content/nothing.gif");
        QTest::newRow("without slash") << QByteArray("/css") << QByteArray("/css");
        QTest::newRow("script") << QByteArray("/%3Cscript%3Ealert(%22x%22)%3C/script%3E&'")
                                << QByteArray("/&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt;&amp;&#39;");
        QTest::newRow("parent folder") << QByteArray("/css/../index.html") << QByteArray("/css/../index.html");
        // A NUL would end the decoded path early, so the path stays as sent.
        QTest::newRow("NUL") << QByteArray("/index.html%00.css") << QByteArray("/index.html%00.css");
        QTest::newRow("bad escapes") << QByteArray("/%zz%4") << QByteArray("/%zz%4");
    }

    void notFound()
    {
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, shown);
        const QByteArray answer = RawExchange(Server.Port(), "GET " + target + " HTTP/1.1\r\nHost: x\r\n\r\n");
        QCOMPARE(StatusOf(answer), 404);
        QVERIFY2(answer.contains("Content-Type: text/html; charset=utf-8\r\n"), answer.constData());
        QVERIFY2(answer.contains(QByteArray("<p>The requested URL " + shown + " was not found on this server.</p>")),
                 answer.constData());
        QVERIFY(!answer.contains("<script"));
    }

    // With a language selected, the not-found page is that language's help
    // page: it names the path and leads back to the start page, whatever
    // folder the missing path was in.
    void notFoundInLanguage_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QByteArray>("sentence");
        QTest::newRow("english") << 0 << QByteArray("<p>The requested URL /no/such/page.html was not found on this server.</p>");
        QTest::newRow("bulgarian") << 1 << QByteArray("<p>Исканият адрес /no/such/page.html не е намерен на този сървър.</p>");
    }

    void notFoundInLanguage()
    {
        QFETCH(int, language);
        QFETCH(QByteArray, sentence);
        SelectHelpLanguage(language);
        const QByteArray answer = RawExchange(Server.Port(), "GET /no/such/page.html HTTP/1.1\r\nHost: x\r\n\r\n");
        // The English page words the sentence as the page without a language.
        SelectHelpLanguage(0);
        SelectHelpResource(EnglishFixture);
        QCOMPARE(StatusOf(answer), 404);
        QVERIFY2(answer.contains(sentence), answer.constData());
        QVERIFY(answer.contains("<base href=\"/\" />"));
        QVERIFY(answer.contains("<a href=\"index.html\">"));
        QVERIFY(answer.contains("href=\"css/style.css\""));
    }

    // A path of the table whose document the program lacks is not found,
    // not an empty page.
    void missingDocument()
    {
        THelpTable table = EnglishFixture;
        table[HelpResourceIndex("/options.html")].reset();
        SelectHelpResource(table);
        httplib::Client client("127.0.0.1", Server.Port());
        const httplib::Result result = client.Get("/options.html");
        QVERIFY(result);
        QCOMPARE(result->status, 404);
        QVERIFY(result->body.find("/options.html was not found") != std::string::npos);
        SelectHelpResource(EnglishFixture);
    }

    void contentTypes_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("type");
        QTest::newRow("page") << QByteArray("/index.html") << QByteArray("text/html; charset=utf-8");
        QTest::newRow("style sheet") << QByteArray("/css/style.css") << QByteArray("text/css");
        QTest::newRow("gif") << QByteArray("/images/content/bullet.gif") << QByteArray("image/gif");
        QTest::newRow("jpeg") << QByteArray("/images/content/main_w.jpg") << QByteArray("image/jpeg");
        QTest::newRow("png") << QByteArray("/images/layout/velmor-logo.png") << QByteArray("image/png");
    }

    void contentTypes()
    {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, type);
        httplib::Client client("127.0.0.1", Server.Port());
        const httplib::Result result = client.Get(path.constData());
        QVERIFY(result);
        QCOMPARE(result->status, 200);
        QCOMPARE(QByteArray::fromStdString(result->get_header_value("Content-Type")), type);
        QCOMPARE(QByteArray::fromStdString(result->body), Document(EnglishFixture, path.constData()));
        QCOMPARE(THelpControl::DetrmineMimeType(path.toUpper().toStdString()), type.toStdString());
    }

    // Every path answers with its document over one keep-alive connection,
    // a query part being no part of the path.
    void everyPath_data()
    {
        QTest::addColumn<const THelpTable *>("table");
        QTest::newRow("complete") << &BulgarianFixture;
        QTest::newRow("built-in english") << &HelpResource_english();
        QTest::newRow("built-in bulgarian") << &HelpResource_bulgarian();
    }

    void everyPath()
    {
        QFETCH(const THelpTable *, table);
        SelectHelpResource(*table);
        httplib::Client client("127.0.0.1", Server.Port());
        client.set_keep_alive(true);
        int present = 0;
        for (int i = 0; i < HelpResourceCount; ++i) {
            const std::string path(HelpResource_id[i]);
            const httplib::Result result = client.Get((path + "?from=test").c_str());
            QVERIFY2(result, path.c_str());
            const THelpDocument &document = (*table)[i];
            QCOMPARE(result->status, document ? 200 : 404);
            if (document) {
                ++present;
                QVERIFY2(QByteArray::fromStdString(result->body) == *document, path.c_str());
            }
        }
        if (table == &BulgarianFixture)
            QCOMPARE(present, HelpResourceCount);
        else
            qInfo("%d of %d documents built in", present, HelpResourceCount);
    }

    // Eight clients keep asking while the language flips: every answer is
    // one language's document whole, and both languages are seen.
    void languageSwitchUnderLoad()
    {
        const QByteArray english = Document(EnglishFixture, "/index.html");
        const QByteArray bulgarian = Document(BulgarianFixture, "/index.html");
        std::atomic<bool> running{true};
        std::atomic<int> englishCount{0}, bulgarianCount{0}, wrongCount{0};
        std::vector<std::thread> clients;
        for (int c = 0; c < 8; ++c) {
            clients.emplace_back([&] {
                httplib::Client client("127.0.0.1", Server.Port());
                client.set_keep_alive(true);
                while (running) {
                    const httplib::Result result = client.Get("/index.html");
                    const QByteArray body = result ? QByteArray::fromStdString(result->body) : QByteArray();
                    if (result && result->status == 200 && body == english)
                        ++englishCount;
                    else if (result && result->status == 200 && body == bulgarian)
                        ++bulgarianCount;
                    else
                        ++wrongCount;
                }
            });
        }
        QElapsedTimer timer;
        timer.start();
        for (int flip = 0; timer.elapsed() < 1500 || englishCount < 50 || bulgarianCount < 50; ++flip) {
            SelectHelpResource(flip % 2 ? EnglishFixture : BulgarianFixture);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            if (timer.elapsed() > 20000)
                break;
        }
        running = false;
        for (std::thread &client : clients)
            client.join();
        QCOMPARE(wrongCount.load(), 0);
        QVERIFY(englishCount >= 50);
        QVERIFY(bulgarianCount >= 50);
    }

    // Bad requests are refused with a clear status (0: the connection is
    // closed without an answer) and the server goes on answering.
    void badRequests_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status");
        QTest::newRow("parent folders") << QByteArray("GET /../../../etc/passwd HTTP/1.1\r\nHost: x\r\n\r\n") << 404;
        QTest::newRow("encoded parent folders")
            << QByteArray("GET /%2e%2e/%2e%2e/etc/passwd HTTP/1.1\r\nHost: x\r\n\r\n") << 404;
        // The library ends the path at a NUL sent raw (browsers send %00):
        // the page named before it is answered, never another one.
        QTest::newRow("raw NUL") << QByteArray("GET /index.html\0.css HTTP/1.1\r\nHost: x\r\n\r\n", 44) << 200;
        QTest::newRow("10 kB path") << "GET /" + QByteArray(10240, 'a') + " HTTP/1.1\r\nHost: x\r\n\r\n" << 414;
        QTest::newRow("10 kB header") << "GET /index.html HTTP/1.1\r\nX-Junk: " + QByteArray(10240, 'j') + "\r\n\r\n"
                                      << 431;
        QByteArray junk(10240, 0);
        for (int i = 0; i < junk.size(); ++i)
            junk[i] = char((i * 7919) % 251 + 1);
        QTest::newRow("10 kB junk") << junk + "\r\n\r\n" << 0;
        QTest::newRow("no version") << QByteArray("GET /index.html\r\n\r\n") << 400;
        QTest::newRow("other version") << QByteArray("GET /index.html HTTP/2.0\r\nHost: x\r\n\r\n") << 505;
        QTest::newRow("header without colon") << QByteArray("GET /index.html HTTP/1.1\r\nHost: x\r\nBroken\r\n\r\n")
                                              << 400;
        QTest::newRow("absolute form") << QByteArray("GET http://evil/index.html HTTP/1.1\r\nHost: x\r\n\r\n") << 404;
        QTest::newRow("other method")
            << QByteArray("POST /index.html HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\nabc") << 405;
        QTest::newRow("body") << QByteArray("GET /index.html HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\nabc")
                              << 400;
        QTest::newRow("chunked body")
            << QByteArray("GET /index.html HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n")
            << 400;
        QTest::newRow("absurd length")
            << QByteArray("GET /index.html HTTP/1.1\r\nHost: x\r\nContent-Length: 99999999999999999999999\r\n\r\n")
            << 413;
        QTest::newRow("negative length")
            << QByteArray("GET /index.html HTTP/1.1\r\nHost: x\r\nContent-Length: -1\r\n\r\n") << 400;
    }

    void badRequests()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        const QByteArray answer = RawExchange(Server.Port(), request);
        QCOMPARE(StatusOf(answer), status);
        if (status == 200)
            QVERIFY(answer.endsWith(QByteArray("\r\n\r\n" + Document(EnglishFixture, "/index.html"))));
        else
            QVERIFY(!answer.contains("english /"));
        if (status == 405)
            QVERIFY(answer.contains("Allow: GET, HEAD\r\n"));
        const QByteArray after = RawExchange(Server.Port(), "GET /index.html HTTP/1.1\r\nHost: x\r\n\r\n");
        QCOMPARE(StatusOf(after), 200);
    }

    // Clients that connect and send nothing, or only part of a request, hold
    // nothing another client needs: with more of them connected than a
    // browser and its helpers would ever open, a page is answered while they
    // are all still connected. The incomplete requests are cut off soon after.
    void slowClientsDoNotHoldTheServer()
    {
        std::vector<int> silent, partial;
        for (int i = 0; i < 24; ++i) {
            silent.push_back(Connected(Server.Port()));
            partial.push_back(Connected(Server.Port()));
            QVERIFY(silent.back() >= 0 && partial.back() >= 0);
            QVERIFY(SendAll(partial.back(), "GET /index.html HTTP/1.1\r\n"));
        }
        const int client = Connected(Server.Port());
        QVERIFY(SendAll(client, "GET /css/style.css HTTP/1.1\r\nHost: x\r\n\r\n"));
        const QList<QByteArray> answers = ReadAnswers(client, 1);
        QCOMPARE(answers.size(), 1);
        QCOMPARE(StatusOf(answers.first()), 200);
        int stillConnected = 0;
        for (const int socket : silent)
            stillConnected += ClosedByServer(socket) ? 0 : 1;
        QCOMPARE(stillConnected, int(silent.size()));
        for (const int socket : partial)
            QVERIFY(ClosedByServerWithin(socket, 10));
        for (const int socket : silent)
            QVERIFY(ClosedByServerWithin(socket, 10));
        for (const std::vector<int> *sockets : {&silent, &partial})
            for (const int socket : *sockets)
                ::close(socket);
        ::close(client);
    }

    // A connection is given up after a few seconds without a byte, so a
    // client that keeps sending pieces of a request head without ever
    // ending it is not cut off by time. It holds nothing another client
    // needs, and it is refused once its head outgrows a connection's memory.
    void endlessHeadIsRefused()
    {
        const int socket = Connected(Server.Port());
        QVERIFY(SendAll(socket, "GET /index.html HTTP/1.1\r\nX-Slow: "));
        pollfd polled{socket, POLLIN, 0};
        int pieces = 0;
        // 64 kB at most, far beyond the limit.
        for (; pieces < 1000 && ::poll(&polled, 1, 0) == 0; ++pieces) {
            if (!SendAll(socket, QByteArray(64, 'x')))
                break;
            if (pieces == 10) {
                const QByteArray other = RawExchange(Server.Port(), "GET /css/style.css HTTP/1.1\r\nHost: x\r\n\r\n");
                QCOMPARE(StatusOf(other), 200);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        QVERIFY2(pieces < 1000, "a head of 64 kB still being read");
        // The refusal, unless the closing connection lost it.
        const QList<QByteArray> answers = ReadAnswers(socket, 1);
        if (!answers.isEmpty())
            QCOMPARE(StatusOf(answers.first()), 431);
        QVERIFY(ClosedByServerWithin(socket, 10));
        ::close(socket);
    }

    // Requests sent in one go are all answered, in order; a HEAD answer
    // announces the document's length but carries no content.
    void pipelinedRequests()
    {
        const int socket = Connected(Server.Port());
        QVERIFY(SendAll(socket, "GET /css/style.css HTTP/1.1\r\nHost: x\r\n\r\n"
                                "GET /images/content/bullet.gif HTTP/1.1\r\nHost: x\r\n\r\n"
                                "HEAD /index.html HTTP/1.1\r\nHost: x\r\n\r\n"
                                "GET /index.html HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"));
        QByteArray all;
        char buffer[65536];
        pollfd polled{socket, POLLIN, 0};
        for (ssize_t count = 1; count > 0 && ::poll(&polled, 1, 5000) > 0;)
            if ((count = ::recv(socket, buffer, sizeof buffer, 0)) > 0)
                all.append(buffer, count);
        ::close(socket);
        const struct {
            const char *Path;
            bool Head;
        } expected[] = {{"/css/style.css", false}, {"/images/content/bullet.gif", false}, {"/index.html", true},
                        {"/index.html", false}};
        qsizetype at = 0;
        for (const auto &answer : expected) {
            const QByteArray document = Document(EnglishFixture, answer.Path);
            QVERIFY2(all.mid(at).startsWith("HTTP/1.1 200 OK\r\n"), answer.Path);
            const qsizetype end = all.indexOf("\r\n\r\n", at) + 4;
            QVERIFY(all.mid(at, end - at)
                        .contains(QByteArray("Content-Length: " + QByteArray::number(document.size()) + "\r\n")));
            at = end;
            if (!answer.Head) {
                QVERIFY2(all.mid(at, document.size()) == document, answer.Path);
                at += document.size();
            }
        }
        QCOMPARE(at, all.size());
    }

    // A client that closes its sending side after its request still gets
    // the whole answer, every time.
    void halfClosedClient()
    {
        for (int attempt = 0; attempt < 15; ++attempt) {
            const int socket = Connected(Server.Port());
            QVERIFY(SendAll(socket, "GET /images/content/main_w.jpg HTTP/1.1\r\nHost: x\r\n\r\n"));
            ::shutdown(socket, SHUT_WR);
            const QList<QByteArray> answers = ReadAnswers(socket, 1);
            QCOMPARE(answers.size(), 1);
            QVERIFY(answers.first().endsWith(
                QByteArray("\r\n\r\n" + Document(EnglishFixture, "/images/content/main_w.jpg"))));
            QVERIFY(ClosedByServerWithin(socket, 10));
            ::close(socket);
        }
    }

    // Byte ranges are not served: however many a request asks for, the
    // answer is the document once.
    void byteRanges_data()
    {
        QTest::addColumn<int>("ranges");
        QTest::newRow("one") << 1;
        QTest::newRow("a thousand") << 1000;
    }

    void byteRanges()
    {
        QFETCH(int, ranges);
        QByteArray range = "Range: bytes=0-0";
        for (int i = 1; i < ranges; ++i)
            range += ",0-" + QByteArray::number(i % 50);
        const QByteArray answer =
            RawExchange(Server.Port(), "GET /index.html HTTP/1.1\r\nHost: x\r\n" + range + "\r\n\r\n");
        const QByteArray page = Document(EnglishFixture, "/index.html");
        QCOMPARE(StatusOf(answer), 200);
        QVERIFY(answer.endsWith(QByteArray("\r\n\r\n" + page)));
        QVERIFY(answer.size() < page.size() + 1024);
    }

    // The help is served to this machine only: the server's socket is bound
    // to 127.0.0.1, so even another loopback address is refused.
    void loopbackOnly()
    {
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.2"), quint16(Server.Port()));
        QVERIFY(!socket.waitForConnected(2000));
        QCOMPARE(socket.error(), QAbstractSocket::ConnectionRefusedError);
    }

    // Accepted connections send small answers at once (no Nagle delay).
    void acceptedSocketsHaveNoDelay()
    {
        httplib::Client client("127.0.0.1", Server.Port());
        client.set_keep_alive(true);
        QVERIFY(client.Get("/css/style.css"));
        int checked = 0;
        for (const int socket : AcceptedConnections(Server.Port())) {
            int noDelay = 0;
            socklen_t length = sizeof noDelay;
            QCOMPARE(getsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &noDelay, &length), 0);
            QVERIFY(noDelay != 0);
            ++checked;
        }
        QVERIFY(checked >= 1);
    }

    void portSearchGivesUp()
    {
        THelpServer server;
        QList<int> ports;
        try {
            server.ActivateHTTPServer([&](int APort) {
                ports.append(APort);
                return false;
            });
            QFAIL("no error raised");
        } catch (const EHelpServer &e) {
            QCOMPARE(e.Message(), QStringLiteral("Cannot find a free TCP/IP port."));
        }
        QCOMPARE(ports.size(), 1002);
        for (const int port : ports)
            QVERIFY(port >= 10000 && port <= 60000);
        QVERIFY(QSet<int>(ports.begin(), ports.end()).size() > 900); // random, not one port again
        QVERIFY(!server.Active());
        QCOMPARE(server.Port(), 0);
    }

    void portSearchSkipsTakenPorts()
    {
        THelpServer server;
        int tries = 0;
        server.ActivateHTTPServer([&](int APort) {
            // The first tries meet the port the other server holds.
            return server.BindToPort(++tries <= 5 ? Server.Port() : APort);
        });
        QVERIFY(tries >= 6);
        QVERIFY(server.Active());
        QVERIFY(server.Port() != Server.Port());
        httplib::Client client("127.0.0.1", server.Port());
        const httplib::Result result = client.Get("/css/style.css");
        QVERIFY(result);
        QCOMPARE(result->status, 200);
    }

    void addresses_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("address");
        const QString header = QStringLiteral("http://127.0.0.1:23456/");
        QTest::newRow("page") << "help://options.html" << header + u"options.html"_s;
        QTest::newRow("picture") << "help://images/content/main_w.jpg" << header + u"images/content/main_w.jpg"_s;
        QTest::newRow("start") << "help://" << header;
        QTest::newRow("web site") << "https://www.example.com/x.html" << "https://www.example.com/x.html";
        QTest::newRow("other port") << "http://127.0.0.1:23457/options.html"
                                    << "http://127.0.0.1:23457/options.html";
    }

    void addresses()
    {
        QFETCH(QString, location);
        QFETCH(QString, address);
        const QString header = QStringLiteral("http://127.0.0.1:23456/");
        QCOMPARE(HelpLocationToAddress(location, header), address);
        QCOMPARE(HelpAddressToLocation(address, header), location);
    }

private:
    THelpServer Server;
};

QTEST_GUILESS_MAIN(TestHelpServer)
#include "tst_helpserver.moc"
