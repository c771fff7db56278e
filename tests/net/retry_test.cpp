/*
 * Checks on a manual clock when Retry runs an attempt, when it refuses one, and what drops a
 * pending one.
 */
#include <gtest/gtest.h>

#include "net/Retry.h"
#include "platform/io/Scheduler.h"

namespace vellane::net {
namespace {

using namespace std::chrono_literals;

TEST(Retry, TriesAgainAfterTheDelayUntilTheAttemptsAreUsedUpAndASuccessCountsAfresh) {
    io::ManualScheduler clock;
    Retry retry({.attempts = 2, .delay = 100ms}, clock);
    int runs = 0;
    const auto attempt = [&] { ++runs; };

    EXPECT_TRUE(retry.later(attempt));
    clock.advance(99ms);
    EXPECT_EQ(runs, 0);
    clock.advance(1ms);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(retry.later(attempt));
    EXPECT_FALSE(retry.later(attempt)) << "two attempts, and no third";
    clock.advance(1s);
    EXPECT_EQ(runs, 2) << "the refusal leaves the pending attempt alone";

    // Both attempts are used up, so only the success lets later accept again. The cancel then
    // drops that attempt, and the count stays at 2.
    retry.succeeded();
    EXPECT_TRUE(retry.later(attempt));
    retry.cancel();
    clock.advance(1s);
    EXPECT_EQ(runs, 2);
}

TEST(Retry, AnUnlimitedPolicyNeverRunsOutAndAPendingAttemptDiesWithIt) {
    io::ManualScheduler clock;
    int runs = 0;
    {
        Retry retry({.delay = 10ms}, clock);
        for (int i = 0; i < 50; ++i) {
            ASSERT_TRUE(retry.later([&] { ++runs; }));
            clock.advance(10ms);
        }
        EXPECT_EQ(runs, 50);
        // The 51st attempt is still pending when the block ends and destroys the Retry, so
        // advancing the clock must not run it.
        retry.later([&] { ++runs; });
    }
    clock.advance(1s);
    EXPECT_EQ(runs, 50);
}

}  // namespace
}  // namespace vellane::net
