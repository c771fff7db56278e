#pragma once

// A gate between the application and the real service that keeps every
// request as it went over the wire, passes it on and hands back the answer.
// The stream channel ends here instead: the test writes its words. A request
// that the test wants held waits unanswered until the test lets it through,
// and the mail relay is answered here, as no relay runs beside the tests.

#include "support/RealService.h"
#include "support/ScriptedHttpServer.h"

#include <QPointer>
#include <QTcpSocket>

#include <functional>
#include <optional>
#include <vector>

namespace vellane::testing {

class RecordingGate {
public:
    explicit RecordingGate(const RealService& service) : servicePort_(service.port()) {
        server_.setHandler(
            [this](const ReceivedRequest& request, QTcpSocket* socket) { take(request, socket); });
    }

    QByteArray base() const { return server_.base(); }
    const std::vector<ReceivedRequest>& received() const { return server_.received(); }

    // Requests whose method and path (below the address, query included)
    // match, in the order they came.
    std::vector<ReceivedRequest> sent(const QByteArray& method, const QByteArray& pathPart) const {
        std::vector<ReceivedRequest> out;
        for (const auto& r : received())
            if (r.method == method && r.target.contains(pathPart)) out.push_back(r);
        return out;
    }

    // An answer of the test's own in place of the service's, where it gives one.
    std::function<std::optional<QByteArray>(const ReceivedRequest&)> answerInstead =
        [](const ReceivedRequest&) { return std::nullopt; };

    // Requests for which `hold` is true wait until `release` or `refuse`.
    std::function<bool(const ReceivedRequest&)> hold = [](const ReceivedRequest&) { return false; };
    std::size_t heldCount() const { return held_.size(); }
    const ReceivedRequest& held(std::size_t i) const { return held_.at(i).request; }
    void release(std::size_t i) {
        Held h = held_.at(i);
        held_.erase(held_.begin() + static_cast<std::ptrdiff_t>(i));
        if (h.socket) answer(h.socket, forward(h.request));
    }
    void refuse(std::size_t i, int status) {
        Held h = held_.at(i);
        held_.erase(held_.begin() + static_cast<std::ptrdiff_t>(i));
        if (h.socket) answer(h.socket, httpResponse(status, "{}"));
    }

    // The service as down: connections close without an answer.
    bool down = false;

    // Stream connections opened so far, with their addresses.
    std::vector<QByteArray> streamTargets() const {
        std::vector<QByteArray> out;
        for (const auto& r : received())
            if (r.target.startsWith("/stream/")) out.push_back(r.target);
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
    struct Held {
        ReceivedRequest request;
        QPointer<QTcpSocket> socket;
    };

    void take(const ReceivedRequest& request, QTcpSocket* socket) {
        if (down) {
            socket->abort();
            return;
        }
        if (request.target.startsWith("/stream/")) {
            stream_ = socket;
            socket->write(
                "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nTransfer-Encoding: chunked\r\n\r\n");
            socket->flush();
            return;
        }
        if (request.target.contains("/FWSMailer")) {
            answer(socket, httpResponse(200, "sent"));
            return;
        }
        if (auto own = answerInstead(request)) {
            answer(socket, *own);
            return;
        }
        if (hold(request)) {
            held_.push_back({request, socket});
            return;
        }
        answer(socket, forward(request));
    }

    static void answer(QTcpSocket* socket, const QByteArray& bytes) {
        socket->write(bytes);
        socket->flush();
        socket->disconnectFromHost();
    }

    // One request to the service on a connection of its own, its whole
    // answer read before the gate goes on.
    QByteArray forward(const ReceivedRequest& request) const {
        QTcpSocket upstream;
        upstream.connectToHost(QHostAddress::LocalHost, servicePort_);
        if (!upstream.waitForConnected(5000)) return httpResponse(502);
        QByteArray raw = request.method + " " + request.target + " HTTP/1.1\r\n";
        for (const auto& [name, value] : request.headers)
            if (name != "connection" && name != "keep-alive") raw += name + ": " + value + "\r\n";
        raw += "Connection: close\r\n\r\n" + request.body;
        upstream.write(raw);
        upstream.waitForBytesWritten(5000);
        QByteArray reply;
        while (upstream.state() == QAbstractSocket::ConnectedState && upstream.waitForReadyRead(10000))
            reply += upstream.readAll();
        reply += upstream.readAll();
        return reply;
    }

    ScriptedHttpServer server_;
    quint16 servicePort_;
    std::vector<Held> held_;
    QPointer<QTcpSocket> stream_;
};

}  // namespace vellane::testing
