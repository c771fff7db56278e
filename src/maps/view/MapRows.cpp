/*
 * Reads and deletes the stored tile rows of one map, edited on its own or played in a game.
 * scopeFilter ties the queries to that scope, read runs the row queries and groups what comes back
 * by point, and rowsIn, rowsOnRow and rowsAt differ in the condition they start from. The min and
 * max queries and deleteIds use the same filter without going through read. No rows are kept
 * between calls, so each call asks the database again.
 */
#include "maps/view/MapRows.h"

namespace vellane::maps {

using storage::Db;
using storage::Value;

namespace {

const QString kColumns = QStringLiteral(
    "id, mapId, XX, YY, tileName, zOrder, blob, rotationInt, whichTile, tType, mapObjectType, tokenId, "
    "tokenOwner, lastModified");
// Must stay below kColumns: constants of one source file are initialised in the order they are
// written.
const QString kGameColumns = kColumns + QStringLiteral(", gameId");

}  // namespace

TileRow MapRows::fromStored(const storage::Row& r, bool inGame) {
    TileRow t;
    t.id = r["id"].toInt();
    t.mapId = r["mapId"].toInt();
    // The column list for a map outside a game has no gameId, so the field then keeps its default.
    if (inGame) t.gameId = r["gameId"].toInt();
    t.XX = static_cast<int>(r["XX"].toInt());
    t.YY = static_cast<int>(r["YY"].toInt());
    t.tileName = r["tileName"].toText();
    t.zOrder = r["zOrder"].toInt();
    t.blob = static_cast<int>(r["blob"].toInt());
    // Turns and variants are read as non-negative whole numbers.
    t.rotationInt = std::max(0, static_cast<int>(r["rotationInt"].toInt()));
    t.whichTile = std::max(0, static_cast<int>(r["whichTile"].toInt()));
    t.tType = r["tType"].toText();
    t.mapObjectType = r["mapObjectType"].toText();
    t.tokenId = r["tokenId"].toInt();
    t.tokenOwner = r["tokenOwner"].toInt();
    t.lastModified = r["lastModified"].toInt();
    return t;
}

// The values must follow the order of the question marks: mapId, then gameId in a game, then those
// of `more`. Map 3 in game 7 with "id = ?" and 12 gives "WHERE mapId = ? AND gameId = ? AND id =
// ?" with 3, 7, 12.
storage::Filter MapRows::scopeFilter(const QString& more, std::vector<Value> values) const {
    std::vector<Value> all{Value(static_cast<long long>(scope_.mapId))};
    QString clause = QStringLiteral("WHERE mapId = ?");
    if (scope_.inGame()) {
        clause += QStringLiteral(" AND gameId = ?");
        all.emplace_back(static_cast<long long>(scope_.gameId));
    }
    if (!more.isEmpty()) clause += QStringLiteral(" AND ") + more;
    for (auto& v : values) all.push_back(std::move(v));
    return {clause, std::move(all)};
}

RowsByPoint MapRows::rowsIn(int x0, int x1, int y0, int y1) const {
    return read(scopeFilter(QStringLiteral("XX BETWEEN ? AND ? AND YY BETWEEN ? AND ?"), {x0, x1, y0, y1}));
}

RowsByPoint MapRows::rowsOnRow(int y, int x0, int x1, int step) const {
    // A step of 0 or less would never bring the loop to its end, and an empty range would leave
    // the IN list without points.
    if (x1 < x0 || step <= 0) return {};
    QString points;
    std::vector<Value> values;
    for (int x = x0; x <= x1; x += step) {
        points += points.isEmpty() ? QStringLiteral("?") : QStringLiteral(", ?");
        values.emplace_back(x);
    }
    values.emplace_back(y);
    return read(scopeFilter(QStringLiteral("XX IN (%1) AND YY = ?").arg(points), std::move(values)));
}

RowsByPoint MapRows::read(storage::Filter filter) const {
    // "+zOrder": sorted after the square index found the rows; ordering by
    // the zOrder index instead would walk every row of the map.
    filter.clause += QStringLiteral(" ORDER BY +zOrder");
    RowsByPoint out;
    const bool game = scope_.inGame();
    for (const auto& r : db_.callDB(Db::User, table(), game ? kGameColumns : kColumns, filter)) {
        TileRow t = fromStored(r, game);
        out[t.point()].push_back(std::move(t));
    }
    return out;
}

std::vector<TileRow> MapRows::rowsAt(MapPoint p) const {
    auto rows = rowsIn(p.x, p.x, p.y, p.y);
    auto it = rows.find(p);
    return it == rows.end() ? std::vector<TileRow>{} : std::move(it->second);
}

qint64 MapRows::highestId() const {
    const auto rows = db_.callDB(Db::User, table(), QStringLiteral("max(id) [m]"), scopeFilter({}, {}));
    return rows.empty() ? 0 : rows.front()["m"].toInt();
}

std::optional<qint64> MapRows::lowestZOrder() const {
    const auto rows = db_.callDB(Db::User, table(), QStringLiteral("min(zOrder) [m]"), scopeFilter({}, {}));
    // min over no rows still answers with one row, holding null; without this test an empty map
    // could not be told from a real zOrder.
    if (rows.empty() || rows.front()["m"].isNull()) return std::nullopt;
    return rows.front()["m"].toInt();
}

qint64 MapRows::highestZOrder() const {
    const auto rows = db_.callDB(Db::User, table(), QStringLiteral("max(zOrder) [m]"), scopeFilter({}, {}));
    return rows.empty() ? 0 : rows.front()["m"].toInt();
}

// All ids go in one transaction, and each delete carries the scope too, so an id that belongs to
// another map removes nothing.
void MapRows::deleteIds(const std::vector<qint64>& ids, qint64 now) {
    if (ids.empty()) return;
    auto t = db_.transaction(Db::User);
    for (qint64 id : ids)
        db_.deleteFromDB(now, Db::User, table(),
                         scopeFilter(QStringLiteral("id = ?"), {Value(static_cast<long long>(id))}));
    t.commit();
}

}  // namespace vellane::maps
