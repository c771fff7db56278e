#pragma once

// The fog of war of the open game: none, or one of the game's modes; how far
// a token sees, in squares; whether players see what their allies see. Only
// the games change it (their set-up sheet and their ways in, from the game's
// row); the maps and the tokens below them ask it. Nobody acts on a change as
// it happens, so it announces none.

#include <optional>

namespace vellane::core {

// The three numbers that a game's row, the service and the fog rules carry:
// the mode (0 for none), the radius, the ally view (0 for off).
struct FogSettings {
    int mode = 1;
    int radius = 6;
    int allyView = 1;
    bool operator==(const FogSettings&) const = default;
};

class FogChoice {
public:
    static constexpr int kModes = 3;

    // None, or the mode (1 to `kModes`).
    std::optional<int> mode() const { return mode_; }
    bool fogged() const { return mode_.has_value(); }
    int radius() const { return radius_; }
    bool allyView() const { return allyView_; }
    // As the row and the service number it.
    FogSettings settings() const {
        return {.mode = mode_.value_or(0), .radius = radius_, .allyView = allyView_ ? 1 : 0};
    }

    // A game's own fog, as its row or the service numbers it; a mode outside
    // 1 to `kModes` is none, as the mode table reads it.
    void take(const FogSettings& numbers) {
        chooseMode(numbers.mode);
        radius_ = numbers.radius;
        allyView_ = numbers.allyView != 0;
    }
    void chooseMode(int mode) { mode_ = mode >= 1 && mode <= kModes ? std::optional(mode) : std::nullopt; }
    void setRadius(int squares) { radius_ = squares; }
    void setAllyView(bool on) { allyView_ = on; }

private:
    std::optional<int> mode_;
    int radius_ = 0;
    bool allyView_ = false;
};

}  // namespace vellane::core
