/*
 * Animates properties and tints of display objects over time read from a clock. The public
 * functions build a Running record from a target, its end values and the options, and hand it to
 * one shared Engine. The engine first takes the same properties away from older tweens of that
 * object, then stores the record and makes sure a step is scheduled on its clock. A step works out
 * each due tween's progress from elapsed time, writes the eased values to the target and calls its
 * callbacks, which may themselves add or stop tweens.
 */
#include "Tween.h"

#include "Clock.h"
#include "UncaughtErrors.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vellane::stage {

// The two clamps make the ends exact whatever rounding the curves have, and leave t strictly
// between 0 and 1 below. At t = 0.5 SineIn gives about 0.29, SineOut about 0.71 and SineInOut 0.5.
double ease(Ease e, double t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    constexpr double pi = std::numbers::pi;
    switch (e) {
        case Ease::Linear:
            return t;
        case Ease::SineIn:
            return 1 - std::cos(t * pi / 2);
        case Ease::SineOut:
            return std::sin(t * pi / 2);
        case Ease::SineInOut:
            return (1 - std::cos(pi * t)) / 2;
        case Ease::BounceOut: {
            // n is d squared, so the first arc reaches exactly 1 at t = 1/d. The later arcs are
            // the same parabola shifted to dip to 0.75, 0.9375 and 0.984375 and meet again at 1.
            // For t = 0.5 the second arc applies: t becomes about -0.0455 and the result is about
            // 0.766.
            constexpr double n = 7.5625, d = 2.75;
            if (t < 1 / d) return n * t * t;
            if (t < 2 / d) {
                t -= 1.5 / d;
                return n * t * t + 0.75;
            }
            if (t < 2.5 / d) {
                t -= 2.25 / d;
                return n * t * t + 0.9375;
            }
            t -= 2.625 / d;
            return n * t * t + 0.984375;
        }
    }
    return t;
}

namespace {

// Milliseconds between steps, about 16.7. It sets only how often values are written; a late step
// does not slow a tween, since progress comes from the clock's time.
constexpr double kStepMs = 1000.0 / 60;

double read(const DisplayObject& o, TweenProperty p) {
    switch (p) {
        case TweenProperty::X:
            return o.x();
        case TweenProperty::Y:
            return o.y();
        case TweenProperty::ScaleX:
            return o.scaleX();
        case TweenProperty::ScaleY:
            return o.scaleY();
        case TweenProperty::Rotation:
            return o.rotation();
        case TweenProperty::Alpha:
            return o.alpha();
        case TweenProperty::Width:
            return o.width();
        case TweenProperty::Height:
            return o.height();
    }
    return 0;
}

void write(DisplayObject& o, TweenProperty p, double v) {
    switch (p) {
        case TweenProperty::X:
            return o.setX(v);
        case TweenProperty::Y:
            return o.setY(v);
        case TweenProperty::ScaleX:
            return o.setScaleX(v);
        case TweenProperty::ScaleY:
            return o.setScaleY(v);
        case TweenProperty::Rotation:
            return o.setRotation(v);
        case TweenProperty::Alpha:
            return o.setAlpha(v);
        case TweenProperty::Width:
            return o.setWidth(v);
        case TweenProperty::Height:
            return o.setHeight(v);
    }
}

ColorTransform mix(const ColorTransform& a, const ColorTransform& b, double f) {
    auto m = [f](double x, double y) { return x + (y - x) * f; };
    return {m(a.redMultiplier, b.redMultiplier),   m(a.greenMultiplier, b.greenMultiplier),
            m(a.blueMultiplier, b.blueMultiplier), m(a.alphaMultiplier, b.alphaMultiplier),
            m(a.redOffset, b.redOffset),           m(a.greenOffset, b.greenOffset),
            m(a.blueOffset, b.blueOffset),         m(a.alphaOffset, b.alphaOffset)};
}

// One animated property. from stays 0 until the first step reads the real value off the target.
struct Channel {
    TweenProperty property;
    double from = 0, to = 0;
};

struct Running {
    DisplayObjectPtr target;  // held: a tween finishes on a clip taken off the display
    std::vector<Channel> channels;
    std::optional<ColorTransform> tintTo, tintFrom;
    TweenOptions options;
    Clock* clock = nullptr;  // the clock it runs on
    std::weak_ptr<void> clockAlive;
    double createdAt = 0;
    bool started = false;
    double startedAt = 0;
    // Counts what is still to be animated, so tintFrom plays no part. takeOver uses it to find the
    // tweens it has stripped bare.
    bool empty() const { return channels.empty() && !tintTo; }
};

// Tweens run from one task on each clock that has any, at the frame rate.
class Engine {
public:
    static Engine& instance() {
        static Engine engine;
        return engine;
    }

