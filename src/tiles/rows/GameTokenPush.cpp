/*
 * Turns a placed token of a game into the JSON object the service takes, either filled in by the
 * caller or made by removal with neutral values.
 */
#include "tiles/rows/GameTokenPush.h"

#include "storage/records/TileKind.h"

namespace vellane::tiles {

QString sentKind(const QString& kind) {
    // Only these three exact words lose their first letter, "ofoe" becoming "foe"; other kinds
    // pass unchanged.
    if (kind == QLatin1String("opc") || kind == QLatin1String("onpc") || kind == QLatin1String("ofoe"))
        return kind.mid(1);
    return kind;
}

GameTokenPush GameTokenPush::removal(std::int64_t gameId, std::int64_t mapId, std::int64_t owner,
                                     std::int64_t id, std::int64_t at) {
    return {.gameId = gameId,
            .mapId = mapId,
            .tokenId = 0,
            .lastModified = at,
            .stored = {0, 0},
            .kind = QStringLiteral("foe"),
            .zOrder = 0,
            .owner = owner,
            .id = id,
            .whichTile = 0,
            .deleted = true};
}

QJsonObject GameTokenPush::toJson() const {
    // The casts to qint64 matter where std::int64_t is long, which fits no QJsonValue constructor
    // exactly. tType is the text "NULL", not a JSON null.
    QJsonObject o{{"gameId", qint64(gameId)},
                  {"rotationInt", 0},
                  {"tokenId", qint64(tokenId)},
                  {"lastModified", qint64(lastModified)},
                  {"mapId", qint64(mapId)},
                  {"tileName", "token"},
                  {"YY", stored.y},
                  {"mapObjectType", sentKind(kind)},
                  {"zOrder", qint64(zOrder)},
                  {"blob", storage::storedKind(storage::TileKind::Token)},
                  {"tokenOwner", qint64(owner)},
                  {"tType", "NULL"},
                  {"XX", stored.x},
                  {"id", qint64(id)},
                  {"whichTile", whichTile}};
    // A placing carries no "deleted" key at all, rather than a 0.
    if (deleted) o.insert("deleted", 1);
    return o;
}

}  // namespace vellane::tiles
