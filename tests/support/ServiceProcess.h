#pragma once

// The service program on a free loopback port over a data folder, ended with
// whatever runs it. It needs nothing but Qt, so that the tools that drive the
// application can run one as the tests do.

#include <QElapsedTimer>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <signal.h>
#include <sys/prctl.h>

namespace vellane::testing {

class ServiceProcess {
public:
    // `extra` adds options of the service (a relay code, a mail server).
    ServiceProcess(QString program, QString dataDir, QStringList extra = {})
        : program_(std::move(program)), dataDir_(std::move(dataDir)), extra_(std::move(extra)) {
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // A program that crashes takes its service with it: a service left
        // running would hold a test runner's output open for ever.
        process_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    }
    ~ServiceProcess() { stop(); }
    ServiceProcess(const ServiceProcess&) = delete;
    ServiceProcess& operator=(const ServiceProcess&) = delete;

    // A free port may be taken by another program between the probe and the
    // service's listening: then another one is tried.
    bool startOnFreePort() {
        for (int attempt = 0; attempt < 5 && !ready_; ++attempt) {
            QTcpServer probe;
            probe.listen(QHostAddress::LocalHost, 0);
            port_ = probe.serverPort();
            probe.close();
            start();
            if (!ready_) stop();
        }
        return ready_;
    }

    // Starts it (again) on the same port over the same data; whether it listens.
    bool start() {
        if (process_.state() != QProcess::NotRunning) return ready_;
        process_.start(program_, QStringList{"--data", dataDir_, "--port", QString::number(port_), "--host",
                                             "127.0.0.1"} +
                                     extra_);
        if (!process_.waitForStarted(5000)) return false;
        QElapsedTimer waited;
        waited.start();
        while (process_.state() != QProcess::NotRunning && waited.elapsed() < 10'000 && !ready_) {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, port_);
            ready_ = socket.waitForConnected(50);
            if (!ready_) QThread::msleep(20);
        }
        ready_ = ready_ && process_.state() != QProcess::NotRunning;
        return ready_;
    }

    // Ends the service as an operator would; its data stays.
    void stop() {
        ready_ = false;
        if (process_.state() == QProcess::NotRunning) return;
        resume();
        process_.terminate();
        if (!process_.waitForFinished(5000)) process_.kill();
        process_.waitForFinished(5000);
    }

    // Held still, the service answers nothing until it resumes, as a slow one.
    void pause() { signal(SIGSTOP); }
    void resume() { signal(SIGCONT); }

    bool ready() const { return ready_; }
    quint16 port() const { return port_; }
    QByteArray base() const { return "http://127.0.0.1:" + QByteArray::number(port_) + "/"; }

private:
    void signal(int which) {
        if (process_.state() == QProcess::Running) ::kill(static_cast<pid_t>(process_.processId()), which);
    }

    QString program_, dataDir_;
    QStringList extra_;
    QProcess process_;
    quint16 port_ = 0;
    bool ready_ = false;
};

}  // namespace vellane::testing
