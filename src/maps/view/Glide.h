#pragma once

// The map's flick glide after a drag, on both axes: the speed is taken from
// the last few movements in the direction of the newest one, and decays by
// the map's resistance each tick. The bars glide on the same constants
// (platform/stage/Glide.h), along one axis.

#include "platform/stage/Glide.h"

#include <QPointF>

#include <deque>
#include <optional>

namespace vellane::maps {

using stage::kDeltasKept;
using stage::kGlideStop;
inline constexpr double kMapResistance = 0.7;
inline constexpr double kFlickDistance = 100;  // stage units from the press
inline constexpr double kMovingSpeed = 0.5;    // a glide this fast is stopped by a press

using Deltas = std::deque<QPointF>;  // oldest first

struct GlideStart {
    QPointF speed;        // stage units per tick
    bool starts = false;  // the pointer went far enough from the press
};

// The speed of the glide after a drag with these movements, and whether
// it starts: only when the pointer ended more than `distance` from the
// press point (moved by the first movement against the flick's direction).
std::optional<GlideStart> glideFrom(const Deltas& deltas, QPointF pressPoint, QPointF pointerNow,
                                    double distance = kFlickDistance);

// One tick of a glide: the speed after it, and whether it has ended.
inline bool glideEnded(QPointF speed) {
    return speed.x() >= -kGlideStop && speed.x() <= kGlideStop && speed.y() >= -kGlideStop &&
           speed.y() <= kGlideStop;
}

inline bool isMoving(QPointF speed) {
    return speed.x() > kMovingSpeed || speed.x() < -kMovingSpeed || speed.y() > kMovingSpeed ||
           speed.y() < -kMovingSpeed;
}

}  // namespace vellane::maps
