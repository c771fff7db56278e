/*
 * Feeds made-up frame times to a FrameRateWatch and checks when it offers help with a slow game.
 * Times are plain millisecond counts passed in by the caller, so no real time passes. A window
 * closes on the first frame later than ten seconds after its start.
 */
#include "core/watch/FrameRateWatch.h"

#include <gtest/gtest.h>

using vellane::core::FrameRateWatch;

namespace {

constexpr FrameRateWatch::GameFacts foggedGame{.inGame = true, .fogged = true, .realisticFog = true};

// Draws `frames` frames spread evenly over the window, and one more just past it.
bool runWindow(FrameRateWatch& w, int frames, const FrameRateWatch::GameFacts& facts, std::int64_t& now) {
    bool offered = false;
    // The non-short-circuit |= keeps every frame counted even after an offer.
    for (int i = 0; i < frames - 1; ++i) offered |= w.onFrame(now += 10000 / frames, facts);
    // The last step makes up for integer division. With 49 frames, 48 steps of 204 reach 9792, and
    // 209 more land on 10001.
    now += 10001 - (frames - 1) * (10000 / frames);
    return w.onFrame(now, facts) || offered;
}

}  // namespace

TEST(FrameRateWatch, OffersOnceBelowFiveFramesASecond) {
    struct Case {
        int frames;
        FrameRateWatch::GameFacts facts;
        bool offer;
    };
    // The first two rows sit on either side of the limit: 49 frames in ten seconds is 4.9 a
    // second, 50 is exactly 5. The others are slow enough but each lacks one fact.
    const Case cases[] = {
        {49, foggedGame, true},
        {50, foggedGame, false},
        {10, {.inGame = false, .fogged = true, .realisticFog = true}, false},
        {10, {.inGame = true, .fogged = false, .realisticFog = true}, false},
        {10, {.inGame = true, .fogged = true, .realisticFog = false}, false},
    };
    for (const auto& c : cases) {
        FrameRateWatch w;
        std::int64_t now = 0;
        w.start(now);
        EXPECT_EQ(runWindow(w, c.frames, c.facts, now), c.offer) << c.frames << " frames";
    }
}

TEST(FrameRateWatch, NoSecondOfferInARun) {
    FrameRateWatch w;
    std::int64_t now = 0;
    w.start(now);
    ASSERT_TRUE(runWindow(w, 10, foggedGame, now));
    // Starting again opens a new window but does not bring the offer back.
    w.start(now);
    EXPECT_FALSE(runWindow(w, 10, foggedGame, now));
    EXPECT_FALSE(w.checkPending());
}

TEST(FrameRateWatch, ALongStillnessCountsAsOneWindow) {
    FrameRateWatch w;
    w.start(0);
    for (int i = 1; i <= 60; ++i) w.onFrame(i, foggedGame);
    EXPECT_FALSE(w.onFrame(60000, foggedGame)) << "61 frames in one window is 6.1 a second";
}

TEST(FrameRateWatch, KeepsTheRateOfTheLastSecond) {
    FrameRateWatch w;
    w.start(0);
    for (int i = 1; i <= 30; ++i) w.onFrame(i * 33, {});
    // Thirty frames end at 990, and this one at 1001 closes the second and is counted in it,
    // giving 31.
    w.onFrame(1001, {});
    EXPECT_EQ(w.currentFPS(), 31);
}
