#include "help/HelpServer.h"

#include "help/HelpResource.h"

#include <QRandomGenerator>
#include <arpa/inet.h>
#include <cstring>
#include <microhttpd.h>
#include <netinet/in.h>

namespace {

constexpr int FirstPort = 10000;
constexpr int LastPort = 60000;
constexpr int MaxPortTries = 1002;

// A connection that neither sends nor takes a byte for this long is closed:
// a silent or stalled client frees its connection soon, a browser's idle
// keep-alive connection is simply opened again.
constexpr unsigned IdleSeconds = 3;
// Far more connections than a browser and its helpers open; more wait in the
// listening socket's backlog.
constexpr unsigned MaxConnections = 256;
// The memory of one connection, which holds its request head: a longer head
// is refused (431, or 414 for a longer request line) instead of being
// collected without end.
constexpr size_t ConnectionMemory = 8 * 1024;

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

// A decoded NUL byte would end the path early in the library's C strings,
// so that "/index.html%00.css" would find "/index.html": such a path is left
// undecoded, and so not found.
size_t UnescapePath(void *, MHD_Connection *, char *AText)
{
    return std::strstr(AText, "%00") ? std::strlen(AText) : MHD_http_unescape(AText);
}

MHD_Result Queue(MHD_Connection *AConnection, const THelpResponse &AAnswer)
{
    MHD_Response *response = MHD_create_response_from_buffer(size_t(AAnswer.Content.size()),
                                                             const_cast<char *>(AAnswer.Content.constData()),
                                                             MHD_RESPMEM_MUST_COPY);
    if (!response)
        return MHD_NO;
    if (!AAnswer.Location.empty())
        MHD_add_response_header(response, MHD_HTTP_HEADER_LOCATION, AAnswer.Location.c_str());
    if (!AAnswer.ContentType.empty())
        MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, AAnswer.ContentType.c_str());
    if (AAnswer.Status == MHD_HTTP_METHOD_NOT_ALLOWED)
        MHD_add_response_header(response, MHD_HTTP_HEADER_ALLOW, "GET, HEAD");
    // The same address serves the other language after a switch.
    MHD_add_response_header(response, MHD_HTTP_HEADER_CACHE_CONTROL, "no-cache");
    const MHD_Result queued = MHD_queue_response(AConnection, unsigned(AAnswer.Status), response);
    MHD_destroy_response(response);
    return queued;
}

THelpResponse Refusal(int AStatus, const char *AReason)
{
    THelpResponse answer;
    answer.Status = AStatus;
    answer.ContentType = HtmlType;
    answer.Content = QByteArray("<html><body><h1>") + AReason + "</h1></body></html>";
    return answer;
}

// The library's request handler, on its serving thread. It is called once
// when a request's head has arrived, then for each piece of a body, then once
// more at the end; AUrl is the path, percent-decoded, without its query.
MHD_Result AnswerRequest(void *, MHD_Connection *AConnection, const char *AUrl, const char *AMethod, const char *,
                         const char *, size_t *, void **ARequest)
{
    // An exception must not unwind through the library's C frames; without
    // an answer the connection is closed.
    try {
        // A request that is refused is answered at once: the library then
        // closes the connection instead of reading what the client sends on.
        const std::string_view method(AMethod);
        if (method != MHD_HTTP_METHOD_GET && method != MHD_HTTP_METHOD_HEAD)
            return Queue(AConnection, Refusal(MHD_HTTP_METHOD_NOT_ALLOWED, "Method Not Allowed"));
        // Document requests carry no body.
        const char *length = MHD_lookup_connection_value(AConnection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH);
        if (MHD_lookup_connection_value(AConnection, MHD_HEADER_KIND, MHD_HTTP_HEADER_TRANSFER_ENCODING)
            || (length && std::string_view(length) != "0"))
            return Queue(AConnection, Refusal(MHD_HTTP_BAD_REQUEST, "Bad Request"));
        // An answer queued at the first call would close the connection
        // too, so a document waits for the second.
        static char seen;
        if (!*ARequest) {
            *ARequest = &seen;
            return MHD_YES;
        }
        THelpResponse answer;
        THelpControl::HTTPServerCommandGet({AUrl}, answer);
        return Queue(AConnection, answer);
    } catch (...) {
        return MHD_NO;
    }
}

} // namespace

struct THelpServer::TPrivate {
    MHD_Daemon *Daemon = nullptr;
    int Port = 0;
};

THelpServer::THelpServer() : d(std::make_unique<TPrivate>()) {}

THelpServer::~THelpServer()
{
    // Joins the serving thread: no request is answered after this.
    if (d->Daemon)
        MHD_stop_daemon(d->Daemon);
}

bool THelpServer::BindToPort(int APort)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(APort));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // No error log: a taken port is expected and simply skipped. The library
    // sets SO_REUSEADDR (a port in TIME_WAIT is free) but never SO_REUSEPORT,
    // with which a port another program listens on would be shared instead
    // of found taken. poll() rather than epoll, which the library would
    // choose: with epoll it notices a client's closed sending side only at
    // the time-out, so a half-closed client waits for the close.
    MHD_Daemon *daemon = MHD_start_daemon(MHD_USE_POLL_INTERNAL_THREAD, uint16_t(APort), nullptr,
                                          nullptr, &AnswerRequest, nullptr,
                                          MHD_OPTION_SOCK_ADDR, reinterpret_cast<sockaddr *>(&address),
                                          MHD_OPTION_CONNECTION_TIMEOUT, IdleSeconds,
                                          MHD_OPTION_CONNECTION_LIMIT, MaxConnections,
                                          MHD_OPTION_CONNECTION_MEMORY_LIMIT, ConnectionMemory,
                                          MHD_OPTION_UNESCAPE_CALLBACK, &UnescapePath, nullptr,
                                          MHD_OPTION_END);
    if (!daemon)
        return false;
    if (d->Daemon)
        MHD_stop_daemon(d->Daemon);
    d->Daemon = daemon;
    return true;
}

void THelpServer::ActivateHTTPServer(const TPortBinder &ABind)
{
    const TPortBinder bind = ABind ? ABind : [this](int APort) { return BindToPort(APort); };
    QRandomGenerator random(QRandomGenerator::securelySeeded());
    for (int tries = 0; tries < MaxPortTries; ++tries) {
        const int port = int(random.bounded(FirstPort, LastPort + 1));
        if (bind(port)) {
            d->Port = port;
            return;
        }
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
