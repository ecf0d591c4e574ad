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

// The local HTTP server of the built-in help. It listens on 127.0.0.1 only
// (the help is for this program, not for the network) on a port chosen at
// random, and answers document requests from the selected help table.
//
// One thread serves every connection without blocking on any of them, so a
// slow or silent client holds nothing another client needs: a request still
// incomplete a second after its first byte, or a connection idle for the
// keep-alive time, is closed. Pipelined requests are answered in order, and
// a client that closes its sending side after its requests still gets their
// answers.
class THelpServer {
public:
    // Binds the listening socket to a port; false when the port cannot be bound.
    using TPortBinder = std::function<bool(int APort)>;

    THelpServer();
    // Stops serving and closes every connection.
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
