/*
 * Feeds drag positions to an AxisGlide, releases it and lets the virtual clock run the glide,
 * recording or counting the steps passed to its callback.
 */
#include "Fixtures.h"

#include <platform/stage/Glide.h>

namespace vellane::stage::test {
namespace {

using GlideTest = StageTest;

TEST_F(GlideTest, AFlickGlidesAtTheMeanOfItsLastMovesAndSlowsToAStop) {
    std::vector<double> steps;
    AxisGlide glide([&](double step) { steps.push_back(step); });
    glide.press(0);
    // Seven moves; the glide is taken from the last five: 10, 20, 30, 40, 50.
    for (double at : {1, 2, 12, 32, 62, 102, 152}) glide.dragged(at);
    glide.release(152);
    ASSERT_TRUE(glide.running());
    clock.advance(10'000);
    ASSERT_GE(steps.size(), 3u);
    // The last five moves add up to 150, so the first step is 30; a later step is the one before
    // times kBarResistance, until the next would fall below kGlideStop.
    EXPECT_DOUBLE_EQ(steps[0], 30);
    EXPECT_DOUBLE_EQ(steps[1], 30 * kBarResistance);
    EXPECT_GE(steps.back(), kGlideStop);
    EXPECT_LT(steps.back() * kBarResistance, kGlideStop);
    EXPECT_FALSE(glide.running());
    EXPECT_EQ(glide.speed(), 0);
}

TEST_F(GlideTest, NoGlideWithoutTravelOrMovesAndAPressStopsOne) {
    int steps = 0;
    AxisGlide glide([&](double) { ++steps; });
    glide.press(100);
    glide.dragged(120);
    glide.dragged(140);
    glide.release(100 + kBarGlideGap);  // not beyond the gap
    EXPECT_FALSE(glide.running());

    glide.press(0);
    glide.dragged(-80);
    glide.forgetMoves();  // an item pulled out of the bar
    glide.release(-80);
    EXPECT_FALSE(glide.running());

    glide.press(0);
    glide.dragged(-80);
    glide.release(-80);
    ASSERT_TRUE(glide.running());
    // A single move is its own mean, and the sign gives the direction.
    EXPECT_EQ(glide.speed(), -80);
    clock.advance(20);
    const int gliding = steps;
    glide.press(-200);
    clock.advance(1000);
    EXPECT_GT(gliding, 0);
    // The press ended the glide, so a full second adds no step.
    EXPECT_EQ(steps, gliding);
}

}  // namespace
}  // namespace vellane::stage::test
