/*
 * Passes delayed work to the current stage clock, giving the delay in milliseconds as a double.
 */
#include "core/services/ClockScheduler.h"

#include "platform/stage/Clock.h"

namespace vellane::core {

void ClockScheduler::schedule(std::chrono::milliseconds delay, std::function<void()> fire) {
    stage::Clock::current().schedule(double(delay.count()), std::move(fire));
}

}  // namespace vellane::core
