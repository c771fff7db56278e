/*
 * Checks the steps of a tumbling die and the layout of a roll, both as plain values with no stage.
 * Chance comes in as a function, so a seeded engine makes the runs repeatable.
 */
#include "dice/rules/Tumble.h"

#include <gtest/gtest.h>

#include <random>

namespace vellane::dice {
namespace {

TEST(Tumble, ConsecutiveViewsDifferAndTheDieSettlesOnTime) {
    std::mt19937 engine(7);
    // The high bound comes first here while the distribution takes the low one first, so the two
    // change places on the way.
    const RandomRange random = [&](std::int64_t high, std::int64_t low) {
        return std::uniform_int_distribution<std::int64_t>(low, high)(engine);
    };
    for (int run = 0; run < 200; ++run) {
        const auto steps = tumble(2, random);
        ASSERT_GE(steps.size(), 8u);
        ASSERT_LE(steps.size(), 12u);
        // Starting at 1 also forbids frame 1 as the first step.
        int previous = 1;
        double total = 0;
        for (const auto& s : steps) {
            EXPECT_NE(s.frame, previous);
            previous = s.frame;
            total += s.waitMs;
        }
        const double n = static_cast<double>(steps.size());
        // The sum of waits 25 * (1 + i / 2) for i from 0 to n - 1; eight steps take 25 * (8 + 14)
        // = 550 ms.
        EXPECT_DOUBLE_EQ(total, 25 * (n + n * (n - 1) / 4));
    }
}

TEST(Tumble, TwelveDiceStandInRowsOfFiveWithTheChipAfterTheLast) {
    const auto layout = layDice({.dice = 12,
                                 .dieWidth = 40,
                                 .dieHeight = 40,
                                 .msgX = 40,
                                 .msgWidth = 400,
                                 .firstRowY = 500,
                                 .bonusChip = true,
                                 .chipHeight = 30,
                                 .chipTextWidth = 20});
    ASSERT_EQ(layout.rows.size(), 3u);
    EXPECT_EQ(layout.rows[1].y() - layout.rows[0].y(), 64);
    EXPECT_EQ(layout.rows[2].y(), 628);
    EXPECT_EQ(layout.rowOf.back(), 2);
    EXPECT_EQ(layout.inRow[11], QPointF(40, 20));
    EXPECT_EQ(layout.rows[0].x(), 40 + (400 - 200) / 2.0 + 20);
    ASSERT_TRUE(layout.chip.has_value());
    EXPECT_EQ(*layout.chip, QPointF(2 * 40 - 20, (40 - 30) / 2.0 + 3));
    // Two dice are 80 wide, so 40 + 160 + 20 = 220, less half the chip's text width: 210.
    EXPECT_EQ(layout.rows[2].x(), 40 + (400 - 80) / 2.0 + 20 - 10);
}

}  // namespace
}  // namespace vellane::dice
