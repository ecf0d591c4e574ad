#pragma once

#include "base/Exception.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

// Raised when the help server finds no port to listen on.
class EHelpServer : public Exception {
public:
    using Exception::Exception;
};

// The local HTTP server of the built-in help, GNU libmicrohttpd on a thread
// of its own. It listens on 127.0.0.1 only (the help is for this program, not
// for the network) on a port chosen at random, and answers document requests
// from the selected help table.
//
// The library parses the requests and watches every connection with poll()
// without blocking on any of them, so a slow or silent client holds nothing
// another client needs: a connection without a byte in either direction for
// a few seconds is closed, a request head larger than a connection's memory
// is refused, and at most a few hundred connections are served at once (more
// wait in the listening socket's backlog). Pipelined requests are answered
// in order, and a client that closes its sending side after its requests
// still gets their answers.
class THelpServer {
public:
    // Starts serving on a port, as BindToPort does; false when the port
    // cannot be bound.
    using TPortBinder = std::function<bool(int APort)>;

    THelpServer();
    // Stops serving and closes every connection; no request is answered
    // after it returns.
    ~THelpServer();
    THelpServer(const THelpServer &) = delete;
    THelpServer &operator=(const THelpServer &) = delete;

    // Starts serving on 127.0.0.1:APort; false when the port cannot be bound.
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

// One document request as the server hands it to the handler: the path
// percent-decoded, without its query.
struct THelpRequest {
    std::string Path;
};

struct THelpResponse {
    int Status = 200;
    std::string ContentType;
    // A redirect's target, empty otherwise.
    std::string Location;
    QByteArray Content;
};

// The help server's request handler: every document request is answered
// from the selected help table (HelpResource).
class THelpControl {
public:
    // "/" is redirected to "index.html"; a path of the table (exact,
    // case-sensitive) is answered with its document and content type; any
    // other path, or a document the program lacks, gets the not-found page of
    // the selected language, which names the path and links to the start
    // page.
    static void HTTPServerCommandGet(const THelpRequest &ARequestInfo, THelpResponse &AResponseInfo);
    // The content type for a document path, by its extension.
    static std::string DetrmineMimeType(std::string_view ADocument);
};
