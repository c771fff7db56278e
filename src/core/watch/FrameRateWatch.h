#pragma once

#include <cstdint>

namespace vellane::core {

// Counts the frames drawn while a map or game is shown: the rate of the last
// second, which the map view reads to pace its building, and, once a run, a
// ten-second check that offers to switch realistic fog off when a fogged
// game crawls.
class FrameRateWatch {
public:
    static constexpr std::int64_t windowMs = 10000;
    static constexpr double threshold = 5;

    // What the ten-second check must know of the game on screen.
    struct GameFacts {
        bool inGame = false;
        bool fogged = false;        // the game's fog mode is not 0
        bool realisticFog = false;  // the user option
    };

    // Restarts both windows at `nowMs`; the pending check keeps its state.
    void start(std::int64_t nowMs);

    // One frame. Returns true when the offer is to be shown now (at most once a run).
    bool onFrame(std::int64_t nowMs, const GameFacts& facts);

    int currentFPS() const { return currentFPS_; }
    bool checkPending() const { return firstFPSCheck_; }

private:
    std::uint32_t fpsCount_ = 0;
    std::uint32_t fpsCount10_ = 0;
    int currentFPS_ = 0;
    std::int64_t lastCheck_ = 0;
    std::int64_t oneSecAgo_ = 0;
    bool firstFPSCheck_ = true;
};

}  // namespace vellane::core
