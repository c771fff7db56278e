// The rulers: which squares they number and how, the recycling of their
// segments as the map moves, and the gears.

#include "MapFixture.h"

#include "maps/rulers/MapRulers.h"
#include "platform/stage/ClipLibrary.h"

using namespace mapstest;
using maps::MapRulers;

namespace {

std::vector<int> markersOf(const stage::Clip& segments, double zoom, bool vertical = false) {
    std::vector<int> out;
    for (const auto& s : segments.children())
        out.push_back(static_cast<int>(std::lround((vertical ? s->y() : s->x()) * zoom / 100)));
    return out;
}

}  // namespace

TEST(MapRulerLabels, EveryZoomthSquareIsNumberedAndReadsTheRightWay) {
    EXPECT_EQ(maps::rulerMarkers(-400, 900, 1), (std::vector<int>{-4, -3, -2, -1, 0, 1, 2, 3, 4}));
    EXPECT_EQ(maps::rulerMarkers(-900, 1800, 2), (std::vector<int>{-8, -6, -4, -2, 0, 2, 4, 6, 8}));
    EXPECT_EQ(maps::rulerMarkers(-1800, 3600, 4), (std::vector<int>{-16, -12, -8, -4, 0, 4, 8, 12, 16}));

    using G = std::vector<std::string>;
    EXPECT_EQ(maps::horizontalGlyphs(0), (G{"Triangle"}));
    EXPECT_EQ(maps::horizontalGlyphs(-12), (G{"Minus", "1", "2"}));
    // Vertical labels count upwards and read from the bottom up.
    EXPECT_EQ(maps::verticalGlyphs(12), (G{"2", "1", "Minus"}));
    EXPECT_EQ(maps::verticalGlyphs(3), (G{"3", "Minus"}));
    EXPECT_EQ(maps::verticalGlyphs(-3), (G{"3"}));
    EXPECT_EQ(maps::gearFrameAfter(18, 1), 1);
    EXPECT_EQ(maps::gearFrameAfter(1, -1), 18);
}

struct RulersTest : MapFixture {
    stage::ClipPtr h = stage::ClipLibrary::make("HRuler");
    stage::ClipPtr v = stage::ClipLibrary::make("VRuler");
    stage::ClipPtr gears = stage::ClipLibrary::make("Gears");
    MapRulers rulers{h, v, gears};
};

TEST_F(RulersTest, SegmentsMoveFromTheTrailingEndToTheLeadingEnd) {
    rulers.rebuild(900, 1300, {300, 500}, 1, {-400, -600});
    ASSERT_EQ(rulers.hSegments()->numChildren(), 9);
    EXPECT_EQ(rulers.vSegments()->numChildren(), 13);
    EXPECT_EQ(h->child("hRuler")->numChildren(), 1);

    // 250 units to the right: two segments come round, one zoom step below the first.
    rulers.setReference();
    rulers.follow({550, 500});
    EXPECT_EQ(markersOf(*rulers.hSegments(), 1), (std::vector<int>{-6, -5, -4, -3, -2, -1, 0, 1, 2}));
    rulers.follow({150, 300});
    EXPECT_EQ(markersOf(*rulers.hSegments(), 1).front(), -3);
    EXPECT_EQ(markersOf(*rulers.vSegments(), 1, true).back(), 8);

    // A slide never leaves two containers in a strip; at zoom 4 multiples of 4.
    rulers.rebuild(3600, 5200, {300, 500}, 4, {-1800, -2600});
    EXPECT_EQ(h->child("hRuler")->numChildren(), 1);
    EXPECT_EQ(markersOf(*rulers.hSegments(), 4).front(), -16);
    EXPECT_DOUBLE_EQ(rulers.hSegments()->childAt(1)->x() - rulers.hSegments()->childAt(0)->x(), 100);
}

TEST_F(RulersTest, TheOriginShowsATriangleInsideItsLabelAndFiguresStandBeside) {
    rulers.rebuild(900, 1300, {300, 500}, 1, {-400, -600});
    const auto label = [](const stage::Clip& segments, int index) {
        auto segment = std::dynamic_pointer_cast<stage::Clip>(segments.childAt(index));
        return std::dynamic_pointer_cast<stage::Clip>(segment->child("label"));
    };
    // Horizontal: segment 4 is the origin, segment 5 the square at x 100.
    auto origin = label(*rulers.hSegments(), 4);
    auto one = label(*rulers.hSegments(), 5);
    EXPECT_EQ(origin->y(), 0);
    EXPECT_EQ(origin->childAt(0)->y(), -9);
    EXPECT_EQ(one->y(), 6);
    EXPECT_EQ(one->childAt(0)->y(), 0);
    // Vertical: segment 6 is the origin, segment 7 the square at y 100.
    origin = label(*rulers.vSegments(), 6);
    one = label(*rulers.vSegments(), 7);
    EXPECT_EQ(origin->x(), 0);
    EXPECT_EQ(origin->childAt(0)->x(), -9);
    EXPECT_EQ(one->x(), 5);
    EXPECT_EQ(one->childAt(0)->x(), 0);
}

TEST_F(RulersTest, GearsTurnOneFrameAStepOfEightUnitsTimesTheZoom) {
    rulers.rebuild(900, 1300, {300, 500}, 1, {-400, -600});
    auto hGear = gears->child("hGear");
    auto vGear = gears->child("vGear");
    rulers.moveRulerGears(8, 0);
    EXPECT_EQ(hGear->currentFrame(), 1);
    rulers.moveRulerGears(9, 0);
    EXPECT_EQ(hGear->currentFrame(), 2);
    rulers.moveRulerGears(500, -500);  // a jump turns each gear once
    EXPECT_EQ(hGear->currentFrame(), 3);
    EXPECT_EQ(vGear->currentFrame(), 2);

    rulers.rebuild(1800, 2600, {300, 500}, 2, {-900, -1300});
    rulers.hGearZ = 0;
    rulers.moveRulerGears(16, -500);
    EXPECT_EQ(hGear->currentFrame(), 3);
    rulers.moveRulerGears(17, -500);
    EXPECT_EQ(hGear->currentFrame(), 4);
}
