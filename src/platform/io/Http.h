#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vellane::io {

enum class HttpMethod { Get, Post, Put, Delete };

// "GET", "POST", "PUT", "DELETE".
QByteArray methodName(HttpMethod method);

struct HttpHeader {
    QByteArray name;
    QByteArray value;
};

// A numeric header value in plain decimal digits, never in exponent form.
QByteArray decimal(std::int64_t value);

struct HttpRequest {
    HttpMethod method = HttpMethod::Get;
    // Absolute http or https address, already escaped. Its path and query go
    // out byte for byte: nothing re-escapes or normalises them.
    QByteArray url;
    std::vector<HttpHeader> headers;
    // Sent with every method but GET, also with DELETE.
    QByteArray body;
    // The request fails when nothing arrives for this long.
    std::chrono::milliseconds idleTimeout{std::chrono::seconds{60}};
};

// A local file sent as one field of a multipart/form-data body.
struct HttpFilePart {
    QByteArray field;
    QString filePath;
    QByteArray contentType = "application/octet-stream";
};

struct HttpFailure {
    // The status that came before the failure, or 0 when none came.
    int status = 0;
    QString message;
    // The request could not be made at all (a bad address or header, a file
    // that cannot be read); nothing went over the network.
    bool notStarted = false;
};

// What a request reports, in this order: its status (before any of the body),
// then either each piece of the body as it arrives or the whole body at the
// end, and last `finished` or `failed`. An error status (404, 500) is an
// answer like any other; `failed` means the exchange itself broke.
struct HttpEvents {
    std::function<void(int status)> status;
    // When set, the body is handed over piece by piece and `finished` gets an
    // empty body.
    std::function<void(const QByteArray& piece)> chunk;
    std::function<void(int status, const QByteArray& body)> finished;
    std::function<void(const HttpFailure& failure)> failed;
};

// A request under way. Aborting it ends it without any further event; a
// request whose handle is dropped runs on to its end.
class HttpCall {
public:
    virtual ~HttpCall() = default;
    virtual void abort() = 0;
    virtual bool active() const = 0;
};
using HttpCallPtr = std::shared_ptr<HttpCall>;

class CurlEngine;

// HTTP over libcurl, run by the event loop. Connections stay open and are used
// again by the next request to the same server; https speaks HTTP/2 where
// the server offers it, so that requests at the same time share one
// connection. The system's proxy variables (http_proxy, https_proxy,
// no_proxy) apply; https verifies the peer against the system's certificates,
// or those that SSL_CERT_FILE or SSL_CERT_DIR name. Redirects are answers,
// not followed. Events arrive on the event thread, never inside send().
class HttpClient {
public:
    // Sees every request before it goes out, so that tests can record it;
    // returning a failure makes the request fail with it instead of being sent.
    using Hook = std::function<std::optional<HttpFailure>(const HttpRequest&)>;

    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    HttpCallPtr send(HttpRequest request, HttpEvents events);
    // A POST (or the request's method) whose body is the file as one field.
    // A file that cannot be read fails the request without sending it.
    HttpCallPtr upload(HttpRequest request, const HttpFilePart& part, HttpEvents events);

    void setHook(Hook hook) { hook_ = std::move(hook); }

private:
    Hook hook_;
    // Made at the first request; requests in flight hold it weakly.
    std::shared_ptr<CurlEngine> engine_;
};

}  // namespace vellane::io
