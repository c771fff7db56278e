#include <algorithm>
#include <array>
#include <limits>
#include <optional>

#include "Games.h"
#include "Handlers.h"
#include "Store.h"

namespace vellane::service::handlers {

namespace {

constexpr const char* kDesignFields[] = {"tokenName", "typeId",  "tSize",        "pColor",      "iColor",
                                         "rStyle",    "rColor",  "rTexture",     "rRotation",   "tIcon",
                                         "tokenDesc", "deleted", "displayOrder", "lastModified"};

void copyDesignFields(const QJsonObject& in, QJsonObject& out) {
    for (const char* f : kDesignFields)
        if (in.contains(f))
            out[f] = f == std::string("typeId") ? QJsonValue(qs(str(in.value(f)))) : in.value(f);
}

std::vector<QJsonObject> designsOfKind(Tx& tx, std::int64_t account, const std::string& kind) {
    std::vector<QJsonObject> out;
    auto s = tx.prepare("SELECT body FROM records WHERE account = ? AND tbl = 'Tokens'");
    s.bind(1, account);
    while (s.step()) {
        QJsonObject d = parseObject(s.text(0));
        if (str(d.value("typeId")) == kind) out.push_back(d);
    }
    std::sort(out.begin(), out.end(), [](const QJsonObject& a, const QJsonObject& b) {
        return integer(a.value("displayOrder")) < integer(b.value("displayOrder"));
    });
    return out;
}

// Numbers the kind's designs 0, 1, 2, ... again, keeping place `gap` free for
// a design about to go there (at most one past the last); the moved designs
// get a new time so that every device takes their place. Returns the free place.
std::optional<qint64> renumber(Tx& tx, std::int64_t account, const std::string& kind, std::int64_t now,
                               std::optional<qint64> gap = std::nullopt) {
    const std::vector<QJsonObject> designs = designsOfKind(tx, account, kind);
    if (gap) gap = std::clamp<qint64>(*gap, 0, static_cast<qint64>(designs.size()));
    qint64 n = 0;
    for (QJsonObject d : designs) {
        if (n == gap) ++n;
        if (integer(d.value("displayOrder"), -1) != n) {
            d["displayOrder"] = n;
            d["lastModified"] = static_cast<qint64>(now);
            putRecord(tx, account, "Tokens", str(d.value("id")), d, now);
        }
        ++n;
    }
    return gap;
}

}  // namespace

Reply postToken(Service& service, Request& r) {
    QJsonValue body;
    if (!parseBody(r.body, body) || !body.isObject()) return Reply::error(status::bad, "malformed body");
    const QJsonObject in = body.toObject();
    const std::string kind = str(in.value("typeId"));
    if (kind != "pc" && kind != "npc" && kind != "foe")
        return Reply::error(status::bad, "a kind pc, npc or foe is needed");
    const std::int64_t now = nowMs();
    Tx tx(service.db);
    // Ids come from one sequence for all accounts, so that designs of several
    // players meet in a game without clashing.
    tx.exec("INSERT INTO token_ids(account) VALUES(?)", r.caller);
    const std::int64_t id = tx.lastInsertId();
    QJsonObject design{{"id", static_cast<qint64>(id)}, {"deleted", 0}};
    copyDesignFields(in, design);
    // The design goes in at the place the device gave it, and the designs from
    // there on move one place on, as they did on the device; without a place
    // it goes last.
    const qint64 asked = isInteger(design.value("displayOrder")) ? integer(design.value("displayOrder"))
                                                                 : std::numeric_limits<qint64>::max();
    design["displayOrder"] = *renumber(tx, r.caller, kind, now, asked);
    if (!design.contains("lastModified")) design["lastModified"] = static_cast<qint64>(now);
    putRecord(tx, r.caller, "Tokens", std::to_string(id), design, now);
    tx.commit();
    return Reply::json(QJsonObject{{"tokenId", static_cast<qint64>(id)}}, status::created);
}

Reply putToken(Service& service, Request& r) {
    QJsonValue body;
    if (!parseBody(r.body, body) || !body.isObject()) return Reply::error(status::bad, "malformed body");
    const std::int64_t now = nowMs();
    Tx tx(service.db);
    auto design = getRecord(tx, r.caller, "Tokens", r.segment(5));
    if (!design) return Reply::error(status::missing, "no such token");
    QJsonObject in = body.toObject();
    in.remove("typeId");  // the kind stays what the path and the store say
    copyDesignFields(in, *design);
    if (!in.contains("lastModified")) (*design)["lastModified"] = static_cast<qint64>(now);
    putRecord(tx, r.caller, "Tokens", r.segment(5), *design, now);
    tx.commit();
    return Reply::empty();
}

Reply deleteToken(Service& service, Request& r) {
    const std::int64_t now = nowMs();
    Tx tx(service.db);
    auto design = getRecord(tx, r.caller, "Tokens", r.segment(5));
    // The device stamps its own removal with the time answered.
    Reply reply = Reply::json(QJsonArray{QJsonObject{{"lastModified", static_cast<qint64>(now)}}});
    if (!design) return reply;  // gone already: a re-sent removal
    const std::int64_t id = integer(design->value("id"));
    deleteRecord(tx, r.caller, "Tokens", r.segment(5), now);
    renumber(tx, r.caller, str(design->value("typeId")), now);
    // Its placements go with it, on maps and in games.
    tx.exec(
        "DELETE FROM map_rows WHERE account = ? AND json_extract(body, '$.blob') = 999 "
        "AND json_extract(body, '$.tokenId') = ?",
        r.caller, id);
    auto placed = tx.prepare(
        "SELECT game, map, id FROM game_rows WHERE owner = ? AND token = 1 AND deleted = 0 "
        "AND json_extract(body, '$.tokenId') = ?");
    placed.bindAll(r.caller, id);
    std::vector<std::array<std::int64_t, 3>> rows;
    while (placed.step()) rows.push_back({placed.integer(0), placed.integer(1), placed.integer(2)});
    std::vector<std::int64_t> games;
    for (auto [g, m, row] : rows) {
        tombstoneRow(tx, g, m, row, r.caller, nextGameStamp(tx, g));
        games.push_back(g);
    }
    std::sort(games.begin(), games.end());
    games.erase(std::unique(games.begin(), games.end()), games.end());
    for (std::int64_t g : games)
        if (auto game = gameById(tx, g)) tellMembers(tx, *game, r.caller, "gameData", reply.words);
    tx.commit();
    return reply;
}

}  // namespace vellane::service::handlers
