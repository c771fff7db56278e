/*
 * Keeps two independent frame counts, each closed by the first frame that arrives after its window
 * has run out. No timer is involved, so nothing updates while no frames come.
 */
#include "core/watch/FrameRateWatch.h"

namespace vellane::core {

void FrameRateWatch::start(std::int64_t nowMs) {
    lastCheck_ = oneSecAgo_ = nowMs;
    fpsCount_ = fpsCount10_ = 0;
}

bool FrameRateWatch::onFrame(std::int64_t nowMs, const GameFacts& facts) {
    ++fpsCount_;
    ++fpsCount10_;
    bool offer = false;
    if (firstFPSCheck_ && nowMs - lastCheck_ > windowMs) {
        lastCheck_ = nowMs;
        // The frames of the whole gap count as one window, however long it was.
        const double rate = fpsCount10_ / (windowMs / 1000.0);
        fpsCount10_ = 0;
        // 49 frames give 4.9 and can bring the offer; 50 give 5.0 and cannot. Without an offer the
        // check stays pending for the next window.
        if (facts.inGame && facts.fogged && facts.realisticFog && rate < threshold) {
            firstFPSCheck_ = false;
            offer = true;
        }
    }
    if (nowMs - oneSecAgo_ > 1000) {
        oneSecAgo_ = nowMs;
        currentFPS_ = int(fpsCount_);
        fpsCount_ = 0;
    }
    return offer;
}

}  // namespace vellane::core
