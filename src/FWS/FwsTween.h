#pragma once

#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

#include "FWS/Easing.h"

namespace vellane::fws {

// An event of a tween: where the property stands and how long it has run.
struct fwsEvent {
    enum class Type { TweenTick, TweenComplete };

    Type type = Type::TweenTick;
    double time = 0;      // whole milliseconds since the tween's start
    double position = 0;  // the property's value, truncated to a whole number
    bool bubbles = false;
    bool cancelable = false;

    fwsEvent clone() const { return *this; }
};

inline constexpr const char* TWEEN_TICK = "tweenTick";
inline constexpr const char* TWEEN_COMPLETE = "tweenComplete";
QString eventTypeName(fwsEvent::Type type);

// A property sampled by a timer at a fixed interval, for callers that want
// exactly that; the application's own animations use the stage's tweens.
class fwsTween {
public:
    // The tweened property of its target.
    struct Property {
        QString name;  // for diagnostic lines
        std::function<double()> get;
        std::function<void(double)> set;
    };

    struct Options {
        Property property;
        double endValue = 0;
        double durationSeconds = 0;
        int intervalMs = 10;
        EasingFunction easing = easing::easeNone;
        bool debug = false;
        std::function<void()> redraw;   // asked after every tick
        std::function<double()> nowMs;  // the clock; the system's when empty
    };

    using Listener = std::function<void(const fwsEvent&)>;

    // Making the tween starts it: the start value is read now.
    explicit fwsTween(Options options);
    ~fwsTween() { *alive_ = false; }
    fwsTween(const fwsTween&) = delete;
    fwsTween& operator=(const fwsTween&) = delete;

    void addEventListener(fwsEvent::Type type, Listener listener);

    // Stops sampling where the property stands; no completion follows.
    void stop();

    // One sample, as the timer takes it.
    void tickHandler();

    bool running() const { return tweenTimer_.isActive(); }

private:
    // Both return false when a listener deleted the tween.
    bool completeHandler();
    bool dispatch(fwsEvent::Type type);
    double now() const;

    Options options_;
    QTimer tweenTimer_;
    // Cleared when the tween goes away, so that a listener may delete it.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    double startValue_;
    double startTime_ = 0;
    double endTime_ = 0;
    bool started_ = false;
    int steps_ = 0;
    std::vector<std::pair<fwsEvent::Type, Listener>> listeners_;
};

}  // namespace vellane::fws
