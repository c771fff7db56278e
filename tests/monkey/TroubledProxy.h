#pragma once

// A proxy between the application and the service whose weather changes:
// fine (bytes pass), slow (each piece waits), down (connections close at
// once) or rubbish (an answer of random bytes, whatever was asked). A change
// of weather reaches the connections already open too, as a client keeps
// its connections for the next requests.

#include <QElapsedTimer>
#include <QPointer>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <map>
#include <memory>
#include <vector>

namespace monkey {

enum class Weather { Fine, Slow, Down, Rubbish };

class TroubledProxy : public QObject {
public:
    TroubledProxy(quint16 servicePort, quint32 seed) : servicePort_(servicePort), random_(seed) {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (auto* client = server_.nextPendingConnection()) take(client);
        });
    }

    quint16 port() const { return server_.serverPort(); }
    void setWeather(Weather weather) {
        weather_ = weather;
        if (weather != Weather::Down && weather != Weather::Rubbish) return;
        for (const auto& client : open_)
            if (client) {
                client->abort();
                client->deleteLater();
            }
        open_.clear();
    }
    // Slow weather with each piece held this long, not a random while.
    void setSlowness(int ms) { slowness_ = ms; }
    // Later connections reach the service from another loopback address, as
    // if from another machine: the service counts sign-ins and new accounts
    // per address.
    void moveHouse() { host_ = host_ >= 254 ? 2 : host_ + 1; }
    Weather weather() const { return weather_; }
    // The request lines that came through, in the order they arrived
    // ("GET /api/accounts/7/chat HTTP/1.1").
    const std::vector<QByteArray>& requests() const { return requests_; }

private:
    void take(QTcpSocket* client) {
        client->setParent(this);
        switch (weather_) {
            case Weather::Down:
                client->abort();
                client->deleteLater();
                return;
            case Weather::Rubbish:
                QObject::connect(client, &QTcpSocket::readyRead, client, [this, client] {
                    client->readAll();
                    client->write(rubbish());
                    client->disconnectFromHost();
                });
                return;
            case Weather::Fine:
            case Weather::Slow:
                pipe(client);
        }
    }

    QByteArray rubbish() {
        static const char* const kinds[] = {
            "HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\n{\"id\": [}",
            "HTTP/1.1 500 Internal\r\nContent-Length: 5\r\n\r\noops!",
            "HTTP/1.1 200 OK\r\nContent-Length: 400\r\n\r\n[{\"id\":1}]",
            "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n",
            "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nnull",
            "garbage\r\n\r\n",
        };
        QByteArray answer = kinds[random_.bounded(int(std::size(kinds)))];
        if (random_.bounded(3) == 0)
            for (int i = 0; i < 64; ++i) answer.append(char(random_.bounded(256)));
        return answer;
    }

    void pipe(QTcpSocket* client) {
        open_.emplace_back(client);
        auto* upstream = new QTcpSocket(client);
        upstream->bind(QHostAddress((127u << 24) | host_));
        upstream->connectToHost(QHostAddress::LocalHost, servicePort_);
        // How long a piece of this connection waits while the weather is slow;
        // pieces keep their order when the weather changes between them.
        const int slowDelay = slowness_ ? slowness_ : 200 + random_.bounded(1500);
        auto due = std::make_shared<std::map<QTcpSocket*, qint64>>();
        auto forward = [this, slowDelay, due, client](QTcpSocket* from, QPointer<QTcpSocket> to) {
            const QByteArray bytes = from->readAll();
            if (from == client) note(bytes);
            auto send = [to, bytes] {
                if (to && to->state() != QAbstractSocket::UnconnectedState) to->write(bytes);
            };
            const qint64 now = clock_.elapsed();
            const qint64 at = std::max(now + (weather_ == Weather::Slow ? slowDelay : 0), (*due)[from]);
            (*due)[from] = at;
            at > now ? QTimer::singleShot(int(at - now), to, send) : send();
        };
        QObject::connect(client, &QTcpSocket::readyRead, upstream,
                         [client, upstream, forward] { forward(client, upstream); });
        QObject::connect(upstream, &QTcpSocket::readyRead, client,
                         [client, upstream, forward] { forward(upstream, client); });
        QObject::connect(upstream, &QTcpSocket::connected, client, [client, upstream, forward] {
            if (client->bytesAvailable()) forward(client, upstream);
        });
        // The service's last pieces reach the client before it is closed.
        auto close = [this, client, upstream, due] {
            const qint64 wait = std::max<qint64>(0, (*due)[upstream] - clock_.elapsed());
            QTimer::singleShot(int(wait) + 10, client, [client] {
                client->disconnectFromHost();
                client->deleteLater();
            });
        };
        QObject::connect(upstream, &QTcpSocket::disconnected, client, close);
        QObject::connect(upstream, &QTcpSocket::errorOccurred, client, close);
        QObject::connect(client, &QTcpSocket::disconnected, upstream, [upstream] { upstream->abort(); });
    }

    void note(const QByteArray& bytes) {
        for (const QByteArray& line : bytes.split('\n'))
            for (const char* method : {"GET ", "POST ", "PUT ", "DELETE "})
                if (line.startsWith(method) && line.trimmed().endsWith("HTTP/1.1"))
                    requests_.push_back(line.trimmed());
    }

    QTcpServer server_;
    std::vector<QPointer<QTcpSocket>> open_;
    QElapsedTimer clock_ = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    std::vector<QByteArray> requests_;
    quint16 servicePort_;
    QRandomGenerator random_;
    Weather weather_ = Weather::Fine;
    quint32 host_ = 1;
    int slowness_ = 0;
};

}  // namespace monkey
