#pragma once

// nginx in front of a service on the loopback, set up as the README says for
// playing over the internet, with a certificate made for this run alone in a
// temporary folder. Its access log names the connection of each request, so
// that a test can count the connections that a client opened.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <set>

#include "support/ScriptedHttpServer.h"

namespace vellane::testing {

class TlsProxy {
public:
    explicit TlsProxy(quint16 servicePort) {
        qtApp();
        if (!makeCertificate()) return;
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        port_ = probe.serverPort();
        probe.close();
        for (const char* sub : {"body", "proxy", "fastcgi", "uwsgi", "scgi"}) QDir(dir_.path()).mkpath(sub);
        QFile conf(dir_.filePath("nginx.conf"));
        if (!conf.open(QIODevice::WriteOnly)) return;
        conf.write(config(servicePort));
        conf.close();
        nginx_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        nginx_.start("nginx", {"-p", dir_.path(), "-c", dir_.filePath("nginx.conf")});
        if (!nginx_.waitForStarted(5000)) return;
        ready_ = waitUntil(
            [&] {
                QTcpSocket socket;
                socket.connectToHost(QHostAddress::LocalHost, port_);
                return socket.waitForConnected(50);
            },
            std::chrono::milliseconds{10000});
    }

    ~TlsProxy() {
        if (nginx_.state() == QProcess::NotRunning) return;
        nginx_.terminate();
        if (!nginx_.waitForFinished(5000)) nginx_.kill();
        nginx_.waitForFinished(5000);
    }

    bool ready() const { return ready_; }
    QByteArray base() const { return "https://127.0.0.1:" + QByteArray::number(port_) + "/"; }
    // The certificate to trust (SSL_CERT_FILE) for this run.
    QString certificate() const { return dir_.filePath("cert.pem"); }

    // One line a request that nginx answered: its connection and protocol.
    struct Logged {
        QByteArray connection;
        QByteArray protocol;
        QByteArray target;
    };
    std::vector<Logged> log() const {
        std::vector<Logged> lines;
        QFile file(dir_.filePath("access.log"));
        if (!file.open(QIODevice::ReadOnly)) return lines;
        for (const QByteArray& line : file.readAll().split('\n')) {
            const QList<QByteArray> parts = line.split(' ');
            if (parts.size() >= 3) lines.push_back({parts[0], parts[1], parts[2]});
        }
        return lines;
    }
    // Connections that carried the requests logged from `from` on.
    std::size_t connectionsSince(std::size_t from) const {
        const auto lines = log();
        std::set<QByteArray> seen;
        for (std::size_t i = from; i < lines.size(); ++i) seen.insert(lines[i].connection);
        return seen.size();
    }

private:
    bool makeCertificate() {
        QProcess openssl;
        openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
                                  "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout",
                                  dir_.filePath("key.pem"), "-out", certificate()});
        return openssl.waitForFinished(20000) && openssl.exitCode() == 0;
    }

    // The README's server block, on a free port and with the log and the
    // temporary files in this run's folder.
    QByteArray config(quint16 servicePort) const {
        QByteArray text = R"(daemon off;
master_process off;
pid @DIR@/nginx.pid;
error_log @DIR@/error.log warn;
events { worker_connections 1024; }
http {
  log_format counted '$connection $server_protocol $request_uri';
  access_log @DIR@/access.log counted;
  client_body_temp_path @DIR@/body;
  proxy_temp_path @DIR@/proxy;
  fastcgi_temp_path @DIR@/fastcgi;
  uwsgi_temp_path @DIR@/uwsgi;
  scgi_temp_path @DIR@/scgi;
  upstream vellane {
    server 127.0.0.1:@SERVICE@;
    keepalive 16;
  }
  server {
    listen 127.0.0.1:@PORT@ ssl http2;
    server_name 127.0.0.1;
    ssl_certificate     @DIR@/cert.pem;
    ssl_certificate_key @DIR@/key.pem;
    client_max_body_size 32m;
    location / {
      proxy_pass http://vellane;
      proxy_http_version 1.1;
      proxy_buffering off;
      proxy_read_timeout 24h;
      proxy_set_header Connection "";
    }
  }
}
)";
        return text.replace("@DIR@", dir_.path().toUtf8())
            .replace("@PORT@", QByteArray::number(port_))
            .replace("@SERVICE@", QByteArray::number(servicePort));
    }

    QTemporaryDir dir_;
    QProcess nginx_;
    quint16 port_ = 0;
    bool ready_ = false;
};

}  // namespace vellane::testing
