#pragma once

// Where a placed token stands, whether it may stand there, and what the
// service is told about it. Plain functions over plain values; the screens
// call them.

#include "games/rules/Visibility.h"
#include "tiles/rows/GameTokenPush.h"
#include "tokens/designer/DesignerRules.h"

#include <QJsonObject>
#include <QPointF>
#include <QString>

#include <optional>
#include <vector>

namespace vellane::tokens {

using tiles::MapPoint;

// A token's two positions: the row's (the centre of its upper-left square
// for a 2 × 2 token) and its clip's (the centre of the squares it covers).
struct TokenSpot {
    MapPoint stored;
    MapPoint display;
};

// The pointer over the map content, snapped for a token of `sizeNumber`
// squares: the nearest square centre, and for a 2 × 2 token the nearest
// square corner (a pointer on a centre goes right and down).
TokenSpot snapToken(QPointF pointer, int sizeNumber);
// A stored position taken as it is.
TokenSpot spotOfStored(MapPoint stored, int sizeNumber);

// A token already on the map, as the overlap rule sees it.
struct StandingToken {
    MapPoint display;
    int sizeNumber = 1;
};

// How close another token may come before the tested one overlaps it; a
// tested token without a size is a point.
int overlapReach(int otherSize, std::optional<int> testedSize);

// What the placement test needs besides the tokens on the map.
struct PlacementFacts {
    // Non-null only in a fogged game: the fog rule binds players there.
    const games::Visibility* fog = nullptr;
    games::Role role = games::Role::Cartographer;
    // The squares that only the token being dropped lit before its press.
    const games::SquareSet* justTaken = nullptr;
};

struct PlacementVerdict {
    bool good = true;
    bool blockedByToken = false;  // sets doNotWobble
};

// `checkCoordsGood`: the fog rule first, then the overlap rule against every
// other token. `tested` is the token's display position.
PlacementVerdict checkCoordsGood(TokenSpot tested, std::optional<int> testedSize,
                                 const std::vector<StandingToken>& others, const PlacementFacts& facts);

// "pc".."ofoe": another player's kinds are the same kinds.
std::optional<TokenKind> kindOf(const QString& kind);
using tiles::sentKind;

// The question at a player's limit: "You currently have 1 PC Token on this map."
QString limitMessage(int count, const QString& kind);
inline const QString kAddAnother = QStringLiteral("Add Another");

// What a game is sent of a placed token.
using tiles::GameTokenPush;

// The title over one's own token's dice sets: "Ann's Dice", "Boris' Dice".
QString diceTitle(const QString& displayName);

}  // namespace vellane::tokens
