#pragma once

#include "Exception.h"

#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

// Raised when the help server finds no port to listen on.
class EHelpServer : public Exception {
public:
    using Exception::Exception;
};

// The local HTTP server of the built-in help. It listens on 127.0.0.1 only
// (the help is for this program, not for the network) on a port chosen at
// random, and answers document requests from the selected help table on
// worker threads of its own, with keep-alive connections.
class THelpServer {
public:
    // Binds the listening socket to a port; false when the port cannot be bound.
    using TPortBinder = std::function<bool(int APort)>;

    THelpServer();
    // Stops serving and waits for the worker threads.
    ~THelpServer();
    THelpServer(const THelpServer &) = delete;
    THelpServer &operator=(const THelpServer &) = delete;

    // Binds 127.0.0.1:APort.
    bool BindToPort(int APort);
    // Tries random ports from 10000 to 60000 until one can be bound (with
    // BindToPort unless ABind is given) and starts serving on it. After 1002
    // failed ports the server stays inactive and EHelpServer "Cannot find a
    // free TCP/IP port." is raised. Called once.
    void ActivateHTTPServer(const TPortBinder &ABind = {});

    bool Active() const;
    // The port being served, 0 while inactive.
    int Port() const;
    // "http://127.0.0.1:PORT/" with the port being served.
    QString HelpWebsiteAddressHeader() const;

private:
    struct TPrivate;
    std::unique_ptr<TPrivate> d;
};

// The server's end of each open connection to APort in this process.
std::vector<int> AcceptedConnections(int APort);

// The help server's request handler: every document request is answered
// from the selected help table (HelpResource).
class THelpControl {
public:
    // Installs HTTPServerCommandGet as AHTTPServer's handler of document
    // requests (GET and HEAD).
    explicit THelpControl(httplib::Server &AHTTPServer);

    // "/" is redirected to "index.html"; a path of the table (exact,
    // case-sensitive) is answered with its document and content type; any
    // other path, or a document the program lacks, gets the 404 page.
    static void HTTPServerCommandGet(const httplib::Request &ARequestInfo, httplib::Response &AResponseInfo);
    // The content type for a document path, by its extension.
    static std::string DetrmineMimeType(std::string_view ADocument);
};
