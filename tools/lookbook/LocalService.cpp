#include "LocalService.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include <signal.h>
#include <sys/prctl.h>

LocalService::LocalService() {
    const QString program = QCoreApplication::applicationDirPath() + "/vellane-service";
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A tool that crashes takes its service with it.
    process_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    for (int attempt = 0; attempt < 5 && !ready_; ++attempt) {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        port_ = probe.serverPort();
        probe.close();
        process_.start(program,
                       {"--data", data_.path(), "--port", QString::number(port_), "--host", "127.0.0.1"});
        if (!process_.waitForStarted(5000)) return;
        QElapsedTimer waited;
        waited.start();
        while (process_.state() == QProcess::Running && waited.elapsed() < 10'000 && !ready_) {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, port_);
            ready_ = socket.waitForConnected(50);
            if (!ready_) QThread::msleep(20);
        }
        if (!ready_) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
}

LocalService::~LocalService() {
    if (process_.state() == QProcess::NotRunning) return;
    resume();
    process_.terminate();
    if (!process_.waitForFinished(5000)) process_.kill();
    process_.waitForFinished(5000);
}

QByteArray LocalService::base() const {
    return "http://127.0.0.1:" + QByteArray::number(port_) + "/";
}

void LocalService::pause() {
    if (process_.state() == QProcess::Running) ::kill(static_cast<pid_t>(process_.processId()), SIGSTOP);
}

void LocalService::resume() {
    if (process_.state() == QProcess::Running) ::kill(static_cast<pid_t>(process_.processId()), SIGCONT);
}
