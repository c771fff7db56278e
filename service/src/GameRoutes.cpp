/*
 * Answers the requests by which players list, make, change, join, leave and play games, and keeps
 * a game's field of tiles and tokens in step between its members. A handler that names a game
 * opens a transaction and asks gameFor for the game and the caller's role before it reads or
 * changes anything in it. A started game plays on its own rows, copied from the host's map, and
 * each stored change there gets a stamp from nextGameStamp, which changedRows later compares with
 * the mark a client sends. Handlers that write commit before they return, and reply.words carries
 * the accounts to be told of the change.
 */
#include <algorithm>
#include <set>
#include <utility>

#include "Accounts.h"
#include "Games.h"
#include "Handlers.h"
#include "Rows.h"

namespace vellane::service::handlers {

namespace {

// The only keys settingsFrom takes from a request body; a setting missing here is dropped without
// an error.
constexpr const char* kSettingKeys[] = {
    "gameName", "mapId",     "gameDesc", "invitedPlayers", "currentBackgroundColor",
    "fowType",  "fowRadius", "allyView"};

// The whole text must be a positive decimal number that fits 64 bits: "12" gives 12, while "",
// "12a", "0" and "-3" give none. Callers can then treat a malformed id like one that doesn't
// exist.
std::optional<std::int64_t> idOf(const std::string& text) {
    bool ok = false;
    const qlonglong n = qs(text).toLongLong(&ok);
    if (!ok || n <= 0) return std::nullopt;
    return n;
}

// The view is kept per account and game, so one player's panning doesn't move another's. With
// nothing stored the result is an empty object, which lets gameRecord fall back to the map's
// values.
QJsonObject viewOf(Tx& tx, std::int64_t game, std::int64_t account) {
    return getRecord(tx, account, "_view", std::to_string(game)).value_or(QJsonObject{});
}

QJsonObject gameRecord(Tx& tx, const Game& g, std::int64_t caller, Role role) {
    const auto host = accountById(tx, g.owner);
    // The map is looked up under the game's owner, not the caller: a guest has no record of it
    // under his own account. If it is gone, an empty object stands in and the fallbacks apply.
    const QJsonObject map = getRecord(tx, g.owner, "maps", std::to_string(g.map)).value_or(QJsonObject{});
    const QJsonObject view = viewOf(tx, g.id, caller);
    // The caller's own view wins, then the host's map, then the fallback. With lastZoom 2 in the
    // view and 1 in the map the answer is 2; with neither it is the fallback 1.
    auto pick = [&](const char* key, QJsonValue fallback) {
        return view.contains(key)  ? view.value(key)
               : map.contains(key) ? map.value(key)
                                   : std::move(fallback);
    };
    const QJsonObject& s = g.settings;
    return {
        {"Id", static_cast<qint64>(g.id)},
        {"gameName", s.value("gameName")},
        {"ownerId", static_cast<qint64>(g.owner)},
        {"ownerName", qs(host ? host->name : "")},
        {"owner", role == Role::Host},
        {"pendingInvite", role == Role::Invitee},
        {"mapId", static_cast<qint64>(g.map)},
        {"Description", s.value("gameDesc")},
        {"mapDescription", map.value("mapDescription")},
        {"mapPanX", pick("mapPanX", 0)},
        {"mapPanY", pick("mapPanY", 0)},
        {"lastZoom", pick("lastZoom", 1)},
        {"lastModified", static_cast<qint64>(g.lastModified)},
        {"currentBackgroundColor", s.contains("currentBackgroundColor") ? s.value("currentBackgroundColor")
                                                                        : map.value("backgroundColor")},
        {"category", map.value("category")},
        {"fowType", s.value("fowType")},
        {"fowRadius", s.value("fowRadius")},
        {"allyView", s.value("allyView")},
        {"invitedPlayers", s.value("invitedPlayers")}};
}

// Loads the game and the caller's place in it; none when the caller has none
// (or, for the game's rows, has not joined yet).
std::optional<std::pair<Game, Role>> gameFor(Tx& tx, const std::string& idText, std::int64_t caller,
                                             bool joinedOnly = false) {
    const auto id = idOf(idText);
    if (!id) return std::nullopt;
    auto game = gameById(tx, *id);
    if (!game) return std::nullopt;
    // A caller without a place in the game gets the same empty result as for an id that doesn't
    // exist, so the answer doesn't tell him that the game is there.
    const Role role = roleIn(tx, *game, caller);
    if (role == Role::None || (joinedOnly && role == Role::Invitee)) return std::nullopt;
    return std::make_pair(*game, role);
}

void addFriend(Tx& tx, std::int64_t account, const std::string& name, std::int64_t now) {
    // The match ignores the case of ASCII letters, so inviting "bob" after "Bob" finds the row
    // already there instead of starting a second one.
    auto s = tx.prepare(
        "SELECT key, body FROM records WHERE account = ? AND tbl = 'commonFriends' AND key = ? COLLATE "
        "NOCASE");
    s.bindAll(account, name);
    QJsonObject row{{"friendName", qs(name)}, {"inviteCount", 1}, {"lastModified", static_cast<qint64>(now)}};
    // A found row keeps its stored spelling as the key; writing under the new spelling would leave
    // two rows for one friend. Its count goes up by one, so a first invitation stores 1 and the
    // next one 2.
    std::string key = name;
    if (s.step()) {
        key = s.text(0);
        row = parseObject(s.text(1));
        row["inviteCount"] = static_cast<qint64>(integer(row.value("inviteCount"), 1) + 1);
        row["lastModified"] = static_cast<qint64>(now);
    }
    putRecord(tx, account, "commonFriends", key, row, now);
}

// Brings the invitations in line with the list; gives the names that match
// no account and adds the accounts told of a change to `words`.
QJsonArray syncInvitations(Tx& tx, const Game& game, const Account& host, const QJsonArray& invited,
                           std::vector<Word>& words, std::int64_t now) {
    QJsonArray failed;
    // Holds the accounts that the list resolves to. Being a set of account ids, it takes a player
    // listed twice, say by name and by address, as one.
    std::set<std::int64_t> wanted;
    for (const auto& value : invited) {
        std::string text = str(value);
        while (!text.empty() && text.front() == ' ') text.erase(text.begin());
        while (!text.empty() && text.back() == ' ') text.pop_back();
        if (text.empty()) continue;
        auto account = findAccount(tx, text);
        // The host's own entry is passed over silently, since he has his place as owner. An
        // unknown entry is reported back just as it came in, not in its trimmed form.
        if (!account || account->id == host.id) {
            if (!account) failed.append(value);
            continue;
        }
        wanted.insert(account->id);
        // Somebody already in the game is left as he is, so sending the same list again neither
        // resets an accepted invitation, nor notifies him, nor raises the friend count.
        if (!tx.integer("SELECT 1 FROM game_members WHERE game = ? AND account = ?", game.id, account->id)) {
            tx.exec("INSERT OR IGNORE INTO game_members(game, invitee, account) VALUES(?, ?, ?)", game.id,
                    std::to_string(account->id), account->id);
            words.push_back({account->id, "inviteStatus"});
            // An entry with an '@' adds no friend, because the friend row would hold the account's
            // name rather than what the host typed.
            if (text.find('@') == std::string::npos) addFriend(tx, host.id, account->name, now);
        }
    }
    auto current = tx.prepare("SELECT account FROM game_members WHERE game = ?");
    current.bind(1, game.id);
    // The accounts to drop are gathered before anything is deleted, because SQLite doesn't define
    // what a running SELECT returns from a table that changes under it. An empty list of
    // invitations drops every member.
    std::vector<std::int64_t> dropped;
    while (current.step())
        if (!wanted.count(current.integer(0))) dropped.push_back(current.integer(0));
    for (std::int64_t a : dropped) {
        tx.exec("DELETE FROM game_members WHERE game = ? AND account = ?", game.id, a);
        words.push_back({a, "inviteStatus"});
    }
    return failed;
}

// The game plays on a copy of the host's map, made when the game starts and
// again when it moves to another map.
void copyHostMap(Tx& tx, const Game& game) {
    // Clears the field, tombstones included, before it is filled again. Both steps must stay in
    // the caller's one transaction, or readers could see a game with an empty field.
    tx.exec("DELETE FROM game_rows WHERE game = ?", game.id);
    auto s = tx.prepare("SELECT body FROM map_rows WHERE account = ? AND map = ? ORDER BY id");
    s.bindAll(game.owner, game.map);
    // One stamp serves the whole copy, so a live fetch brings either all of the copied rows or
    // none of them.
    const std::int64_t stamp = nextGameStamp(tx, game.id);
    while (s.step()) {
        QJsonObject row = parseObject(s.text(0));
        const bool token = isTokenRow(row);
        const std::int64_t owner =
            token && integer(row.value("tokenOwner")) > 0 ? integer(row.value("tokenOwner")) : game.owner;
        // The body repeats what the columns hold, because clients are sent the body; the two must
        // agree. A token with tokenOwner 42 on the map of host 7 stays with 42, while a token
        // without an owner, and any tile, goes to 7.
        row["gameId"] = static_cast<qint64>(game.id);
        row["mapId"] = static_cast<qint64>(game.map);
        row["tokenOwner"] = static_cast<qint64>(owner);
        row["lastModified"] = static_cast<qint64>(stamp);
        tx.exec(
            "INSERT OR REPLACE INTO game_rows(game, map, id, owner, body, lastModified, updatedToDB, token) "
            "VALUES(?, ?, ?, ?, ?, ?, ?, ?)",
            game.id, game.map, integer(row.value("id")), owner, toText(row), stamp, stamp, token ? 1 : 0);
    }
}

// Lays the body's known keys over the settings passed in: absent keys keep their old value, so a
// partial body is enough for a change. createGame starts from an empty object instead.
QJsonObject settingsFrom(const QJsonObject& body, QJsonObject settings) {
    for (const char* k : kSettingKeys)
        if (body.contains(k)) settings[k] = body.value(k);
    return settings;
}

// The kind of another player's token as this receiver sees it.
QJsonObject forReceiver(QJsonObject row, std::int64_t receiver) {
    // For anyone but the owner "pc" becomes "opc", "npc" becomes "onpc" and "foe" becomes "ofoe";
    // other kinds pass unchanged. putGameRow undoes this when such a row comes back.
    const std::string kind = str(row.value("mapObjectType"));
    if (integer(row.value("tokenOwner")) != receiver && (kind == "pc" || kind == "npc" || kind == "foe"))
        row["mapObjectType"] = qs("o" + kind);
    return row;
}

// A design of a token placed in a game, given only while its owner is one
// of the game's members: a row may not open another account's designs.
std::optional<QJsonObject> memberDesign(Tx& tx, std::int64_t gameId, std::int64_t owner,
                                        std::int64_t tokenId) {
    const auto game = gameById(tx, gameId);
    if (!game || !isMember(tx, *game, owner)) return std::nullopt;
    return getRecord(tx, owner, "Tokens", std::to_string(tokenId));
}

// Tiles and Tokens split the rows by the token column and shape them for the live fetches. All is
// the full download, where the rows keep their gameId and get no design fields.
enum class RowKind { All, Tiles, Tokens };

// Where a client's mark comes from. The full download sends the newest row
// it holds, a time of some device's clock, so its answer reaches back a while
// before the mark on both the service's and the devices' times; the client
// skips what is not newer than its own. The live fetches send the newest
// updatedToDB of an answer they took whole: the service's own stamp, which
// rises with every store of a game (nextGameStamp), so every change made
// since is above it and nothing before it need be sent again.
enum class Mark { DeviceClock, ServiceStamp };

// How far a device's clock may be taken to stand from the service's.
constexpr std::int64_t kClockSlackMs = 10LL * 60 * 1000;

// Tombstones are among the rows returned, marked by deleted, since a client learns of a removal
// this way. A row qualifies by the columns, not by the times inside its body.
QJsonArray changedRows(Tx& tx, std::int64_t game, std::int64_t since, Mark mark, RowKind kind,
                       std::int64_t receiver) {
    std::string sql;
    std::int64_t after = 0;
    if (mark == Mark::ServiceStamp) {
        sql = "SELECT body, deleted, updatedToDB, owner FROM game_rows WHERE game = ?1 AND updatedToDB > ?2";
        // The comparison is strictly greater, so the row that gave the client its mark isn't sent
        // again. A mark of 0 brings the whole field.
        after = std::max<std::int64_t>(since, 0);
    } else {
        // Two index searches rather than one scan of the game.
        sql =
            "SELECT body, deleted, updatedToDB, owner FROM game_rows WHERE rowid IN ("
            "SELECT rowid FROM game_rows WHERE game = ?1 AND updatedToDB > ?2 "
            "UNION SELECT rowid FROM game_rows WHERE game = ?1 AND lastModified > ?2)";
        // Ten minutes are 600000 ms, so a mark of 1700000600000 searches from 1700000000000. A row
        // that passes both the updatedToDB and the lastModified search still comes once, since
        // UNION drops the duplicate rowid.
        after = since > 0 ? since - kClockSlackMs : 0;
    }
    // Both query texts end where a further AND still belongs to the outer WHERE; a new variant
    // must end the same way, with the ORDER BY added last.
    if (kind == RowKind::Tiles) sql += " AND token = 0";
    if (kind == RowKind::Tokens) sql += " AND token = 1";
    auto s = tx.prepare(sql + " ORDER BY updatedToDB");
    s.bindAll(game, after);
    QJsonArray out;
    while (s.step()) {
        QJsonObject row = forReceiver(parseObject(s.text(0)), receiver);
        // The columns override whatever the body says about deletion and stamp, and the client
        // takes its next mark from this updatedToDB.
        row["deleted"] = s.integer(1) ? 1 : 0;
        row["updatedToDB"] = static_cast<qint64>(s.integer(2));
        if (kind == RowKind::Tiles) row.remove("gameId");
        if (kind == RowKind::Tokens) {
            // The looks come from the owner's design as it is now, not as it was when the token
            // was placed. If the design can't be given, the row keeps the fields it has.
            if (auto design = memberDesign(tx, game, s.integer(3), integer(row.value("tokenId"))))
                for (const char* f : {"tokenName", "tSize", "pColor", "iColor", "rStyle", "rColor",
                                      "rTexture", "rRotation", "tIcon", "tokenDesc"})
                    row[f] = design->value(f);
            // Copied after forReceiver has run, so typeId carries the receiver's form as well,
            // "opc" for another player's "pc".
            row["typeId"] = row.value("mapObjectType");
        }
        out.append(row);
    }
    return out;
}

}  // namespace

Reply listGames(Service& service, Request& r) {
    Tx tx(service.db);
    QJsonArray list;
    // UNION leaves out duplicates, so an account that is both owner and member of a game would
    // still see it once. Open invitations are listed too, with pendingInvite set by gameRecord.
    auto s = tx.prepare(
        "SELECT id FROM games WHERE owner = ?1 UNION SELECT game FROM game_members WHERE account = ?1 ORDER "
        "BY 1");
    s.bind(1, r.caller);
    std::vector<std::int64_t> ids;
    while (s.step()) ids.push_back(s.integer(0));
    for (std::int64_t id : ids)
        if (auto g = gameById(tx, id)) list.append(gameRecord(tx, *g, r.caller, roleIn(tx, *g, r.caller)));
    return Reply::json(list);
}

Reply getGame(Service& service, Request& r) {
    Tx tx(service.db);
    auto found = gameFor(tx, r.segment(4), r.caller);
    if (!found) return Reply::error(status::missing, "no such game");
    return Reply::json(QJsonArray{gameRecord(tx, found->first, r.caller, found->second)});
}

Reply createGame(Service& service, Request& r) {
    QJsonValue body;
    if (!parseBody(r.body, body) || !body.isObject()) return Reply::error(status::bad, "malformed body");
    const QJsonObject in = body.toObject();
    const auto map = idOf(str(in.value("mapId")));
    const std::int64_t now = nowMs();
    Tx tx(service.db);
    // The map must be the caller's own, because copyHostMap and gameRecord look it up under the
    // game's owner.
    if (!map || !getRecord(tx, r.caller, "maps", std::to_string(*map)))
        return Reply::error(status::gone, "no such map");
    const auto host = accountById(tx, r.caller);
    if (!host) return Reply::error(status::unauthorized, "no such account");
    tx.exec("INSERT INTO games(owner, map, settings, lastModified) VALUES(?, ?, ?, ?)", r.caller, *map,
            toText(settingsFrom(in, {})), now);
    // The id must be read straight after the INSERT: lastInsertId gives the connection's latest
    // inserted row, and syncInvitations inserts members next.
    Game game = *gameById(tx, tx.lastInsertId());
    Reply reply;
    const QJsonArray failed =
        syncInvitations(tx, game, *host, in.value("invitedPlayers").toArray(), reply.words, now);
    copyHostMap(tx, game);
    // Built before the commit, because gameRecord reads through this transaction.
    const QJsonObject record = gameRecord(tx, game, r.caller, Role::Host);
    tx.commit();
    // Assigning a fresh Reply below replaces the whole object, so the notifications are set aside
    // here and put back afterwards.
    const auto words = std::move(reply.words);
    // Unknown names don't undo the game: it is already committed, and the partial status tells the
    // host which invitations found nobody.
    if (!failed.isEmpty())
        reply = Reply::json(QJsonObject{{"gameId", static_cast<qint64>(game.id)}, {"failedPlayers", failed}},
                            status::partial);
    else
        reply = Reply::json(QJsonObject{{"gameId", static_cast<qint64>(game.id)},
                                        {"lastZoom", record.value("lastZoom")},
                                        {"mapPanX", record.value("mapPanX")},
                                        {"mapPanY", record.value("mapPanY")},
                                        {"category", record.value("category")}},
                            status::created);
    reply.words = words;
    return reply;
}

// Takes three kinds of body, tested in this order: an "accept" answers an invitation, a body
// without gameName, mapId and invitedPlayers stores the caller's view, and the rest changes the
// game and is for the host alone.
Reply putGame(Service& service, Request& r) {
    QJsonValue body;
    if (!parseBody(r.body, body) || !body.isObject()) return Reply::error(status::bad, "malformed body");
    const QJsonObject in = body.toObject();
    const std::int64_t now = nowMs();
    Tx tx(service.db);
    auto found = gameFor(tx, r.segment(4), r.caller);
    if (!found) return Reply::error(status::gone, "no such game");
    auto [game, role] = *found;
    Reply reply = Reply::empty();

    if (in.contains("accept")) {
        // For anyone who isn't an open invitee nothing happens and the answer is still a success,
        // so a re-sent acceptance neither counts the friend twice nor notifies the host again.
        if (role == Role::Invitee) {
            tx.exec("UPDATE game_members SET accepted = 1 WHERE game = ? AND account = ?", game.id, r.caller);
            if (auto host = accountById(tx, game.owner)) addFriend(tx, r.caller, host->name, now);
            reply.words.push_back({game.owner, "inviteStatus"});
        }
        tx.commit();
        return reply;
    }

    if (!in.contains("gameName") && !in.contains("mapId") && !in.contains("invitedPlayers")) {
        // The caller's own view of the game.
        QJsonObject view = viewOf(tx, game.id, r.caller);
        for (const char* k : {"mapPanX", "mapPanY", "lastZoom"})
            if (in.contains(k)) view[k] = in.value(k);
        putRecord(tx, r.caller, "_view", std::to_string(game.id), view, now);
        tx.commit();
        return reply;
    }

    if (role != Role::Host) return Reply::error(status::gone, "only the host changes the game");
    const auto map =
        in.contains("mapId") ? idOf(str(in.value("mapId"))) : std::optional<std::int64_t>(game.map);
    // Checked even when the map stays the same, so a game whose map record is gone takes no
    // further changes until it is given another map.
    if (!map || !getRecord(tx, r.caller, "maps", std::to_string(*map)))
        return Reply::error(status::gone, "no such map");
    const QJsonObject settings = settingsFrom(in, game.settings);
    const bool changed = settings != game.settings || *map != game.map;
    const bool moved = *map != game.map;
    // The new time is at least one above the old, even if the clock has gone back: with 5000
    // stored and a clock at 4990 it becomes 5001. A move to another map also replaces the field.
    if (changed) {
        // A newer record makes the clients drop their rows, so the time moves
        // only for a real change.
        tx.exec("UPDATE games SET settings = ?, map = ?, lastModified = ? WHERE id = ?", toText(settings),
                *map, std::max(now, game.lastModified + 1), game.id);
        // Read again before copyHostMap, which goes by game.map and would otherwise copy the map
        // the game has just left.
        game = *gameById(tx, game.id);
        if (moved) copyHostMap(tx, game);
    }
    const auto host = accountById(tx, r.caller);
    std::vector<Word> words;
    // The list comes from the merged settings, not from the body: a change that leaves out
    // invitedPlayers uses the stored list, where an empty one would throw everybody out. It runs
    // even when nothing changed, so a name that matched nobody earlier is tried again.
    const QJsonArray failed =
        syncInvitations(tx, game, *host, settings.value("invitedPlayers").toArray(), words, now);
    if (changed) tellMembers(tx, game, r.caller, "gameData", words);
    const QJsonObject record = gameRecord(tx, game, r.caller, Role::Host);
    tx.commit();
    if (!failed.isEmpty())
        reply = Reply::json(QJsonObject{{"gameId", static_cast<qint64>(game.id)}, {"failedPlayers", failed}},
                            status::partial);
    else
        reply = Reply::json(QJsonObject{{"lastZoom", record.value("lastZoom")},
                                        {"mapPanX", record.value("mapPanX")},
                                        {"mapPanY", record.value("mapPanY")},
                                        {"currentBackgroundColor", record.value("currentBackgroundColor")},
                                        {"category", record.value("category")}});
    reply.words = std::move(words);
    return reply;
}

Reply deleteGame(Service& service, Request& r) {
    Tx tx(service.db);
    auto found = gameFor(tx, r.segment(4), r.caller);
    if (!found) return Reply::empty();  // gone already: a re-sent removal
    auto [game, role] = *found;
    Reply reply = Reply::empty();
    if (role == Role::Host) {
        // The members must be read before their rows are deleted below, or there would be nobody
        // left to notify.
        auto s = tx.prepare("SELECT account FROM game_members WHERE game = ?");
        s.bind(1, game.id);
        while (s.step()) reply.words.push_back({s.integer(0), "inviteStatus"});
        for (const char* sql :
             {"DELETE FROM game_members WHERE game = ?", "DELETE FROM game_rows WHERE game = ?",
              "DELETE FROM chat WHERE game = ?", "DELETE FROM games WHERE id = ?"})
            tx.exec(sql, game.id);
    } else {
        // The leaver's tokens leave the field with him, as tombstones that
        // the others' live fetches bring them.
        auto placed = tx.prepare(
            "SELECT map, id FROM game_rows WHERE game = ? AND owner = ? AND token = 1 AND deleted = 0");
        placed.bindAll(game.id, r.caller);
        // Gathered first, because tombstoneRow changes rows that the query above is still choosing
        // from. An invitee who declines takes the same path, usually without tokens, and just
        // loses his membership.
        std::vector<std::pair<std::int64_t, std::int64_t>> tokens;
        while (placed.step()) tokens.emplace_back(placed.integer(0), placed.integer(1));
        for (auto [map, id] : tokens)
            tombstoneRow(tx, game.id, map, id, r.caller, nextGameStamp(tx, game.id));
        tx.exec("DELETE FROM game_members WHERE game = ? AND account = ?", game.id, r.caller);
        // The others have something to fetch only when tokens were removed; the host hears of the
        // departure in either case.
        if (!tokens.empty()) tellMembers(tx, game, r.caller, "gameData", reply.words);
        reply.words.push_back({game.owner, "inviteStatus"});
    }
    tx.commit();
    return reply;
}

Reply getGameData(Service& service, Request& r) {
    Tx tx(service.db);
    auto found = gameFor(tx, r.segment(4), r.caller, true);
    if (!found) return Reply::error(status::missing, "no such game");
    // The full download: how many rows the game holds, then what changed.
    const std::int64_t count =
        tx.integer("SELECT count(*) FROM game_rows WHERE game = ? AND deleted = 0", found->first.id)
            .value_or(0);
    // These rows include tombstones, whereas the count above leaves them out, so the two numbers
    // needn't agree even on a first download.
    QJsonArray rows =
        changedRows(tx, found->first.id, r.ifModifiedSince(), Mark::DeviceClock, RowKind::All, r.caller);
    // The list is never sent empty: a plain string takes the place of a row, and a reader must
    // expect it there.
    if (rows.isEmpty()) rows.append("No Updates");
    return Reply::json(QJsonArray{QJsonObject{{"count", static_cast<qint64>(count)}}, rows});
}

Reply getGameDeleted(Service& service, Request& r) {
    Tx tx(service.db);
    auto found = gameFor(tx, r.segment(4), r.caller, true);
    if (!found) return Reply::error(status::missing, "no such game");
    QJsonArray out;
    // Gives all the tombstones without regard to the client's mark. The owner goes along because
    // an id alone doesn't name a row: game, map, id and owner together do.
    auto s = tx.prepare("SELECT id, map, owner FROM game_rows WHERE game = ? AND deleted = 1");
    s.bind(1, found->first.id);
    while (s.step())
        out.append(QJsonObject{{"id", static_cast<qint64>(s.integer(0))},
                               {"mapId", static_cast<qint64>(s.integer(1))},
                               {"tokenOwner", static_cast<qint64>(s.integer(2))}});
    return Reply::json(out);
}

Reply getGameTiles(Service& service, Request& r) {
    Tx tx(service.db);
    auto found = gameFor(tx, r.segment(4), r.caller, true);
    if (!found) return Reply::error(status::missing, "no such game");
    // An empty array means nothing new here, unlike getGameData with its "No Updates" entry.
    return Reply::json(
        changedRows(tx, found->first.id, r.ifModifiedSince(), Mark::ServiceStamp, RowKind::Tiles, r.caller));
}

Reply getGameTokens(Service& service, Request& r) {
    Tx tx(service.db);
    auto found = gameFor(tx, r.segment(4), r.caller, true);
    if (!found) return Reply::error(status::missing, "no such game");
    return Reply::json(
        changedRows(tx, found->first.id, r.ifModifiedSince(), Mark::ServiceStamp, RowKind::Tokens, r.caller));
}

Reply getGameDesigns(Service& service, Request& r) {
    Tx tx(service.db);
    auto found = gameFor(tx, r.segment(4), r.caller, true);
    if (!found) return Reply::error(status::missing, "no such game");
    QJsonArray out;
    // DISTINCT makes a design that its owner has placed five times come once. The same tokenId
    // under two owners stays two designs, since each is looked up in its owner's records.
    auto s = tx.prepare(
        "SELECT DISTINCT owner, json_extract(body, '$.tokenId') FROM game_rows WHERE game = ? AND token = 1 "
        "AND deleted = 0");
    s.bind(1, found->first.id);
    while (s.step()) {
        auto design = memberDesign(tx, found->first.id, s.integer(0), s.integer(1));
        if (!design) continue;
        QJsonObject d = *design;
        // The design's own id is handed out under the name by which the rows refer to it, so a
        // client can match the two.
        d["tokenId"] = d.value("id");
        d.remove("id");
        const std::string kind = str(d.value("typeId"));
        // The same marking as forReceiver gives the rows, so that a design and the tokens made
        // from it show this receiver the same kind.
        if (s.integer(0) != r.caller && (kind == "pc" || kind == "npc" || kind == "foe"))
            d["typeId"] = qs("o" + kind);
        out.append(d);
    }
    return Reply::json(out);
}

// A changed or removed row of a game's field. The service orders the
// changes as it receives them: the stored row's time is the service's own
// stamp, answered to the writer so that its device holds the same time, and
// every stored change reaches the other members. A change that may not be
// stored is refused, never answered as if stored.
Reply putGameRow(Service& service, Request& r) {
    QJsonValue body;
    if (!parseBody(r.body, body) || !body.isObject()) return Reply::error(status::bad, "malformed body");
    const QJsonObject in = body.toObject();
    Tx tx(service.db);
    auto found = gameFor(tx, str(in.value("gameId")), r.caller, true);
    if (!found) return Reply::error(status::gone, "no such game");
    const auto& [game, role] = *found;
    const bool deletion = integer(in.value("deleted")) != 0;
    const bool token = isTokenRow(in);
    if (!isInteger(in.value("id")) || !isInteger(in.value("mapId")))
        return Reply::error(status::bad, "a row id is needed");
    const std::int64_t map = integer(in.value("mapId"));
    const std::int64_t id = integer(in.value("id"));
    // A change that was under way while the host moved the game to another map is refused here,
    // before it can put a row of the old map into the new field.
    if (map != game.map) return Reply::error(status::gone, "the game plays on another map");
    // A tile deletion names no owner: tiles are the host's.
    const std::int64_t owner = token ? integer(in.value("tokenOwner")) : game.owner;
    if (!token && role != Role::Host) return Reply::error(status::gone, "only the host changes the map");
    // A player may change his own tokens; the host may also change those of other members. Nobody
    // can place a token for an account outside the game.
    if (token && owner != r.caller && (role != Role::Host || !isMember(tx, game, owner)))
        return Reply::error(status::gone, "not your token");
    // The design is looked up under the token's owner, even when the host is the one sending. A
    // deletion skips this, so a token whose design is gone can still be removed.
    if (token && !deletion && !getRecord(tx, owner, "Tokens", std::to_string(integer(in.value("tokenId")))))
        return Reply::error(status::gone, "no such design of the token's owner");
    std::optional<QJsonObject> row;
    if (!deletion) {
        row = cleanRow(in, true);
        if (!row) return Reply::error(status::bad, "a row has a bad value");
    }
    // Gives none for a row that was never stored, 0 for a live one and 1 for a tombstone. The
    // first and last both count as already removed, so a repeated deletion uses no stamp and
    // notifies nobody.
    const auto stored =
        tx.integer("SELECT deleted FROM game_rows WHERE game = ? AND map = ? AND id = ? AND owner = ?",
                   game.id, map, id, owner);
    if (deletion && (!stored || *stored != 0)) {
        tx.commit();
        return Reply::empty();  // gone already: a re-sent removal
    }
    // Taken after all the refusals, inside the write transaction, so that a stamp belongs to a
    // change that is really stored.
    const std::int64_t stamp = nextGameStamp(tx, game.id);
    if (deletion) {
        tombstoneRow(tx, game.id, map, id, owner, stamp);
    } else {
        (*row)["tokenOwner"] = static_cast<qint64>(owner);
        (*row)["lastModified"] = static_cast<qint64>(stamp);
        if (token) {
            // The receivers' kinds are made per receiver, never stored.
            std::string kind = str(row->value("mapObjectType"));
            // A host who moves another player's token sends back the kind he was shown: "opc" is
            // stored as "pc" again. Otherwise forReceiver wouldn't recognise it, and the owner
            // would see his own token as a stranger's.
            if (kind.size() > 1 && kind[0] == 'o') (*row)["mapObjectType"] = qs(kind.substr(1));
        }
        // REPLACE together with deleted 0 means that storing over a tombstone brings the row back
        // to life.
        tx.exec(
            "INSERT OR REPLACE INTO game_rows(game, map, id, owner, body, lastModified, updatedToDB, token, "
            "deleted) "
            "VALUES(?, ?, ?, ?, ?, ?, ?, ?, 0)",
            game.id, map, id, owner, toText(*row), stamp, stamp, token ? 1 : 0);
    }
    Reply reply = Reply::json(QJsonObject{{"lastModified", static_cast<qint64>(stamp)},
                                          {"updatedToDB", static_cast<qint64>(stamp)}});
    // Runs before the commit because it works through the transaction; the words travel in the
    // reply, which is returned once the change is committed.
    tellMembers(tx, game, r.caller, "gameData", reply.words);
    tx.commit();
    return reply;
}

}  // namespace vellane::service::handlers
