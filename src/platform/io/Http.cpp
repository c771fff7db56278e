#include "platform/io/Http.h"

#include <QFile>
#include <QPointer>
#include <QRandomGenerator>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

#include "platform/io/HttpParser.h"
#include "platform/stage/UncaughtErrors.h"

namespace vellane::io {

QByteArray methodName(HttpMethod method) {
    switch (method) {
        case HttpMethod::Get:
            return "GET";
        case HttpMethod::Post:
            return "POST";
        case HttpMethod::Put:
            return "PUT";
        case HttpMethod::Delete:
            return "DELETE";
    }
    return "GET";
}

QByteArray decimal(std::int64_t value) {
    return QByteArray::number(static_cast<qlonglong>(value));
}

namespace {

struct Target {
    bool secure = false;
    QString host;
    quint16 port = 80;
    QByteArray hostHeader;
    QByteArray path;  // path and query, exactly as given
};

// Splits an absolute address by hand: QUrl would re-escape the path (it turns
// "%u0416" into "%25u0416").
std::optional<Target> splitUrl(const QByteArray& url) {
    Target target;
    QByteArray rest;
    if (url.startsWith("http://")) {
        rest = url.mid(7);
    } else if (url.startsWith("https://")) {
        target.secure = true;
        target.port = 443;
        rest = url.mid(8);
    } else {
        return std::nullopt;
    }
    qsizetype slash = rest.indexOf('/');
    const qsizetype question = rest.indexOf('?');
    if (question >= 0 && (slash < 0 || question < slash)) slash = question;
    const QByteArray authority = slash < 0 ? rest : rest.left(slash);
    target.path = slash < 0 ? QByteArray("/") : rest.mid(slash);
    if (target.path.startsWith('?')) target.path.prepend('/');
    if (authority.isEmpty() || authority.contains('@')) return std::nullopt;
    target.hostHeader = authority;
    QByteArray host = authority;
    if (host.startsWith('[')) {
        const qsizetype close = host.indexOf(']');
        if (close < 0) return std::nullopt;
        const QByteArray after = host.mid(close + 1);
        host = host.mid(1, close - 1);
        if (after.startsWith(':')) {
            bool ok = false;
            target.port = after.mid(1).toUShort(&ok);
            if (!ok) return std::nullopt;
        } else if (!after.isEmpty()) {
            return std::nullopt;
        }
    } else if (const qsizetype colon = host.lastIndexOf(':'); colon >= 0) {
        bool ok = false;
        target.port = host.mid(colon + 1).toUShort(&ok);
        if (!ok) return std::nullopt;
        host = host.left(colon);
    }
    for (char c : target.path) {
        // Bytes that would break the request line never go out.
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return std::nullopt;
    }
    target.host = QString::fromUtf8(host);
    return target;
}

bool headerIsSafe(const HttpHeader& header) {
    if (header.name.isEmpty()) return false;
    for (char c : header.name) {
        if (c <= 0x20 || c == ':' || c == 0x7f) return false;
    }
    return !header.value.contains('\r') && !header.value.contains('\n');
}

class SocketCall final : public QObject, public HttpCall {
public:
    SocketCall(HttpRequest request, HttpEvents events)
        : request_(std::move(request)), events_(std::move(events)) {}

    void start(std::shared_ptr<SocketCall> self) {
        self_ = std::move(self);
        const auto target = splitUrl(request_.url);
        if (!target) return failLater("not an http or https address: " + QString::fromUtf8(request_.url));
        for (const HttpHeader& header : request_.headers) {
            if (!headerIsSafe(header)) return failLater("a header holds a line break: " + header.name);
        }
        target_ = *target;
        idle_.setSingleShot(true);
        idle_.setInterval(request_.idleTimeout);
        connect(&idle_, &QTimer::timeout, this, [this] { fail("no answer within the time-out"); });
        idle_.start();
        if (target_.secure) {
            auto* socket = new QSslSocket(this);
            socket_ = socket;
            connect(socket, &QSslSocket::encrypted, this, &SocketCall::writeRequest);
            connect(socket, &QSslSocket::sslErrors, this, [this](const QList<QSslError>& errors) {
                fail("certificate refused: " + (errors.isEmpty() ? QString() : errors.first().errorString()));
            });
            wire();
            socket->connectToHostEncrypted(target_.host, target_.port);
        } else {
            socket_ = new QTcpSocket(this);
            connect(socket_, &QTcpSocket::connected, this, &SocketCall::writeRequest);
            wire();
            socket_->connectToHost(target_.host, target_.port);
        }
    }

    void abort() override { finish(); }
    bool active() const override { return !done_; }

private:
    void wire() {
        connect(socket_, &QAbstractSocket::readyRead, this, &SocketCall::read);
        connect(socket_, &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
            if (error == QAbstractSocket::RemoteHostClosedError) return closed();
            fail(socket_->errorString());
        });
        connect(socket_, &QAbstractSocket::disconnected, this, &SocketCall::closed);
    }

    void writeRequest() {
        QByteArray head = methodName(request_.method) + ' ' + target_.path + " HTTP/1.1\r\n";
        head += "Host: " + target_.hostHeader + "\r\n";
        for (const HttpHeader& header : request_.headers) head += header.name + ": " + header.value + "\r\n";
        if (request_.method != HttpMethod::Get)
            head += "Content-Length: " + decimal(request_.body.size()) + "\r\n";
        head += "Connection: close\r\n\r\n";
        socket_->write(head);
        if (request_.method != HttpMethod::Get) socket_->write(request_.body);
        idle_.start();
    }

