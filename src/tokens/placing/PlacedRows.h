#pragma once

// The rows of placed tokens (kind 999) in mapData or gameData: the id a new
// one takes, and the changes that put, move and remove one, which the row
// writer stores and sends as it does the tiles' (stamping the map's or
// game's own row with them).

#include "storage/Database.h"
#include "tiles/rules/RowBook.h"
#include "tokens/placing/PlacementRules.h"

namespace vellane::tokens {

// Whose rows, in which table.
struct PlacementScope {
    bool inGame = false;
    std::int64_t gameId = 0;
    std::int64_t mapId = 0;
    std::int64_t user = 0;  // the signed-in account
};

// The id and instance number a new placement of a design takes.
struct NewPlacement {
    std::int64_t id = 1;
    int whichTile = 1;
};
NewPlacement nextPlacement(storage::Database& db, const PlacementScope& scope, std::int64_t tokenId);

struct PlacedToken {
    std::int64_t id = 0;
    std::int64_t owner = 0;
    std::int64_t tokenId = 0;
    QString kind;  // mapObjectType
    MapPoint stored;
    std::int64_t zOrder = 0;
    int whichTile = 1;
};

tiles::RowScope rowScope(const PlacementScope& scope);

// A new placement (owned by the signed-in user).
tiles::RowChange placementPut(const PlacementScope& scope, const PlacedToken& token, std::int64_t now);
// To `token.stored`. A move keeps the owner: the cartographer may move a
// player's token.
tiles::RowChange placementMove(const PlacementScope& scope, const PlacedToken& token, std::int64_t now);
tiles::RowChange placementRemoval(const PlacementScope& scope, std::int64_t id, std::int64_t owner,
                                  std::int64_t now);

// How many tokens of a kind the user has on the game's current map.
int ownTokensOfKind(storage::Database& db, const PlacementScope& scope, const QString& kind);

}  // namespace vellane::tokens
