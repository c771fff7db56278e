#include "account/IdleLock.h"

#include <gtest/gtest.h>

namespace {

using vellane::account::IdleFacts;
using vellane::account::IdleLock;
using vellane::account::idleLockDue;
using namespace std::chrono_literals;

TEST(IdleLock, LocksOnlyASignedInUnlockedAccountThatAsksForIt) {
    const IdleFacts due{.signedIn = true, .autoLockOn = true};
    EXPECT_TRUE(idleLockDue(due));
    struct Case {
        const char* why;
        IdleFacts facts;
    };
    const Case cases[] = {
        {"already locked", {.appLocked = true, .signedIn = true, .autoLockOn = true}},
        {"nobody signed in", {.autoLockOn = true}},
        {"option off", {.signedIn = true}},
        {"tutorial fading in", {.signedIn = true, .autoLockOn = true, .tutorOn = true}},
        {"map downloading", {.signedIn = true, .autoLockOn = true, .downloadingMap = true}},
    };
    for (const auto& c : cases) EXPECT_FALSE(idleLockDue(c.facts)) << c.why;
}

TEST(IdleLock, FiveMinutesAfterTheLastPress) {
    vellane::io::ManualScheduler clock;
    IdleFacts facts{.signedIn = true, .autoLockOn = true};
    int locks = 0;
    IdleLock idle(clock, {.facts = [&] { return facts; }, .lock = [&] { ++locks; }});
    idle.notInactiveAmI();
    clock.advance(IdleLock::kIdle - 1ms);
    idle.notInactiveAmI();  // a press just in time starts the five minutes over
    clock.advance(IdleLock::kIdle - 1ms);
    EXPECT_EQ(locks, 0);
    clock.advance(1ms);
    EXPECT_EQ(locks, 1);
    clock.advance(IdleLock::kIdle * 3);
    EXPECT_EQ(locks, 1) << "once locked, the timer waits for the next press";
}

TEST(IdleLock, WhenNotDueTheTimerStartsOver) {
    vellane::io::ManualScheduler clock;
    IdleFacts facts{.signedIn = true, .autoLockOn = false};
    int locks = 0;
    IdleLock idle(clock, {.facts = [&] { return facts; }, .lock = [&] { ++locks; }});
    idle.notInactiveAmI();
    clock.advance(IdleLock::kIdle);
    EXPECT_EQ(locks, 0);
    facts.autoLockOn = true;  // the option turned on while idle: the next round locks
    clock.advance(IdleLock::kIdle);
    EXPECT_EQ(locks, 1);
}

}  // namespace
