#pragma once

// What is open on the map pages, and how: the map or game shown, the one
// whose page is built, the view centre and zoom. The map room,
// the map page, the tile tools, the tokens, the games, chat and dice all
// read and set it; the application object owns the one instance.

#include "net/MapUse.h"

#include <QString>
#include <cstdint>

namespace vellane::core {

struct PlayState {
    net::MapUse usingMapFor = net::MapUse::Map;
    bool inGame() const { return usingMapFor == net::MapUse::Game; }

    // The map shown and the map whose page is built; -1 in prevMapId asks
    // for a rebuild. The same for games.
    std::int64_t currentMapId = 0, prevMapId = 0;
    std::int64_t currentGameId = 0, prevGameId = 0;
    QString currentMapName;
    QString currentGameName;
    // The cartographer of the open game (the signed-in user on a map).
    std::int64_t currentGameOwner = 0;
    // "player" in another's game, "cartographer" otherwise.
    QString userRole = QStringLiteral("cartographer");
    bool isPlayer() const { return inGame() && userRole == QLatin1String("player"); }

    // View centre and zoom (1, 2 or 4) of the map about to be shown.
    std::int64_t mapPanX = 0, mapPanY = 0;
    int mapZoom = 1;
    // The background number of the map shown (page ground, parchments, export).
    int mapBGColor = 1;
    bool zooming = false;  // a zoom step is rebuilding the page

    // A map is being saved as a picture: the auto-lock waits. The sync before
    // the export sets it; every end of the export clears it.
    bool downloadingMap = false;

    // The fog of war of the open game (0: none).
    int selectedFOW = 0;
    int selectedFOWRadius = 0;
    int selectedFOWAllyView = 0;
    bool enteringGame = false;

    // The game and token the dice roller rolls for.
    std::int64_t currentDiceRollerGameId = -2;
    std::int64_t currentDiceRollerGameOwner = -1;
    std::int64_t currentSelectedGameTokendbId = -1;
    std::int64_t prevSelectedGameTokendbId = -99;
    // The token as which the user rolls: its placement row (-98 a design
    // chosen on the dice roller, -1 none) and its tray label or name.
    std::int64_t currentSelectedGameToken = -1;
    QString currentSelectedGameTokenName;
    // The game last opened, joined or created, or the room chosen in the
    // chat while no game is open; 0 for none.
    std::int64_t currentSelectedGameId = 0;

    // Forgets the open map and game (the right bar's icons are told apart).
    void forgetOpenMapAndGame() { currentMapId = currentGameId = 0; }
    // The next set-up of the page shown builds it afresh.
    void requestRebuild() { prevMapId = prevGameId = -1; }
};

}  // namespace vellane::core
