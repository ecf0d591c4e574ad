#include "help/HelpServer.h"

#include "help/HelpResource.h"

#include <QRandomGenerator>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <list>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int FirstPort = 10000;
constexpr int LastPort = 60000;
constexpr int MaxPortTries = 1002;

// A request must be complete this long after its first byte arrived.
constexpr auto RequestTime = 1s;
// An idle connection is closed after this time.
constexpr auto KeepAliveTime = 2s;
// A client that takes no answer bytes for this long is given up.
constexpr auto SendTime = 5s;
// A request head (request line and headers) is at most this long.
constexpr size_t MaxHeadSize = 8 * 1024;
// Answers waiting to be sent on one connection: above this, further
// pipelined requests wait until the client has read.
constexpr size_t MaxPendingOutput = 1024 * 1024;
// Connections served at once; more wait in the listening socket's backlog.
constexpr size_t MaxConnections = 256;

const char *const HtmlType = "text/html; charset=utf-8";

// The requested path shown in the not-found page is text, never markup.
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

void SetNotFound(const std::string &APath, THelpResponse &AResponse)
{
    AResponse.Status = 404;
    AResponse.ContentType = HtmlType;
    const QByteArray shown = QByteArray::fromStdString(HtmlEscaped(APath));
    const THelpDocument &page = HelpNotFoundPage();
    AResponse.Content = page ? QByteArray(*page).replace("<!--path-->", shown)
                             : "<!DOCTYPE HTML PUBLIC \"-//IETF//DTD HTML 2.0//EN\"><html><head><title>404 Not "
                               "Found</title></head><body><h1>Not Found</h1><p>The requested URL "
                                   + shown + " was not found on this server.</p></body></html>";
}

const char *ReasonPhrase(int AStatus)
{
    switch (AStatus) {
    case 200: return "OK";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 414: return "URI Too Long";
    default: return "Error";
    }
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The path of an origin-form request target: query dropped, %XX decoded.
std::string DecodedPath(std::string_view ATarget)
{
    const std::string_view path = ATarget.substr(0, ATarget.find('?'));
    std::string result;
    for (size_t i = 0; i < path.size(); ++i) {
        if (path[i] == '%' && i + 2 < path.size() && HexDigit(path[i + 1]) >= 0 && HexDigit(path[i + 2]) >= 0) {
            result += char(HexDigit(path[i + 1]) * 16 + HexDigit(path[i + 2]));
            i += 2;
        } else {
            result += path[i];
        }
    }
    return result;
}

bool EqualsIgnoringCase(std::string_view A, std::string_view B)
{
    return A.size() == B.size()
        && std::equal(A.begin(), A.end(), B.begin(), [](char a, char b) { return std::tolower(a) == std::tolower(b); });
}

std::string_view Trimmed(std::string_view AText)
{
    while (!AText.empty() && (AText.front() == ' ' || AText.front() == '\t'))
        AText.remove_prefix(1);
    while (!AText.empty() && (AText.back() == ' ' || AText.back() == '\t'))
        AText.remove_suffix(1);
    return AText;
}

// One request head read from a connection.
struct TRequestHead {
    int Status = 0; // an error status when the request is refused
    bool Head = false; // HEAD: the answer without its content
    bool KeepAlive = true;
    std::string Target;
};

TRequestHead ParseHead(std::string_view AHead)
{
    TRequestHead result;
    const size_t lineEnd = AHead.find("\r\n");
    const std::string_view line = AHead.substr(0, lineEnd);
    const size_t firstSpace = line.find(' ');
    const size_t lastSpace = line.rfind(' ');
    if (line.find('\0') != std::string_view::npos || firstSpace == std::string_view::npos || firstSpace == lastSpace) {
        result.Status = 400;
        return result;
    }
    const std::string_view method = line.substr(0, firstSpace);
    const std::string_view version = line.substr(lastSpace + 1);
    result.Target = std::string(line.substr(firstSpace + 1, lastSpace - firstSpace - 1));
    if (version != "HTTP/1.1" && version != "HTTP/1.0") {
        result.Status = 400;
        return result;
    }
    result.KeepAlive = version == "HTTP/1.1";
    std::string_view headers = lineEnd == std::string_view::npos ? std::string_view() : AHead.substr(lineEnd + 2);
    while (!headers.empty()) {
        const size_t end = headers.find("\r\n");
        const std::string_view header = headers.substr(0, end);
        headers = end == std::string_view::npos ? std::string_view() : headers.substr(end + 2);
        const size_t colon = header.find(':');
        if (colon == std::string_view::npos || colon == 0) {
            result.Status = 400;
            return result;
        }
        const std::string_view name = header.substr(0, colon);
        const std::string_view value = Trimmed(header.substr(colon + 1));
        if (EqualsIgnoringCase(name, "Connection"))
            result.KeepAlive = EqualsIgnoringCase(value, "keep-alive") || (result.KeepAlive && !EqualsIgnoringCase(value, "close"));
        // A body would have to be read past; document requests carry none.
        else if ((EqualsIgnoringCase(name, "Content-Length") && value != "0") || EqualsIgnoringCase(name, "Transfer-Encoding"))
            result.Status = 400;
    }
    if (result.Status)
        return result;
    if (method != "GET" && method != "HEAD")
        result.Status = 405;
    else if (result.Target.empty() || result.Target.front() != '/')
        result.Status = 400;
    result.Head = method == "HEAD";
    return result;
}

QByteArray Answer(const TRequestHead &ARequest, bool AKeepAlive)
{
    THelpResponse response;
    if (ARequest.Status) {
        response.Status = ARequest.Status;
        response.ContentType = HtmlType;
        response.Content = QByteArray("<html><body><h1>") + ReasonPhrase(response.Status) + "</h1></body></html>";
    } else {
        THelpControl::HTTPServerCommandGet({DecodedPath(ARequest.Target)}, response);
    }
    QByteArray answer = "HTTP/1.1 " + QByteArray::number(response.Status) + ' ' + ReasonPhrase(response.Status) + "\r\n";
    if (!response.Location.empty())
        answer += "Location: " + QByteArray::fromStdString(response.Location) + "\r\n";
    if (!response.ContentType.empty())
        answer += "Content-Type: " + QByteArray::fromStdString(response.ContentType) + "\r\n";
    if (response.Status == 405)
        answer += "Allow: GET, HEAD\r\n";
    // The same address serves the other language after a switch.
    answer += "Cache-Control: no-cache\r\nContent-Length: " + QByteArray::number(response.Content.size()) + "\r\n";
    answer += AKeepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    if (!ARequest.Head)
        answer += response.Content;
    return answer;
}

struct TConnection {
    int Socket;
    std::string Input;
    QByteArray Output;
    qsizetype Sent = 0;
    TClock::time_point RequestStart; // the first byte of the request in Input
    TClock::time_point LastProgress; // accepted, answered or answer bytes taken
    bool InputClosed = false;  // the client sent its last byte
    bool CloseWhenSent = false; // no further request is read

    bool Sending() const { return Sent < Output.size(); }
    // An answer being taken keeps the connection, else a request being
    // received, else the connection idles.
    TClock::time_point Deadline() const
    {
        if (Sending())
            return LastProgress + SendTime;
        if (!Input.empty())
            return RequestStart + RequestTime;
        return LastProgress + KeepAliveTime;
    }
};

} // namespace

