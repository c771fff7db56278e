#pragma once

// A listening socket on the loopback that records each request byte for byte
// and answers it as the test says, so that HTTP clients can be checked for
// what actually goes over the wire.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace vellane::testing {

inline QCoreApplication& qtApp() {
    static int argc = 1;
    static char name[] = "vellane-test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = [] {
        if (QCoreApplication::instance()) return QCoreApplication::instance();
        // Tests need no display, also when run by hand.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        return static_cast<QCoreApplication*>(new QGuiApplication(argc, argv));
    }();
    return *app;
}

// Every test program that includes this has its application object before
// the first test, whichever test runs alone.
class QtAppEnvironment : public ::testing::Environment {
public:
    void SetUp() override { qtApp(); }
};
inline ::testing::Environment* const qtAppEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtAppEnvironment);

// Runs the event loop until the condition holds or the time is up.
inline bool waitUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds limit = std::chrono::milliseconds{5000}) {
    qtApp();
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > limit.count()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(200);
    }
    return true;
}

inline void spin(std::chrono::milliseconds time) {
    waitUntil([] { return false; }, time);
}

struct ReceivedRequest {
    QByteArray method;
    QByteArray target;
    std::map<QByteArray, QByteArray> headers;  // names lower-cased
    QByteArray body;
    QByteArray header(const QByteArray& name) const {
        auto it = headers.find(name.toLower());
        return it == headers.end() ? QByteArray() : it->second;
    }
    bool hasHeader(const QByteArray& name) const { return headers.count(name.toLower()) > 0; }
};

inline QByteArray httpResponse(int status, const QByteArray& body = {}, const QByteArray& extraHeaders = {}) {
    return "HTTP/1.1 " + QByteArray::number(status) +
           " X\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n" + extraHeaders +
           "Connection: close\r\n\r\n" + body;
}

inline QByteArray httpChunk(const QByteArray& data) {
    return QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n";
}

class ScriptedHttpServer : public QObject {
public:
    // Answers one request; the socket stays the handler's to write to later
    // (for answers that come in pieces) or to abort.
    using Handler = std::function<void(const ReceivedRequest&, QTcpSocket*)>;

    ScriptedHttpServer() {
        qtApp();
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) accept(socket);
        });
        handler_ = [](const ReceivedRequest&, QTcpSocket* socket) { socket->write(httpResponse(200, "{}")); };
    }

    void setHandler(Handler handler) { handler_ = std::move(handler); }
    quint16 port() const { return server_.serverPort(); }
    QByteArray base() const { return "http://127.0.0.1:" + QByteArray::number(port()) + "/"; }
    const std::vector<ReceivedRequest>& received() const { return received_; }
    std::size_t count() const { return received_.size(); }
    // Connections accepted so far.
    int connections() const { return connections_; }
    // Sockets of requests that were handled but left open by the handler.
    std::vector<QPointer<QTcpSocket>>& open() { return open_; }

private:
    // A connection may carry one request after another, as a client that
    // keeps its connections alive sends them: each is answered in turn.
    void accept(QTcpSocket* socket) {
        ++connections_;
        socket->setParent(this);
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            *buffer += socket->readAll();
            while (takeRequest(socket, *buffer)) {
            }
        });
    }

    bool takeRequest(QTcpSocket* socket, QByteArray& buffer) {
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
        received_.push_back(request);
        open_.emplace_back(socket);
        const QPointer<QTcpSocket> alive(socket);
        handler_(received_.back(), socket);
        if (!alive || socket->state() != QAbstractSocket::ConnectedState) return false;
        socket->flush();
        return true;
    }

    QTcpServer server_;
    Handler handler_;
    std::vector<ReceivedRequest> received_;
    std::vector<QPointer<QTcpSocket>> open_;
    int connections_ = 0;
};

}  // namespace vellane::testing
