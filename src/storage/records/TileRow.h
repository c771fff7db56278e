#pragma once

// One placed tile or token: a row of mapData (a map) or gameData (a game).
// The service keeps the same rows under the same ids.

#include "platform/io/Sqlite.h"
#include "storage/records/TileKind.h"

#include <QtCore/QJsonObject>
#include <QtCore/QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace vellane::storage {

struct TileRow {
    std::int64_t id = 0;
    std::int64_t mapId = 0;
    std::int64_t XX = 0;
    std::int64_t YY = 0;
    QString tileName;
    std::int64_t zOrder = 0;
    std::int64_t blob = 0;  // a TileKind as stored: see kind()
    std::int64_t rotationInt = 0;
    std::int64_t whichTile = 0;
    QString tType;
    QString mapObjectType;
    std::optional<std::int64_t> tokenId;
    std::optional<std::int64_t> tokenOwner;
    std::int64_t shiftX = 0;
    std::int64_t shiftY = 0;
    std::int64_t lastModified = 0;

    std::optional<TileKind> kind() const { return tileKindFromInt(blob); }
    bool operator==(const TileRow&) const = default;
};

// mapDataRow: a row of mapData, keyed by (id, mapId).
struct MapDataRow : TileRow {
    static const QStringList& columns();
    static MapDataRow fromRow(const sqlite::Row& row);
    static MapDataRow fromJson(const QJsonObject& o);
    QJsonObject toJson() const;
    std::vector<sqlite::Value> values() const;  // in the order of columns()
    bool operator==(const MapDataRow&) const = default;
};

// gameDataRow: a row of gameData, keyed by (id, gameId, mapId, tokenOwner).
struct GameDataRow : TileRow {
    std::int64_t gameId = 0;

    static const QStringList& columns();
    static GameDataRow fromRow(const sqlite::Row& row);
    static GameDataRow fromJson(const QJsonObject& o);
    QJsonObject toJson() const;
    std::vector<sqlite::Value> values() const;
    bool operator==(const GameDataRow&) const = default;
};

}  // namespace vellane::storage
