#pragma once

namespace vellane::net {

// What the map pages show: a map of the user's own, or the map of a game.
enum class MapUse { Map, Game };

}  // namespace vellane::net
