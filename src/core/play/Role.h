#pragma once

namespace vellane::core {

// How the user sits at the open map or game: the cartographer hosts the game
// (and edits the maps of their own); a player has joined another's game.
enum class Role { Cartographer, Player };

}  // namespace vellane::core
