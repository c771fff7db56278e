/*
 * Drives the switch between full screen and a window, and the resizing of that window, with a fake
 * window and a virtual clock. Key presses and clicks go through the stage to the listeners in the
 * registry, while the hooks only count their calls or answer from the fixture's fields. Slides end
 * only when a test advances the clock, so state that changes at once is checked before settling
 * and the title bar's position after it.
 */
#include "FakeWindow.h"

#include "core/events/ListenerRegistry.h"
#include "core/window/WindowModes.h"
#include "platform/stage/ClipLibrary.h"
#include "platform/stage/Clock.h"
#include "platform/stage/Stage.h"
#include "platform/stage/testing/Application.h"

#include <gtest/gtest.h>

using vellane::core::WindowModes;
namespace stage = vellane::stage;

namespace {

// Members are destroyed in reverse order, so modes goes before the registry, window and stage it
// was given, and the scoped clock is in place for as long as the stage exists.
class Modes : public ::testing::Test {
protected:
    void SetUp() override {
        stage::testing::ensureApplication();
        app = stage::ClipLibrary::make("AppStage");
        st.root()->addChild(app);
        chrome = app->child("chrome");
        frame = app->child("frame");
        modes = std::make_unique<WindowModes>(
            registry, st, window, chrome, frame,
            WindowModes::Hooks{
                .resizeApp = [this] { ++passes; },
                .topAlign = [] { return 0.0; },
                .mapPageShown = [this] { return page == "map actual" || page == "game actual"; },
                .leadIconsToRooms = [this] { ++iconsLed; },
                .forgetOpenMapAndGame = [this] { ++forgotten; },
                .askToClose = [this] { ++asked; },
            });
        // Esc is bound here by the test, so each press travels through the stage's key event and
        // the registry instead of calling pressEsc directly.
        registry.addEL(st, stage::EventType::KeyUp, {modes.get(), &WindowModes::pressEsc}, "pressEsc");
    }
    void esc() { st.keyUp(27, 27); }
    // One second of virtual time, enough for the title bar's slide to end.
    void settle() { clock.advance(1000); }
    // A press on the frame piece, at a window pixel.
    void pressFrameAt(QPointF windowPixel) {
        // The event below is made without a position, so the pointer has to be moved first for the
        // handler to find the pressed spot.
        st.pointerMove(windowPixel);
        auto e = stage::Event(stage::EventType::MouseDown);
        modes->onResizeCommand(e);
    }

    stage::VirtualClock clock;
    stage::ScopedClock scoped{clock};
    stage::Stage st{{1440, 810}};
    FakeWindow window;
    vellane::core::ListenerRegistry registry;
    stage::ClipPtr app, chrome, frame;
    std::unique_ptr<WindowModes> modes;
    QString page = "title";
    int passes = 0, iconsLed = 0, forgotten = 0, asked = 0;
};

}  // namespace

TEST_F(Modes, EscOpensAWindowOfThreeQuartersOfTheScreenWithTheTitleBar) {
    esc();
    EXPECT_TRUE(modes->windowModeActive);
    // Three quarters of the 1920 by 1080 screen: 1920 × 0.75 = 1440 and 1080 × 0.75 = 810.
    EXPECT_EQ(window.size(), QSize(1440, 810));
    EXPECT_FALSE(window.isFullScreen());
    EXPECT_TRUE(modes->measure.testingForcedRatio);
    EXPECT_EQ(modes->measure.size, QSizeF(1440, 810));
    EXPECT_GE(passes, 1);
    EXPECT_EQ(iconsLed, 1);
    EXPECT_EQ(forgotten, 1);
    settle();
    EXPECT_TRUE(chrome->visible());
    EXPECT_DOUBLE_EQ(chrome->y(), 0) << "slid down to the area's top";
    EXPECT_TRUE(frame->mouseEnabled());
}

