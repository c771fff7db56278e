// The allowances that the service gives, played out on a clock of our own
// over its real database.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "Service.h"
#include "ServiceHarness.h"

using namespace vellane::service;

namespace {

// The LL keeps sums in 64 bits: thirty days are 2,592,000,000 ms, more than a signed 32-bit number
// holds.
constexpr std::int64_t kDayMs = 24LL * 3600 * 1000;
constexpr std::int64_t kStart = 1'800'000'000'000;

class ThrottleRules : public ::testing::Test {
protected:
    ThrottleRules() : dir(servicetest::makeTempDir()), service(Options{.dataDir = dir}) {}
    ~ThrottleRules() override { std::filesystem::remove_all(dir); }

    // Guesses as fast as the throttle lets them: when the time of the last one.
    static std::int64_t guessAll(StoredThrottle& throttle, const std::string& key, int guesses) {
        const double intervalMs = std::chrono::duration<double, std::milli>(throttle.rule().interval).count();
        std::int64_t now = kStart;
        for (int made = 0; made < guesses;) {
            if (throttle.allow(key, now)) {
                ++made;
                continue;
            }
            // Skips to the moment when one whole try has grown back: with 0.25 left and an
            // interval of 60,000 ms, that is 45,000 ms on. Rounding up avoids landing just short
            // of it.
            now += static_cast<std::int64_t>(std::ceil((1 - throttle.left(key, now)) * intervalMs));
        }
        return now;
    }

    // Declared before service, which is built from this path.
    std::string dir;
    Service service;
};

}  // namespace

TEST_F(ThrottleRules, TryingEveryThreeRunePasscodeTakesAtLeastThirtyDays) {
    // 8 runes, then 7, then 6 left to choose.
    constexpr int kThreeRuneCodes = 8 * 7 * 6;
    // 336 codes in thirty days is about eleven guesses a day, the opening burst included.
    for (StoredThrottle* throttle : {&service.signInByStranger, &service.signInByPlace})
        EXPECT_GE(guessAll(*throttle, "7", kThreeRuneCodes) - kStart, 30 * kDayMs);
}

TEST_F(ThrottleRules, AFloodOfOtherCallersForgetsNoCount) {
    auto& throttle = service.signInByPeer;
    while (throttle.allow("198.51.100.1", kStart)) {
    }
    for (int n = 0; n < 1000; ++n) throttle.allow("2001:db8:" + std::to_string(n) + "::/64", kStart + n);
    // A forgotten key would start again with a full allowance, so less than one try left shows
    // that its count survived the thousand others.
    EXPECT_LT(throttle.left("198.51.100.1", kStart + 1000), 1);
}

TEST_F(ThrottleRules, AnAllowanceGrowsBackAndARightAttemptCostsNothing) {
    auto& throttle = service.recoveryByAccount;
    const int burst = throttle.rule().burst;
    for (int i = 0; i < burst; ++i) ASSERT_TRUE(throttle.allow("9", kStart));
    EXPECT_FALSE(throttle.allow("9", kStart));
    const auto interval =
        std::chrono::duration_cast<std::chrono::milliseconds>(throttle.rule().interval).count();
    // One interval brings back one try. It is spent, given back and spent again, so the last call
    // finds nothing.
    EXPECT_TRUE(throttle.allow("9", kStart + interval));
    throttle.giveBack("9", kStart + interval);
    EXPECT_TRUE(throttle.allow("9", kStart + interval));
    EXPECT_FALSE(throttle.allow("9", kStart + interval));
}
