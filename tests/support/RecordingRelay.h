#pragma once

// Stands between the application and the real service: every request is
// recorded as it went over the wire and passed on, and the service's answer
// comes back unchanged. The stream is held open here without a word, since
// a relay that waits for a whole answer cannot pass on one that never ends.

#include "support/RealService.h"
#include "support/ScriptedHttpServer.h"

#include <QTcpSocket>
#include <QUrlQuery>

namespace vellane::testing {

class RecordingRelay {
public:
    explicit RecordingRelay(const RealService& service) : port_(service.port()) {
        relay_.setHandler([this](const ReceivedRequest& request, QTcpSocket* socket) {
            if (request.target.startsWith("/stream")) {
                socket->write("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
                return;
            }
            socket->write(forward(request));
            socket->disconnectFromHost();
        });
    }

    QByteArray base() const { return relay_.base(); }
    const std::vector<ReceivedRequest>& received() const { return relay_.received(); }

    // The requests whose method is `method` and whose path (before any
    // query) is `path` below the address given to the application.
    std::vector<ReceivedRequest> sent(const QByteArray& method, const QByteArray& path) const {
        std::vector<ReceivedRequest> out;
        for (const auto& r : relay_.received())
            if (r.method == method && r.target.split('?').front() == "/" + path) out.push_back(r);
        return out;
    }
    std::size_t count() const { return relay_.count(); }

private:
    QByteArray forward(const ReceivedRequest& request) const {
        QByteArray head = request.method + " " + request.target + " HTTP/1.1\r\n";
        for (const auto& [name, value] : request.headers)
            if (name != "connection" && name != "host" && name != "keep-alive")
                head += name + ": " + value + "\r\n";
        head += "Host: 127.0.0.1:" + QByteArray::number(port_) + "\r\nConnection: close\r\n\r\n";
        QTcpSocket upstream;
        upstream.connectToHost(QHostAddress::LocalHost, port_);
        if (!upstream.waitForConnected(5000)) return httpResponse(502);
        upstream.write(head + request.body);
        upstream.waitForBytesWritten(5000);
        QByteArray answer;
        while (upstream.state() == QAbstractSocket::ConnectedState && upstream.waitForReadyRead(10000))
            answer += upstream.readAll();
        answer += upstream.readAll();
        return answer.isEmpty() ? httpResponse(502) : answer;
    }

    quint16 port_;
    ScriptedHttpServer relay_;
};

// The value of `key` in a request's query.
inline QString queryValue(const ReceivedRequest& request, const QString& key) {
    const qsizetype mark = request.target.indexOf('?');
    if (mark < 0) return {};
    return QUrlQuery(QString::fromUtf8(request.target.mid(mark + 1))).queryItemValue(key, QUrl::FullyDecoded);
}

}  // namespace vellane::testing
