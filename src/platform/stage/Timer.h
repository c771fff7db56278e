#pragma once

#include "Clock.h"
#include "EventDispatcher.h"

namespace vellane::stage {

// A timer on the current clock. Each tick sends Timer; after the last tick
// of a limited run it sends TimerComplete and stops.
//
// start() on a running timer changes nothing (its next tick stays where it
// was). stop() halts it and keeps the count of ticks, so start() goes on from
// there; reset() halts it and sets the count back to 0.
class Timer : public EventDispatcher {
public:
    // repeatCount 0 repeats for ever.
    explicit Timer(double delayMs, int repeatCount = 0);
    ~Timer() override;

    void start();
    void stop();
    void reset();

    bool running() const { return task_ != 0; }
    int currentCount() const { return count_; }
    double delay() const { return delay_; }
    // A new delay applies from the next start (a running timer restarts its wait).
    void setDelay(double ms);
    int repeatCount() const { return repeat_; }
    void setRepeatCount(int n) { repeat_ = n; }

private:
    void arm();
    void tick();

    double delay_;
    int repeat_;
    int count_ = 0;
    Clock::TaskId task_ = 0;
    Clock* clock_ = nullptr;
    std::weak_ptr<void> clockAlive_;
};

}  // namespace vellane::stage
