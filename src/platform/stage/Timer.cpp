#include "Timer.h"

namespace vellane::stage {

Timer::Timer(double delayMs, int repeatCount) : delay_(delayMs), repeat_(repeatCount) {}

Timer::~Timer() {
    stop();
}

void Timer::start() {
    if (running()) return;
    // A finished run starts again from the beginning.
    if (repeat_ > 0 && count_ >= repeat_) count_ = 0;
    arm();
}

void Timer::stop() {
    if (task_ && !clockAlive_.expired()) clock_->cancel(task_);
    task_ = 0;
}

void Timer::reset() {
    stop();
    count_ = 0;
}

void Timer::setDelay(double ms) {
    delay_ = ms;
    if (running()) {
        stop();
        arm();
    }
}

void Timer::arm() {
    clock_ = &Clock::current();
    clockAlive_ = clock_->lifetime();
    task_ = clock_->schedule(delay_, [this] { tick(); });
}

void Timer::tick() {
    task_ = 0;
    ++count_;
    const bool last = repeat_ > 0 && count_ >= repeat_;
    // Armed before the listeners run, so that they may stop or reset it.
    if (!last) arm();
    dispatchEvent(EventType::Timer);
    if (last && !running()) dispatchEvent(EventType::TimerComplete);
}

}  // namespace vellane::stage
