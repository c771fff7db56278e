/*
 * Runs timers, frame events and tweens on a clock that the tests advance by hand, in milliseconds,
 * so that each check falls at a known moment. Listeners and completion callbacks write into local
 * counters and lists, and the tests compare these with the count or order expected after an
 * advance. Tweens take over single properties of a clip from one another, and several tests depend
 * on which one holds a property last.
 */
#include "Fixtures.h"

#include <platform/stage/TextField.h>
#include <platform/stage/Timer.h>
#include <platform/stage/Tween.h>

namespace vellane::stage::test {
namespace {

using TimeTest = StageTest;

TEST_F(TimeTest, StartingARunningTimerDoesNothingAndStopDiffersFromReset) {
    Timer t(100);
    int ticks = 0;
    t.addEventListener(EventType::Timer, Handler([&] { ++ticks; }));
    t.start();
    clock.advance(60);
    t.start();  // the tick stays at 100, not 160
    clock.advance(40);
    EXPECT_EQ(ticks, 1);
    t.stop();
    EXPECT_FALSE(t.running());
    EXPECT_EQ(t.currentCount(), 1) << "stop keeps the count";
    clock.advance(500);
    EXPECT_EQ(ticks, 1);
    // The count goes on from 1 after a stop, which is what sets stop apart from reset.
    t.start();
    clock.advance(100);
    EXPECT_EQ(t.currentCount(), 2);
    t.reset();
    EXPECT_EQ(t.currentCount(), 0);
    EXPECT_FALSE(t.running());
}

TEST_F(TimeTest, ALimitedTimerCompletesAndMayBeStartedAgain) {
    Timer t(10, 3);
    std::vector<std::string> heard;
    t.addEventListener(EventType::Timer, Handler([&] { heard.push_back("tick"); }));
    t.addEventListener(EventType::TimerComplete, Handler([&] { heard.push_back("complete"); }));
    t.start();
    // There is time for ten ticks, but the limit of three ends the run, and completion is heard
    // after the last tick.
    clock.advance(100);
    EXPECT_EQ(heard, (std::vector<std::string>{"tick", "tick", "tick", "complete"}));
    EXPECT_FALSE(t.running());
    t.start();
    clock.advance(10);
    // The new run counts from zero again; carrying on would give 4.
    EXPECT_EQ(t.currentCount(), 1);

    // A listener that stops its own timer stops it.
    Timer self(5);
    // The tick under way still counts, so the count is 1 although 50 ms would hold ten ticks.
    self.addEventListener(EventType::Timer, Handler([&] { self.stop(); }));
    self.start();
    clock.advance(50);
    EXPECT_EQ(self.currentCount(), 1);
}

TEST_F(TimeTest, FramesTickSteadilyOnTheClock) {
    int frames = 0;
    stage.addEventListener(EventType::EnterFrame, Handler([&] { ++frames; }));
    auto clip = Clip::make();
    int clipFrames = 0;
    clip->addEventListener(EventType::EnterFrame, Handler([&] { ++clipFrames; }));
    clock.advance(1000);
    EXPECT_EQ(frames, 60);
    EXPECT_EQ(clipFrames, 60) << "clips hear frames even off the display";
}

TEST_F(TimeTest, TweensRunOnTheClockFromTheValuesOfTheirFirstStep) {
    auto c = Clip::make();
    bool done = false;
    tween(c, {{TweenProperty::X, 100}}, {.seconds = 1, .onComplete = [&] { done = true; }});
    c->setX(50);  // before the first step: the tween starts from here
    // Advancing by nothing still runs the first step, which takes 50 as the start.
    clock.advance(0);
    EXPECT_DOUBLE_EQ(c->x(), 50);
    clock.advance(500);
    // Half of the way from 50 to 100.
    EXPECT_NEAR(c->x(), 75, 1.0);
    clock.advance(499);
    EXPECT_FALSE(done);
    // The clock now stands at 1019 ms, more than one frame of a sixtieth of a second past the end.
    clock.advance(20);
    EXPECT_TRUE(done);
    EXPECT_EQ(c->x(), 100) << "exactly on the target";
}

TEST_F(TimeTest, TweensCompleteAtZeroSecondsAndOnDetachedClips) {
    auto parent = Clip::make();
    auto c = Clip::make();
    parent->addChild(c);
    int completions = 0;
    // Even with no duration the tween has to report its completion, once the clock moves.
    tween(c, {{TweenProperty::Alpha, 0}}, {.seconds = 0, .onComplete = [&] { ++completions; }});
    tween(parent, {{TweenProperty::Y, 10}}, {.seconds = 0.2, .onComplete = [&] { ++completions; }});
    parent->removeChild(*c);
    std::weak_ptr<Clip> weakParent = parent;
    // The child was detached above, and its link to the parent would not keep the parent alive
    // anyway.
    parent.reset();  // only the tween holds it now
    clock.advance(300);
    EXPECT_EQ(completions, 2);
    EXPECT_EQ(c->alpha(), 0);
    EXPECT_TRUE(weakParent.expired()) << "released once finished";
}

TEST_F(TimeTest, ANewTweenOfAPropertyTakesItOverAndDropsTheOldCompletion) {
    auto c = Clip::make();
    std::vector<std::string> done;
    tween(c, {{TweenProperty::X, 100}}, {.seconds = 1, .onComplete = [&] { done.push_back("old x"); }});
    tween(c, {{TweenProperty::Y, 100}, {TweenProperty::Alpha, 0.5}},
          {.seconds = 1, .onComplete = [&] { done.push_back("y"); }});
    clock.advance(300);
    // Takes x from the first tween, whose only property it was, so "old x" is never heard.
    tween(c, {{TweenProperty::X, -10}}, {.seconds = 0.5, .onComplete = [&] { done.push_back("new x"); }});
    tween(c, {{TweenProperty::Alpha, 1}}, {.seconds = 0.1});  // takes alpha only; y keeps going
    clock.advance(1000);
    // The new x ends at 300 + 500 = 800 ms and y at 1000 ms, hence this order.
    EXPECT_EQ(done, (std::vector<std::string>{"new x", "y"}));
    EXPECT_EQ(c->x(), -10);
    EXPECT_EQ(c->y(), 100);
    EXPECT_EQ(c->alpha(), 1);
    EXPECT_FALSE(isTweening(*c));
}

TEST_F(TimeTest, StoppedTweensKeepTheirValueAndNeverComplete) {
    auto c = Clip::make();
    bool done = false;
    tween(c, {{TweenProperty::X, 100}}, {.seconds = 1, .onComplete = [&] { done = true; }});
    clock.advance(500);
    stopTweens(*c);
    // Read after the stop, so that any later step would show as a difference.
    const double reached = c->x();
    clock.advance(1000);
    EXPECT_FALSE(done);
    EXPECT_EQ(c->x(), reached);
}

TEST_F(TimeTest, TintsAndSizesTween) {
    auto c = box("c", {0, 0, 10, 10});
    tweenTint(c, QColor(Qt::red), 1, {.seconds = 0.5});
    tween(c, {{TweenProperty::Width, 40}}, {.seconds = 0.5, .ease = Ease::BounceOut});
    clock.advance(600);
    EXPECT_EQ(c->colorTransform(), ColorTransform::tint(Qt::red, 1));
    EXPECT_DOUBLE_EQ(c->width(), 40);
    // No colour and an amount of 0 lead back to the identity transform, not to a tint of zero
    // strength.
    tweenTint(c, std::nullopt, 0, {.seconds = 0.5});
    clock.advance(600);
    EXPECT_TRUE(c->colorTransform().isIdentity());

    auto text = TextField::make();
    // A text field's width is its box, so the tween must leave the scale alone.
    tween(text, {{TweenProperty::Width, 300}}, {.seconds = 0.1});
    clock.advance(200);
    EXPECT_DOUBLE_EQ(text->boxWidth(), 300);
    EXPECT_DOUBLE_EQ(text->scaleX(), 1);
}

TEST(Easing, EndsAreExactAndShapesAreTheirOwn) {
    for (auto e : {Ease::Linear, Ease::SineIn, Ease::SineOut, Ease::SineInOut, Ease::BounceOut}) {
        // Compared exactly, because a tween has to finish on its target and not close to it.
        EXPECT_EQ(ease(e, 0), 0);
        EXPECT_EQ(ease(e, 1), 1);
    }
    EXPECT_LT(ease(Ease::SineIn, 0.5), 0.5);
    EXPECT_GT(ease(Ease::SineOut, 0.5), 0.5);
    EXPECT_NEAR(ease(Ease::SineInOut, 0.5), 0.5, 1e-12);
    EXPECT_NEAR(ease(Ease::BounceOut, 1 / 2.75), 1, 1e-12) << "the first landing";
    // 1 / 2.75 is about 0.364, so 0.5 lies in the rebound after the first landing, where the value
    // has dropped below 1 again.
    EXPECT_LT(ease(Ease::BounceOut, 0.5), ease(Ease::BounceOut, 1 / 2.75));
}

}  // namespace
}  // namespace vellane::stage::test
