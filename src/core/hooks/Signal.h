#pragma once

// An event of one part that other parts act on: the part that owns the event
// declares the signal and calls notify; every other part connects a listener of
// its own. Nobody replaces or wraps another's listener, so what each does on
// the event does not depend on the order in which the parts were built.

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace vellane::core {

namespace detail {
struct SlotState {
    bool connected = true;
};
}  // namespace detail

// Ends one listener's connection; harmless once it has ended or its signal
// is gone. Dropping the handle leaves the listener connected.
class Connection {
public:
    Connection() = default;
    explicit Connection(std::weak_ptr<detail::SlotState> slot) : slot_(std::move(slot)) {}

    void disconnect() {
        if (auto slot = slot_.lock()) slot->connected = false;
        slot_.reset();
    }
    bool connected() const {
        auto slot = slot_.lock();
        return slot && slot->connected;
    }

private:
    std::weak_ptr<detail::SlotState> slot_;
};

template <class... Args>
class Signal {
public:
    using Listener = std::function<void(Args...)>;

    Signal() = default;
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;
    Signal(Signal&&) noexcept = default;
    Signal& operator=(Signal&&) noexcept = default;

    Connection connect(Listener listener) {
        prune();
        auto slot = std::make_shared<Slot>();
        slot->listener = std::move(listener);
        slots_.push_back(slot);
        return Connection(std::shared_ptr<detail::SlotState>(slot, &slot->state));
    }

    // Runs the listeners in the order they connected. One connected while
    // the signal runs waits for the next call; one disconnected while it
    // runs is not called after.
    void notify(Args... args) const {
        const auto snapshot = slots_;
        for (const auto& slot : snapshot)
            if (slot->state.connected && slot->listener) slot->listener(args...);
    }

    std::size_t listenerCount() const {
        std::size_t n = 0;
        for (const auto& slot : slots_) n += slot->state.connected ? 1 : 0;
        return n;
    }

private:
    struct Slot {
        detail::SlotState state;
        Listener listener;
    };

    void prune() {
        std::erase_if(slots_, [](const std::shared_ptr<Slot>& slot) { return !slot->state.connected; });
    }

    std::vector<std::shared_ptr<Slot>> slots_;
};

}  // namespace vellane::core
