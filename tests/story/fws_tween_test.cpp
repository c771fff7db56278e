/*
 * Drives a tween mostly by hand: the test calls tickHandler itself and moves a fake clock, so
 * times and positions come out exact without waiting. The rig holds the animated value, the clock
 * and the recorded events, and the tween reaches them through callbacks. One test leaves the fake
 * clock out and runs a real event loop instead, to see what happens after stop().
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>

#include "FWS/FwsTween.h"

using namespace vellane::fws;

namespace {

// A property, a clock that the test moves, and every event the tween sends.
struct Rig {
    // The callbacks made below capture this Rig by address, so it must not be copied or moved once
    // options() has been called, and it must outlive the tween.
    double value = 0;
    double clock = 1000;
    std::vector<fwsEvent> events;

    fwsTween::Options options(double end, double seconds) {
        return {.property = {
                    .name = "x", .get = [this] { return value; }, .set = [this](double v) { value = v; }},
                .endValue = end,
                .durationSeconds = seconds,
                .intervalMs = 100,
                .nowMs = [this] { return clock; }};
    }
    void listen(fwsTween& tween) {
        // Both types go into one vector, so the order between the last tick and the completion can
        // be checked too.
        for (auto type : {fwsEvent::Type::TweenTick, fwsEvent::Type::TweenComplete})
            tween.addEventListener(type, [this](const fwsEvent& e) { events.push_back(e); });
    }
    // Ticks every 100 ms of the test's clock until the tween stops.
    void run(fwsTween& tween) {
        // The clock moves after the tick, so the first tick still sees the starting time and
        // reports time 0. The limit of 100 rounds ends the loop even if the tween never stops.
        for (int i = 0; i < 100 && tween.running(); ++i, clock += 100) tween.tickHandler();
    }
};

QCoreApplication& app() {
    // QCoreApplication keeps references to argc and argv, so they are static like the instance
    // itself. The instance is made on the first call and shared by the tests that follow.
    static int argc = 1;
    static char name[] = "fws_tween_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication instance(argc, argv);
    return instance;
}

}  // namespace

TEST(FwsTween, FallsToItsEndAndCompletesThere) {
    app();
    Rig rig{.value = 10};
    fwsTween tween(rig.options(0, 1));
    rig.listen(tween);
    rig.run(tween);

    ASSERT_GE(rig.events.size(), 4u);
    EXPECT_EQ(rig.events.front().time, 0);
    EXPECT_EQ(rig.events.front().position, 10);
    // Stops before the last event, which is the completion, and compares neighbours with LE
    // because two ticks may share a position.
    for (std::size_t i = 1; i + 1 < rig.events.size(); ++i)
        EXPECT_LE(rig.events[i].position, rig.events[i - 1].position);
    const fwsEvent& lastTick = rig.events[rig.events.size() - 2];
    EXPECT_EQ(lastTick.type, fwsEvent::Type::TweenTick);
    EXPECT_EQ(lastTick.position, 0);
    EXPECT_EQ(rig.events.back().type, fwsEvent::Type::TweenComplete);
    EXPECT_EQ(rig.events.back().position, 0);
    EXPECT_EQ(rig.value, 0);
    EXPECT_FALSE(tween.running());
}

TEST(FwsTween, ANilChangeTicksUntilItsDurationHasPassed) {
    app();
    Rig rig{.value = 5};
    fwsTween tween(rig.options(5, 0.5));
    rig.listen(tween);
    rig.run(tween);
    ASSERT_EQ(rig.events.back().type, fwsEvent::Type::TweenComplete);
    // The value is at its end from the start, so this shows that completion waits for the time,
    // 0.5 s or 500 ms, and not for the position.
    EXPECT_EQ(rig.events.back().time, 500);
    for (const fwsEvent& e : rig.events) EXPECT_EQ(e.position, 5);
    EXPECT_EQ(rig.events.size(), 8u);  // the first tick, four samples, the last tick and completion
}

TEST(FwsTween, StopLeavesThePropertyAndSendsNothingMore) {
    app();
    double value = 0;
    int events = 0;
    // No clock is passed in here, so the ticks have to come from the event loop below. Ten seconds
    // of running time keep the tween far from its end when stop() comes after about 40 ms.
    fwsTween tween(
        {.property = {.name = "x", .get = [&] { return value; }, .set = [&](double v) { value = v; }},
         .endValue = 1000,
         .durationSeconds = 10,
         .intervalMs = 2});
    tween.addEventListener(fwsEvent::Type::TweenTick, [&](const fwsEvent&) { ++events; });
    QEventLoop loop;
    QTimer::singleShot(40, &loop, &QEventLoop::quit);
    loop.exec();
    tween.stop();
    const double stoppedAt = value;
    const int sent = events;
    EXPECT_GT(sent, 0);
    // A second round of the loop gives any tick still pending the chance to arrive and be counted.
    QTimer::singleShot(40, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(value, stoppedAt);
    EXPECT_EQ(events, sent);
}

TEST(FwsTween, AListenerMayDeleteTheTween) {
    app();
    Rig rig{.value = 0};
    // On the heap, because the completion listener deletes it while tickHandler is still running.
    auto* tween = new fwsTween(rig.options(1, 0));
    bool completed = false;
    tween->addEventListener(fwsEvent::Type::TweenTick, [&](const fwsEvent&) {});
    tween->addEventListener(fwsEvent::Type::TweenComplete, [&](const fwsEvent&) {
        completed = true;
        delete tween;
    });
    tween->tickHandler();  // zero seconds: the first sample completes
    // The tween is gone by now, so from here on the test reads just its own flag and the rig.
    EXPECT_TRUE(completed);
    EXPECT_EQ(rig.value, 1);
}

TEST(FwsTween, EventTypesByName) {
    EXPECT_EQ(eventTypeName(fwsEvent::Type::TweenTick), QStringLiteral("tweenTick"));
    EXPECT_EQ(eventTypeName(fwsEvent::Type::TweenComplete), QStringLiteral("tweenComplete"));
    // cancelable is left at its default, so the copy is checked for a set flag and for an unset
    // one.
    const fwsEvent e{.type = fwsEvent::Type::TweenComplete, .time = 3, .position = 4, .bubbles = true};
    const fwsEvent copy = e.clone();
    EXPECT_EQ(copy.type, e.type);
    EXPECT_EQ(copy.time, 3);
    EXPECT_EQ(copy.position, 4);
    EXPECT_TRUE(copy.bubbles);
    EXPECT_FALSE(copy.cancelable);
}
