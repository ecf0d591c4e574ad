#include "HelpServer.h"

#include "HelpResource.h"

#include <QDir>
#include <QRandomGenerator>
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>

namespace {

const char *const Loopback = "127.0.0.1";
constexpr int FirstPort = 10000;
constexpr int LastPort = 60000;
constexpr int MaxPortTries = 1002;

// A browser keeps up to six connections to the server open and the default
// browser may add its own; every open connection holds a worker.
constexpr size_t WorkerCount = 16;
// Idle connections are closed after this time; it also bounds how long the
// server's end waits for an idle browser connection.
constexpr time_t KeepAliveSeconds = 2;
constexpr size_t KeepAliveRequests = 100000;
// Requests carry no body worth reading.
constexpr size_t MaxRequestBody = 64 * 1024;

const char *const HtmlType = "text/html; charset=utf-8";

// The requested path shown in the 404 page is text, never markup.
std::string HtmlEscaped(std::string_view AText)
{
    std::string result;
    result.reserve(AText.size());
    for (const char c : AText) {
        switch (c) {
        case '&': result += "&amp;"; break;
        case '<': result += "&lt;"; break;
        case '>': result += "&gt;"; break;
        case '"': result += "&quot;"; break;
        case '\'': result += "&#39;"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
                result += "&#xFFFD;";
            else
                result += c;
        }
    }
    return result;
}

void SetNotFound(const std::string &APath, httplib::Response &AResponse)
{
    AResponse.status = 404;
    AResponse.set_content("<!DOCTYPE HTML PUBLIC \"-//IETF//DTD HTML 2.0//EN\"><html><head><title>404 Not "
                          "Found</title></head><body><h1>Not Found</h1><p>The requested URL "
                              + HtmlEscaped(APath) + " was not found on this server.</p></body></html>",
                          HtmlType);
}

// The library listens with a backlog of 5: a browser opening its
// connections at once overflows that, and a refused connection is retried
// only a second later. Linux takes a second listen() as a new backlog.
class TLoopbackServer : public httplib::Server {
public:
    bool BindToPort(int APort)
    {
        if (!bind_to_port(Loopback, APort))
            return false;
        ::listen(svr_sock_, SOMAXCONN);
        return true;
    }
};

} // namespace

struct THelpServer::TPrivate {
    TLoopbackServer Server;
    THelpControl Control{Server};
    std::thread Listener;
    int Port = 0;
};

THelpServer::THelpServer() : d(std::make_unique<TPrivate>())
{
    httplib::Server &server = d->Server;
    // Small answers leave at once instead of waiting for the delayed
    // acknowledgement of the previous write (accepted sockets inherit the
    // option from the listening socket).
    server.set_tcp_nodelay(true);
    // Only SO_REUSEADDR (a port in TIME_WAIT is free), never the library's
    // SO_REUSEPORT, with which a port another program (or another copy of
    // this one) listens on would be shared instead of being found taken.
    server.set_socket_options([](socket_t ASocket) {
        const int yes = 1;
        setsockopt(ASocket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    server.set_keep_alive_timeout(KeepAliveSeconds);
    server.set_keep_alive_max_count(KeepAliveRequests);
    server.set_payload_max_length(MaxRequestBody);
    server.new_task_queue = [] { return new httplib::ThreadPool(WorkerCount); };
}

THelpServer::~THelpServer()
{
    if (d->Listener.joinable()) {
        // stop() only ends a server that runs.
        while (!d->Server.is_running())
            std::this_thread::yield();
        d->Server.stop();
        // An idle keep-alive connection holds its worker until the keep-alive
        // time runs out, and the browser, which runs in this process until its
        // end, keeps its connections open: end them rather than wait.
        for (const int socket : AcceptedConnections(d->Port))
            ::shutdown(socket, SHUT_RDWR); // the worker then closes it
        d->Listener.join();
    }
}

bool THelpServer::BindToPort(int APort)
{
    return d->Server.BindToPort(APort);
}

void THelpServer::ActivateHTTPServer(const TPortBinder &ABind)
{
    const TPortBinder bind = ABind ? ABind : [this](int APort) { return BindToPort(APort); };
    QRandomGenerator random(QRandomGenerator::securelySeeded());
    for (int tries = 0; tries < MaxPortTries; ++tries) {
        const int port = int(random.bounded(FirstPort, LastPort + 1));
        if (!bind(port))
            continue;
        d->Port = port;
        // Requests wait in the listening socket's backlog until the listener
        // runs.
        d->Listener = std::thread([this] { d->Server.listen_after_bind(); });
        return;
    }
    throw EHelpServer(QStringLiteral("Cannot find a free TCP/IP port."));
}

bool THelpServer::Active() const
{
    return d->Port != 0;
}

int THelpServer::Port() const
{
    return d->Port;
}

QString THelpServer::HelpWebsiteAddressHeader() const
{
    return QStringLiteral("http://127.0.0.1:%1/").arg(d->Port);
}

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

THelpControl::THelpControl(httplib::Server &AHTTPServer)
{
    AHTTPServer.Get(".*", &THelpControl::HTTPServerCommandGet);
}

void THelpControl::HTTPServerCommandGet(const httplib::Request &ARequestInfo, httplib::Response &AResponseInfo)
{
    const std::string &path = ARequestInfo.path;
    if (path == "/") {
        AResponseInfo.set_redirect("index.html");
        return;
    }
    const int index = HelpResourceIndex(path);
    // One read of the selected table: a language switch meanwhile cannot
    // mix the two languages within this answer.
    const THelpTable &table = HelpResource();
    const THelpDocument *document = index < 0 ? nullptr : &table[index];
    if (!document || !*document) {
        SetNotFound(path, AResponseInfo);
        return;
    }
    // The same address serves the other language after a switch.
    AResponseInfo.set_header("Cache-Control", "no-cache");
    AResponseInfo.set_content((*document)->constData(), size_t((*document)->size()), DetrmineMimeType(path).c_str());
}

std::string THelpControl::DetrmineMimeType(std::string_view ADocument)
{
    const size_t dot = ADocument.rfind('.');
    std::string extension(dot == std::string_view::npos ? std::string_view() : ADocument.substr(dot));
    for (char &c : extension)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    if (extension == ".html" || extension == ".htm")
        return HtmlType;
    if (extension == ".css")
        return "text/css";
    if (extension == ".gif")
        return "image/gif";
    if (extension == ".jpg" || extension == ".jpeg")
        return "image/jpeg";
    if (extension == ".png")
        return "image/png";
    if (extension == ".pdf")
        return "application/pdf";
    return "application/octet-stream";
}