    // The clock current at this moment stays the tween's clock for good. Dead clocks are forgotten
    // first, because a new clock could sit at the address of an old one and be mistaken for it.
    // takeOver has to run before the new tween is stored, or it would match itself and lose its
    // own channels.
    void add(Running r) {
        Clock& clock = Clock::current();
        r.clock = &clock;
        r.clockAlive = clock.lifetime();
        r.createdAt = clock.now();
        forgetDeadClocks();
        takeOver(r);
        tweens_.push_back(std::make_shared<Running>(std::move(r)));
        ensureTask(clock);
    }

    void stop(const DisplayObject& target) {
        std::erase_if(tweens_, [&](const auto& t) { return t->target.get() == &target; });
    }

    // A tween still waiting out its delay counts as active too.
    bool active(const DisplayObject& target) const {
        return std::ranges::any_of(tweens_, [&](const auto& t) { return t->target.get() == &target; });
    }

private:
    struct Task {
        Clock* clock;
        std::weak_ptr<void> alive;
        Clock::TaskId id;
    };

    void forgetDeadClocks() {
        std::erase_if(tweens_, [](const auto& t) { return t->clockAlive.expired(); });
        std::erase_if(tasks_, [](const Task& t) { return t.alive.expired(); });
    }

    // A pending task is reused, so a tween added between two steps waits for the next one.
    // Otherwise the first step is asked for with no wait.
    void ensureTask(Clock& clock) {
        for (const auto& t : tasks_)
            if (t.clock == &clock && clock.pending(t.id)) return;
        std::erase_if(tasks_, [&](const Task& t) { return t.clock == &clock; });
        tasks_.push_back({&clock, clock.lifetime(), clock.schedule(0, [this, &clock] { step(clock); })});
    }

    // The new tween's properties leave older tweens of the same object; an
    // older tween left with nothing is dropped, completion and all.
    void takeOver(const Running& r) {
        // This happens when the new tween is added, even if it has a delay: the property then
        // rests at its present value until the delay is over. An older tween of X and Alpha that
        // loses Alpha goes on with X and still completes.
        for (auto& old : tweens_) {
            if (old->target != r.target) continue;
            std::erase_if(old->channels, [&](const Channel& c) {
                return std::ranges::any_of(r.channels,
                                           [&](const Channel& n) { return n.property == c.property; });
            });
            if (r.tintTo) old->tintTo.reset();
        }
        std::erase_if(tweens_, [](const auto& t) { return t->empty(); });
    }

    void step(Clock& clock) {
        std::erase_if(tasks_, [&](const Task& t) { return t.clock == &clock; });
        const double now = clock.now();
        // A copy, because callbacks may change tweens_ during the loop. Its shared pointers also
        // keep a tween alive while advance is still using it, and tweens added by a callback wait
        // for a later step.
        const auto running = tweens_;
        for (const auto& t : running) {
            if (t->clock != &clock) continue;
            if (std::ranges::find(tweens_, t) == tweens_.end()) continue;  // dropped by an earlier callback
            advance(*t, now);
        }
        // Tweens waiting out a delay count here, so the steps go on until they begin.
        if (std::ranges::any_of(tweens_, [&](const auto& t) { return t->clock == &clock; }))
            tasks_.push_back(
                {&clock, clock.lifetime(), clock.schedule(kStepMs, [this, &clock] { step(clock); })});
    }

