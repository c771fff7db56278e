#pragma once

// What block fog fades when the notes of the visibility are shown: the
// clips of each lit or darkened square, and the tokens standing there.

#include "games/rules/Visibility.h"

#include <optional>

namespace vellane::games {

// A token of the map's token layer, as the fades find it.
struct TokenSpot {
    MapPoint position;  // where its clip stands (a size-2 token: its centre)
    int sizeNumber = 1;
};

// `tempTknDict`: square -> index of the token standing on it. A size-2 token
// stands on its four squares; later tokens win a shared square; larger sizes
// are not entered.
std::unordered_map<MapPoint, std::size_t, MapPointHash> tokensBySquare(const std::vector<TokenSpot>& tokens);

struct SquareFade {
    MapPoint square;
    double parchment = 1;
    double tiles = 1;
    std::optional<std::size_t> token;  // the token on it, faded too
    std::optional<TokenLook> tokenLook;
};

// The fades of the notes, lit squares first, and the notes cleared. Without
// block fog nothing fades, but the notes are cleared all the same.
std::vector<SquareFade> showNotes(Visibility& fog, const std::vector<TokenSpot>& tokens, Role role,
                                  bool blockFog);

// The stream word "inviteStatus" runs the invitation check only while the
// application is open to a signed-in user who is not entering a game.
inline bool inviteWordCounts(bool appLocked, std::int64_t currentUser, bool enteringGame) {
    return !appLocked && currentUser != 0 && !enteringGame;
}

}  // namespace vellane::games
