#pragma once

// The real vellane-service on a free loopback port with its data in a
// temporary folder, for as long as the object lives.

#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <optional>

#include <signal.h>
#include <sys/prctl.h>

#include "support/ScriptedHttpServer.h"

namespace vellane::testing {

class RealService {
public:
    // The built program, or none when this build has no service.
    static std::optional<QString> program() {
        qtApp();
        // Test programs live in <build>/tests, the service in <build>/bin.
        QStringList dirs{QCoreApplication::applicationDirPath() + "/.."};
        if (const QString dir = qEnvironmentVariable("VELLANE_BUILD_DIR"); !dir.isEmpty()) dirs.prepend(dir);
        for (const QString& dir : dirs) {
            const QString path = dir + "/bin/vellane-service";
            if (QFileInfo(path).isExecutable()) return QFileInfo(path).absoluteFilePath();
        }
        return std::nullopt;
    }

    // `extra` adds options of the service (a relay code, a mail server).
    explicit RealService(const QStringList& extra = {}) : extra_(extra) {
        qtApp();
        if (!program()) return;
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // A test that crashes takes its service with it: a service left
        // running would hold the test runner's output open for ever.
        process_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        // A free port may be taken by another test between the probe and the
        // service's listening: then another one is tried.
        for (int attempt = 0; attempt < 5 && !ready_; ++attempt) {
            QTcpServer probe;
            probe.listen(QHostAddress::LocalHost, 0);
            port_ = probe.serverPort();
            probe.close();
            start();
            if (!ready_) stop();
        }
    }

    ~RealService() { stop(); }

    // Ends the service as an operator would; its data stays.
    void stop() {
        ready_ = false;
        if (process_.state() == QProcess::NotRunning) return;
        process_.terminate();
        if (!process_.waitForFinished(5000)) process_.kill();
        process_.waitForFinished(5000);
    }

    // Starts it (again) on the same port over the same data; whether it listens.
    bool start() {
        const auto path = program();
        if (!path || process_.state() != QProcess::NotRunning) return ready_;
        process_.start(*path, QStringList{"--data", data_.path(), "--port", QString::number(port_), "--host",
                                          "127.0.0.1"} +
                                  extra_);
        if (!process_.waitForStarted(5000)) return false;
        ready_ = waitUntil(
                     [&] {
                         if (process_.state() == QProcess::NotRunning) return true;  // it could not listen
                         QTcpSocket socket;
                         socket.connectToHost(QHostAddress::LocalHost, port_);
                         return socket.waitForConnected(50);
                     },
                     std::chrono::milliseconds{10000}) &&
                 process_.state() != QProcess::NotRunning;
        return ready_;
    }

    bool ready() const { return ready_; }
    QString dataDir() const { return data_.path(); }
    quint16 port() const { return port_; }
    QByteArray base() const { return "http://127.0.0.1:" + QByteArray::number(port_) + "/"; }
    QByteArray apiBase() const { return base() + "api/"; }

private:
    QStringList extra_;
    QTemporaryDir data_;
    QProcess process_;
    quint16 port_ = 0;
    bool ready_ = false;
};

}  // namespace vellane::testing
