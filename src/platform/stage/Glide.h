#pragma once

// The glide after a flick: the map glides on both axes (its rules are in
// maps/view/Glide.h), a bar along its one; both end once slower than
// `kGlideStop` a tick.

#include <functional>
#include <memory>
#include <vector>

namespace vellane::stage {

class Timer;

inline constexpr int kDeltasKept = 5;        // the last moves of a drag that a glide is taken from
inline constexpr double kGlideStop = 0.025;  // stage units a tick, on every axis
inline constexpr double kBarResistance = 0.85;
inline constexpr double kBarGlideGap = 45;  // stage units from the press for a bar to glide

// The glide of a bar along its one axis: the mean of the last moves of a
// drag that ended far enough from its press, slowed by the resistance each
// tick until it is too slow to see.
class AxisGlide {
public:
    // `step` moves the bar by one tick's distance; the bar then checks its ends.
    AxisGlide(std::function<void(double step)> step, double resistance = kBarResistance,
              double startGap = kBarGlideGap);
    ~AxisGlide();
    AxisGlide(const AxisGlide&) = delete;
    AxisGlide& operator=(const AxisGlide&) = delete;

    // A press: a glide under way stops and the moves start afresh from `at`.
    void press(double at);
    // Where a tick of the drag left the bar.
    void dragged(double to);
    // The moves so far give no glide (an item is being pulled out of the bar).
    void forgetMoves() { moves_.clear(); }
    // The release at `at`: glides when the drag went far enough from its press.
    void release(double at);
    void stop();
    bool running() const;
    double speed() const { return speed_; }

private:
    void tick();

    std::function<void(double)> step_;
    double resistance_;
    double startGap_;
    std::unique_ptr<Timer> timer_;
    double pressAt_ = 0;
    double lastAt_ = 0;
    std::vector<double> moves_;
    double speed_ = 0;
};

}  // namespace vellane::stage
