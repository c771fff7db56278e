#pragma once

// The fog of war modes a game can have, and the settings of the open game.

#include "core/play/FogChoice.h"
#include "core/play/Role.h"

#include <QString>

#include <array>

namespace vellane::games {

using Role = core::Role;

struct FogMode {
    int key = 0;
    QString name;
    QString desc;
    QString examples;
    bool active = false;    // can be chosen now
    bool radius = false;    // uses the vision radius
    bool allyView = false;  // uses the ally view
};

inline constexpr int kTotalFOW = 3;
inline constexpr int kMinRadius = 1;
inline constexpr int kMaxRadius = 50;

// `fOWDict`, by mode number.
const std::array<FogMode, kTotalFOW + 1>& fogModes();
// Any number outside 0..3 reads as mode 0.
const FogMode& fogMode(int key);

// `fowallyviews`: "Self Only", "Ally View".
const QString& allyViewName(int allyView);

// The fog settings as a game's row numbers them (the open game's are
// `core::FogChoice`), and those of a newly created game.
using FogSettings = core::FogSettings;
inline constexpr FogSettings kNewGameFog{.mode = 0, .radius = 6, .allyView = 1};

// Only two states matter to what players see: no fog, and fog (modes 2 and 3
// behave as 1). Fog needs a game: a map edited on its own is never fogged.
inline bool fogOn(bool inGame, int mode) {
    return inGame && mode != 0;
}

// `fowAlpha`: the alpha of the tiles on a hidden square.
inline double fowAlpha(Role role) {
    return role == Role::Cartographer ? 0.25 : 0.0;
}

// Every fog fade takes two thirds of a second.
inline constexpr double kFowTweenSeconds = 8.0 / 12.0;

}  // namespace vellane::games
