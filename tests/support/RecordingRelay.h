#pragma once

// Stands between the application and the real service: every request is
// recorded as it went over the wire, head and body, and passed on; the
// service's answer comes back unchanged and is kept too. A test may hold a
// request, refuse it or answer it in the service's place, hold the answers
// back as on a slow line, or take the service down. The stream ends here,
// where the test writes its words, unless it is let through to the service.

#include "support/RealService.h"
#include "support/ScriptedHttpServer.h"

#include <QPointer>
#include <QTcpSocket>
#include <QUrlQuery>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace vellane::testing {

class RecordingRelay {
public:
    explicit RecordingRelay(const RealService& service) : servicePort_(service.port()) {
        server_.setHandler(
            [this](const ReceivedRequest& request, QTcpSocket* socket) { take(request, socket); });
    }

    QByteArray base() const { return server_.base(); }
    const std::vector<ReceivedRequest>& received() const { return received_; }
    std::size_t count() const { return received_.size(); }
    // The status lines of the service's answers, in the order they came.
    const std::vector<QByteArray>& answers() const { return statuses_; }
    // Forgets what was recorded so far.
    void clear() {
        received_.clear();
        answers_.clear();
        statuses_.clear();
    }

    // The requests whose method is `method` and whose target (query
    // included) holds `part`, in the order they came.
    std::vector<ReceivedRequest> sent(const QByteArray& method, const QByteArray& part) const {
        return matching(
            [&](const ReceivedRequest& r) { return r.method == method && r.target.contains(part); });
    }
    // The requests whose method is `method` and whose path (before any
    // query) is `path` below the address given to the application.
    std::vector<ReceivedRequest> sentTo(const QByteArray& method, const QByteArray& path) const {
        return matching([&](const ReceivedRequest& r) { return r.method == method && isPath(r, path); });
    }
    // The body of the service's answer to the request of that method and
    // path sent last.
    QByteArray answerTo(const QByteArray& method, const QByteArray& path) const {
        for (std::size_t i = received_.size(); i-- > 0;) {
            if (received_[i].method != method || !isPath(received_[i], path)) continue;
            const QByteArray& raw = *answers_[i];
            const qsizetype end = raw.indexOf("\r\n\r\n");
            return end < 0 ? QByteArray() : raw.mid(end + 4);
        }
        return {};
    }

    // An answer of the test's own in place of the service's, where it gives one.
    std::function<std::optional<QByteArray>(const ReceivedRequest&)> answerInstead =
        [](const ReceivedRequest&) { return std::nullopt; };

    // Requests for which `hold` is true wait until `release` or `refuse`.
    std::function<bool(const ReceivedRequest&)> hold = [](const ReceivedRequest&) { return false; };
    std::size_t heldCount() const { return held_.size(); }
    const ReceivedRequest& held(std::size_t i) const { return held_.at(i).request; }
    void release(std::size_t i) {
        Held h = takeHeld(i);
        if (h.socket) pass(h.request, h.socket, h.answer);
    }
    void refuse(std::size_t i, int status) {
        Held h = takeHeld(i);
        if (h.socket) answer(h.socket, httpResponse(status, "{}"));
    }

    // While held, the service's answers wait here, as on a slow line; let
    // go, they reach the application in the order they came.
    void holdAnswers(bool on) {
        holdingAnswers_ = on;
        if (on) return;
        for (auto& [client, bytes] : late_) {
            if (!client || client->state() != QAbstractSocket::ConnectedState) continue;
            if (bytes.isEmpty())
                close(client);
            else
                client->write(bytes);
        }
        late_.clear();
    }

    // The service as down: connections close without an answer.
    bool down = false;

    // The stream passed on to the service and its words to the application,
    // instead of held here.
    void letStreamThrough(bool on) { streamThrough_ = on; }
    // Stream connections opened so far, with their addresses.
    std::vector<QByteArray> streamTargets() const {
        std::vector<QByteArray> out;
        for (const auto& r : received_)
            if (isStream(r)) out.push_back(r.target);
        return out;
    }
    bool streamOpen() const { return stream_ && stream_->state() == QAbstractSocket::ConnectedState; }
    void say(const QByteArray& word) {
        if (streamOpen()) {
            stream_->write(httpChunk(word));
            stream_->flush();
        }
    }
    // The service ends the response, or the connection breaks.
    void endStream() {
        if (!streamOpen()) return;
        stream_->write("0\r\n\r\n");
        stream_->disconnectFromHost();
    }
    void breakStream() {
        if (stream_) stream_->abort();
    }

private:
    using Answer = std::shared_ptr<QByteArray>;  // what the service answered, as it comes
    struct Held {
        ReceivedRequest request;
        QPointer<QTcpSocket> socket;
        Answer answer;
    };

    static bool isPath(const ReceivedRequest& r, const QByteArray& path) {
        return r.target.split('?').front() == "/" + path;
    }
    static bool isStream(const ReceivedRequest& r) { return r.target.startsWith("/stream/"); }
    std::vector<ReceivedRequest> matching(const std::function<bool(const ReceivedRequest&)>& wanted) const {
        std::vector<ReceivedRequest> out;
        for (const auto& r : received_)
            if (wanted(r)) out.push_back(r);
        return out;
    }
    Held takeHeld(std::size_t i) {
        Held h = held_.at(i);
        held_.erase(held_.begin() + static_cast<std::ptrdiff_t>(i));
        return h;
    }

