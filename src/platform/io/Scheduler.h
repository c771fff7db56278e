#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace vellane::io {

// Delayed work for code below the display list (HTTP re-sends, the stream's
// retry and idle close). The application hands in its clock's scheduler so a
// test can advance time instead of sleeping; Qt's timers serve otherwise.
class Scheduler {
public:
    using Task = std::function<void()>;

    // A pending task; cancelling it, or dropping every copy of the handle
    // after cancel(), guarantees that it never runs.
    class Handle {
    public:
        Handle() = default;
        void cancel();
        bool pending() const;

    private:
        friend class Scheduler;
        struct State {
            bool cancelled = false;
            bool done = false;
        };
        explicit Handle(std::shared_ptr<State> state) : state_(std::move(state)) {}
        std::shared_ptr<State> state_;
    };

    virtual ~Scheduler() = default;

    // Runs the task once, no sooner than `delay` from now, on the event thread.
    Handle after(std::chrono::milliseconds delay, Task task);

protected:
    // Implementations run `fire` when the delay is over.
    virtual void schedule(std::chrono::milliseconds delay, std::function<void()> fire) = 0;
};

// Qt's timers on the calling thread's event loop.
Scheduler& realTime();

// The application's current clock (the stage's): real time, or the virtual
// clock that a test installed. The default of the network code.
Scheduler& applicationClock();

// A clock that moves only when told to; tasks run in order of their due time,
// those due at the same time in order of scheduling.
class ManualScheduler final : public Scheduler {
public:
    ManualScheduler();
    ~ManualScheduler() override;
    void advance(std::chrono::milliseconds by);
    std::chrono::milliseconds now() const { return now_; }
    std::size_t waiting() const;

protected:
    void schedule(std::chrono::milliseconds delay, std::function<void()> fire) override;

private:
    struct Queue;
    std::unique_ptr<Queue> queue_;
    std::chrono::milliseconds now_{0};
};

}  // namespace vellane::io
