#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace vellane::stage {

// The time that timers, tweens and frame events run on, in milliseconds
// from an arbitrary start, with one-shot tasks scheduled against it.
//
// The process has one current clock: the system clock, woken by the Qt
// event loop, unless a test installs a virtual clock that moves only when
// it is advanced. Tasks run on the thread of the event loop; an exception
// in one goes to the uncaught-error hook.
class Clock {
public:
    using TaskId = std::uint64_t;

    virtual ~Clock();

    virtual double now() const = 0;

    // Runs `task` once, `delayMs` from now (at once on the next turn when 0).
    // Tasks due at the same time run in the order they were scheduled.
    TaskId schedule(double delayMs, std::function<void()> task);
    // Forgets a task that has not run; ids of tasks that ran are ignored.
    void cancel(TaskId id);
    bool pending(TaskId id) const;

    // Expires when the clock is destroyed, so that whoever scheduled on a
    // clock that a test has since thrown away can tell.
    std::weak_ptr<void> lifetime() const { return alive_; }

    // The current clock, and a way to replace it (returns the one it replaces).
    static Clock& current();
    static Clock* install(Clock* clock);

protected:
    // Runs every task due by `time` in order; `onTick` is given the due time
    // before each so that now() can follow it.
    void runDue(double time, const std::function<void(double)>& onTick = {});
    // The due time of the earliest task, if any.
    std::optional<double> nextDue() const;
    virtual void scheduleChanged() {}

private:
    struct Key {
        double due;
        TaskId id;
        bool operator<(const Key& o) const { return due != o.due ? due < o.due : id < o.id; }
    };
    std::map<Key, std::function<void()>> tasks_;
    std::map<TaskId, double> dueOf_;
    TaskId nextId_ = 1;
    std::shared_ptr<char> alive_ = std::make_shared<char>(0);
};

// Real time, woken by a precise Qt timer for the earliest task.
class SystemClock final : public Clock {
public:
    SystemClock();
    ~SystemClock() override;
    double now() const override;

private:
    void scheduleChanged() override;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Time that stands still until a test advances it; advancing runs every task
// that falls due on the way, each at its own time.
class VirtualClock final : public Clock {
public:
    double now() const override { return now_; }
    void advance(double ms);
    // Runs tasks due now (those scheduled with a delay of 0).
    void flush() { advance(0); }

private:
    double now_ = 0;
};

// Installs a clock as the current one for a scope.
class ScopedClock {
public:
    explicit ScopedClock(Clock& clock) : previous_(Clock::install(&clock)) {}
    ~ScopedClock() { Clock::install(previous_); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    Clock* previous_;
};

}  // namespace vellane::stage
