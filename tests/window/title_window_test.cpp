// The program as it starts on a desktop: a real X display (Xvfb), the real
// window and the real service, as far as the title page.

#include "app/DesktopApp.h"
#include "core/StartupHome.h"
#include "support/XServer.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QSet>

#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

namespace {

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
    ASSERT_TRUE(spinUntil(
        [&] { return vellane::core::callHook(desktop.app().neighbours.currentPg) == "title page"; }, 90'000))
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
    vellane::testing::XServer x;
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
