#pragma once

// The stored tile rows of the open map (table mapData) or game (gameData),
// read by the square, by a strip of squares or by a whole window, always
// in ascending zOrder, through the square index.

#include "storage/Database.h"
#include "tiles/rules/RowBook.h"
#include "tiles/rules/TileRow.h"

#include <unordered_map>
#include <vector>

namespace vellane::maps {

using tiles::MapPoint;
using tiles::TileRow;

// Which rows are the open map's.
struct MapScope {
    qint64 mapId = 0;
    qint64 gameId = 0;  // 0: a map edited on its own
    bool inGame() const { return gameId != 0; }
};

// Rows by lattice point, each list in ascending zOrder.
using RowsByPoint = std::unordered_map<MapPoint, std::vector<TileRow>, tiles::MapPointHash>;

class MapRows : public tiles::TileRowSource {
public:
    MapRows(storage::Database& db, MapScope scope) : db_(db), scope_(scope) {}

    const MapScope& scope() const { return scope_; }
    QString table() const { return scope_.inGame() ? QStringLiteral("gameData") : QStringLiteral("mapData"); }

    // Rows with XX in [x0, x1] and YY in [y0, y1], bounds included.
    RowsByPoint rowsIn(int x0, int x1, int y0, int y1) const;
    // Rows on the lattice points (x, y) from x0 to x1, `step` apart. The
    // square index orders by XX first: a range of XX would walk every row
    // of those columns, the points are one seek each.
    RowsByPoint rowsOnRow(int y, int x0, int x1, int step) const;

    std::vector<TileRow> rowsAt(MapPoint p) const override;
    qint64 highestId() const override;
    std::optional<qint64> lowestZOrder() const override;
    // The largest zOrder of the map's rows, 0 without rows.
    qint64 highestZOrder() const;

    // Deletes rows of the open map by id (the stack limit's removals).
    void deleteIds(const std::vector<qint64>& ids, qint64 now);

    static TileRow fromStored(const storage::Row& row, bool inGame);

private:
    storage::Filter scopeFilter(const QString& more, std::vector<storage::Value> values) const;
    RowsByPoint read(storage::Filter filter) const;

    storage::Database& db_;
    MapScope scope_;
};

}  // namespace vellane::maps
