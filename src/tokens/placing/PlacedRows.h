#pragma once

// The rows of placed tokens (kind 999) in mapData or gameData: made, moved
// and removed. Each change also stamps the map's (game's) own row, as every
// local change of a map or game does.

#include "storage/Database.h"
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

// Writes the row of a new placement (owned by the signed-in user).
void insertPlacement(storage::Database& db, std::int64_t now, const PlacementScope& scope,
                     const PlacedToken& token);
// A move keeps the owner: the cartographer may move a player's token.
void movePlacement(storage::Database& db, std::int64_t now, const PlacementScope& scope, std::int64_t id,
                   std::int64_t owner, MapPoint stored);
void deletePlacement(storage::Database& db, std::int64_t now, const PlacementScope& scope, std::int64_t id,
                     std::int64_t owner);

// How many tokens of a kind the user has on the game's current map.
int ownTokensOfKind(storage::Database& db, const PlacementScope& scope, const QString& kind);

}  // namespace vellane::tokens
