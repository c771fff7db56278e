/*
 * Converts a tile row to and from JSON with the same column names both ways, filling in defaults
 * for columns that are absent.
 */
#include "tiles/rules/TileRow.h"

namespace vellane::tiles {

QJsonObject TileRow::toJson(bool inGame) const {
    QJsonObject o{
        {"id", id},
        {"mapId", mapId},
        {"XX", XX},
        {"YY", YY},
        {"tileName", tileName},
        {"zOrder", zOrder},
        {"blob", blob},
        {"rotationInt", rotationInt},
        {"whichTile", whichTile},
        {"tType", tType},
        {"mapObjectType", mapObjectType},
        {"tokenId", tokenId},
        {"tokenOwner", tokenOwner},
        {"lastModified", lastModified},
    };
    // Without inGame the gameId is left out, and fromJson then reads it back as 0.
    if (inGame) o.insert("gameId", gameId);
    return o;
}

TileRow TileRow::fromJson(const QJsonObject& o) {
    // A column that is absent or not a number becomes 0.
    auto i64 = [&](const char* key) { return o.value(QLatin1String(key)).toInteger(); };
    auto i32 = [&](const char* key) { return static_cast<int>(o.value(QLatin1String(key)).toInteger()); };
    TileRow r;
    r.id = i64("id");
    r.mapId = i64("mapId");
    r.gameId = i64("gameId");
    r.XX = i32("XX");
    r.YY = i32("YY");
    r.tileName = o.value("tileName").toString();
    r.zOrder = i64("zOrder");
    r.blob = i32("blob");
    r.rotationInt = i32("rotationInt");
    // Variants count from 1, so an absent column must not fall to 0 like the others. A stored 0 is
    // kept as it is.
    r.whichTile = o.contains("whichTile") ? i32("whichTile") : 1;
    r.tType = o.value("tType").toString();
    r.mapObjectType = o.value("mapObjectType").toString(QStringLiteral("tile"));
    r.tokenId = i64("tokenId");
    r.tokenOwner = i64("tokenOwner");
    r.lastModified = i64("lastModified");
    return r;
}

}  // namespace vellane::tiles
