#pragma once

// What is open on the map pages, and how: the map or game shown, the one
// whose page is built (`open`, which changes only through its operations),
// the view centre and zoom. The map room, the map page, the tile tools, the
// tokens, the games, chat and dice all read it; the application object owns
// the one instance.

#include "core/play/DiceChoice.h"
#include "core/play/FogChoice.h"
#include "core/play/OpenPlay.h"
#include "core/play/SelectedGame.h"

#include <QString>
#include <cstdint>

namespace vellane::core {

struct PlayState {
    OpenPlay open;

    // View centre and zoom (1, 2 or 4) of the map about to be shown.
    std::int64_t mapPanX = 0, mapPanY = 0;
    int mapZoom = 1;
    // The background number of the map shown (page ground, parchments, export).
    int mapBGColor = 1;
    bool zooming = false;  // a zoom step is rebuilding the page

    // A map is being saved as a picture: the auto-lock waits. The sync before
    // the export sets it; every end of the export clears it.
    bool downloadingMap = false;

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
