#pragma once

#include "platform/stage/Clock.h"

#include <functional>

namespace vellane::shell {

// Runs `then` once after `ms` on the stage's clock. The clock holds the
// task, so that one still waiting when the clock goes is freed with it.
inline void after(double ms, std::function<void()> then) {
    stage::Clock::current().schedule(ms, std::move(then));
}

}  // namespace vellane::shell
