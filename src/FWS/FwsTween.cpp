/*
 * Moves a property to its end value by sampling an easing function whenever a timer fires. Each
 * sample writes the property, tells the listeners and then asks for a redraw. Since a listener may
 * delete the tween, dispatch reports whether it still exists, and callers return at once when it
 * does not.
 */
#include "FWS/FwsTween.h"

#include <QDateTime>
#include <QDebug>
#include <cmath>

namespace vellane::fws {

QString eventTypeName(fwsEvent::Type type) {
    return QString::fromLatin1(type == fwsEvent::Type::TweenTick ? TWEEN_TICK : TWEEN_COMPLETE);
}

// startValue_ is read through options_, which works because options_ is declared, and so
// initialised, first.
fwsTween::fwsTween(Options options) : options_(std::move(options)), startValue_(options_.property.get()) {
    tweenTimer_.setInterval(options_.intervalMs);
    QObject::connect(&tweenTimer_, &QTimer::timeout, [this] { tickHandler(); });
    tweenTimer_.start();
}

void fwsTween::addEventListener(fwsEvent::Type type, Listener listener) {
    listeners_.emplace_back(type, std::move(listener));
}

void fwsTween::stop() {
    tweenTimer_.stop();
}

double fwsTween::now() const {
    return options_.nowMs ? options_.nowMs() : static_cast<double>(QDateTime::currentMSecsSinceEpoch());
}

void fwsTween::tickHandler() {
    const double t = now();
    // Time counts from the first sample, not from construction. That sample sends a tick for the
    // untouched start value and then goes on as a normal one.
    if (!started_) {
        started_ = true;
        startTime_ = t;
        endTime_ = startTime_ + options_.durationSeconds * 1000;
        if (!dispatch(fwsEvent::Type::TweenTick)) return;
    }
    const double end = options_.endValue;
    const double value = options_.property.get();
    // The property is read back, so reaching or passing the end value finishes the tween before
    // its time. With equal start and end neither side holds, and only the clock ends it.
    const bool reached = (end > startValue_ && value >= end) || (end < startValue_ && value <= end);
    if (t >= endTime_ || reached) {
        // Written exactly, because a sample seldom falls on the very end of the duration.
        options_.property.set(end);
        tweenTimer_.stop();
        if (!completeHandler()) return;
    } else {
        ++steps_;
        options_.property.set(
            options_.easing(t - startTime_, startValue_, end - startValue_, options_.durationSeconds * 1000));
        if (!dispatch(fwsEvent::Type::TweenTick)) return;
    }
    if (options_.redraw) options_.redraw();
}

bool fwsTween::completeHandler() {
    return dispatch(fwsEvent::Type::TweenTick) && dispatch(fwsEvent::Type::TweenComplete);
}

bool fwsTween::dispatch(fwsEvent::Type type) {
    const fwsEvent event{.type = type,
                         .time = std::trunc(now() - startTime_),
                         .position = std::trunc(options_.property.get())};
    if (options_.debug)
        qDebug().noquote() << eventTypeName(type) << options_.property.name << "time" << event.time
                           << "position" << event.position << "step" << steps_;
    // A listener may add another; go over the ones there now.
    const auto listeners = listeners_;
    // This copy keeps the flag readable after the destructor has set it to false, when the members
    // are gone.
    const std::shared_ptr<bool> alive = alive_;
    for (const auto& [listenType, listener] : listeners) {
        if (listenType != type) continue;
        listener(event);
        if (!*alive) return false;
    }
    return true;
}

}  // namespace vellane::fws
