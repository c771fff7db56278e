#pragma once

#include "DisplayObject.h"

#include <QColor>

#include <functional>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

namespace vellane::stage {

enum class Ease { Linear, SineIn, SineOut, SineInOut, BounceOut };
// The eased fraction 0..1 for a linear fraction 0..1 (exact at both ends).
double ease(Ease e, double t);

enum class TweenProperty { X, Y, ScaleX, ScaleY, Rotation, Alpha, Width, Height };

struct TweenOptions {
    double seconds = 0;
    Ease ease = Ease::Linear;
    double delay = 0;                  // seconds before the first step
    std::function<void()> onUpdate;    // after each step, the last included
    std::function<void()> onComplete;  // once, after the last step
};

// Property animation on the current clock (not on frames, so the pace holds
// however often the window paints). A tween reads its start values at its
// first step, ends exactly on its targets and then completes, also at 0 s
// (on the next turn of the clock) and also for an object taken off the
// display, which it keeps alive until then. A new tween of a property of
// the same object takes that property over; a tween left with no property
// is dropped with its completion.
//
//     tween(page, {{TweenProperty::Alpha, 1}}, {.seconds = 8.0 / 24, .ease = Ease::SineIn,
//                                              .onComplete = [this] { killPrevPage(); }});
void tween(const DisplayObjectPtr& target, std::initializer_list<std::pair<TweenProperty, double>> to,
           TweenOptions options);
void tween(const DisplayObjectPtr& target, const std::vector<std::pair<TweenProperty, double>>& to,
           TweenOptions options);

// Tints an object towards a colour (amount 0..1 of it), or back to no tint
// with std::nullopt; the tint is its own property for the rule above.
void tweenTint(const DisplayObjectPtr& target, std::optional<QColor> colour, double amount,
               TweenOptions options);

// Drops every tween of the object, without completions. Properties keep the
// value they reached.
void stopTweens(const DisplayObject& target);
bool isTweening(const DisplayObject& target);

}  // namespace vellane::stage
