/*
 * Checks how computeLayout fits a base area of 600 by 1000 to a screen's shape. Each table row
 * gives a screen and the expected area, and one parameterised test adds the relations that hold
 * for all rows. Further tests cover the alignment edges and the choice of page class.
 */
#include "core/Layout.h"

#include <gtest/gtest.h>

using vellane::core::computeLayout;
using vellane::core::LayoutInput;

struct LayoutCase {
    const char* what;
    LayoutInput input;
    unsigned width, height;
    double pagesY;
    bool widescreen;
};

class LayoutTable : public testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutTable, StretchesToTheDeviceShape) {
    const auto& c = GetParam();
    const auto l = computeLayout(c.input);
    EXPECT_EQ(l.appWidth, c.width) << c.what;
    EXPECT_EQ(l.appHeight, c.height) << c.what;
    EXPECT_DOUBLE_EQ(l.pagesY, c.pagesY) << c.what;
    EXPECT_EQ(l.widescreenAspect, c.widescreen) << c.what;
    EXPECT_EQ(l.appWidth, 600 + l.widthSpread) << c.what;
    EXPECT_EQ(l.appHeight, 1000 + l.heightSpread) << c.what;
    // Only one axis may grow: a screen taller than 3:5 adds height, a wider one adds width.
    EXPECT_TRUE(l.widthSpread == 0 || l.heightSpread == 0) << c.what;
}

// Sizes are in layout units, not pixels, and fractions are dropped: 1920 / 1080 * 1000 gives 1777.
// Height stops at 1140, which is 600 * 1.9, and width at 2000. The two phones of height 1140
// differ only in pagesY, which is 70 once the cap cuts in and 0 at exactly 1.9. The tablet shows
// that a width above 600 alone does not make a layout widescreen.
INSTANTIATE_TEST_SUITE_P(
    Devices, LayoutTable,
    testing::Values(LayoutCase{"exactly 3:5", {.screen = {900, 1500}}, 600, 1000, 0, false},
                    LayoutCase{"tall phone is capped", {.screen = {1080, 2400}}, 600, 1140, 70, false},
                    LayoutCase{"exactly 1.9 is not capped", {.screen = {900, 1710}}, 600, 1140, 0, false},
                    LayoutCase{"very wide screen is capped", {.screen = {3840, 1080}}, 2000, 1000, 0, true},
                    LayoutCase{"full HD desktop", {.screen = {1920, 1080}}, 1777, 1000, 0, true},
                    LayoutCase{"tablet 3:4 portrait", {.screen = {1536, 2048}}, 750, 1000, 0, false},
                    LayoutCase{"square screen in landscape mode",
                               {.screen = {1000, 1000}, .landscapeMode = true},
                               1000,
                               1000,
                               0,
                               true},
                    LayoutCase{"landscape mode turns a portrait screen",
                               {.screen = {1080, 1920}, .landscapeMode = true},
                               1777,
                               1000,
                               0,
                               true},
                    LayoutCase{"forced size replaces the screen",
                               {.screen = {3840, 2160}, .forcedRatio = true},
                               600,
                               1000,
                               0,
                               false}));

TEST(Layout, AlignmentEdgesCentreTheArea) {
    const auto l = computeLayout({.screen = {1920, 1080}});
    // The centre stays that of the 600 by 1000 base even though the area is 1777 wide; the edges
    // take up the difference.
    EXPECT_DOUBLE_EQ(l.centerAlignH(), 300);
    EXPECT_DOUBLE_EQ(l.centerAlignV(), 500);
    EXPECT_DOUBLE_EQ(l.rightAlign() - l.leftAlign(), l.appWidth);
}

TEST(Layout, PageClassesFollowTheAspect) {
    // The flag decides the suffix, whichever one the name came with.
    EXPECT_EQ(vellane::core::pageClassFor("Home_pg", true), "Home_ws");
    EXPECT_EQ(vellane::core::pageClassFor("Home_ws", false), "Home_pg");
}
