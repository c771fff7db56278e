#pragma once

// A placed token's row of a game as the service takes it: the game's write
// sends it whole, at once, rather than through the outgoing queue.

#include "tiles/rules/MapGeometry.h"

#include <QJsonObject>
#include <QString>

#include <cstdint>

namespace vellane::tiles {

// "pc".."ofoe": another player's kinds lose their prefix on the way out:
// "opc" -> "pc".
QString sentKind(const QString& kind);

// One token row of the open game, as `pushGameTokenToServer` sends it.
struct GameTokenPush {
    std::int64_t gameId = 0;
    std::int64_t mapId = 0;
    std::int64_t tokenId = 0;
    std::int64_t lastModified = 0;
    MapPoint stored;
    QString kind;
    std::int64_t zOrder = 0;
    std::int64_t owner = 0;
    std::int64_t id = 0;
    int whichTile = 0;
    bool deleted = false;

    // A removal: the service finds the row by id, game, owner and the flag;
    // the design, kind and position are placeholders.
    static GameTokenPush removal(std::int64_t gameId, std::int64_t mapId, std::int64_t owner, std::int64_t id,
                                 std::int64_t at);
    QJsonObject toJson() const;
};

}  // namespace vellane::tiles
