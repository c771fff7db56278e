/*
 * Checks how a tile's image name leads to its shadow class and growth, and how size, corner and
 * turn then give the shadow's geometry. An image path is first cut down to a lower-case tile name;
 * a name without a class gives nullopt, not a default. The growth found for a class is what
 * computeShadow takes as its last argument.
 */
#include "tiles/rules/Shadows.h"

#include <gtest/gtest.h>

using namespace vellane::tiles;

TEST(Shadows, TilesAreFoundByTheNameOfTheirImageInLowerCase) {
    EXPECT_EQ(tileNameOfImage("tilesets/CaveGems_x_2.png"), "cavegems");
    EXPECT_EQ(shadowClassOf(tileNameOfImage("tilesets/CaveGems_x_2.png")), 1);
    EXPECT_EQ(shadowClassOf("campfire"), 1);
    EXPECT_EQ(shadowClassOf("spike-post"), 7);
    EXPECT_EQ(shadowGrowth(7), 24);
    EXPECT_EQ(shadowGrowth(4), -35);
    EXPECT_EQ(customShadowOf("target-dummy"), "Shadow_target-dummy");
    EXPECT_EQ(shadowClassOf("chair"), std::nullopt) << "chairs have a drawn shadow instead";
    EXPECT_EQ(shadowClassOf("grass"), std::nullopt);
    EXPECT_EQ(customShadowOf("grass"), std::nullopt);
}

TEST(Shadows, TheShadowFallsToTheLowerRightWhateverTheTurn) {
    const ShadowGeometry upright = computeShadow({100, 100}, {-50, -50}, 0, shadowGrowth(1));
    EXPECT_DOUBLE_EQ(upright.size.width(), 104);
    EXPECT_DOUBLE_EQ(upright.size.height(), 104);
    EXPECT_EQ(upright.position, QPointF(-50, -50)) << "the same top-left corner as the picture";

    // The height difference of 14 is 35 percent of 40, and it moves y from -20 to -34.
    const ShadowGeometry wall = computeShadow({100, 40}, {-50, -20}, 90, shadowGrowth(4));
    EXPECT_DOUBLE_EQ(wall.widthDiff, 0);
    EXPECT_DOUBLE_EQ(wall.heightDiff, 14);
    EXPECT_EQ(wall.position, QPointF(-50, -34)) << "only the y factor moves a wall's shadow";

    struct Case {
        int rotation;
        QPointF factors;
    };
    const Case cases[] = {{180, {-1, -1}}, {-90, {-1, 0}}, {-45, {-0.5, 0}}, {135, {-0.5, -1}},
                          {360, {0, 0}},   {50, {0, -0.5}}};  // an odd turn takes the nearest row
    for (const auto& c : cases) EXPECT_EQ(shadowFactors(c.rotation), c.factors) << c.rotation;
    // 270 is the same turn as -90, whose factors {-1, 0} times 8 by 8 give (-8, 0).
    EXPECT_EQ(shadowPositionAfterTurn({0, 0}, 270, 8, 8), QPointF(-8, 0));
    EXPECT_DOUBLE_EQ(customShadowRotation(90), -90);
}
