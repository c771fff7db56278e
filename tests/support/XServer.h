#pragma once

// An X server of its own (Xvfb) for a test or a benchmark that needs a real
// window. Several runs may start one at the same moment, so each tries free
// display numbers until its server stays up.

#include <QtCore/QFileInfo>
#include <QtCore/QString>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <cstdlib>
#include <string>

namespace vellane::testing {

class XServer {
public:
    XServer() {
        std::srand(static_cast<unsigned>(getpid()));
        for (int attempt = 0; attempt < 30 && display_.empty(); ++attempt) {
            const int number = 100 + std::rand() % 800;
            const std::string name = ":" + std::to_string(number);
            if (QFileInfo::exists(QString("/tmp/.X%1-lock").arg(number))) continue;
            pid_ = fork();
            if (pid_ == 0) {
                prctl(PR_SET_PDEATHSIG, SIGKILL);  // a crashed test takes its X server along
                execlp("Xvfb", "Xvfb", name.c_str(), "-screen", "0", "1920x1080x24", "-nolisten", "tcp",
                       static_cast<char*>(nullptr));
                _exit(127);
            }
            if (waitForSocket(number))
                display_ = name;
            else
                stop();
        }
    }
    ~XServer() { stop(); }
    const std::string& display() const { return display_; }

private:
    // The server is ready once its socket exists; it gave up if it exited.
    bool waitForSocket(int number) {
        const QString socket = QString("/tmp/.X11-unix/X%1").arg(number);
        for (int i = 0; i < 200; ++i) {
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                return false;
            }
            if (QFileInfo::exists(socket)) return true;
            usleep(25'000);
        }
        return false;
    }
    void stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

    pid_t pid_ = -1;
    std::string display_;
};

}  // namespace vellane::testing
