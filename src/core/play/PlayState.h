#pragma once

// What is open on the map pages, and how, as owners only: each piece changes
// through its own operations, and none is a field that others write. The map
// room, the map page, the tile tools, the tokens, the games, chat and dice
// read them; the application object owns the one instance, and sign-out puts
// it back as it started.

#include "core/play/DiceChoice.h"
#include "core/play/FogChoice.h"
#include "core/play/OpenPlay.h"
#include "core/play/SelectedGame.h"
#include "core/play/ViewPlace.h"

namespace vellane::core {

struct PlayState {
    OpenPlay open;

    // The view centre and zoom of the map about to be shown.
    ViewPlace view;

    // The fog of war of the open game.
    FogChoice fog;

    // The game and token the dice roller rolls for.
    DiceChoice dice;
    // The game last opened, joined or created, or the chat's room while no
    // game is open.
    SelectedGame selectedGame;

    // Forgets the open map and game (the right bar's icons are told apart).
    void forgetOpenMapAndGame() { open.forget(); }
};

}  // namespace vellane::core
