/*
 * Checks how FogOverlay draws, fades and clears its circles, using a clock that moves only when a
 * test advances it. The tests activate the overlay, change circles or deactivate it, then step
 * time past or short of a fade and count what is left.
 */
#include <gtest/gtest.h>

#include "games/FogOverlay.h"

namespace vellane::games {
namespace {

using namespace std::chrono_literals;

struct Overlay : ::testing::Test {
    // Declared before the overlay, which keeps a pointer to it.
    io::ManualScheduler clock;
    FogOverlay overlay{&clock};
    VisionPoints points;

    long circlesAt(MapPoint p) const {
        const auto& c = overlay.circles();
        return std::count_if(c.begin(), c.end(), [&](const FogCircle& f) { return f.at == p; });
    }
};

TEST_F(Overlay, ActivationDrawsEveryPointAndTheCentreTwice) {
    points[{500, 0}] = 100;
    points[{50, 50}] = 200;
    overlay.activate(points, {.radius = 6, .role = Role::Cartographer, .mapZoom = 2});
    EXPECT_TRUE(overlay.shown());
    EXPECT_DOUBLE_EQ(overlay.backgroundAlpha(), 0.55);
    EXPECT_DOUBLE_EQ(overlay.holderScale(), 0.5);
    // Two points plus two circles at the centre make four. The diameters fit 2 x radius x 100 plus
    // the point's value: 1200 + 100 and 1200 + 200.
    EXPECT_EQ(circlesAt(MapPoint{0, 0}), 2);
    ASSERT_EQ(overlay.circles().size(), 4u);
    for (const FogCircle& c : overlay.circles())
        EXPECT_DOUBLE_EQ(c.diameter, (c.at == MapPoint{50, 50} ? 1400 : 1300));

    overlay.removeCircle({0, 0}, points, false);
    EXPECT_EQ(circlesAt(MapPoint{0, 0}), 1) << "only one of them goes";
}

TEST_F(Overlay, WithoutTheOptionNothingIsDrawn) {
    points[{500, 0}] = 100;
    overlay.activate(points, {.realistic = false});
    EXPECT_FALSE(overlay.shown());
    overlay.makeCircle({500, 0}, points, true);
    EXPECT_TRUE(overlay.circles().empty());
}

TEST_F(Overlay, QuickMovesLeaveNoLastingHole) {
    overlay.activate(points, {.radius = 2});
    // A token steps away and back before the first fade ends: both old
    // circles fade out, each at its own end, and the new one stays.
    points[{100, 0}] = 100;
    overlay.makeCircle({100, 0}, points, true);
    // The first fade starts at 0 ms and the second at 300 ms. At 700 ms the first has ended and
    // the second, 400 ms old, has not; at 1100 ms only the new circle is left. This holds for a
    // fade longer than 400 ms and at most 700 ms.
    overlay.removeCircle({100, 0}, points, true);
    points[{100, 0}] = 100;
    overlay.makeCircle({100, 0}, points, true);
    clock.advance(300ms);
    overlay.removeCircle({100, 0}, points, true);
    points[{100, 0}] = 100;
    overlay.makeCircle({100, 0}, points, true);
    clock.advance(400ms);
    EXPECT_EQ(circlesAt(MapPoint{100, 0}), 2) << "the first fade took only its own";
    clock.advance(400ms);
    EXPECT_EQ(circlesAt(MapPoint{100, 0}), 1);
    EXPECT_EQ(circlesAt(MapPoint{0, 0}), 2);
}

TEST_F(Overlay, ComingBackBeforeTheDelayedClearKeepsTheFog) {
    overlay.activate(points, {.radius = 2});
    overlay.deactivate(false, false);
    clock.advance(100ms);
    overlay.activate(points, {.radius = 2});
    // Well past the delay of the first clear, since 300 ms is enough for the second one below. Two
    // circles means the centre was not drawn on top of the old pair.
    clock.advance(500ms);
    EXPECT_TRUE(overlay.shown());
    EXPECT_EQ(overlay.circles().size(), 2u);

    overlay.deactivate(false, false);
    clock.advance(300ms);
    EXPECT_FALSE(overlay.shown());
    EXPECT_TRUE(overlay.circles().empty());
}

TEST_F(Overlay, AZoomKeepsTheCoverUntilTheMapIsPlaced) {
    overlay.activate(points, {.radius = 2, .mapZoom = 4, .zooming = true});
    EXPECT_TRUE(overlay.covered());
    // Placing the map is what starts the cover's fade; time alone is not tried before it.
    overlay.follow({10, 20});
    EXPECT_TRUE(overlay.coverFading());
    clock.advance(FogOverlay::kCoverFade);
    EXPECT_FALSE(overlay.covered());
    EXPECT_EQ(overlay.holderPosition(), QPointF(10, 20));
}

}  // namespace
}  // namespace vellane::games