TEST_F(Modes, EscDoesNothingOnTheMapOrGameOrWhenWindowedAlready) {
    for (const char* p : {"map actual", "game actual"}) {
        page = p;
        esc();
        EXPECT_FALSE(modes->windowModeActive) << p;
    }
    page = "title";
    esc();
    const QSize size = window.size();
    // Taken after the first Esc has opened the window, so neither another key nor a second Esc may
    // add a layout pass.
    const int before = passes;
    st.keyUp(65, 65);
    esc();
    EXPECT_EQ(passes, before);
    EXPECT_EQ(window.size(), size);
}

TEST_F(Modes, MaximiseReturnsToFullScreenFollowingTheScreenFromThenOn) {
    esc();
    settle();
    st.click(chrome->child("maximizeChrome")->find("hit"));
    EXPECT_FALSE(modes->windowModeActive);
    EXPECT_TRUE(window.isFullScreen());
    EXPECT_EQ(window.size(), QSize(1920, 1080));
    EXPECT_FALSE(modes->measure.testingForcedRatio) << "the layout now follows the screen";
    settle();
    EXPECT_FALSE(chrome->visible());
    EXPECT_FALSE(frame->mouseEnabled()) << "the frame is decoration again";
}

TEST_F(Modes, EachListenerIsRegisteredOnceHoweverOftenTheModeIsEntered) {
    esc();
    const auto chromeEntries = registry.entryCount(chrome->child("closeChrome")->path());
    modes->makeFullScreen();
    // Leaving window mode removes the button's entries. Without that, entering again would stack a
    // second set, and one click would ask twice.
    EXPECT_EQ(registry.entryCount(chrome->child("closeChrome")->path()), 0u);
    esc();
    EXPECT_EQ(registry.entryCount(chrome->child("closeChrome")->path()), chromeEntries);
    settle();
    st.click(chrome->child("closeChrome")->find("hit"));
    // The mode has been entered twice by now, so a single question also shows that no old listener
    // survived.
    EXPECT_EQ(asked, 1) << "the close button asks, once";
    st.click(chrome->child("minimizeChrome")->find("hit"));
    EXPECT_TRUE(window.minimised);
    EXPECT_TRUE(modes->windowModeActive);
}

TEST_F(Modes, TheFramePressResizesFromTheNearestEdgeInWindowPixels) {
    esc();
    const struct {
        QPointF at;
        std::optional<Qt::Edges> edges;
    } cases[] = {
        {{10, 10}, Qt::TopEdge | Qt::LeftEdge},
        {{1430, 800}, Qt::BottomEdge | Qt::RightEdge},
        {{720, 5}, Qt::Edges(Qt::TopEdge)},
        {{720, 805}, Qt::Edges(Qt::BottomEdge)},
        // Far right in pixels, though left of the design area's 600 units.
        {{1100, 400}, Qt::Edges(Qt::RightEdge)},
        {{720, 405}, std::nullopt},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so the edges of the case before cannot pass for this one, above
        // all where no edge is expected.
        window.resizeFrom.reset();
        pressFrameAt(c.at);
        // The point (1100, 400) is 340 pixels from the right side of a 1440 wide window and still
        // pulls that edge. The exact centre, (720, 405), names no edge.
        EXPECT_EQ(window.resizeFrom, c.edges) << c.at.x() << "," << c.at.y();
        // Holds for the centre too: the press starts the resizing state even when no edge was
        // handed to the window.
        EXPECT_TRUE(modes->resizing());
        st.pointerUp(c.at);
        EXPECT_FALSE(modes->resizing());
    }
}

TEST_F(Modes, ResizingNotificationsRelayOutOnlyDuringAnEdgeResize) {
    esc();
    int before = passes;
    window.setSize({1000, 700});
    EXPECT_EQ(passes, before) << "a resize of the system's own does not relay out here";
    pressFrameAt({10, 10});
    window.setSize({1100, 700});
    window.setSize({1200, 700});
    // One pass for each change of size and none for the press itself.
    EXPECT_EQ(passes, before + 2);
    st.pointerUp({10, 10});
    EXPECT_EQ(passes, before + 3) << "and once more at the release";
    // The window is 1200 by 700 by now, but the measure still has the size from entering the mode.
    EXPECT_EQ(modes->measure.size, QSizeF(1440, 810)) << "the layout keeps its shape";
}
