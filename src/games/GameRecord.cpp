/*
 * Turns the service's answer about games into records and brings the local tables games and
 * gameData in line with them. gameListFrom parses the answer; its records then go to
 * refreshGameRecord, which replaces outdated rows through writeLocalGame, and to
 * dropUnlistedGames, which deletes what the list lacks. Because absence from the list means
 * deletion, a failed answer has to stay distinct from an empty list. The writing functions each
 * work inside a transaction on the user database.
 */
#include "games/GameRecord.h"

#include "net/RestClient.h"
#include "storage/records/JsonFields.h"

#include <QJsonArray>

namespace vellane::games {

using storage::Db;
using storage::Value;
namespace json = storage::json;

namespace {

Value n(std::int64_t v) {
    return Value(v);
}

}  // namespace

std::optional<std::vector<GameRecord>> gameListFrom(int status, const QByteArray& body) {
    if (status < 200 || status >= 300) return std::nullopt;
    const auto list = net::parseJSON(body);
    if (net::isNoUpdates(list)) return std::nullopt;
    std::vector<GameRecord> out;
    if (list.size() == 1 && list.front().isArray()) return out;  // []: no games at all
    for (const QJsonValue& v : list) {
        auto record = GameRecord::fromJson(v);
        // One unreadable record rejects the whole answer: if it were merely skipped, its game
        // would look unlisted and dropUnlistedGames would delete its rows.
        if (!record) return std::nullopt;
        out.push_back(*record);
    }
    return out;
}

// The time stamp is a parameter because callers differ: refreshGameRecord passes the record's own,
// GameRoom::accept the moment of entering. A record without a background color gets 1, one without
// a category gets 0.
LocalGameRow LocalGameRow::fromRecord(const GameRecord& r, std::int64_t lastModified) {
    return {.id = r.id,
            .ownerId = r.ownerId,
            .ownerName = r.ownerName,
            .gameName = r.gameName,
            .currentMap = r.mapId,
            .gameDescription = r.description,
            .mapPanX = r.mapPanX,
            .mapPanY = r.mapPanY,
            .lastZoom = r.lastZoom,
            .lastModified = lastModified,
            .currentBackgroundColor = r.currentBackgroundColor.value_or(1),
            .currentMapCategory = r.category.value_or(0)};
}

std::optional<LocalGameRow> LocalGameRow::read(storage::Database& db, std::int64_t gameId) {
    const auto rows = db.callDB(Db::User, "games", "*", {"WHERE id = ? LIMIT 1", {n(gameId)}});
    if (rows.empty()) return std::nullopt;
    const auto& r = rows.front();
    auto i = [&](const char* c) { return r[c].toInt(); };
    return LocalGameRow{.id = i("id"),
                        .ownerId = i("ownerId"),
                        .ownerName = r["ownerName"].toText(),
                        .gameName = r["gameName"].toText(),
                        .currentMap = i("currentMap"),
                        .gameDescription = r["gameDescription"].toText(),
                        .mapPanX = i("mapPanX"),
                        .mapPanY = i("mapPanY"),
                        .lastZoom = i("lastZoom"),
                        .lastModified = i("lastModified"),
                        .currentBackgroundColor = i("currentBackgroundColor"),
                        .currentMapCategory = i("currentMapCategory")};
}

void writeLocalGame(storage::Database& db, std::int64_t now, const LocalGameRow& g) {
    auto tx = db.transaction(Db::User);
    // Deleting by id first leaves one row for the game, however many there were before.
    db.deleteFromDB(now, Db::User, "games", {"WHERE id = ?", {n(g.id)}});
    db.insertDB(Db::User, now, "games",
                {"id", "ownerId", "ownerName", "gameName", "currentMap", "gameDescription", "mapPanX",
                 "mapPanY", "lastZoom", "lastModified", "currentBackgroundColor", "currentMapCategory"},
                {n(g.id), n(g.ownerId), Value(g.ownerName), Value(g.gameName), n(g.currentMap),
                 Value(g.gameDescription), n(g.mapPanX), n(g.mapPanY), n(g.lastZoom), n(g.lastModified),
                 n(g.currentBackgroundColor), n(g.currentMapCategory)});
    tx.commit();
}

bool refreshGameRecord(storage::Database& db, std::int64_t now, const GameRecord& record) {
    // Equal stamps count as fresh: with a local row at 500, a record at 500 changes nothing and
    // one at 501 replaces it. A game without a local row finds nothing here and is written too.
    const auto fresh =
        db.callDB(Db::User, "games", "id",
                  {"WHERE id = ? AND lastModified >= ? LIMIT 1", {n(record.id), n(record.lastModified)}});
    if (!fresh.empty()) return false;
    auto tx = db.transaction(Db::User);
    db.deleteFromDB(now, Db::User, "gameData", {"WHERE gameId = ?", {n(record.id)}});
    writeLocalGame(db, now, LocalGameRow::fromRecord(record, record.lastModified));
    tx.commit();
    return true;
}

void dropUnlistedGames(storage::Database& db, std::int64_t now, const std::vector<GameRecord>& listed) {
    QStringList marks;
    std::vector<Value> ids;
    for (const GameRecord& r : listed) {
        marks << QStringLiteral("?");
        ids.push_back(n(r.id));
    }
    auto tx = db.transaction(Db::User);
    // An empty list has no marks to put into NOT IN, so both tables are emptied whole. Three
    // listed games give NOT IN (?,?,?), bound to their ids in the same order.
    if (ids.empty()) {
        db.deleteFromDB(now, Db::User, "games");
        db.deleteFromDB(now, Db::User, "gameData");
    } else {
        const QString notIn = QStringLiteral("NOT IN (%1)").arg(marks.join(','));
        db.deleteFromDB(now, Db::User, "games", {"WHERE id " + notIn, ids});
        db.deleteFromDB(now, Db::User, "gameData", {"WHERE gameId " + notIn, ids});
    }
    tx.commit();
}

}  // namespace vellane::games