    void read() {
        idle_.start();
        const QByteArray bytes = socket_->readAll();
        if (done_) return;
        const ResponseParser::Step step = parser_.feed(bytes);
        deliver(step);
    }

    void deliver(const ResponseParser::Step& step) {
        QPointer<SocketCall> guard(this);
        if (step.error) return fail(*step.error);
        // The callbacks run from copies: one that aborts the call empties
        // events_, which must not destroy the callback while it runs.
        if (step.statusNow && events_.status) {
            const auto status = events_.status;
            stage::guarded("HTTP status", [&] { status(parser_.status()); });
            if (!guard || done_) return;
        }
        for (const QByteArray& piece : step.pieces) {
            if (events_.chunk) {
                const auto chunk = events_.chunk;
                stage::guarded("HTTP chunk", [&] { chunk(piece); });
                if (!guard || done_) return;
            } else {
                body_ += piece;
            }
        }
        if (step.complete) succeed();
    }

    void closed() {
        if (done_) return;
        if (socket_->bytesAvailable() > 0) {
            read();
            if (done_) return;
        }
        const ResponseParser::Step step = parser_.close();
        deliver(step);
        if (!done_) fail("the connection closed before the answer was complete");
    }

    void succeed() {
        auto finished = std::move(events_.finished);
        const int status = parser_.status();
        const QByteArray body = std::move(body_);
        finish();
        if (finished) stage::guarded("HTTP answer", [&] { finished(status, body); });
    }

    void fail(const QString& message) {
        if (done_) return;
        auto failed = std::move(events_.failed);
        const HttpFailure failure{.status = parser_.status(), .message = message, .notStarted = notStarted_};
        finish();
        if (failed) stage::guarded("HTTP failure", [&] { failed(failure); });
    }

    void failLater(const QString& message) {
        notStarted_ = true;
        QTimer::singleShot(0, this, [this, message] { fail(message); });
    }

    // No event follows; the call lets go of itself, and of the callbacks,
    // once the current event has returned: finish() may be called from inside
    // one of them (an abort in a status callback), which must not be
    // destroyed while it runs.
    void finish() {
        if (done_) return;
        done_ = true;
        idle_.stop();
        if (socket_) {
            socket_->disconnect(this);
            socket_->abort();
        }
        QTimer::singleShot(0, this, [this] {
            events_ = {};
            self_.reset();
        });
    }

    HttpRequest request_;
    HttpEvents events_;
    Target target_;
    QAbstractSocket* socket_ = nullptr;
    QTimer idle_;
    ResponseParser parser_;
    QByteArray body_;
    bool done_ = false;
    bool notStarted_ = false;
    std::shared_ptr<SocketCall> self_;
};

// A request that the hook failed: it reports its failure on the next turn of
// the event loop, as a real one would.
class RefusedCall final : public QObject, public HttpCall {
public:
    void start(std::shared_ptr<RefusedCall> self, HttpFailure failure,
               std::function<void(const HttpFailure&)> failed) {
        self_ = std::move(self);
        QTimer::singleShot(0, this, [this, failure = std::move(failure), failed = std::move(failed)] {
            const bool report = !done_;
            done_ = true;
            if (report && failed) stage::guarded("HTTP failure", [&] { failed(failure); });
            self_.reset();
        });
    }
    void abort() override { done_ = true; }
    bool active() const override { return !done_; }

private:
    bool done_ = false;
    std::shared_ptr<RefusedCall> self_;
};

// Handles stay valid after the call ended; aborting through them is then a
// no-op. The call itself is owned by its own `self_` while it runs.
class CallHandle final : public HttpCall {
public:
    explicit CallHandle(std::weak_ptr<HttpCall> call) : call_(std::move(call)) {}
    void abort() override {
        if (auto call = call_.lock()) call->abort();
    }
    bool active() const override {
        auto call = call_.lock();
        return call && call->active();
    }

private:
    std::weak_ptr<HttpCall> call_;
};

}  // namespace

HttpCallPtr HttpClient::send(HttpRequest request, HttpEvents events) {
    if (hook_) {
        if (auto failure = hook_(request)) {
            auto call = std::make_shared<RefusedCall>();
            call->start(call, *failure, std::move(events.failed));
            return std::make_shared<CallHandle>(call);
        }
    }
    auto call = std::make_shared<SocketCall>(std::move(request), std::move(events));
    call->start(call);
    return std::make_shared<CallHandle>(call);
}

HttpCallPtr HttpClient::upload(HttpRequest request, const HttpFilePart& part, HttpEvents events) {
    QFile file(part.filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        auto call = std::make_shared<RefusedCall>();
        call->start(call,
                    HttpFailure{.message = "cannot read " + part.filePath + ": " + file.errorString(),
                                .notStarted = true},
                    std::move(events.failed));
        return std::make_shared<CallHandle>(call);
    }
    const QByteArray boundary =
        "----vellane" + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
    QByteArray fileName = part.filePath.section('/', -1).toUtf8();
    fileName.replace('"', "_").replace('\r', "_").replace('\n', "_");
    QByteArray body = "--" + boundary + "\r\n";
    body += "Content-Disposition: form-data; name=\"" + part.field + "\"; filename=\"" + fileName + "\"\r\n";
    body += "Content-Type: " + part.contentType + "\r\n\r\n";
    body += file.readAll();
    body += "\r\n--" + boundary + "--\r\n";
    request.body = std::move(body);
    if (request.method == HttpMethod::Get) request.method = HttpMethod::Post;
    request.headers.push_back({"Content-Type", "multipart/form-data; boundary=" + boundary});
    return send(std::move(request), std::move(events));
}

}  // namespace vellane::io
