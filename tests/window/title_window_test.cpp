// The program as it starts on a desktop: a real X display (Xvfb), the real
// window and the real service, as far as the title page.

#include "core/DesktopApp.h"
#include "core/StartupHome.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QSet>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

namespace {

// An X server of its own. Several test runs may start one at the same
// moment, so each tries free display numbers until its server stays up.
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

class TitleWindow : public StartupHome {};

bool spinUntil(const std::function<bool()>& done, int ms) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

TEST_F(TitleWindow, TheProgramReachesTheTitlePageInARealWindow) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    vellane::DesktopApp desktop;
    desktop.show();
    ASSERT_TRUE(spinUntil([&] { return desktop.app().neighbours.currentPg() == "title page"; }, 90'000))
        << "the intro never handed over to the title page";
    spinUntil([] { return false; }, 1500);  // the page fades in

    ASSERT_TRUE(desktop.window().isExposed());
    const QImage shot = desktop.window().screen()->grabWindow(desktop.window().winId()).toImage();
    ASSERT_FALSE(shot.isNull());
    const QString out = qEnvironmentVariable("VELLANE_BUILD_DIR", QDir::tempPath()) + "/test-output";
    QDir().mkpath(out);
    shot.save(out + "/title-window.png");
    // The X server shows the page itself, not an empty window.
    QSet<QRgb> colours;
    for (int y = 0; y < shot.height(); y += 7)
        for (int x = 0; x < shot.width(); x += 7) colours.insert(shot.pixel(x, y));
    EXPECT_GT(colours.size(), 200) << "the window shows " << colours.size() << " colours";
}

}  // namespace

int main(int argc, char** argv) {
    XServer x;
    if (x.display().empty()) {
        std::fprintf(stderr, "Xvfb could not start: these tests need it\n");
        return 1;
    }
    qputenv("DISPLAY", QByteArray::fromStdString(x.display()));
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication::setApplicationName("Vellane");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