    void advance(Running& t, double now) {
        const double begin = t.createdAt + t.options.delay * 1000;
        if (now < begin) return;
        if (!t.started) {
            t.started = true;
            // Counted from the planned start, not from this step, so a late step loses no time.
            // Created at 1000 ms with a 0.5 s delay, a 0.2 s tween first stepped at 1510 is
            // already 10/200 = 0.05 through.
            t.startedAt = begin;
            for (auto& c : t.channels) c.from = read(*t.target, c.property);
            if (t.tintTo) t.tintFrom = t.target->colorTransform();
        }
        const double duration = t.options.seconds * 1000;
        // A duration of 0 goes straight to the end and avoids dividing by zero.
        const double linear = duration <= 0 ? 1 : std::min(1.0, (now - t.startedAt) / duration);
        const double f = ease(t.options.ease, linear);
        const bool done = linear >= 1;
        // The last step writes the target itself, since from + (to - from) can miss it by a
        // rounding error.
        for (const auto& c : t.channels)
            write(*t.target, c.property, done ? c.to : c.from + (c.to - c.from) * f);
        if (t.tintTo) t.target->setColorTransform(done ? *t.tintTo : mix(*t.tintFrom, *t.tintTo, f));
        if (t.options.onUpdate) guarded("tween update", t.options.onUpdate);
        if (!done) return;
        auto onComplete = std::move(t.options.onComplete);
        // Removed before the completion runs, so isTweening called there no longer counts this
        // tween.
        std::erase_if(tweens_, [&t](const auto& p) { return p.get() == &t; });
        if (onComplete) guarded("tween completion", onComplete);
    }

    std::vector<std::shared_ptr<Running>> tweens_;
    std::vector<Task> tasks_;
};

Running makeRunning(const DisplayObjectPtr& target, const std::vector<std::pair<TweenProperty, double>>& to,
                    TweenOptions options) {
    if (!target) throw std::invalid_argument("tween of a missing object");
    Running r{.target = target, .options = std::move(options)};
    for (const auto& [property, value] : to) {
        const auto p = property;  // a lambda captures variables, not bindings
        // A property listed twice keeps its last value: X to 10 and then X to 20 leaves one
        // channel, to 20.
        std::erase_if(r.channels, [p](const Channel& c) { return c.property == p; });
        r.channels.push_back({p, 0, value});
    }
    return r;
}

}  // namespace

void tween(const DisplayObjectPtr& target, std::initializer_list<std::pair<TweenProperty, double>> to,
           TweenOptions options) {
    // The explicit vector selects the other overload; passing the list on as it is would call this
    // function again.
    tween(target, std::vector<std::pair<TweenProperty, double>>(to), std::move(options));
}

void tween(const DisplayObjectPtr& target, const std::vector<std::pair<TweenProperty, double>>& to,
           TweenOptions options) {
    Engine::instance().add(makeRunning(target, to, std::move(options)));
}

void tweenTint(const DisplayObjectPtr& target, std::optional<QColor> colour, double amount,
               TweenOptions options) {
    Running r = makeRunning(target, {}, std::move(options));
    // Set before add, because takeOver looks at tintTo to decide whether older tints give way.
    // Without a colour, amount is not used.
    r.tintTo = colour ? ColorTransform::tint(*colour, amount) : ColorTransform{};
    Engine::instance().add(std::move(r));
}

void stopTweens(const DisplayObject& target) {
    Engine::instance().stop(target);
}
bool isTweening(const DisplayObject& target) {
    return Engine::instance().active(target);
}

}  // namespace vellane::stage
