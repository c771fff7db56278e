#pragma once

#include "platform/io/Scheduler.h"

namespace vellane::core {

// Delayed work of the network layer on the display list's clock, so that a
// test that advances the virtual clock also moves re-sends and retries.
class ClockScheduler final : public io::Scheduler {
protected:
    void schedule(std::chrono::milliseconds delay, std::function<void()> fire) override;
};

}  // namespace vellane::core
