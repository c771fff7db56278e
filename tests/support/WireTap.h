#pragma once

// A proxy on the loopback in front of a service that passes every byte on
// unchanged and keeps each request the client sent, head and body, so that a
// test of the whole application can read what went over the wire.

#include "support/ScriptedHttpServer.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>
#include <vector>

namespace vellane::testing {

class WireTap : public QObject {
public:
    explicit WireTap(quint16 servicePort) : servicePort_(servicePort) {
        qtApp();
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* client = server_.nextPendingConnection()) pipe(client);
        });
    }

    quint16 port() const { return server_.serverPort(); }
    QByteArray base() const { return "http://127.0.0.1:" + QByteArray::number(port()) + "/"; }
    const std::vector<ReceivedRequest>& received() const { return received_; }
    // While held, the service's answers wait here, as on a slow line; let
    // go, they reach the application in the order they came.
    void holdAnswers(bool on) {
        holding_ = on;
        if (on) return;
        for (auto& [client, bytes] : held_) {
            if (!client) continue;
            if (bytes.isEmpty()) {
                client->flush();
                client->disconnectFromHost();
            } else {
                client->write(bytes);
            }
        }
        held_.clear();
    }
    // The status lines of the answers, in the order they came.
    const std::vector<QByteArray>& answers() const { return answers_; }
    void clear() {
        received_.clear();
        answers_.clear();
    }

    // The requests whose method is `method` and whose target holds `part`.
    std::vector<ReceivedRequest> sent(const QByteArray& method, const QByteArray& part) const {
        std::vector<ReceivedRequest> out;
        for (const auto& r : received_)
            if (r.method == method && r.target.contains(part)) out.push_back(r);
        return out;
    }

private:
    void pipe(QTcpSocket* client) {
        client->setParent(this);
        auto* upstream = new QTcpSocket(client);
        upstream->connectToHost(QHostAddress::LocalHost, servicePort_);
        auto pending = std::make_shared<QByteArray>();  // what the service has not been given yet
        auto heard = std::make_shared<QByteArray>();    // what the client sent, not yet parsed
        auto forward = [this, client, upstream, pending, heard] {
            const QByteArray bytes = client->readAll();
            *heard += bytes;
            while (takeRequest(*heard)) {
            }
            *pending += bytes;
            if (upstream->state() == QAbstractSocket::ConnectedState) {
                upstream->write(*pending);
                pending->clear();
            }
        };
        QObject::connect(client, &QTcpSocket::readyRead, upstream, forward);
        QObject::connect(upstream, &QTcpSocket::connected, client, [upstream, pending] {
            upstream->write(*pending);
            pending->clear();
        });
        QObject::connect(upstream, &QTcpSocket::readyRead, client, [this, client, upstream] {
            const QByteArray bytes = upstream->readAll();
            if (bytes.startsWith("HTTP/")) answers_.push_back(bytes.left(bytes.indexOf("\r\n")));
            if (holding_)
                held_.emplace_back(client, bytes);
            else
                client->write(bytes);
        });
        auto close = [this, client] {
            if (holding_) {
                held_.emplace_back(client, QByteArray());  // closed once what it held has gone
                return;
            }
            client->flush();
            client->disconnectFromHost();
        };
        QObject::connect(upstream, &QTcpSocket::disconnected, client, close);
        QObject::connect(upstream, &QTcpSocket::errorOccurred, client, close);
        QObject::connect(client, &QTcpSocket::disconnected, upstream, [upstream] { upstream->abort(); });
    }

    bool takeRequest(QByteArray& buffer) {
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0) return false;
        ReceivedRequest request;
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        const QList<QByteArray> first = lines.first().trimmed().split(' ');
        request.method = first.value(0);
        request.target = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon > 0)
                request.headers[line.left(colon).trimmed().toLower()] = line.mid(colon + 1).trimmed();
        }
        const qsizetype length = request.header("Content-Length").toLongLong();
        if (buffer.size() < end + 4 + length) return false;
        request.body = buffer.mid(end + 4, length);
        buffer.remove(0, end + 4 + length);
        received_.push_back(std::move(request));
        return true;
    }

    QTcpServer server_;
    quint16 servicePort_;
    std::vector<ReceivedRequest> received_;
    std::vector<QByteArray> answers_;
    bool holding_ = false;
    std::vector<std::pair<QPointer<QTcpSocket>, QByteArray>> held_;
};

}  // namespace vellane::testing
