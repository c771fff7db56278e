#include "maps/view/Glide.h"

#include <cmath>

namespace vellane::maps {

namespace {

struct AxisSum {
    double sum = 0;
    double pressShift = 0;
};

// Sums the movements of one axis that go the newest one's way (0 counts as
// forward); the first that does not moves the press point, once.
template <class Get>
AxisSum sumAxis(const Deltas& deltas, Get get) {
    AxisSum out;
    const bool forward = get(deltas.back()) >= 0;
    bool shifted = false;
    for (auto it = deltas.rbegin(); it != deltas.rend(); ++it) {
        const double d = get(*it);
        const bool adds = forward ? d >= 1 : d < 1;
        if (adds)
            out.sum += d;
        else if (!shifted) {
            out.pressShift = d;
            shifted = true;
        }
    }
    return out;
}

}  // namespace

std::optional<GlideStart> glideFrom(const Deltas& deltas, QPointF pressPoint, QPointF pointerNow,
                                    double distance) {
    if (deltas.empty()) return std::nullopt;
    const AxisSum x = sumAxis(deltas, [](QPointF p) { return p.x(); });
    const AxisSum y = sumAxis(deltas, [](QPointF p) { return p.y(); });
    const double n = static_cast<double>(deltas.size());
    GlideStart g;
    g.speed = {x.sum / n, y.sum / n};
    const QPointF press = pressPoint + QPointF(x.pressShift, y.pressShift);
    g.starts = std::hypot(pointerNow.x() - press.x(), pointerNow.y() - press.y()) > distance;
    return g;
}

}  // namespace vellane::maps
