/*
 * Moves the bottom bar by its handle, and strips inside the bar sideways, with simulated pointer
 * events spread over clock time. Helpers press, move in steps and let go; the tests then read
 * positions straight after the release and again once any slide, spring or glide has had time to
 * end. Blockers go up during a drag, so nearly every case closes by checking that their depth is
 * back at 0: one left up would go on catching presses.
 */
#include "shell/ShellFixture.h"

namespace shelltest {
namespace {

class BottomBarMotion : public ShellFixture {
protected:
    shell::BottomBarMotion& motion() { return shell.bottomBarMotion(); }
    double barY() { return world.layers.bottomBar->y(); }
    // Presses the handle, moves the pointer down by `by`, lets go.
    void dragHandle(double by) {
        auto grab = shell.bottomBar().clip()->child("grab");
        // The start point is taken in stage coordinates before anything moves, so every step is
        // measured from a fixed place although the handle travels along.
        const QPointF from = grab->localToGlobal(grab->localBounds().center());
        world.stage.pointerMove(from);
        world.stage.pointerDown(from);
        for (int i = 1; i <= 10; ++i) {
            world.stage.pointerMove(from + QPointF(0, by * i / 10));
            world.driver.advance(5);
        }
        world.stage.pointerUp(from + QPointF(0, by));
        world.driver.advance(1);
    }

