/*
 * Turns the last moves of a drag into a timed, slowing movement. press() resets the record,
 * dragged() adds to it, and release() starts the timer that drives tick().
 */
#include "platform/stage/Glide.h"

#include "platform/stage/Timer.h"

#include <cmath>
#include <numeric>

namespace vellane::stage {

namespace {
constexpr double kTickMs = 5;
}

AxisGlide::AxisGlide(std::function<void(double)> step, double resistance, double startGap)
    : step_(std::move(step)),
      resistance_(resistance),
      startGap_(startGap),
      timer_(std::make_unique<Timer>(kTickMs)) {
    timer_->addEventListener(EventType::Timer, [this] { tick(); });
}

AxisGlide::~AxisGlide() = default;

void AxisGlide::press(double at) {
    stop();
    moves_.clear();
    pressAt_ = lastAt_ = at;
}

void AxisGlide::dragged(double to) {
    moves_.push_back(to - lastAt_);
    if (moves_.size() > static_cast<std::size_t>(kDeltasKept)) moves_.erase(moves_.begin());
    lastAt_ = to;
}

void AxisGlide::release(double at) {
    // A drag of exactly startGap_ gives no glide, and the empty check guards the division below.
    // Moves of 4, 6 and 8 give a speed of 6.
    if (std::abs(at - pressAt_) <= startGap_ || moves_.empty()) return;
    speed_ = std::accumulate(moves_.begin(), moves_.end(), 0.0) / static_cast<double>(moves_.size());
    timer_->start();
}

void AxisGlide::stop() {
    timer_->stop();
    speed_ = 0;
}

bool AxisGlide::running() const {
    return timer_->running();
}

void AxisGlide::tick() {
    const double step = speed_;
    speed_ *= resistance_;
    // Stopping comes before the last step, so the callback already sees running() as false.
    if (std::abs(speed_) < kGlideStop) stop();
    if (step_) step_(step);
}

}  // namespace vellane::stage
