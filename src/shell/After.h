#pragma once

#include "platform/stage/Timer.h"

#include <functional>
#include <memory>

namespace vellane::shell {

// Runs `then` once after `ms` on the stage's clock. The timer keeps itself
// alive until it has fired.
inline void after(double ms, std::function<void()> then) {
    auto timer = std::make_shared<stage::Timer>(ms, 1);
    auto* raw = timer.get();
    raw->addEventListener(stage::EventType::TimerComplete, [timer, then = std::move(then)]() mutable {
        auto keep = std::move(timer);
        then();
    });
    raw->start();
}

}  // namespace vellane::shell
