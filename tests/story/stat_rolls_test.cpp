/*
 * Tests the rules of the stat roller without a page: four dice a row with the lowest dropped, six
 * rows a block, and the flip counts and holding times of the tumbling dice. Scripted dice pin down
 * exact rows, and seeded runs check the limits over many rolls.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "ScriptedRandom.h"
#include "story/rules/StatRolls.h"

using namespace vellane;
using namespace vellane::story;

TEST(StatRolls, TheFirstLowestDieIsDropped) {
    struct Case {
        std::array<int, 4> dice;
        QStringList stored;
    };
    // The stored form is the four dice in order, with "low-" before the dropped one, and then the
    // total. For 4, 2, 5, 2 the first 2 is dropped, and 13 - 2 leaves 11.
    const Case cases[] = {
        {{4, 2, 5, 2}, {"4", "low-2", "5", "2", "11"}}, {{3, 3, 3, 3}, {"low-3", "3", "3", "3", "9"}},
        {{6, 1, 6, 6}, {"6", "low-1", "6", "6", "18"}}, {{3, 3, 5, 6}, {"low-3", "3", "5", "6", "14"}},
        {{2, 2, 2, 2}, {"low-2", "2", "2", "2", "6"}},  {{1, 1, 1, 1}, {"low-1", "1", "1", "1", "3"}},
        {{6, 6, 6, 5}, {"6", "6", "6", "low-5", "18"}},
    };
    for (const Case& c : cases) EXPECT_EQ(StatRow::fromDice(c.dice).stored(), c.stored);
}

TEST(StatRolls, TotalsMarkTheExtremes) {
    EXPECT_EQ(totalMark(18), TotalMark::Gold);
    // Three dice count, so the total runs from 3 * 1 to 3 * 6.
    EXPECT_EQ(totalMark(3), TotalMark::Red);
    for (int total = 4; total < 18; ++total) EXPECT_EQ(totalMark(total), TotalMark::Plain);
}

TEST(StatRolls, CounterIsSingularForOne) {
    EXPECT_EQ(rolledTimesText(1), QStringLiteral("You have rolled 1 time."));
    EXPECT_EQ(rolledTimesText(2), QStringLiteral("You have rolled 2 times."));
    EXPECT_EQ(rolledTimesText(11), QStringLiteral("You have rolled 11 times."));
}

TEST(StatRolls, BlocksAreSixRowsOfSixSidedDice) {
    ScriptedRandom scripted;
    // Read four at a time, these are the six rows in order: 4, 2, 5, 2 is the first and 6, 1, 6, 6
    // the last.
    for (int face : {4, 2, 5, 2, 6, 6, 6, 6, 1, 1, 1, 1, 3, 3, 5, 6, 2, 2, 2, 2, 6, 1, 6, 6})
        scripted.die(face, 6);
    const StatBlock block = rollStatBlock(scripted);
    EXPECT_EQ(block[0].total(), 11);
    EXPECT_EQ(block[1].total(), 18);
    EXPECT_EQ(block[2].total(), 3);
    EXPECT_EQ(block[5].stored(), QStringList({"6", "low-1", "6", "6", "18"}));

    fws::SeededRandom a(3), b(3);
    for (int i = 0; i < 100; ++i) {
        const StatBlock x = rollStatBlock(a);
        const StatBlock y = rollStatBlock(b);
        for (std::size_t row = 0; row < x.size(); ++row) {
            EXPECT_EQ(x[row].dice, y[row].dice);
            for (int die : x[row].dice) EXPECT_TRUE(die >= 1 && die <= 6);
        }
    }
}

TEST(StatRolls, EveryNormalRowTumblesAsLongAsAnEightFlipDie) {
    ScriptedRandom scripted;
    for (int i = 0; i < 4; ++i) scripted.die(1, 5);  // four draws of 4 flips
    // None of the draws reaches eight flips, so the last die is raised to 8; the row then lasts as
    // long as any other.
    EXPECT_EQ(tumble::flipCounts(scripted, false), (std::array<int, 4>{4, 4, 4, 8}));

    fws::SeededRandom random(8);
    for (int i = 0; i < 500; ++i) {
        const auto flips = tumble::flipCounts(random, false);
        EXPECT_EQ(*std::max_element(flips.begin(), flips.end()), 8);
        EXPECT_GE(*std::min_element(flips.begin(), flips.end()), 4);
    }
    // The quick roll gives each die a single flip.
    EXPECT_EQ(tumble::flipCounts(random, true), (std::array<int, 4>{1, 1, 1, 1}));
}

TEST(StatRolls, HoldsLengthenByHalfAStepEachFlip) {
    const double expected[] = {25, 37.5, 50, 62.5, 75, 87.5, 100, 112.5};
    // A hold lasts 25 + 12.5 * k ms. Eight of them make 200 + 12.5 * 28 = 550, and the first four
    // make 100 + 12.5 * 6 = 175.
    double eight = 0, four = 0;
    for (int k = 0; k < 8; ++k) {
        EXPECT_DOUBLE_EQ(tumble::holdMs(k), expected[k]);
        eight += tumble::holdMs(k);
        if (k < 4) four += tumble::holdMs(k);
    }
    EXPECT_DOUBLE_EQ(eight, 550);
    EXPECT_DOUBLE_EQ(four, 175);
}

TEST(StatRolls, ATumblingDieNeverShowsTheSameFaceTwiceInARow) {
    fws::SeededRandom random(4);
    int previous = 1;
    for (int i = 0; i < 1000; ++i) {
        // With two frames, avoiding the previous one means switching between 1 and 2 on each step.
        const int frame = tumble::nextFrame(random, 2, previous);
        EXPECT_NE(frame, previous);
        EXPECT_TRUE(frame == 1 || frame == 2);
        previous = frame;
        const int turn = tumble::tumbleRotation(random);
        EXPECT_TRUE(turn >= 1 && turn <= 360);
    }
}
