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

// The map's (game's) own row carries the time of its last local change.
void stampOwner(storage::Database& db, std::int64_t now, const PlacementScope& s) {
    if (s.inGame)
        db.updateDB(Db::User, now, "games", {{"lastModified", n(now)}}, {"WHERE id = ?", {n(s.gameId)}});
    else
        db.updateDB(Db::User, now, "maps", {{"lastModified", n(now)}}, {"WHERE id = ?", {n(s.mapId)}});
}

std::int64_t highest(storage::Database& db, const QString& table, const QString& column,
                     const storage::Filter& filter) {
    const auto rows = db.callDB(Db::User, table, QStringLiteral("max(%1) [top]").arg(column), filter);
    if (rows.empty() || rows.front()["top"].isNull()) return 0;
    return rows.front()["top"].toInt();
}

}  // namespace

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

void insertPlacement(storage::Database& db, std::int64_t now, const PlacementScope& s, const PlacedToken& t) {
    QStringList columns{"id",         "mapId",       "XX",        "YY",    "tileName",      "zOrder",
                        "blob",       "rotationInt", "whichTile", "tType", "mapObjectType", "tokenId",
                        "tokenOwner", "lastModified"};
    std::vector<Value> values{n(t.id),       n(s.mapId),   n(t.stored.x), n(t.stored.y),  Value("token"),
                              n(t.zOrder),   n(999),       n(0),          n(t.whichTile), Value("NULL"),
                              Value(t.kind), n(t.tokenId), n(s.user),     n(now)};
    if (s.inGame) {
        columns.insert(2, "gameId");
        values.insert(values.begin() + 2, n(s.gameId));
    }
    auto tx = db.transaction(Db::User);
    db.insertDB(Db::User, now, table(s), columns, values);
    stampOwner(db, now, s);
    tx.commit();
}

void movePlacement(storage::Database& db, std::int64_t now, const PlacementScope& s, std::int64_t id,
                   std::int64_t owner, MapPoint stored) {
    const std::vector<storage::Assignment> set{
        {"XX", n(stored.x)}, {"YY", n(stored.y)}, {"lastModified", n(now)}};
    auto tx = db.transaction(Db::User);
    if (s.inGame)
        db.updateDB(Db::User, now, "gameData", set,
                    {"WHERE id = ? AND tokenOwner = ? AND gameId = ? AND mapId = ?",
                     {n(id), n(owner), n(s.gameId), n(s.mapId)}});
    else
        db.updateDB(Db::User, now, "mapData", set,
                    {"WHERE id = ? AND tokenOwner = ? AND mapId = ?", {n(id), n(owner), n(s.mapId)}});
    stampOwner(db, now, s);
    tx.commit();
}

void deletePlacement(storage::Database& db, std::int64_t now, const PlacementScope& s, std::int64_t id,
                     std::int64_t owner) {
    auto tx = db.transaction(Db::User);
    if (s.inGame)
        db.deleteFromDB(now, Db::User, "gameData",
                        {"WHERE id = ? AND tokenOwner = ? AND gameId = ? AND mapId = ?",
                         {n(id), n(owner), n(s.gameId), n(s.mapId)}});
    else
        db.deleteFromDB(now, Db::User, "mapData",
                        {"WHERE id = ? AND tokenOwner = ? AND mapId = ?", {n(id), n(owner), n(s.mapId)}});
    stampOwner(db, now, s);
    tx.commit();
}

int ownTokensOfKind(storage::Database& db, const PlacementScope& s, const QString& kind) {
    const auto rows =
        db.callDB(Db::User, "gameData", "count(*) [n]",
                  {"WHERE mapObjectType = ? AND tokenOwner = ? AND gameId = ? AND mapId = ? AND blob = 999",
                   {Value(kind), n(s.user), n(s.gameId), n(s.mapId)}});
    return rows.empty() ? 0 : int(rows.front()["n"].toInt());
}

}  // namespace vellane::tokens
