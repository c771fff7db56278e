#pragma once

#include "tiles/rules/MapGeometry.h"
#include "tiles/rules/TileCodes.h"

#include <QJsonObject>
#include <QString>

namespace vellane::tiles {

// One stored tile of a map (`mapData`) or a game (`gameData`), as the tile
// engine writes it; the same columns go to the service.
struct TileRow {
    qint64 id = 0;
    qint64 mapId = 0;
    qint64 gameId = 0;  // 0 for a map edited on its own
    int XX = 0;
    int YY = 0;
    QString tileName;
    qint64 zOrder = 0;
    int blob = 0;  // TileKind as stored
    int rotationInt = 0;
    int whichTile = 1;
    QString tType;
    QString mapObjectType = QStringLiteral("tile");
    qint64 tokenId = 0;
    qint64 tokenOwner = 0;
    qint64 lastModified = 0;

    MapPoint point() const { return {XX, YY}; }
    // Tokens live in the same tables; the tile rules never touch them.
    std::optional<TileKind> kind() const { return tileKindFromInt(blob); }
    bool isTile() const {
        const auto k = kind();
        return k && *k != TileKind::Token;
    }

    friend bool operator==(const TileRow&, const TileRow&) = default;

    // The columns the engine writes, in their order: 14 for a map, 15 in a
    // game (gameId after mapId).
    QJsonObject toJson(bool inGame) const;
    static TileRow fromJson(const QJsonObject& o);
};

}  // namespace vellane::tiles
