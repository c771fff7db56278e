/*
 * Answers the requests by which a device keeps its copy of an account's tables current. A device
 * can ask for the change time of each table, then fetch a table as the ids of its rows plus the
 * bodies of those changed since the time it sends. Favourites and friends are changed through the
 * record functions, which move those change times, and each change is committed before the reply.
 * Invitations write no record; they check the address and the caller's allowance, then send a
 * mail.
 */
#include "Accounts.h"
#include "Catalogue.h"
#include "Handlers.h"

namespace vellane::service::handlers {

namespace {

// The device's clock decides what it asks for, so answers reach back a while
// before the time it sends; the client drops what it holds already.
constexpr std::int64_t kClockSlackMs = 10LL * 60 * 1000;

// An absent flag stays absent. Otherwise true, 1 and "1" go out as 1, while false and text that is
// not a number go out as 0.
QJsonObject tableRow(const std::string& table, QJsonObject body) {
    // Flags travel as 0 or 1.
    for (const char* flag : {"deleted", "dieVisible"})
        if (body.contains(flag)) body[flag] = integer(body.value(flag)) != 0 ? 1 : 0;
    // Maps are stored with mapName but sent with MapName; the stored spelling is removed so that
    // only one travels.
    if (table == "maps" && body.contains("mapName")) {
        body["MapName"] = body.value("mapName");
        body.remove("mapName");
    }
    return body;
}

// Designs of other players placed in the caller's games, with their kind
// marked as another's.
void addOthersDesigns(Tx& tx, std::int64_t caller, std::int64_t since, QJsonArray& ids, QJsonArray& results) {
    // The caller must own the game or have accepted a place in it, and so must the owner of the
    // token. DISTINCT makes a design placed five times appear once.
    auto s = tx.prepare(
        "SELECT DISTINCT r.owner, json_extract(r.body, '$.tokenId') FROM game_rows r "
        "WHERE r.token = 1 AND r.deleted = 0 AND r.owner <> ?1 AND r.game IN ("
        " SELECT id FROM games WHERE owner = ?1"
        " UNION SELECT game FROM game_members WHERE account = ?1 AND accepted = 1)"
        // Only a member's token opens its design, whatever a row names.
        " AND (r.owner IN (SELECT owner FROM games WHERE id = r.game)"
        " OR r.owner IN (SELECT account FROM game_members WHERE game = r.game AND accepted = 1))");
    s.bind(1, caller);
    while (s.step()) {
        // A token can outlive its design, in which case there is nothing to send.
        auto design = getRecord(tx, s.integer(0), "Tokens", std::to_string(s.integer(1)));
        if (!design) continue;
        QJsonObject row = *design;
        const std::string kind = str(row.value("typeId"));
        // So "npc" goes out as "onpc"; any other kind keeps its name.
        if (kind == "pc" || kind == "npc" || kind == "foe") row["typeId"] = qs("o" + kind);
        // The id is listed even when the design is too old to be among the results.
        ids.append(row.value("id"));
        if (integer(row.value("lastModified")) >= since - kClockSlackMs)
            results.append(tableRow("Tokens", row));
    }
}

}  // namespace

Reply getLastSync(Service& service, Request& r) {
    Tx tx(service.db);
    QJsonArray list;
    for (const char* table : kSyncTables) {
        // A table that never changed is reported as plain 0, without the slack; a change at
        // 1,000,000 is reported as 1,600,000.
        const std::int64_t changed =
            tx.integer("SELECT changed FROM table_times WHERE account = ? AND tbl = ?", r.caller, table)
                .value_or(0);
        // Reported a little late, so a device whose clock runs ahead still
        // sees the change as newer than its last sync.
        list.append(
            QJsonObject{{"tableName", table},
                        {"lastModified", static_cast<qint64>(changed ? changed + kClockSlackMs : 0)}});
    }
    return Reply::json(list);
}

Reply getTable(Service& service, Request& r) {
    const std::string table = r.segment(3);
    // Only the fixed names pass, so other tables' rows cannot be read by asking for them here.
    if (!isSyncTable(table)) return Reply::error(status::missing, "no such table");
    const std::int64_t since = r.ifModifiedSince();
    Tx tx(service.db);
    QJsonArray ids;
    QJsonArray results;
    auto s = tx.prepare("SELECT key, body, stored FROM records WHERE account = ? AND tbl = ? ORDER BY rowid");
    s.bindAll(r.caller, table);
    while (s.step()) {
        QJsonObject body = parseObject(s.text(1));
        // A friend is identified by the record's key, a tutor by its page and the other rows by
        // the id in their body.
        if (table == "commonFriends")
            ids.append(qs(s.text(0)));
        else
            ids.append(body.value(table == "tutors" ? "page" : "id"));
        // Either time is enough. A row edited at 8:00 but uploaded at 10:05 has an old
        // lastModified, yet a device that last synced at 10:00 still gets it because of its stored
        // time.
        if (s.integer(2) >= since - kClockSlackMs ||
            integer(body.value("lastModified")) >= since - kClockSlackMs)
            results.append(tableRow(table, body));
    }
    if (table == "Tokens") addOthersDesigns(tx, r.caller, since, ids, results);
    // Tutors go out as a bare array, without the list of ids.
    if (table == "tutors") return Reply::json(results);
    return Reply::json(QJsonObject{{"ids", ids}, {"results", results}});
}

Reply postFavouriteTile(Service& service, Request& r) {
    QJsonValue body;
    // The id may come as a number or as text: 17 and "17" both end up under the key "17", so
    // marking a tile twice updates one row.
    if (!parseBody(r.body, body) || !body.isObject() || !isInteger(body.toObject().value("tileId")))
        return Reply::error(status::bad, "a tile id is needed");
    const std::int64_t tile = integer(body.toObject().value("tileId"));
    const std::int64_t now = nowMs();
    // The device's own time is kept in the row when it sends one; now still goes to putRecord
    // separately as the time of storing.
    const std::int64_t when = integer(body.toObject().value("lastModified"), now);
    QJsonObject row{{"id", static_cast<qint64>(tile)},
                    {"tilePaintbrush", qs(catalogue::tileName(service.catalogueDir, tile))},
                    {"lastModified", static_cast<qint64>(when)}};
    // The row is complete by this point, tile name included, so the transaction spans just the
    // write.
    Tx tx(service.db);
    putRecord(tx, r.caller, "favoriteTiles", std::to_string(tile), row, now);
    tx.commit();
    return Reply::empty();
}

Reply deleteFavouriteTile(Service& service, Request& r) {
    Tx tx(service.db);
    // Removing a tile that is not a favourite changes nothing and gets the same empty reply.
    deleteRecord(tx, r.caller, "favoriteTiles", r.segment(4), nowMs());
    tx.commit();
    return Reply::empty();
}

Reply deleteFriend(Service& service, Request& r) {
    Tx tx(service.db);
    const std::int64_t now = nowMs();
    // Letter case is ignored for ASCII letters, so a request for "ann" removes both "Ann" and
    // "ann" if both are stored.
    auto s = tx.prepare(
        "SELECT key FROM records WHERE account = ? AND tbl = 'commonFriends' AND key = ? COLLATE NOCASE");
    s.bindAll(r.caller, r.segment(4));
    // The keys are collected first so that no row is deleted while the query is still stepping
    // through the same table.
    std::vector<std::string> keys;
    while (s.step()) keys.push_back(s.text(0));
    for (const auto& k : keys) deleteRecord(tx, r.caller, "commonFriends", k, now);
    tx.commit();
    return Reply::empty();
}

Reply postInvite(Service& service, Request& r) {
    QJsonValue body;
    if (!parseBody(r.body, body) || !body.isObject()) return Reply::error(status::bad, "malformed body");
    const std::string address = str(body.toObject().value("emailAddress"));
    if (!validEmail(address) || !Mailer::headerSafe(address))
        return Reply::error(status::bad, "not an e-mail address");
    // Counted after the address check, so a mistyped address costs the caller none of the hourly
    // invitations.
    if (!service.inviteByAccount.allow(std::to_string(r.caller)))
        return Reply::error(status::gone, "too many invitations; try later");
    // The name is copied out and the transaction ends with the block, so none is open while the
    // mail is handed over.
    std::string host;
    {
        Tx tx(service.db);
        auto account = accountById(tx, r.caller);
        if (!account) return Reply::error(status::unauthorized, "no such account");
        host = account->name;
    }
    std::string error;
    service.mailer.deliver(
        {address, host + " invites you to the Vellane",
         host +
             " would like you to join a game in the Vellane.\n\nCreate an account with this "
             "address, then ask " +
             host + " to add you to the game.\n"},
        error);
    return Reply::empty();
}

}  // namespace vellane::service::handlers
