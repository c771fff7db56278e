/*
 * Checks the random helpers from two sides: long seeded runs show which values can come up, and a
 * scripted source with fixed draws shows how one draw becomes one result. Scripted draws are used
 * up in order, so the raw() calls and the getRand calls must match one for one.
 */
#include <gtest/gtest.h>

#include <set>

#include "FWS/FwsMath.h"
#include "ScriptedRandom.h"

using vellane::fws::fwsMath;
using vellane::fws::SeededRandom;

TEST(FwsMath, GetRandCoversItsRangeInclusive) {
    struct Case {
        double high, low;
        std::set<double> expected;
    };
    const Case cases[] = {
        {6, 1, {1, 2, 3, 4, 5, 6}}, {5, 0, {0, 1, 2, 3, 4, 5}}, {3, 3, {3}}, {0, -1, {-1, 0}}};
    SeededRandom random(7);
    for (const Case& c : cases) {
        std::set<double> seen;
        // The set drops repeats, so 2000 draws over at most six values leave the range itself; a
        // bound left out or overshot shows as a missing or extra member.
        for (int i = 0; i < 2000; ++i) seen.insert(fwsMath::getRand(random, c.high, c.low));
        EXPECT_EQ(seen, c.expected) << "getRand(" << c.high << ", " << c.low << ")";
    }
}

TEST(FwsMath, GetRandIsFloorOfScaledDrawPlusLow) {
    ScriptedRandom random;
    // A draw d gives floor(d * (high - low + 1)) + low: 0.999999 * 6 floors to 5, plus 1 is 6, and
    // 0.5 * 360 + 1 is 181.
    random.raw(0).raw(0.999999).raw(0.5);
    EXPECT_EQ(fwsMath::getRand(random, 6, 1), 1);
    EXPECT_EQ(fwsMath::getRand(random, 6, 1), 6);
    EXPECT_EQ(fwsMath::getRand(random, 360, 1), 181);
}

TEST(FwsMath, RandomStringIsCapitalLetters) {
    SeededRandom random(3);
    const QString text = fwsMath::fwsRandSTR(random, 500);
    ASSERT_EQ(text.size(), 500);
    std::set<QChar> letters(text.begin(), text.end());
    EXPECT_EQ(letters.size(), 26u);
    // Twenty-six distinct letters between A and Z can only be the whole capital alphabet.
    EXPECT_EQ(*letters.begin(), u'A');
    EXPECT_EQ(*letters.rbegin(), u'Z');
}

TEST(SeededRandom, SameSeedSameDrawsInUnitInterval) {
    SeededRandom a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 1000; ++i) {
        const double x = a.next();
        EXPECT_GE(x, 0.0);
        EXPECT_LT(x, 1.0);
        EXPECT_EQ(x, b.next());
        // Two seeds may agree on single draws, so one difference in the thousand is enough.
        differs |= x != c.next();
    }
    EXPECT_TRUE(differs);
}
