/*
 * Runs tasks after a delay on one of several clocks that share the same cancel logic. after()
 * wraps the task in a check of a State held jointly with the Handle and gives the wrapper to the
 * clock's schedule(). Cancelling only sets a flag: the wrapper stays with its clock and does
 * nothing when it fires.
 */
#include "platform/io/Scheduler.h"

#include <QTimer>
#include <map>

#include "platform/stage/Clock.h"

namespace vellane::io {

void Scheduler::Handle::cancel() {
    if (state_) state_->cancelled = true;
}

bool Scheduler::Handle::pending() const {
    return state_ && !state_->cancelled && !state_->done;
}

Scheduler::Handle Scheduler::after(std::chrono::milliseconds delay, Task task) {
    // The wrapper shares ownership, so dropping the handle without cancel() does not stop the
    // task.
    auto state = std::make_shared<Handle::State>();
    schedule(std::max(delay, std::chrono::milliseconds{0}), [state, task = std::move(task)] {
        if (state->cancelled || state->done) return;
        // Set before the task runs, so pending() is already false inside it.
        state->done = true;
        task();
    });
    return Handle(state);
}

namespace {
class QtScheduler final : public Scheduler {
protected:
    void schedule(std::chrono::milliseconds delay, std::function<void()> fire) override {
        QTimer::singleShot(delay, Qt::PreciseTimer, std::move(fire));
    }
};
class StageClockScheduler final : public Scheduler {
protected:
    void schedule(std::chrono::milliseconds delay, std::function<void()> fire) override {
        stage::Clock::current().schedule(static_cast<double>(delay.count()), std::move(fire));
    }
};
}  // namespace

Scheduler& applicationClock() {
    static StageClockScheduler scheduler;
    return scheduler;
}

Scheduler& realTime() {
    static QtScheduler scheduler;
    return scheduler;
}

struct ManualScheduler::Queue {
    // Keyed by due time, then by a running number, so that equal times keep
    // the order in which they were scheduled.
    std::map<std::pair<std::chrono::milliseconds, std::uint64_t>, std::function<void()>> tasks;
    std::uint64_t next = 0;
};

ManualScheduler::ManualScheduler() : queue_(std::make_unique<Queue>()) {}
ManualScheduler::~ManualScheduler() = default;

void ManualScheduler::schedule(std::chrono::milliseconds delay, std::function<void()> fire) {
    queue_->tasks.emplace(std::pair{now_ + delay, queue_->next++}, std::move(fire));
}

std::size_t ManualScheduler::waiting() const {
    // Cancelled tasks count too until their due time has passed.
    return queue_->tasks.size();
}

void ManualScheduler::advance(std::chrono::milliseconds by) {
    const auto end = now_ + by;
    // The queue is read afresh each time, so work added by a task can run in the same call: in
    // advance(100) from 0, a task due at 30 that schedules another 50 later sees it run at 80.
    while (!queue_->tasks.empty() && queue_->tasks.begin()->first.first <= end) {
        auto it = queue_->tasks.begin();
        now_ = it->first.first;
        auto fire = std::move(it->second);
        queue_->tasks.erase(it);
        fire();
    }
    now_ = end;
}

}  // namespace vellane::io
