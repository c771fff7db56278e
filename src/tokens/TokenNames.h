#pragma once

// The name under which a placed token shows, with its instance number when
// the open map or game holds more than one of its design.

#include "storage/Database.h"
#include "tokens/TokenBuilder.h"

namespace vellane::tokens {

// Where the placements are looked up: the open map, or the open game.
struct OpenBoard {
    bool inGame = false;
    std::int64_t mapId = 0;
    std::int64_t gameId = 0;
};

// The highest instance number (`whichTile`) among the design's placements
// on the open map or game; 0 when it has none.
int highestInstance(storage::Database& db, const OpenBoard& board, std::int64_t tokenId);

// normalizeTokenName for a placed token clip: its stored name decoded, and
// its count where the rule asks for it. A token without a count shows its plain name.
QString placedTokenName(storage::Database& db, const OpenBoard& board, const stage::Clip& token);

}  // namespace vellane::tokens
