/*
 * Exercises a real StageWindow on the wall clock: an unchanged stage must emit frame events
 * without repainting, and a callback supplied by the application must be able to refuse a close.
 * Both tests show the window and then spin a Qt event loop for a fixed time, since timers and
 * paint events are delivered only while a loop runs. Paints are compared with a count taken after
 * the window has settled, so the number of initial paints does not matter.
 */
#include <platform/stage/Stage.h>
#include <platform/stage/StageWindow.h>
#include <platform/stage/testing/Application.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>

#include <sys/resource.h>

#include <gtest/gtest.h>

namespace vellane::stage::test {
namespace {

// User plus system time of the whole process, so work on other threads counts as well.
double cpuSeconds() {
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    auto secs = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return secs(use.ru_utime) + secs(use.ru_stime);
}

void runFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// On the real clock and a real window: frames tick while nothing repaints,
// and the idle window costs next to nothing.
TEST(StageWindow, AStillWindowRepaintsNothingWhileFramesTick) {
    testing::ensureApplication();
    Stage stage;
    auto card = Clip::make("card");
    card->graphics().roundedRect({20, 20, 200, 120}, 12, Fill::solid(QColor(0xea, 0xd8, 0xad)));
    stage.root()->addChild(card);
    StageWindow window(stage);
    window.resize(400, 300);
    window.show();
    runFor(300);
    ASSERT_GE(window.framesPainted(), 1) << "the window painted when shown";
    EXPECT_EQ(stage.size(), QSize(400, 300));

    int frames = 0;
    stage.addEventListener(EventType::EnterFrame, Handler([&] { ++frames; }));
    // Baselines come after the first 300 ms, which keeps the cost of showing the window out of the
    // idle figures.
    const long long painted = window.framesPainted();
    const double cpuBefore = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    runFor(1500);
    const double cpu = cpuSeconds() - cpuBefore;
    const double seconds = static_cast<double>(wall.elapsed()) / 1000;
    RecordProperty("idle_cpu_percent", std::to_string(100 * cpu / seconds));
    EXPECT_EQ(window.framesPainted(), painted) << "nothing changed, nothing painted";
    // Loose bounds: a loaded machine may delay a wake-up, never add frames.
    EXPECT_GE(frames / seconds, 45) << "frame events keep their pace";
    EXPECT_LE(frames / seconds, 62);
    // Over the 1.5 s run this allows about 30 ms of processor time.
    EXPECT_LT(cpu / seconds, 0.02) << "an idle window takes under 2 % of a core";

    card->setX(40);
    runFor(300);
    EXPECT_EQ(window.framesPainted(), painted + 1) << "a change paints once";
}

}  // namespace
}  // namespace vellane::stage::test

namespace vellane::stage::test {
namespace {

TEST(StageWindow, TheApplicationDecidesWhetherAClosedWindowCloses) {
    testing::ensureApplication();
    Stage stage;
    StageWindow window(stage);
    window.resize(200, 200);
    window.show();
    runFor(50);
    int asked = 0;
    bool allow = false;
    // The callback captures allow by reference, so changing it below alters the next answer
    // without registering again.
    window.setCloseRequest([&] {
        ++asked;
        return allow;
    });
    window.close();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(window.isVisible()) << "refused: the window stays";
    allow = true;
    window.close();
    EXPECT_FALSE(window.isVisible());
}

}  // namespace
}  // namespace vellane::stage::test