    // A strip of the given width in the bar, pressed at its left part.
    stage::ClipPtr makeStrip(double width) {
        auto strip = stage::ClipLibrary::make("HitArea");
        strip->setWidth(width);
        strip->setHeight(80);
        strip->setPosition(0, -110);
        shell.bottomBar().clip()->addChild(strip);
        // This matches the x at which the strip was placed and is the place it springs back to
        // when pulled too far.
        motion().bbInitialX = 0;
        // The handler holds the strip weakly, so that the listener does not keep it alive.
        stage::Handler down([this, weak = std::weak_ptr<stage::Clip>(strip)] {
            if (auto s = weak.lock()) motion().downBB(s);
        });
        registry.addEL(strip, stage::EventType::MouseDown, down, "downBB");
        return strip;
    }
    // Presses at `at` (stage), moves by `by` in steps of 5 ms, lets go.
    void dragAt(QPointF at, QPointF by, int steps = 10, bool release = true) {
        world.stage.pointerMove(at);
        world.stage.pointerDown(at);
        for (int i = 1; i <= steps; ++i) {
            world.stage.pointerMove(at + by * (double(i) / steps));
            world.driver.advance(5);
        }
        // Without the release the pointer stays down, so a test can look at the drag in progress.
        // It must then send pointerUp itself.
        if (release) {
            world.stage.pointerUp(at + by);
            world.driver.advance(1);
        }
    }
    // The strip reaches from 110 to 110 - 80 = 30 units above the bar's origin, so 70 above is its
    // middle. The bar's y is read on each call.
    QPointF onStrip() { return QPointF(300, world.layers.bottomBar->y() - 70); }
};

TEST_F(BottomBarMotion, TheHandleOpensAboveTheMidpointAndClosesAtOrBelowIt) {
    const double open = motion().bbOpenPos();
    ASSERT_DOUBLE_EQ(barY(), open);
    // The bar travels 95 units, so the midpoint lies at 47.5. A drag of 47 opens it again, while
    // 48 and exactly 47.5 close it.
    for (auto [by, opens] : {std::pair{47.0, true}, {48.0, false}, {47.5, false}}) {
        SCOPED_TRACE(by);
        // Each round starts from the open position, since the one before may have left the bar
        // closed.
        world.layers.bottomBar->setY(open);
        dragHandle(by);
        EXPECT_DOUBLE_EQ(barY(), open + by);
        settle(1000);
        EXPECT_DOUBLE_EQ(barY(), opens ? open : open + 95);
        EXPECT_EQ(shell.blockers().depth(), 0);
    }
}

TEST_F(BottomBarMotion, APressOnTheHandleWhileTheBarSlidesStartsNothing) {
    motion().bottomBarClose();
    // Stops part way through the slide; the two asserts below make sure that the bar is really
    // between its ends when the handle is pressed.
    settle(100);
    const double sliding = barY();
    ASSERT_GT(sliding, motion().bbOpenPos());
    ASSERT_LT(sliding, motion().bbClosePos());
    auto grab = shell.bottomBar().clip()->child("grab");
    world.stage.pointerDown(grab->localToGlobal(grab->localBounds().center()));
    EXPECT_EQ(shell.blockers().depth(), 0);
    EXPECT_FALSE(motion().draggingBBar());
    settle(1000);
    // The slide finishes as if nobody had pressed.
    EXPECT_DOUBLE_EQ(barY(), motion().bbClosePos());
}

// The pointer leaves the window holding a bar's handle, so that no release
// comes, and presses the handle again: one release must lower every blocker.
TEST_F(BottomBarMotion, APressDuringADragWhoseReleaseWasLostLeavesNoBlockerUp) {
    shell.rightBar().setGrab(true);
    const std::pair<const char*, stage::ClipPtr> handles[] = {
        {"bottom bar", shell.bottomBar().clip()->child("grab")},
        {"right bar", world.layers.rightBar->child("bar")->child("grab")}};
    for (const auto& [bar, grab] : handles) {
        SCOPED_TRACE(bar);
        const QPointF at = grab->localToGlobal(grab->localBounds().center());
        world.stage.pointerMove(at);
        world.stage.pointerDown(at);
        world.driver.advance(50);
        world.stage.pointerLeave();
        world.stage.pointerMove(at);
        world.stage.pointerDown(at);
        world.driver.advance(50);
        world.stage.pointerUp(at);
        world.driver.advance(1000);
        EXPECT_EQ(shell.blockers().depth(), 0);
    }
}

TEST_F(BottomBarMotion, ANarrowStripDoesNotMove) {
    // A strip narrower than the area has nothing hidden to bring into view, so even a pull of 200
    // units leaves it in place.
    auto strip = makeStrip(layout.appWidth - 15);
    dragAt(onStrip(), QPointF(-200, 0));
    EXPECT_DOUBLE_EQ(strip->x(), 0);
}

TEST_F(BottomBarMotion, FiveUnitsAreAPressAndSixADrag) {
    auto strip = makeStrip(2000);
    dragAt(onStrip(), QPointF(-5, 0));
    EXPECT_DOUBLE_EQ(strip->x(), 0);
    EXPECT_EQ(shell.blockers().depth(), 0);
    // One step of 6 units, with the pointer kept down, so that the dragging flag can be read
    // before the release.
    dragAt(onStrip(), QPointF(-6, 0), 1, false);
    world.driver.advance(5);
    EXPECT_TRUE(motion().draggingBB());
    world.stage.pointerUp(onStrip());
    settle(500);
    EXPECT_EQ(shell.blockers().depth(), 0);
}

TEST_F(BottomBarMotion, PulledPastItsLeftEndTheStripStopsAt25AndSpringsBack) {
    auto strip = makeStrip(2000);
    dragAt(onStrip(), QPointF(80, 0), 10, false);
    // The pull is 80 units, but the strip gives way by no more than 25 beyond its end.
    EXPECT_DOUBLE_EQ(strip->x(), 25);
    EXPECT_EQ(shell.blockers().depth(), 1);
    world.stage.pointerUp(onStrip() + QPointF(80, 0));
    settle(300);
    EXPECT_DOUBLE_EQ(strip->x(), 0);
    EXPECT_EQ(shell.blockers().depth(), 0);
}

TEST_F(BottomBarMotion, AShortTravelStartsNoGlideAndAFlickDoes) {
    auto strip = makeStrip(3000);
    // Two quick steps cover 45 units in 10 ms: fast, but too short a way for a glide. The flick
    // below covers 300 in 30 ms.
    dragAt(onStrip(), QPointF(-45, 0), 2);
    const double after = strip->x();
    settle(500);
    EXPECT_DOUBLE_EQ(strip->x(), after);
    dragAt(onStrip(), QPointF(-300, 0), 6);
    const double letGo = strip->x();
    settle(1000);
    EXPECT_LT(strip->x(), letGo - 20);
    // The glide may not run beyond the strip's right end, whatever speed it started with.
    EXPECT_GE(strip->x(), motion().bbMinX());
    EXPECT_EQ(shell.blockers().depth(), 0);
}

TEST_F(BottomBarMotion, PullingAnItemUpOutOfTheStripLeavesTheStrip) {
    auto strip = makeStrip(2000);
    const QPointF at = onStrip();
    dragAt(at, QPointF(-60, 0), 6, false);
    const double x = strip->x();
    world.stage.pointerMove(QPointF(at.x() - 60, layout.bottomAlign() - 300));  // straight up
    world.driver.advance(20);
    // The pointer is now far above the strip and moves another 340 units to the left. The strip
    // must not follow, because the drag ended for it when the pointer left upwards.
    world.stage.pointerMove(QPointF(at.x() - 400, layout.bottomAlign() - 300));
    world.driver.advance(20);
    world.stage.pointerUp(QPointF(at.x() - 400, layout.bottomAlign() - 300));
    settle(1000);
    EXPECT_DOUBLE_EQ(strip->x(), x);
    EXPECT_EQ(shell.blockers().depth(), 0);
}

}  // namespace
}  // namespace shelltest
