// The window of square records: its size, the build's positions, when
// streaming moves it, the pans it stands for, and the glide after a flick.

#include "maps/view/Glide.h"
#include "maps/view/MapWindow.h"

#include <gtest/gtest.h>

#include <set>

using namespace vellane::maps;

namespace {

const AppArea kDesigned{.left = 0, .top = 0, .width = 600, .height = 1000};

struct Key {
    int x, y;
    bool operator<(const Key& o) const { return std::tie(x, y) < std::tie(o.x, o.y); }
};

}  // namespace

TEST(MapWindow, SizeIsAnOddNumberOfSquaresTimesTheZoom) {
    struct Case {
        AppArea area;
        int zoom;
        int width, height;
    };
    for (const Case& c : {Case{kDesigned, 1, 900, 1300}, Case{kDesigned, 2, 1800, 2600},
                          Case{kDesigned, 4, 3600, 5200}, Case{{0, 0, 700, 1000}, 1, 1100, 1300}}) {
        const WindowSize s = windowSize(c.area, c.zoom);
        EXPECT_EQ(s.width, c.width) << c.area.width << " at zoom " << c.zoom;
        EXPECT_EQ(s.height, c.height);
    }
}

TEST(MapWindow, BuildVisitsEveryLatticePointOnceStartingAtASquareCentre) {
    const auto positions = buildPositions(windowSize(kDesigned, 1), {});
    EXPECT_EQ(positions.size(), 467u);  // 468 visits, the corrected first one lands twice
    EXPECT_EQ(positions.front(), (MapPoint{-400, -600}));
    std::set<Key> seen;
    int parchments = 0;
    for (MapPoint p : positions) {
        EXPECT_TRUE(seen.insert({p.x, p.y}).second) << p.x << ":" << p.y;
        if (p.x % 100 == 0 && p.y % 100 == 0) ++parchments;
    }
    EXPECT_EQ(parchments, 117);
    EXPECT_FALSE(seen.count({-450, -650}));

    // Around a pan; the extent of the parchment squares.
    const WindowSize s = windowSize(kDesigned, 1);
    EXPECT_EQ(buildPositions(s, {100, -300}).front(), (MapPoint{-300, -900}));
    EXPECT_EQ(builtBounds(s, {100, -300}), (WindowBounds{-300, 500, -900, 300}));
    EXPECT_EQ(builtBounds(windowSize(kDesigned, 2), {}), (WindowBounds{-900, 800, -1300, 1200}));
    EXPECT_EQ(builtBounds(windowSize({0, 0, 700, 1000}, 1), {}).minX, -500);
}

TEST(MapWindow, StreamingStepsOnceTheViewStraysMoreThanTheMargin) {
    const WindowSize s = windowSize(kDesigned, 1);
    const WindowBounds b = builtBounds(s, {});
    const QPointF built = contentPosition(kDesigned, {}, 1);
    struct Case {
        QPointF moved;
        int x, y;
    };
    for (const Case& c : {Case{{-25, 0}, 0, 0}, Case{{-26, 0}, 1, 0}, Case{{26, 0}, -1, 0},
                          Case{{0, -26}, 0, 1}, Case{{0, 26}, 0, -1}, Case{{-30, 30}, 1, -1}}) {
        const StreamStep step = streamStep(kDesigned, built + c.moved, 1, s, b);
        EXPECT_EQ(step.x, c.x) << c.moved.x() << "," << c.moved.y();
        EXPECT_EQ(step.y, c.y) << c.moved.x() << "," << c.moved.y();
    }
    // Off-centre areas (a bar on the left) count from their own edge.
    const AppArea shifted{.left = 80, .top = 40, .width = 600, .height = 1000};
    EXPECT_FALSE(streamStep(shifted, contentPosition(shifted, {}, 1), 1, s, b).any());
}

TEST(MapWindow, PansAreTheViewCentreOnASquare) {
    struct Case {
        WindowBounds bounds;
        int zoom;
        MapPoint pan;
    };
    for (const Case& c :
         {Case{{-400, 400, -600, 600}, 1, {0, 0}}, Case{{-250, 550, -450, 750}, 1, {100, 100}},
          Case{{-450, 350, -650, 550}, 1, {-100, -100}},
          // At zoom 2 the window lies 50 before the view centre.
          Case{{-900, 800, -1300, 1200}, 2, {0, 0}}, Case{{-1800, 1700, -2600, 2500}, 4, {0, 0}}}) {
        EXPECT_EQ(pansOf(c.bounds, c.zoom), c.pan) << c.bounds.minX << ".." << c.bounds.maxX;
    }
    // A rebuild at the stored pans shows the same window: no drift.
    for (int zoom : {1, 2, 4}) {
        const WindowSize s = windowSize(kDesigned, zoom);
        EXPECT_EQ(pansOf(builtBounds(s, {300, -700}), zoom), (MapPoint{300, -700})) << zoom;
    }
}

TEST(MapGlide, TakesTheSpeedOfTheFlicksDirectionAndStartsBeyondItsDistance) {
    EXPECT_FALSE(glideFrom({}, {0, 0}, {0, 0}));

    // A leftward and upward flick.
    const auto left = glideFrom({{-8, -2}, {-10, -3}, {-12, -4}}, {300, 300}, {170, 260});
    ASSERT_TRUE(left);
    EXPECT_DOUBLE_EQ(left->speed.x(), -10);
    EXPECT_DOUBLE_EQ(left->speed.y(), -3);
    EXPECT_TRUE(left->starts);

    // A delta against the direction moves the press point and adds nothing.
    const auto back = glideFrom({{-5, 0}, {6, 0}, {6, 0}}, {0, 0}, {96, 0});
    ASSERT_TRUE(back);
    EXPECT_DOUBLE_EQ(back->speed.x(), 4);
    EXPECT_TRUE(back->starts);  // 96 from the press, moved back to -5

    const auto shortDrag = glideFrom({{3, 0}}, {0, 0}, {100, 0});
    EXPECT_FALSE(shortDrag->starts);
    EXPECT_TRUE(glideEnded({0.025, -0.025}));
    EXPECT_FALSE(glideEnded({0.03, 0}));
}