    void take(const ReceivedRequest& request, QTcpSocket* socket) {
        received_.push_back(request);
        answers_.push_back(std::make_shared<QByteArray>());
        if (down) {
            socket->abort();
            return;
        }
        if (isStream(request) && !streamThrough_) {
            stream_ = socket;
            socket->write(
                "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nTransfer-Encoding: chunked\r\n\r\n");
            socket->flush();
            return;
        }
        // No mail relay runs beside the tests.
        if (request.target.contains("/FWSMailer")) {
            answer(socket, httpResponse(200, "sent"));
            return;
        }
        if (auto own = answerInstead(request)) {
            answer(socket, *own);
            return;
        }
        if (hold(request)) {
            held_.push_back({request, socket, answers_.back()});
            return;
        }
        pass(request, socket, answers_.back());
    }

    static void answer(QTcpSocket* socket, const QByteArray& bytes) {
        socket->write(bytes);
        close(socket);
    }
    static void close(QTcpSocket* socket) {
        socket->flush();
        socket->disconnectFromHost();
    }

    // The request to the service on a connection of its own. Its whole
    // answer is read before the relay goes on, as a quick service would give
    // it; the stream's comes back piece by piece, as it flows.
    void pass(const ReceivedRequest& request, QTcpSocket* client, const Answer& kept) {
        if (isStream(request)) return pipe(upstreamHead(request), client, kept);
        QTcpSocket upstream;
        upstream.connectToHost(QHostAddress::LocalHost, servicePort_);
        if (upstream.waitForConnected(5000)) {
            upstream.write(upstreamHead(request));
            upstream.waitForBytesWritten(5000);
            while (upstream.state() == QAbstractSocket::ConnectedState && upstream.waitForReadyRead(10000))
                *kept += upstream.readAll();
            *kept += upstream.readAll();
        }
        if (kept->isEmpty()) *kept = httpResponse(502);  // the service was not there
        statuses_.push_back(kept->left(kept->indexOf("\r\n")));
        deliver(client, *kept);
        deliver(client, {});
    }
    QByteArray upstreamHead(const ReceivedRequest& request) const {
        QByteArray raw = request.method + " " + request.target + " HTTP/1.1\r\n";
        for (const auto& [name, value] : request.headers)
            if (name != "connection" && name != "host" && name != "keep-alive")
                raw += name + ": " + value + "\r\n";
        return raw + "Host: 127.0.0.1:" + QByteArray::number(servicePort_) + "\r\nConnection: close\r\n\r\n" +
               request.body;
    }
    void pipe(const QByteArray& raw, QTcpSocket* client, const Answer& kept) {
        auto* upstream = new QTcpSocket(client);
        QObject::connect(upstream, &QTcpSocket::connected, client, [upstream, raw] { upstream->write(raw); });
        QObject::connect(upstream, &QTcpSocket::readyRead, client, [this, client, upstream, kept] {
            const QByteArray bytes = upstream->readAll();
            if (kept->isEmpty()) statuses_.push_back(bytes.left(bytes.indexOf("\r\n")));
            *kept += bytes;
            deliver(client, bytes);
        });
        auto ended = std::make_shared<bool>(false);
        auto end = [this, client, ended] {
            if (std::exchange(*ended, true)) return;
            deliver(client, {});
        };
        QObject::connect(upstream, &QTcpSocket::disconnected, client, end);
        QObject::connect(upstream, &QTcpSocket::errorOccurred, client, end);
        // The application gone, the service hears of it, as from a stream left.
        QObject::connect(client, &QTcpSocket::disconnected, upstream, [upstream] { upstream->abort(); });
        upstream->connectToHost(QHostAddress::LocalHost, servicePort_);
    }
    // Bytes for the application, or with none its connection's end.
    void deliver(QTcpSocket* client, const QByteArray& bytes) {
        if (holdingAnswers_)
            late_.emplace_back(client, bytes);
        else if (client->state() != QAbstractSocket::ConnectedState)
            return;
        else if (bytes.isEmpty())
            close(client);
        else
            client->write(bytes);
    }

    quint16 servicePort_;
    std::vector<ReceivedRequest> received_;
    std::vector<Answer> answers_;  // the whole answer to each request, in order
    std::vector<QByteArray> statuses_;
    std::vector<Held> held_;
    bool holdingAnswers_ = false;
    std::vector<std::pair<QPointer<QTcpSocket>, QByteArray>> late_;
    bool streamThrough_ = false;
    QPointer<QTcpSocket> stream_;
    ScriptedHttpServer server_;  // last, so that its connections end before what they use
};

// The value of `key` in a request's query.
inline QString queryValue(const ReceivedRequest& request, const QString& key) {
    const qsizetype mark = request.target.indexOf('?');
    if (mark < 0) return {};
    return QUrlQuery(QString::fromUtf8(request.target.mid(mark + 1))).queryItemValue(key, QUrl::FullyDecoded);
}

}  // namespace vellane::testing
