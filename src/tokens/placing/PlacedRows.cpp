/*
 * Reads the highest stored numbers to give a new placement its own, and turns a placed token into
 * the insert, update or delete change of its row. The scope picks the table and the filter, a
 * game's rows by gameId and a map's by mapId. The change builders share one row mapping and only
 * return values, so nothing is stored until a caller hands the change to the row writer.
 */
#include "tokens/placing/PlacedRows.h"

namespace vellane::tokens {

using storage::Db;
using storage::Value;

namespace {

Value n(std::int64_t v) {
    return Value(static_cast<long long>(v));
}

QString table(const PlacementScope& s) {
    return s.inGame ? QStringLiteral("gameData") : QStringLiteral("mapData");
}

// max() over no matching rows still yields one row holding a null, so that case ends as 0 too.
// `column` goes into the SQL text itself and has to be a fixed name.
std::int64_t highest(storage::Database& db, const QString& table, const QString& column,
                     const storage::Filter& filter) {
    const auto rows = db.callDB(Db::User, table, QStringLiteral("max(%1) [top]").arg(column), filter);
    if (rows.empty() || rows.front()["top"].isNull()) return 0;
    return rows.front()["top"].toInt();
}

}  // namespace

// With ids 3 and 7 in scope the next id is 8; a design whose highest instance is 2 gets 3, and an
// empty scope gives 1 and 1. Nothing is reserved: the row must be stored before the next call.
NewPlacement nextPlacement(storage::Database& db, const PlacementScope& s, std::int64_t tokenId) {
    // In a game the ids run over all of its maps.
    const storage::Filter all = s.inGame ? storage::Filter{"WHERE gameId = ?", {n(s.gameId)}}
                                         : storage::Filter{"WHERE mapId = ?", {n(s.mapId)}};
    storage::Filter same = all;
    same.clause += " AND tokenId = ?";
    same.values.push_back(n(tokenId));
    return {.id = highest(db, table(s), "id", all) + 1,
            .whichTile = int(highest(db, table(s), "whichTile", same)) + 1};
}

tiles::RowScope rowScope(const PlacementScope& s) {
    return {.mapId = s.mapId, .gameId = s.gameId, .inGame = s.inGame, .owner = s.user};
}

namespace {

tiles::TileRow rowOf(const PlacementScope& s, const PlacedToken& t, std::int64_t now) {
    tiles::TileRow r;
    r.id = t.id;
    r.mapId = s.mapId;
    // 0 marks a map's row; drawPlacedToken() tells the two sorts apart by it.
    r.gameId = s.inGame ? s.gameId : 0;
    r.XX = t.stored.x;
    r.YY = t.stored.y;
    r.tileName = QStringLiteral("token");
    r.zOrder = t.zOrder;
    r.blob = storage::storedKind(tiles::TileKind::Token);
    r.rotationInt = 0;
    r.whichTile = t.whichTile;
    r.tType = QStringLiteral("NULL");
    r.mapObjectType = t.kind;
    r.tokenId = t.tokenId;
    r.tokenOwner = t.owner;
    r.lastModified = now;
    return r;
}

}  // namespace

tiles::RowChange placementPut(const PlacementScope& s, const PlacedToken& t, std::int64_t now) {
    return {.kind = tiles::RowChange::Kind::Insert, .row = rowOf(s, t, now)};
}

// The row is mapped whole, so the caller fills in kind, design, order and instance as well as the
// new place.
tiles::RowChange placementMove(const PlacementScope& s, const PlacedToken& t, std::int64_t now) {
    return {.kind = tiles::RowChange::Kind::Update, .row = rowOf(s, t, now)};
}

tiles::RowChange placementRemoval(const PlacementScope& s, std::int64_t id, std::int64_t owner,
                                  std::int64_t now) {
    return {.kind = tiles::RowChange::Kind::Delete, .row = rowOf(s, {.id = id, .owner = owner}, now)};
}

// Reads gameData whatever `s.inGame` says; callers ask only in a game.
int ownTokensOfKind(storage::Database& db, const PlacementScope& s, const QString& kind) {
    const auto rows =
        db.callDB(Db::User, "gameData", "count(*) [n]",
                  {"WHERE mapObjectType = ? AND tokenOwner = ? AND gameId = ? AND mapId = ? AND blob = 999",
                   {Value(kind), n(s.user), n(s.gameId), n(s.mapId)}});
    return rows.empty() ? 0 : int(rows.front()["n"].toInt());
}

}  // namespace vellane::tokens
