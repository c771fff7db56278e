/*
 * Serves the requests that create, change, copy, share, recentre and delete an account's maps and
 * their rows. A map is a record in table "maps" under its id as text; its rows lie in map_rows
 * under account, map and id, so work on both has to share one Tx. A handler that writes commits
 * just before it reports success, and an early return leaves its Tx uncommitted. Rows carry two
 * times: lastModified, which travels in the row, and stored, the server's time of writing.
 * getMapRows selects changes by either, so every write of a row must set both.
 */
#include <set>
#include <vector>

#include "Games.h"
#include "Handlers.h"
#include "Rows.h"
#include "Store.h"

namespace vellane::service::handlers {

namespace {

// 600000 ms, taken off the client's If-Modified-Since in getMapRows: a client whose time runs up
// to ten minutes ahead still gets the rows it would otherwise miss, at the price of some it
// already has.
constexpr std::int64_t kClockSlackMs = 10LL * 60 * 1000;
// The properties putMap may change. Others are passed over without an error, so a request cannot
// overwrite "id" or "tableName" in the stored record.
const std::set<QString> kMapProperties = {"mapName",      "category", "mapDescription", "backgroundColor",
                                          "lastModified", "mapPanX",  "mapPanY",        "lastZoom"};

// The whole text must be a positive number: "12" gives 12, while "0", "-3" and "12a" give none.
// Callers that fall back to 0 then address a map id under which putSwath stores no row.
std::optional<std::int64_t> idOf(const std::string& text) {
    bool ok = false;
    const qlonglong n = qs(text).toLongLong(&ok);
    if (!ok || n <= 0) return std::nullopt;
    return n;
}

// Raises the account's highest map id and never lowers it: after 7, noting 5 leaves 7. deleteMap
// does not touch it, so importSharedMap can avoid the ids of deleted maps too.
void noteMapId(Tx& tx, std::int64_t account, std::int64_t map) {
    tx.exec("UPDATE accounts SET max_map_id = max(max_map_id, ?) WHERE id = ?", map, account);
}

// The id and lastModified columns are read from the row itself, so a caller must set both in the
// body first. An existing row is replaced whatever its lastModified; the test that keeps a newer
// row is in putSwath only.
void storeRow(Tx& tx, std::int64_t account, std::int64_t map, const QJsonObject& row, std::int64_t now) {
    tx.exec(
        "INSERT INTO map_rows(account, map, id, body, lastModified, stored) VALUES(?, ?, ?, ?, ?, ?) "
        "ON CONFLICT(account, map, id) DO UPDATE SET body = excluded.body, lastModified = "
        "excluded.lastModified, "
        "stored = excluded.stored",
        account, map, integer(row.value("id")), toText(row), integer(row.value("lastModified")), now);
}

// Copies one map's rows into another map of the same or another account.
void copyRows(Tx& tx, std::int64_t fromAccount, std::int64_t fromMap, std::int64_t toAccount,
              std::int64_t toMap, bool withTokens, std::int64_t now) {
    // The loop writes to the table it is reading, so the target must differ from the source. Both
    // callers see to that: cloneMap stops when the target map exists, and importSharedMap takes a
    // fresh id.
    auto s = tx.prepare("SELECT body FROM map_rows WHERE account = ? AND map = ?");
    s.bindAll(fromAccount, fromMap);
    while (s.step()) {
        QJsonObject row = parseObject(s.text(0));
        if (!withTokens && isTokenRow(row)) continue;
        // The body names its map as well, and has to agree with the column it is stored under. The
        // row keeps its id and lastModified.
        row["mapId"] = static_cast<qint64>(toMap);
        storeRow(tx, toAccount, toMap, row, now);
    }
}

// In a game the host recentres the game's copy of the map; every row moves
// and gets a new storage time, and the members hear of it.
Reply recentreGame(Tx& tx, const Request& r, std::int64_t gameId, std::int64_t map, std::int64_t dx,
                   std::int64_t dy, std::int64_t stamp) {
    // A game that does not exist and a caller who is not its host get the same answer.
    const auto game = gameById(tx, gameId);
    if (!game || game->owner != r.caller) return Reply::error(status::gone, "only the host recentres a game");
    // The prefix keeps these marks apart from those of the caller's own maps: game 3, map 12 and
    // stamp 1000 give "game3/12@1000", where recentreMap would write "12@1000".
    const std::string key =
        "game" + std::to_string(gameId) + "/" + std::to_string(map) + "@" + std::to_string(stamp);
    // The mark is committed together with the shifted rows, so finding it means the shift is done
    // and success is the right answer to a repeat.
    if (getRecord(tx, r.caller, "_recentred", key)) return Reply::empty();
    tx.exec(
        "INSERT INTO records(account, tbl, key, body, lastModified, stored) VALUES(?, '_recentred', ?, '{}', "
        "?, ?)",
        r.caller, key, stamp, nowMs());
    auto s = tx.prepare("SELECT id, owner, body FROM game_rows WHERE game = ? AND map = ?");
    s.bindAll(gameId, map);
    struct Moved {
        std::int64_t id, owner;
        QJsonObject row;
    };
    // All rows are read before the first update, so that the loop below does not change a table
    // that is still being stepped through. The owner is kept because the update needs it, next to
    // game, map and id, to name a row.
    std::vector<Moved> rows;
    while (s.step()) rows.push_back({s.integer(0), s.integer(1), parseObject(s.text(2))});
    // One stamp serves the whole shift, so all moved rows carry the same updatedToDB.
    const std::int64_t seq = nextGameStamp(tx, gameId);
    for (Moved& m : rows) {
        // The shift is subtracted: with dx = 3 a row at XX = 10 moves to 7.
        m.row["XX"] = static_cast<qint64>(integer(m.row.value("XX")) - dx);
        m.row["YY"] = static_cast<qint64>(integer(m.row.value("YY")) - dy);
        // The later of the two times is taken, so an old stamp from the client cannot date the
        // move before the server's present time.
        m.row["lastModified"] = static_cast<qint64>(std::max(stamp, nowMs()));
        tx.exec(
            "UPDATE game_rows SET body = ?, lastModified = ?, updatedToDB = ? WHERE game = ? AND map = ? AND "
            "id = ? "
            "AND owner = ?",
            toText(m.row), integer(m.row.value("lastModified")), seq, gameId, map, m.id, m.owner);
    }
    Reply reply = Reply::empty();
    // The call works through tx, so it has to come before the commit.
    tellMembers(tx, *game, r.caller, "gameData", reply.words);
    tx.commit();
    return reply;
}

// A caller must test ok and not the array's size: "[]" is a valid empty list, while "{}" also
// yields an empty array but sets ok to false.
QJsonArray bodyArray(const Request& r, bool& ok) {
    QJsonValue body;
    ok = parseBody(r.body, body) && body.isArray();
    return body.toArray();
}

}  // namespace

Reply postMap(Service& service, Request& r) {
    QJsonValue body;
    if (!parseBody(r.body, body) || !body.isObject()) return Reply::error(status::bad, "malformed body");
    const QJsonObject in = body.toObject();
    const auto id = idOf(str(in.value("mapId")));
    if (!id) return Reply::error(status::bad, "a map id is needed");
    const std::int64_t now = nowMs();
    Tx tx(service.db);
    // Posting a map that exists updates it: fields the request leaves out keep their stored
    // values. A new one starts from these defaults.
    QJsonObject map = getRecord(tx, r.caller, "maps", std::to_string(*id))
                          .value_or(QJsonObject{{"mapPanX", 0}, {"mapPanY", 0}, {"tableName", "mapData"}});
    map["id"] = static_cast<qint64>(*id);
    // The pan is not among these, so a post never moves the view of a stored map; putMap can.
    for (const char* k :
         {"mapName", "mapDescription", "category", "lastZoom", "backgroundColor", "lastModified"})
        if (in.contains(k)) map[k] = in.value(k);
    // Filled in only when neither the request nor the stored record has a time.
    if (!map.contains("lastModified")) map["lastModified"] = static_cast<qint64>(now);
    putRecord(tx, r.caller, "maps", std::to_string(*id), map, now);
    // In the same transaction as the record, so the highest id can never lag behind a stored map.
    noteMapId(tx, r.caller, *id);
    tx.commit();
    return Reply::empty(status::created);
}

// Takes a list such as [{"property": "mapName", "value": "Keep"}] and applies it in order, so the
// last entry for a property wins. It changes existing maps only and does not create one.
Reply putMap(Service& service, Request& r) {
    bool ok = false;
    const QJsonArray changes = bodyArray(r, ok);
    if (!ok) return Reply::error(status::bad, "a list of properties is needed");
    const std::int64_t now = nowMs();
    Tx tx(service.db);
    auto map = getRecord(tx, r.caller, "maps", r.segment(4));
    if (!map) return Reply::error(status::missing, "no such map");
    for (const auto& c : changes) {
        // An entry that is not an object gives an empty property name here, which the set does not
        // hold, so it is skipped.
        const QString property = c.toObject().value("property").toString();
        if (kMapProperties.count(property)) (*map)[property] = c.toObject().value("value");
    }
    putRecord(tx, r.caller, "maps", r.segment(4), *map, now);
    tx.commit();
    return Reply::empty();
}

Reply deleteMap(Service& service, Request& r) {
    const std::int64_t now = nowMs();
    Tx tx(service.db);
    // An id that does not parse becomes 0 and the two deletes below find nothing.
    const auto id = idOf(r.segment(4)).value_or(0);
    deleteRecord(tx, r.caller, "maps", r.segment(4), now);
    tx.exec("DELETE FROM map_rows WHERE account = ? AND map = ?", r.caller, id);
    // The share code goes with the map; otherwise it would go on naming a map that is gone, and
    // importSharedMap would find the code but no record.
    tx.exec("DELETE FROM shares WHERE account = ? AND map = ?", r.caller, id);
    tx.commit();
    // The client gets the same time that was handed to deleteRecord.
    return Reply::json(QJsonObject{{"lastModified", static_cast<qint64>(now)}});
}

Reply cloneMap(Service& service, Request& r) {
    QJsonValue body;
    if (!parseBody(r.body, body) || !body.isObject()) return Reply::error(status::bad, "malformed body");
    // The client picks the new map's id. If it names the source itself, the check for an existing
    // target ends the request before anything is copied.
    const auto target = idOf(str(body.toObject().value("id")));
    const auto source = idOf(r.segment(4));
    if (!target || !source) return Reply::error(status::bad, "map ids are needed");
    const std::int64_t now = nowMs();
    Tx tx(service.db);
    auto map = getRecord(tx, r.caller, "maps", r.segment(4));
    if (!map) return Reply::error(status::missing, "no such map");
    // A re-sent copy finds its map made already.
    if (getRecord(tx, r.caller, "maps", std::to_string(*target))) return Reply::empty();
    (*map)["id"] = static_cast<qint64>(*target);
    (*map)["mapName"] = body.toObject().value("mapName");
    putRecord(tx, r.caller, "maps", std::to_string(*target), *map, now);
    // Token rows are copied too, as the map stays within the account; importSharedMap leaves them
    // out.
    copyRows(tx, r.caller, *source, r.caller, *target, true, now);
    noteMapId(tx, r.caller, *target);
    tx.commit();
    return Reply::empty();
}

Reply shareMap(Service& service, Request& r) {
    const auto id = idOf(r.segment(4));
    Tx tx(service.db);
    if (!id || !getRecord(tx, r.caller, "maps", r.segment(4)))
        return Reply::error(status::missing, "no such map");
    // A map has one code: sharing it again returns the code it already has, and the loop is
    // skipped.
    auto code = tx.text("SELECT code FROM shares WHERE account = ? AND map = ?", r.caller, *id);
    // Draws until a code is free. Five characters out of 36 give 60466176 codes, so a clash is
    // rare while few are in use. Check and insert share the transaction.
    while (!code) {
        const std::string candidate = randomCode(5, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
        if (tx.integer("SELECT 1 FROM shares WHERE code = ?", candidate)) continue;
        tx.exec("INSERT INTO shares(code, account, map, created) VALUES(?, ?, ?, ?)", candidate, r.caller,
                *id, nowMs());
        code = candidate;
    }
    tx.commit();
    return Reply::json(QJsonObject{{"code", qs(*code)}});
}

Reply importSharedMap(Service& service, Request& r) {
    // Counted before the code is looked at, so wrong guesses use up the allowance as well.
    if (!service.importByAccount.allow(std::to_string(r.caller)))
        return Reply::error(status::gone, "too many tries; wait a few minutes");
    // Codes are made of capitals and digits, so "ab12c" has to become "AB12C" to be found.
    const std::string code = qs(r.segment(4)).toUpper().toStdString();
    const std::int64_t now = nowMs();
    Tx tx(service.db);
    auto s = tx.prepare("SELECT account, map FROM shares WHERE code = ?");
    s.bind(1, code);
    // The length matches what shareMap generates; any other is refused without running the query.
    if (code.size() != 5 || !s.step()) return Reply::error(status::gone, "no map has that code");
    const std::int64_t owner = s.integer(0);
    const std::int64_t source = s.integer(1);
    auto map = getRecord(tx, owner, "maps", std::to_string(source));
    if (!map) return Reply::error(status::gone, "that map is gone");
    // Above every id the account ever had, so that no old row comes back.
    const std::int64_t highest = std::max(
        tx.integer("SELECT max_map_id FROM accounts WHERE id = ?", r.caller).value_or(0),
        tx.integer("SELECT max(CAST(key AS INTEGER)) FROM records WHERE account = ? AND tbl = 'maps'",
                   r.caller)
            .value_or(0));
    // With a noted maximum of 9 and a largest stored key of 7 the new map gets 10. An account
    // without maps starts at 1.
    const std::int64_t id = highest + 1;
    (*map)["id"] = static_cast<qint64>(id);
    (*map)["mapPanX"] = 0;
    (*map)["mapPanY"] = 0;
    (*map)["lastModified"] = static_cast<qint64>(now);
    putRecord(tx, r.caller, "maps", std::to_string(id), *map, now);
    // The sharer's token rows stay behind. The rows keep their old lastModified but get a new
    // stored time.
    copyRows(tx, owner, source, r.caller, id, false, now);
    noteMapId(tx, r.caller, id);
    tx.commit();
    return Reply::json(QJsonObject{{"mapId", static_cast<qint64>(id)}});
}

Reply getPrebuiltMaps(Service&, Request&) {
    return Reply::empty();
}

Reply getMapRows(Service& service, Request& r) {
    const std::int64_t map = idOf(r.segment(4)).value_or(0);
    Tx tx(service.db);
    const std::int64_t count =
        tx.integer("SELECT count(*) FROM map_rows WHERE account = ? AND map = ?", r.caller, map).value_or(0);
    // The header decides between two answers of different shape: without it a list of ids only,
    // with it the count and the changed rows.
    if (!r.hasIfModifiedSince()) {
        // The deletion check: every id the map holds.
        QJsonArray ids;
        auto s = tx.prepare("SELECT id FROM map_rows WHERE account = ? AND map = ? ORDER BY id");
        s.bindAll(r.caller, map);
        while (s.step()) ids.append(static_cast<qint64>(s.integer(0)));
        return Reply::json(QJsonArray{QJsonObject{{"ids", ids}}});
    }
    const std::int64_t since = r.ifModifiedSince();
    QJsonArray rows;
    // Either time is enough. With a limit of 1400000, a row last modified at 900000 but stored at
    // 1900000 is found, as when a device sends old changes late. UNION drops the rows that both
    // halves find.
    auto s = tx.prepare(
        "SELECT body FROM map_rows WHERE rowid IN ("
        "SELECT rowid FROM map_rows WHERE account = ?1 AND map = ?2 AND stored >= ?3 "
        "UNION SELECT rowid FROM map_rows WHERE account = ?1 AND map = ?2 AND lastModified >= ?3) ORDER BY "
        "id");
    // A time of 0 asks for everything, so no slack is taken off; 2000000 becomes 1400000.
    s.bindAll(r.caller, map, since > 0 ? since - kClockSlackMs : 0);
    while (s.step()) rows.append(parseObject(s.text(0)));
    // The list then holds a string instead of row objects, so a reader has to test for it first.
    if (rows.isEmpty()) rows.append("No Updates");
    // The count covers the whole map, not the rows in this answer.
    return Reply::json(QJsonArray{QJsonObject{{"count", static_cast<qint64>(count)}}, rows});
}

// Empties the map but leaves its record and share code in place.
Reply deleteMapRows(Service& service, Request& r) {
    Tx tx(service.db);
    tx.exec("DELETE FROM map_rows WHERE account = ? AND map = ?", r.caller, idOf(r.segment(4)).value_or(0));
    tx.commit();
    return Reply::empty();
}

Reply recentreMap(Service& service, Request& r) {
    QJsonValue body;
    if (!parseBody(r.body, body) || !body.isObject()) return Reply::error(status::bad, "malformed body");
    const QJsonObject change = body.toObject().value("json").toObject();
    // Checked before conversion, so that a missing or malformed number is refused instead of being
    // used as a shift.
    if (!isInteger(change.value("mapId")) || !isInteger(change.value("XX")) || !isInteger(change.value("YY")))
        return Reply::error(status::bad, "a map and a shift are needed");
    const std::int64_t map = integer(change.value("mapId"));
    const std::int64_t dx = integer(change.value("XX"));
    const std::int64_t dy = integer(change.value("YY"));
    const std::int64_t now = nowMs();
    // The client's own time identifies the shift: a resent request carries the same one and so
    // leads to the same key.
    const std::int64_t stamp = integer(change.value("lastModified"), now);
    Tx tx(service.db);
    // The open transaction is handed on, and recentreGame commits it.
    if (integer(change.value("gameId")) > 0)
        return recentreGame(tx, r, integer(change.value("gameId")), map, dx, dy, stamp);
    // A recentring that comes again after a lost answer must not shift twice.
    const std::string key = std::to_string(map) + "@" + std::to_string(stamp);
    if (getRecord(tx, r.caller, "_recentred", key)) return Reply::empty();
    // Written in the transaction that moves the rows, so mark and shift are stored together or not
    // at all.
    tx.exec(
        "INSERT INTO records(account, tbl, key, body, lastModified, stored) VALUES(?, '_recentred', ?, '{}', "
        "?, ?)",
        r.caller, key, stamp, now);
    auto s = tx.prepare("SELECT body FROM map_rows WHERE account = ? AND map = ?");
    s.bindAll(r.caller, map);
    std::vector<QJsonObject> rows;
    while (s.step()) rows.push_back(parseObject(s.text(0)));
    // One time for all rows, at least the server's present, so a client that asks for changes
    // afterwards is given the whole moved map.
    const std::int64_t restamp = std::max(stamp, now);
    for (QJsonObject& row : rows) {
        row["XX"] = static_cast<qint64>(integer(row.value("XX")) - dx);
        row["YY"] = static_cast<qint64>(integer(row.value("YY")) - dy);
        row["lastModified"] = static_cast<qint64>(restamp);
        storeRow(tx, r.caller, map, row, now);
    }
    tx.commit();
    return Reply::empty();
}

Reply putSwath(Service& service, Request& r) {
    bool ok = false;
    const QJsonArray rows = bodyArray(r, ok);
    if (!ok) return Reply::error(status::bad, "a list of rows is needed");
    const std::int64_t pathMap = idOf(r.segment(4)).value_or(0);
    // Rows are checked and written out before anything is stored, outside
    // the transaction.
    struct Clean {
        std::int64_t map, id, lastModified;
        std::string text;
    };
    std::vector<Clean> clean;
    clean.reserve(static_cast<size_t>(rows.size()));
    for (const auto& value : rows) {
        auto row = cleanRow(value.toObject(), false);
        // One bad row refuses the whole swath, and nothing has been stored at this point.
        if (!row) return Reply::error(status::bad, "a row lacks its id or has a bad value");
        // Each row names its own map; the path's may be stale or 0.
        const std::int64_t map = integer(row->value("mapId"), 0) > 0 ? integer(row->value("mapId")) : pathMap;
        // With no usable map id in the row or the path, only this row is dropped; the rest is
        // still stored.
        if (map <= 0) continue;
        (*row)["mapId"] = static_cast<qint64>(map);
        clean.push_back({map, integer(row->value("id")), integer(row->value("lastModified")), toText(*row)});
    }
    // A large swath is stored in parts, each its own transaction, so that
    // other requests are served between them. A swath cut short by a crash
    // is not confirmed; the client sends it again, and storing a row twice
    // changes nothing.
    constexpr size_t kRowsPerPart = 1000;
    // Taken once, so the rows of all parts share one stored time.
    const std::int64_t now = nowMs();
    // 2500 rows make three transactions, starting at 0, 1000 and 2000; the last holds 500.
    for (size_t start = 0; start < clean.size(); start += kRowsPerPart) {
        Tx tx(service.db);
        // Both statements are prepared once for each part and reused, which is why each needs a
        // reset before new values are bound.
        auto stored =
            tx.prepare("SELECT lastModified FROM map_rows WHERE account = ? AND map = ? AND id = ?");
        auto store = tx.prepare(
            "INSERT INTO map_rows(account, map, id, body, lastModified, stored) VALUES(?, ?, ?, ?, ?, ?) "
            "ON CONFLICT(account, map, id) DO UPDATE SET body = excluded.body, lastModified = "
            "excluded.lastModified, stored = excluded.stored");
        for (size_t i = start; i < std::min(clean.size(), start + kRowsPerPart); ++i) {
            const Clean& row = clean[i];
            stored.reset();
            stored.bindAll(r.caller, row.map, row.id);
            // Only a strictly newer row is kept. At equal times the incoming row is written, so a
            // resent swath ends in the same bodies.
            if (stored.step() && stored.integer(0) > row.lastModified) continue;  // a newer row is kept
            store.reset();
            store.bindAll(r.caller, row.map, row.id, row.text, row.lastModified, now);
            store.run();
        }
        // No statement may be left half run at the commit; in SQLite an unfinished read would hold
        // on to its read lock.
        stored.reset();
        store.reset();
        tx.commit();
    }
    return Reply::empty();
}

Reply deleteSwath(Service& service, Request& r) {
    bool ok = false;
    const QJsonArray ids = bodyArray(r, ok);
    if (!ok) return Reply::error(status::bad, "a list of row ids is needed");
    // Only the path names the map here; unlike in putSwath, the entries are bare ids.
    const std::int64_t map = idOf(r.segment(4)).value_or(0);
    Tx tx(service.db);
    // Entries that are not integers are passed over, and an id that is not stored deletes nothing,
    // so a repeated request is harmless.
    for (const auto& id : ids)
        if (isInteger(id))
            tx.exec("DELETE FROM map_rows WHERE account = ? AND map = ? AND id = ?", r.caller, map,
                    integer(id));
    tx.commit();
    return Reply::empty();
}

}  // namespace vellane::service::handlers
