#pragma once

// A small HTTP file server on a local port, standing in for the one that
// holds the artwork: it serves what a test puts in it and counts the asks.

#include <QtCore/QHash>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

namespace vellane::net::testing {

class FileServer : public QObject {
public:
    FileServer() {
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, this, [this, s] { serve(s); });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
        server_.listen(QHostAddress::LocalHost);
    }
    QByteArray base() const { return "http://127.0.0.1:" + QByteArray::number(server_.serverPort()); }
    void put(const QByteArray& path, QByteArray body) { files_[path] = std::move(body); }
    // Asks for this path get no answer at all.
    void hold(const QByteArray& path) { held_ << path; }
    int asked(const QByteArray& path) const { return asks_.value(path); }
    QHash<QByteArray, int> asks_;

private:
    void serve(QTcpSocket* s) {
        QByteArray& in = pending_[s];
        in += s->readAll();
        if (!in.contains("\r\n\r\n")) return;
        const QByteArray path = in.split(' ').value(1);
        pending_.remove(s);
        ++asks_[path];
        if (held_.contains(path)) return;
        const auto it = files_.constFind(path);
        const QByteArray body = it == files_.constEnd() ? QByteArray("missing") : *it;
        const QByteArray status = it == files_.constEnd() ? "404 Not Found" : "200 OK";
        s->write("HTTP/1.1 " + status + "\r\nContent-Type: image/png\r\nContent-Length: " +
                 QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        s->disconnectFromHost();
    }
    QTcpServer server_;
    QHash<QByteArray, QByteArray> files_;
    QHash<QTcpSocket*, QByteArray> pending_;
    QList<QByteArray> held_;
};

}  // namespace vellane::net::testing
