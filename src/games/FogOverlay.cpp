/*
 * Keeps the list of fog circles and the cover that hides the map during a zoom. activate clears
 * the old state and builds a circle for each vision point; makeCircle and removeCircle then change
 * single ones. Fades are only flags here, which scheduled callbacks end later. The cover stays up
 * after a zooming activate until follow reports the map's position and its fade has run.
 */
#include "games/FogOverlay.h"

#include <algorithm>

namespace vellane::games {

FogOverlay::FogOverlay(io::Scheduler* scheduler)
    : scheduler_(scheduler ? scheduler : &io::applicationClock()) {}

FogOverlay::~FogOverlay() {
    *alive_ = false;
    delayedClear_.cancel();
    coverRemoval_.cancel();
}

double FogOverlay::diameterOf(MapPoint at, const VisionPoints& points) const {
    const auto it = points.find(at);
    // With radius 6 and a point of size 100 the diameter is 1300; a point that is not recorded
    // counts as size 100.
    return radius_ * 200.0 + (it != points.end() ? it->second : 100);
}

void FogOverlay::activate(VisionPoints& points, const Facts& facts) {
    // Back in time: a clear still pending from leaving would empty the map.
    delayedClear_.cancel();
    // This comes before the option is checked, so switching realistic fog off also removes the
    // circles already there.
    deactivate(true, facts.zooming);
    realistic_ = facts.realistic;
    if (!realistic_) return;
    // The radius must be set before the first makeCircle, which sizes the circle from it.
    radius_ = facts.radius;
    role_ = facts.role;
    // holderScale divides by the zoom, so it never falls below 1.
    zoom_ = std::max(1, facts.mapZoom);
    points.try_emplace(MapPoint{0, 0}, 100);
    makeCircle({0, 0}, points, false);
    for (const auto& [at, size] : points) makeCircle(at, points, false);
    shown_ = true;
}

void FogOverlay::makeCircle(MapPoint at, const VisionPoints& points, bool fade) {
    if (!realistic_) return;
    circles_.push_back({nextSerial_++, at, diameterOf(at, points), fade, false});
    if (!fade) return;
    // The callback finds its circle by serial, since the vector may have moved or lost elements by
    // then.
    const std::uint64_t serial = circles_.back().serial;
    std::weak_ptr<bool> alive = alive_;
    scheduler_->after(kFade, [this, alive, serial] {
        if (auto a = alive.lock(); !a || !*a) return;
        for (FogCircle& c : circles_)
            if (c.serial == serial) c.fadingIn = false;
    });
}

void FogOverlay::removeCircle(MapPoint at, VisionPoints& points, bool fade) {
    if (!realistic_) return;
    points.erase(at);
    // Circles already fading out are passed over, so a point added again during a fade can be
    // removed again without waiting.
    const auto it = std::find_if(circles_.begin(), circles_.end(),
                                 [&](const FogCircle& c) { return c.at == at && !c.fadingOut; });
    if (it == circles_.end()) return;
    if (!fade) {
        circles_.erase(it);
        return;
    }
    it->fadingOut = true;
    const std::uint64_t serial = it->serial;
    std::weak_ptr<bool> alive = alive_;
    scheduler_->after(kFade, [this, alive, serial] {
        if (auto a = alive.lock(); !a || !*a) return;
        std::erase_if(circles_, [&](const FogCircle& c) { return c.serial == serial; });
    });
}

void FogOverlay::follow(QPointF mapPosition) {
    if (!realistic_) return;
    holder_ = mapPosition;
    // Further moves during the fade return here and do not restart its 333 ms.
    if (!cover_ || coverFading_) return;
    coverFading_ = true;
    std::weak_ptr<bool> alive = alive_;
    coverRemoval_ = scheduler_->after(kCoverFade, [this, alive] {
        if (auto a = alive.lock(); !a || !*a) return;
        cover_ = coverFading_ = false;
    });
}

void FogOverlay::deactivate(bool instant, bool zooming) {
    // A removal still pending would otherwise take away a cover raised just below.
    coverRemoval_.cancel();
    cover_ = coverFading_ = false;
    if (instant) {
        // The cover hides the map while a zoom rebuilds it.
        cover_ = true;
        clear(zooming);
        return;
    }
    delayedClear_.cancel();
    std::weak_ptr<bool> alive = alive_;
    delayedClear_ = scheduler_->after(kDelayedClear, [this, alive, zooming] {
        if (auto a = alive.lock(); a && *a) clear(zooming);
    });
}

void FogOverlay::clear(bool zooming) {
    circles_.clear();
    shown_ = false;
    if (!zooming) cover_ = false;
}

}  // namespace vellane::games
