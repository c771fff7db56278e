/*
 * Feeds literal points to the functions that turn a press into a square, a shifted point or a
 * side, and compares their results. No map or engine is needed. Square centres lie 100 apart, and
 * y grows southwards.
 */
#include "tiles/rules/MapGeometry.h"

#include <gtest/gtest.h>

using namespace vellane::tiles;

TEST(MapGeometry, ReleasesSnapToTheNearestSquareWithHalvesUp) {
    // -50 is halfway between the centres -100 and 0 and goes to 0, so halves go up below zero too.
    EXPECT_EQ(nearestSquareCentre(-50, 49.9), (MapPoint{0, 0}));
    EXPECT_EQ(nearestSquareCentre(-50.1, 150), (MapPoint{-100, 200}));
    // The fraction is cut off towards zero: -37.8 gives -37, where a floor would give -38.
    EXPECT_EQ(exactPoint(-37.8, 205.9), (MapPoint{-37, 205}));
    EXPECT_EQ(squareKey({-100, 250}), "-100:250");
}

struct ShiftCase {
    MapPoint press;
    MapPoint target;
};

// Each axis is judged alone: 35 off the centre stays, 36 moves by 50.
TEST(MapGeometry, PressesNearABorderMoveToItsMidpointOrCorner) {
    const MapPoint square{300, 200};
    const ShiftCase cases[] = {
        {{338, 205}, {350, 200}},
        {{335, 205}, {300, 200}},
        {{264, 164}, {250, 150}},
        {{300, 236}, {300, 250}},
    };
    for (const auto& c : cases) EXPECT_EQ(square + halfGridShift(square, c.press), c.target) << c.press.x;
}

struct SideCase {
    MapPoint press;
    std::optional<Side> edge;
    std::optional<Side> tool;
};

TEST(MapGeometry, SidesOfAPress) {
    const MapPoint square{300, 200};
    const SideCase cases[] = {
        {{300, 160}, Side::North, Side::North},
        {{340, 160}, Side::North, Side::East},  // tie of the edge rule goes north; the tools test east first
        {{330, 200}, std::nullopt, Side::East},
        {{300, 236}, Side::South, Side::South},
        {{264, 200}, Side::West, Side::West},
        {{320, 180}, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(edgeSideOfPress(square, c.press), c.edge) << c.press.x << "," << c.press.y;
        EXPECT_EQ(toolSideOfPress(square, c.press), c.tool) << c.press.x << "," << c.press.y;
    }
}
