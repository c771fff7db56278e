// The lock after a spell without input, on a short spell.

#include "account/IdleLock.h"
#include "support/ScriptedHttpServer.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using vellane::account::IdleFacts;
using vellane::account::IdleLock;
using vellane::account::idleLockDue;
using vellane::testing::spin;
using vellane::testing::waitUntil;

namespace {

// The base for the cases below: both conditions for locking are met and the other facts keep their
// defaults. Each case then changes a single fact.
constexpr IdleFacts kDue{.signedIn = true, .autoLockOn = true};

}  // namespace

TEST(IdleLock, LocksOnlyASignedInUnlockedAccountThatAskedForIt) {
    struct Case {
        const char* what;
        IdleFacts facts;
        bool due;
    };
    // Works on a copy, so that one case does not affect the next.
    auto with = [](auto change) {
        IdleFacts f = kDue;
        change(f);
        return f;
    };
    const Case cases[] = {
        {"all clear", kDue, true},
        {"option off", with([](IdleFacts& f) { f.autoLockOn = false; }), false},
        {"nobody signed in", with([](IdleFacts& f) { f.signedIn = false; }), false},
        {"already locked", with([](IdleFacts& f) { f.appLocked = true; }), false},
        {"a tutorial fading in", with([](IdleFacts& f) { f.tutorFadingIn = true; }), false},
        {"a map downloading", with([](IdleFacts& f) { f.downloadingMap = true; }), false},
    };
    for (const auto& c : cases) EXPECT_EQ(idleLockDue(c.facts), c.due) << c.what;
}

TEST(IdleLock, ASpellWithoutPressesLocksOnceAndAPressPostponesIt) {
    IdleFacts facts = kDue;
    int locks = 0;
    // The facts are fetched through the lambda, so changes the test makes later are seen when a
    // spell ends.
    IdleLock lock({.facts = [&] { return facts; }}, 400ms);
    // Marks the account as locked, as a real lock would, so that the next check of the facts
    // refuses a second one.
    lock.spellEnded.connect([&] {
        ++locks;
        facts.appLocked = true;
    });
    // Five presses 100 ms apart take 500 ms, longer than the spell of 400 ms. Without a restart at
    // each press the lock would come during the loop.
    for (int i = 0; i < 5; ++i) {
        spin(100ms);
        lock.notInactiveAmI();
    }
    EXPECT_EQ(locks, 0) << "presses within the spell keep it open";
    ASSERT_TRUE(waitUntil([&] { return locks == 1; }, 2s));
    EXPECT_FALSE(lock.running()) << "once locked, only the next press starts the spell again";
    // Longer than a whole spell, so a timer still running would have had time to end again.
    spin(600ms);
    EXPECT_EQ(locks, 1);
}

TEST(IdleLock, AnUnwiseMomentWaitsAnotherSpellAndAStoppedTimerNeverLocks) {
    IdleFacts facts = kDue;
    facts.downloadingMap = true;
    int locks = 0;
    IdleLock lock({.facts = [&] { return facts; }}, 50ms);
    lock.spellEnded.connect([&] { ++locks; });
    // Time for several spells of 50 ms, each of which finds the download still going on.
    spin(200ms);
    EXPECT_EQ(locks, 0);
    EXPECT_TRUE(lock.running()) << "the spell starts again";
    facts.downloadingMap = false;
    ASSERT_TRUE(waitUntil([&] { return locks == 1; }, 2s));

    // The press starts a new spell, so the stop that follows has something to cancel.
    lock.notInactiveAmI();
    lock.stop();  // a game download holds the lock off
    spin(200ms);
    EXPECT_EQ(locks, 1);
}