struct THelpServer::TPrivate {
    int Listener = -1;
    int Wake = -1; // ends the serving thread
    int Port = 0;
    std::thread Serving;
    std::list<TConnection> Connections;

    void Serve();
    void Accept();
    // Reads what the client sent; false when the connection is to be closed.
    bool Receive(TConnection &AConnection);
    void AnswerComplete(TConnection &AConnection);
    bool Send(TConnection &AConnection);
};

THelpServer::THelpServer() : d(std::make_unique<TPrivate>())
{
    d->Wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

THelpServer::~THelpServer()
{
    if (d->Serving.joinable()) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(d->Wake, &one, sizeof one);
        d->Serving.join();
    }
    for (const TConnection &connection : d->Connections)
        ::close(connection.Socket);
    if (d->Listener >= 0)
        ::close(d->Listener);
    ::close(d->Wake);
}

bool THelpServer::BindToPort(int APort)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listener < 0)
        return false;
    // A port in TIME_WAIT is free; never SO_REUSEPORT, with which a port
    // another program listens on would be shared instead of found taken.
    const int yes = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(APort));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A browser opens its connections at once: a short backlog would refuse
    // some, and a refused connection is retried only a second later.
    if (::bind(listener, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0
        || ::listen(listener, SOMAXCONN) != 0) {
        ::close(listener);
        return false;
    }
    if (d->Listener >= 0)
        ::close(d->Listener);
    d->Listener = listener;
    return true;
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
        // Requests wait in the listening socket's backlog until the thread runs.
        d->Serving = std::thread([this] { d->Serve(); });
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

void THelpServer::TPrivate::Serve()
{
    std::vector<pollfd> polled;
    for (;;) {
        polled.clear();
        polled.push_back({Wake, POLLIN, 0});
        polled.push_back({Listener, short(Connections.size() < MaxConnections ? POLLIN : 0), 0});
        TClock::time_point next = TClock::time_point::max();
        for (const TConnection &connection : Connections) {
            short events = 0;
            if (!connection.InputClosed && !connection.CloseWhenSent && connection.Output.size() < qsizetype(MaxPendingOutput))
                events |= POLLIN;
            if (connection.Sending())
                events |= POLLOUT;
            polled.push_back({connection.Socket, events, 0});
            next = std::min(next, connection.Deadline());
        }
        int timeout = -1;
        if (next != TClock::time_point::max())
            timeout = int(std::max<int64_t>(
                0, std::chrono::duration_cast<std::chrono::milliseconds>(next - TClock::now()).count() + 1));
        if (::poll(polled.data(), polled.size(), timeout) < 0 && errno != EINTR)
            return;
        if (polled[0].revents)
            return;
        if (polled[1].revents & POLLIN)
            Accept();
        const TClock::time_point now = TClock::now();
        size_t index = 2;
        for (auto it = Connections.begin(); it != Connections.end(); ++index) {
            // Connections accepted in this round were not polled.
            const short revents = index < polled.size() ? polled[index].revents : 0;
            bool keep = true;
            if (revents & (POLLIN | POLLHUP | POLLERR))
                keep = Receive(*it);
            if (keep && it->Sending())
                keep = Send(*it);
            if (keep && it->Deadline() <= now)
                keep = false;
            if (keep && !it->Sending() && (it->CloseWhenSent || it->InputClosed))
                keep = false;
            if (keep) {
                ++it;
            } else {
                ::close(it->Socket);
                it = Connections.erase(it);
            }
        }
    }
}

void THelpServer::TPrivate::Accept()
{
    while (Connections.size() < MaxConnections) {
        const int socket = ::accept4(Listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (socket < 0)
            return;
        // Small answers leave at once instead of waiting for the delayed
        // acknowledgement of the previous write.
        const int yes = 1;
        setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        TConnection &connection = Connections.emplace_back();
        connection.Socket = socket;
        connection.LastProgress = TClock::now();
    }
}

bool THelpServer::TPrivate::Receive(TConnection &AConnection)
{
    char buffer[16 * 1024];
    for (;;) {
        const ssize_t count = ::recv(AConnection.Socket, buffer, sizeof buffer, 0);
        if (count > 0) {
            // The time for a request runs from its first byte.
            if (AConnection.Input.empty())
                AConnection.RequestStart = TClock::now();
            AConnection.Input.append(buffer, size_t(count));
            if (AConnection.Input.size() > 4 * MaxHeadSize)
                break; // enough to decide on; the rest waits
            continue;
        }
        if (count == 0)
            AConnection.InputClosed = true;
        else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            return false;
        break;
    }
    AnswerComplete(AConnection);
    return true;
}

// Answers the complete requests received, in order.
void THelpServer::TPrivate::AnswerComplete(TConnection &AConnection)
{
    std::string &input = AConnection.Input;
    while (!AConnection.CloseWhenSent && AConnection.Output.size() < qsizetype(MaxPendingOutput)) {
        const size_t end = input.find("\r\n\r\n");
        if (end == std::string::npos || end > MaxHeadSize) {
            if (input.size() <= MaxHeadSize && end == std::string::npos)
                return; // more to come
            TRequestHead refused;
            refused.Status = input.find("\r\n") > MaxHeadSize ? 414 : 400;
            AConnection.Output += Answer(refused, false);
            AConnection.CloseWhenSent = true;
            break;
        }
        const TRequestHead request = ParseHead(std::string_view(input).substr(0, end));
        const bool keepAlive = request.KeepAlive && request.Status == 0;
        AConnection.Output += Answer(request, keepAlive);
        AConnection.CloseWhenSent = !keepAlive;
        input.erase(0, end + 4);
        // A pipelined request's time starts now.
        AConnection.RequestStart = AConnection.LastProgress = TClock::now();
    }
    if (AConnection.CloseWhenSent)
        input.clear();
}

bool THelpServer::TPrivate::Send(TConnection &AConnection)
{
    while (AConnection.Sent < AConnection.Output.size()) {
        const ssize_t count = ::send(AConnection.Socket, AConnection.Output.constData() + AConnection.Sent,
                                     size_t(AConnection.Output.size() - AConnection.Sent), MSG_NOSIGNAL);
        if (count < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                break;
            if (errno == EINTR)
                continue;
            return false;
        }
        AConnection.Sent += count;
        AConnection.LastProgress = TClock::now();
    }
    if (!AConnection.Sending()) {
        AConnection.Output.clear();
        AConnection.Sent = 0;
        // Requests held back while the answers waited.
        if (!AConnection.Input.empty()) {
            AnswerComplete(AConnection);
            if (AConnection.Sending())
                return Send(AConnection);
        }
    }
    return true;
}

void THelpControl::HTTPServerCommandGet(const THelpRequest &ARequestInfo, THelpResponse &AResponseInfo)
{
    const std::string &path = ARequestInfo.Path;
    if (path == "/") {
        AResponseInfo.Status = 302;
        AResponseInfo.Location = "index.html";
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
    AResponseInfo.ContentType = DetrmineMimeType(path);
    AResponseInfo.Content = **document;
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
