/*
 * Keeps one-shot tasks in a map ordered by due time and then id, with a second map from id to due
 * time so that a task can be found by its id. Scheduling and cancelling change both maps and then
 * call scheduleChanged(), where the system clock sets its single QTimer for the earliest task.
 * When that timer fires, or a virtual clock is advanced, runDue() takes out the due tasks and runs
 * them.
 */
#include "Clock.h"

#include "UncaughtErrors.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cmath>

namespace vellane::stage {

namespace {
Clock* installedClock = nullptr;
}

Clock::~Clock() = default;

Clock::TaskId Clock::schedule(double delayMs, std::function<void()> task) {
    const TaskId id = nextId_++;
    const double due = now() + std::max(0.0, delayMs);
    tasks_.emplace(Key{due, id}, std::move(task));
    dueOf_.emplace(id, due);
    scheduleChanged();
    return id;
}

void Clock::cancel(TaskId id) {
    auto it = dueOf_.find(id);
    if (it == dueOf_.end()) return;
    tasks_.erase(Key{it->second, id});
    dueOf_.erase(it);
    scheduleChanged();
}

bool Clock::pending(TaskId id) const {
    return dueOf_.contains(id);
}

std::optional<double> Clock::nextDue() const {
    if (tasks_.empty()) return std::nullopt;
    return tasks_.begin()->first.due;
}

void Clock::runDue(double time, const std::function<void(double)>& onTick) {
    while (!tasks_.empty() && tasks_.begin()->first.due <= time) {
        // The task leaves both maps before it runs, so it may schedule or cancel freely. The front
        // is looked at afresh each round, so a task added meanwhile and due by `time` still runs
        // in this call.
        auto node = tasks_.extract(tasks_.begin());
        dueOf_.erase(node.key().id);
        if (onTick) onTick(node.key().due);
        try {
            node.mapped()();
        } catch (...) {
            UncaughtErrors::instance().report(std::current_exception(), "timer");
        }
    }
}

Clock& Clock::current() {
    if (installedClock) return *installedClock;
    static SystemClock system;
    return system;
}

Clock* Clock::install(Clock* clock) {
    return std::exchange(installedClock, clock);
}

struct SystemClock::Impl {
    QElapsedTimer elapsed;
    std::unique_ptr<QTimer> wake;  // made once an event loop can serve it
};

SystemClock::SystemClock() : impl_(std::make_unique<Impl>()) {
    impl_->elapsed.start();
}

SystemClock::~SystemClock() = default;

double SystemClock::now() const {
    return static_cast<double>(impl_->elapsed.nsecsElapsed()) / 1e6;
}

void SystemClock::scheduleChanged() {
    if (!impl_->wake) {
        // Without an application there is no event loop yet: tasks wait.
        if (!QCoreApplication::instance()) return;
        impl_->wake = std::make_unique<QTimer>();
        impl_->wake->setSingleShot(true);
        impl_->wake->setTimerType(Qt::PreciseTimer);
        QObject::connect(impl_->wake.get(), &QTimer::timeout, [this] {
            runDue(now());
            scheduleChanged();
        });
    }
    const auto due = nextDue();
    if (!due) {
        impl_->wake->stop();
        return;
    }
    const double wait = std::max(0.0, *due - now());
    // Rounded up: 0.4 ms left becomes 1, where cutting it to 0 would wake the timer too early.
    impl_->wake->start(static_cast<int>(std::ceil(wait)));
}

void VirtualClock::advance(double ms) {
    const double end = now_ + std::max(0.0, ms);
    // From 100, advance(50) runs a task due at 120 with now() at 120.
    runDue(end, [this](double due) { now_ = std::max(now_, due); });
    now_ = end;
}

}  // namespace vellane::stage
