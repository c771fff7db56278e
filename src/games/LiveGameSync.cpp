/*
 * Merges the service's changed tiles and tokens of the open game into the local database and
 * passes what changed to the map view and the fog. A tick starts a round, which sends two
 * requests; each answer is applied as it arrives, and the round is closed when both are in or the
 * time limit passes. Removals and skipped rows are remembered in removed_ and skipped_, because
 * local copies may carry the device's time until rowStored learns the service's. rowStored then
 * corrects the copy or lowers a mark, so that a later round fetches the row again.
 */
#include "games/LiveGameSync.h"

#include "storage/records/JsonFields.h"

#include <QJsonDocument>

namespace vellane::games {

using storage::Db;
using storage::GameDataRow;
using storage::Stamp;
using storage::TokenRecord;
using storage::Value;
namespace json = storage::json;

namespace {

// The cast names one exact type, since int64_t is long on some platforms and long long on others.
Value n(std::int64_t v) {
    return Value(static_cast<long long>(v));
}

// A row with a local copy is taken only when at least this much newer.
constexpr std::int64_t kFresher = 5;

// With a local copy at 100, a row at 104 is refused and one at 105 is taken; without a copy the
// row is taken whatever its time.
bool fresher(std::int64_t incoming, const std::optional<GameDataRow>& local) {
    return !local || incoming >= local->lastModified + kFresher;
}

// The rowid travels with the row so that a later update or delete hits just this stored copy.
struct Local {
    std::int64_t rowid = 0;
    GameDataRow row;
};

std::optional<Local> localRow(storage::Database& db, const QString& where, const std::vector<Value>& values) {
    const auto rows = db.callDB(Db::User, "gameData", "rowid AS [rid], *", {where + " LIMIT 1", values});
    if (rows.empty()) return std::nullopt;
    return Local{rows.front()["rid"].toInt(), GameDataRow::fromRow(rows.front())};
}

// The stored copy of a row: tiles are matched by id alone, tokens with
// their owner.
std::optional<Local> copyOf(storage::Database& db, const GameDataRow& row) {
    if (row.kind() == storage::TileKind::Token)
        return localRow(db, "WHERE gameId = ? AND mapId = ? AND id = ? AND tokenOwner = ? AND blob = 999",
                        {n(row.gameId), n(row.mapId), n(row.id), n(row.tokenOwner.value_or(0))});
    return localRow(db, "WHERE gameId = ? AND mapId = ? AND id = ? AND blob <> 999",
                    {n(row.gameId), n(row.mapId), n(row.id)});
}

// The answer's rows: none when the answer is not a whole list.
std::optional<std::vector<QJsonValue>> rowsOf(int status, const QByteArray& body) {
    // An empty array is a whole list without rows and lets its kind count as complete. A 304 or a
    // body that does not parse gives nullopt, and the mark stays where it was.
    if (status < 200 || status >= 300) return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray()) return std::nullopt;
    const QJsonArray list = doc.array();
    return std::vector<QJsonValue>(list.begin(), list.end());
}

}  // namespace

struct LiveGameSync::Round {
    std::int64_t game = 0;
    // Tiles and tokens are asked for apart, each answer complete up to the
    // moment it was made, so each kind keeps its own mark.
    Marks since;
    // Starts equal to since and grows with the rows, so an empty answer leaves the mark unchanged.
    Marks newest;
    bool tilesWhole = false;
    bool tokensWhole = false;
    // One for each request. Failures count down too, or the round would last until its limit.
    int waiting = 2;
    io::Scheduler::Handle limit;
};

LiveGameSync::LiveGameSync(storage::Database& db, LiveContext context, LiveViewHooks view)
    : db_(db), ctx_(std::move(context)), view_(std::move(view)) {
    if (!ctx_.scheduler) ctx_.scheduler = &io::applicationClock();
}

LiveGameSync::~LiveGameSync() {
    reset();
}

// Dropping round_ is what silences late answers: their callbacks hold weak pointers that then no
// longer lock. The destructor relies on this, as those callbacks also capture this.
void LiveGameSync::reset() {
    if (round_) round_->limit.cancel();
    round_.reset();
    again_ = false;
    marks_.clear();
    removed_.clear();
    skipped_.clear();
}

std::int64_t LiveGameSync::fetchMark(std::int64_t gameId) const {
    // max() yields one row even when no game matches, with a null mark in it.
    const auto rows =
        db_.callDB(Db::User, "games", "max(updateToDB) AS [mark]", {"WHERE id = ?", {n(gameId)}});
    return rows.empty() ? 0 : rows.front()["mark"].toInt();
}

LiveGameSync::RowKey LiveGameSync::keyOf(const GameDataRow& row) {
    // The flag keeps a tile and a token with the same id apart. Tiles get owner 0 because an owner
    // plays no part in matching them.
    const bool token = row.kind() == storage::TileKind::Token;
    return {row.gameId, row.mapId, row.id, token ? row.tokenOwner.value_or(0) : 0, token};
}

// Until the service gives the removal its time, the copy held here says
// which answers are older: answers carry the service's times, and this
// device's clock may stand hours from them.
void LiveGameSync::noteLocalRemoval(const GameDataRow& row, std::int64_t at) {
    const auto copy = copyOf(db_, row);
    // Replaces an earlier note for the same row. With the removed copy at 100, removedHere keeps
    // out rows up to 104 and lets one at 105 back in.
    removed_[keyOf(row)] = {.since = copy ? copy->row.lastModified : at, .stored = false};
}

// Only a local copy newer than the service's row can be a change of this
// device that the service has not answered yet.
void LiveGameSync::noteSkipped(const GameDataRow& row, std::int64_t updated) {
    // The lowest service time is kept so that one refetch reaches back to each skipped version:
    // 200 followed by 180 leaves 180.
    const auto [it, added] = skipped_.try_emplace(keyOf(row), updated);
    if (!added) it->second = std::min(it->second, updated);
}

// A row that is gone here and no fresher than its removal.
bool LiveGameSync::removedHere(const GameDataRow& row, std::int64_t updated) {
    // Asked only when no local copy exists. A row newer than the removal by kFresher or more is a
    // real return of the id, so the note is dropped and the row goes through.
    const auto it = removed_.find(keyOf(row));
    if (it == removed_.end()) return false;
    if (row.lastModified >= it->second.since + kFresher) {
        removed_.erase(it);
        return false;
    }
    // Kept out for a copy that may carry this device's time: judged again
    // once the service has answered the removal.
    if (!it->second.stored && it->second.since > row.lastModified) noteSkipped(row, updated);
    return true;
}

// A removal gets its service time, and a copy that slipped back is fetched again. A change still
// in place here takes the service's time, and one that was overtaken leads to another fetch if the
// service ordered it later. When the answer holds no time, only a removal has anything to settle.
void LiveGameSync::rowStored(const QJsonObject& sent, const QByteArray& answer) {
    const QJsonObject stored = QJsonDocument::fromJson(answer).object();
    const std::int64_t stamp = json::toInt(stored.value("lastModified"));
    GameDataRow row = GameDataRow::fromJson(sent);
    row.gameId = json::toInt(sent.value("gameId"));
    const bool token = row.kind() == storage::TileKind::Token;
    const bool removal = json::toFlag(sent.value("deleted"));
    if (stamp <= 0 && !removal) return;
    const auto local = copyOf(db_, row);
    bool again = false;
    if (removal) {
        // A removal keeps out the answers made before it, by the service's
        // time; without one the row was gone there already.
        if (stamp > 0) removed_[keyOf(row)] = {.since = stamp, .stored = true};
        // A copy here again came with an answer made before the removal was
        // stored, and the service, which tells no writer of its own changes,
        // will not say so: it is fetched again, and goes.
        if (local && (stamp <= 0 || local->row.lastModified < stamp)) {
            // Without a service time the copy's own time plus one stands in: a copy at 100 gives
            // 101, which lowers the mark to 100 at most.
            fetchAgainFrom(row.gameId, token, stamp > 0 ? stamp : local->row.lastModified + 1);
            again = true;
        }
    } else if (local && local->row.lastModified == row.lastModified) {
        // Equal times show that the copy is still the change that was sent. Sent at 500 by the
        // device's clock and stored at 480 by the service, it becomes 480, and later answers are
        // measured against that.
        db_.updateDB(Db::User, ctx_.now(), "gameData", {{"lastModified", n(stamp)}},
                     {"WHERE rowid = ?", {n(local->rowid)}}, Stamp::Off);
    } else {
        // An older change took its place here: the service holds this one.
        again = !local || local->row.lastModified < stamp;
    }
    // The answer has settled the local change, so the row it kept out can be fetched and judged
    // once more.
    if (const auto it = skipped_.find(keyOf(row)); it != skipped_.end()) {
        fetchAgainFrom(row.gameId, token, it->second);
        skipped_.erase(it);
        again = true;
    }
    // A round fetches the open game only; for another game the lowered mark waits until that game
    // is open.
    if (again && row.gameId == ctx_.currentGameId()) gameUpdateTimerTick();
}

void LiveGameSync::fetchAgainFrom(std::int64_t game, bool token, std::int64_t stamp) {
    Marks& held = marks_[game];
    std::int64_t& mark = token ? held.tokens : held.tiles;
    // One below the stamp, so that a row at the stamp itself counts as newer than the mark. A mark
    // that is already lower stays.
    mark = std::min(mark, stamp - 1);
    // startRound raises both marks to at least the stored one, which would undo the step above if
    // the stored one stayed high.
    if (fetchMark(game) >= stamp)
        db_.updateDB(Db::User, ctx_.now(), "games", {{"updateToDB", n(stamp - 1)}},
                     {"WHERE id = ?", {n(game)}}, Stamp::Off);
}

void LiveGameSync::gameUpdateTimerTick() {
    if (round_) {
        again_ = true;
        return;
    }
    startRound();
}

void LiveGameSync::startRound() {
    const std::int64_t game = ctx_.currentGameId();
    if (game == 0 || !db_.userOpen()) return;
    // The game's row is where the stored mark lives, so a game without one is not fetched.
    if (db_.callDB(Db::User, "games", "id", {"WHERE id = ? LIMIT 1", {n(game)}}).empty()) return;
    core::callHook(ctx_.flushStoredGameQueue);

    auto round = std::make_shared<Round>();
    round->game = game;
    const std::int64_t stored = fetchMark(game);
    Marks& held = marks_[game];
    // After a start or a reset the held marks are 0 and the stored one takes over; later, either
    // kind may be ahead of it.
    held.tiles = std::max(held.tiles, stored);
    held.tokens = std::max(held.tokens, stored);
    round->since = round->newest = held;
    round_ = round;
    // The callbacks hold the round weakly, so a request still out does not keep a dropped round
    // alive.
    std::weak_ptr<Round> weak = round;
    round->limit = ctx_.scheduler->after(kRoundLimit, [this, weak] {
        if (auto r = weak.lock(); r && r == round_) {
            // A kind that did arrive loses its claim too, so neither mark moves. Its rows stay
            // stored, and when they come again the freshness rule passes over them.
            r->tilesWhole = r->tokensWhole = false;
            finishRound(r);
        }
    });

    const QString base = QStringLiteral("accounts/%1/games/%2/").arg(ctx_.currentUser()).arg(game);
    for (const bool tiles : {false, true}) {
        ctx_.send({.page = base + (tiles ? "tiles" : "tokens"),
                   .success =
                       [this, weak, tiles](const net::RestReply& reply) {
                           if (auto r = weak.lock()) answered(r, tiles, reply.status, reply.body);
                       },
                   .fail =
                       [this, weak, tiles](const net::RestFailure& failure) {
                           if (auto r = weak.lock())
                               answered(r, tiles, failure.status ? failure.status : -1, {});
                       },
                   .loadingOverlay = false,
                   .conditional = {{"If-Modified-Since", tiles ? round->since.tiles : round->since.tokens}},
                   .turnLoadingOff = false,
                   .tag = QStringLiteral("liveGame")});
    }
}

void LiveGameSync::answered(const std::shared_ptr<Round>& round, bool tiles, int status,
                            const QByteArray& body) {
    if (round != round_) return;  // given up, or from before a reset
    const auto rows = rowsOf(status, body);
    if (rows) (tiles ? round->tilesWhole : round->tokensWhole) = true;
    if (rows && !rows->empty()) {
        // One transaction covers the whole answer; the view hooks called while applying it run
        // before the commit.
        auto tx = db_.transaction(Db::User);
        tiles ? applyTiles(*round, *rows) : applyTokens(*round, *rows);
        tx.commit();
    }
    if (--round->waiting == 0) finishRound(round);
}

void LiveGameSync::finishRound(const std::shared_ptr<Round>& round) {
    round->limit.cancel();
    // Cleared before the hooks, so that a tick from settled starts a round instead of only setting
    // again_. Callers must pass their own shared pointer and not round_ itself, or the round would
    // be freed here while still in use.
    round_.reset();
    Marks& held = marks_[round->game];
    if (round->tilesWhole) held.tiles = std::max(held.tiles, round->newest.tiles);
    if (round->tokensWhole) held.tokens = std::max(held.tokens, round->newest.tokens);
    // The stored mark is where both kinds are complete.
    const std::int64_t both = std::min(held.tiles, held.tokens);
    // With tiles whole up to 120 and tokens failed at 100, the next round asks for tiles from 120
    // and tokens from 100. The stored mark stays at 100, so a restart does not pass over the
    // missing tokens.
    if (both > fetchMark(round->game))
        db_.updateDB(Db::User, ctx_.now(), "games", {{"updateToDB", n(both)}},
                     {"WHERE id = ?", {n(round->game)}}, Stamp::Off);
    if (view_.settled) view_.settled();
    if (std::exchange(again_, false)) startRound();
}

// --- tiles -------------------------------------------------------------------

void LiveGameSync::applyTiles(Round& round, const std::vector<QJsonValue>& rows) {
    const std::int64_t now = ctx_.now();
    for (const QJsonValue& v : rows) {
        if (!v.isObject()) continue;
        const QJsonObject o = v.toObject();
        GameDataRow row = GameDataRow::fromJson(o);
        row.gameId = round.game;
        const bool deleted = json::toFlag(o.value("deleted"));
        round.newest.tiles = std::max(round.newest.tiles, json::toInt(o.value("updatedToDB")));
        // Tokens are left to their own answer, where the owner is part of the match.
        if (row.kind() == storage::TileKind::Token) continue;

        // Tiles are the host's: matched by id alone, never a token of that id.
        const auto local = localRow(db_, "WHERE gameId = ? AND mapId = ? AND id = ? AND blob <> 999",
                                    {n(round.game), n(row.mapId), n(row.id)});
        const std::optional<GameDataRow> old = local ? std::optional(local->row) : std::nullopt;
        if (!fresher(row.lastModified, old)) {
            // fresher is true without a copy, so old is set here. A copy with the same time is
            // this row come again and needs no note.
            if (old->lastModified > row.lastModified) noteSkipped(row, json::toInt(o.value("updatedToDB")));
            continue;
        }
        if (!local && removedHere(row, json::toInt(o.value("updatedToDB")))) continue;
        if (local) {
            // A changed tile is replaced whole, and the view hears of the old one first so that it
            // can go before the new one is drawn. A deleted row stops after this step.
            db_.deleteFromDB(now, Db::User, "gameData", {"WHERE rowid = ?", {n(local->rowid)}});
            if (view_.tileRemoved) view_.tileRemoved(local->row);
        }
        if (deleted) continue;
        // The row's own time is handed over, not now, as the freshness rule measures later answers
        // against it.
        db_.insertOrUpdateDB(Db::User, row.lastModified, "gameData", GameDataRow::columns(), row.values());
        if (view_.tileAdded) view_.tileAdded(row);
    }
}

// --- tokens ------------------------------------------------------------------

std::optional<TokenPlacement> LiveGameSync::placementOf(const GameDataRow& row) const {
    // A row without a design id, or whose design is not stored, keeps a default design. A
    // placement is returned either way, and callers rely on that by dereferencing the result
    // unchecked.
    TokenPlacement p{row, {}};
    if (row.tokenId) {
        const auto designs = db_.callDB(Db::User, "Tokens", "*", {"WHERE id = ? LIMIT 1", {n(*row.tokenId)}});
        if (!designs.empty()) p.design = TokenRecord::fromRow(designs.front());
    }
    return p;
}

// After the freshness and removal tests, a row becomes a removal, a move or an addition. The
// design it carries is stored first, so that placementOf can find it, and is kept even when the
// placement itself is refused.
void LiveGameSync::applyTokens(Round& round, const std::vector<QJsonValue>& rows) {
    const std::int64_t now = ctx_.now();
    std::vector<Local> gone;
    for (const QJsonValue& v : rows) {
        if (!v.isObject()) continue;
        const QJsonObject o = v.toObject();
        const bool deleted = json::toFlag(o.value("deleted"));
        GameDataRow row = GameDataRow::fromJson(o);
        row.gameId = round.game;
        // These columns are fixed for a token whatever the answer holds; blob is what tells tokens
        // from tiles in the lookups.
        row.tileName = QStringLiteral("token");
        row.blob = storage::storedKind(storage::TileKind::Token);
        row.rotationInt = 0;
        row.tType = QStringLiteral("null");
        row.mapObjectType = json::toText(o.value("typeId"));
        const std::int64_t updated = json::toInt(o.value("updatedToDB"));

        // A removal carries no design worth keeping.
        if (!deleted && row.tokenId && o.contains("tSize")) {
            TokenRecord design = TokenRecord::fromJson(o);
            design.id = *row.tokenId;
            design.typeId = row.mapObjectType;
            design.deleted = false;
            design.lastModified = json::toInt(o.value("tokenLastModified"));
            const auto stored =
                db_.callDB(Db::User, "Tokens", "lastModified", {"WHERE id = ? LIMIT 1", {n(design.id)}});
            // Designs follow a plain newer-than test without the kFresher margin: 101 replaces
            // 100, and an equal time writes nothing.
            if (stored.empty() || design.lastModified > stored.front()["lastModified"].toInt())
                db_.insertOrUpdateDB(Db::User, design.lastModified, "Tokens", TokenRecord::columns(),
                                     design.values());
        }

        // The owner is part of the match because two owners may use the same id; a missing owner
        // counts as 0.
        const auto local =
            localRow(db_, "WHERE gameId = ? AND mapId = ? AND id = ? AND tokenOwner = ? AND blob = 999",
                     {n(round.game), n(row.mapId), n(row.id), n(row.tokenOwner.value_or(0))});
        const std::optional<GameDataRow> old = local ? std::optional(local->row) : std::nullopt;
        if (!fresher(row.lastModified, old)) {
            if (old->lastModified > row.lastModified) noteSkipped(row, updated);
            continue;
        }
        if (!local && removedHere(row, updated)) continue;
        round.newest.tokens = std::max(round.newest.tokens, updated);
        if (deleted) {
            if (local) gone.push_back(*local);
            continue;
        }
        if (local) {
            // Every column: an id used again may name another design.
            db_.deleteFromDB(now, Db::User, "gameData", {"WHERE rowid = ?", {n(local->rowid)}});
            db_.insertOrUpdateDB(Db::User, row.lastModified, "gameData", GameDataRow::columns(),
                                 row.values());
            // A row with the same place and design is stored, but neither the fog nor the view is
            // told.
            const bool moved = row.XX != old->XX || row.YY != old->YY || row.tokenId != old->tokenId;
            if (!moved) continue;
            const auto from = placementOf(*old);
            const auto to = placementOf(row);
            visionChange(&*from, &*to);
            if (view_.tokenMoved) view_.tokenMoved(*from, *to);
        } else {
            db_.insertOrUpdateDB(Db::User, row.lastModified, "gameData", GameDataRow::columns(),
                                 row.values());
            const auto to = placementOf(row);
            visionChange(nullptr, &*to);
            if (view_.tokenAdded) view_.tokenAdded(*to);
        }
    }
    // Removals take effect after the answer's moves and additions.
    for (const Local& l : gone) {
        // Built from the row kept in gone, since the fog needs the old place to take its vision
        // away.
        const auto from = placementOf(l.row);
        db_.deleteFromDB(now, Db::User, "gameData", {"WHERE rowid = ?", {n(l.rowid)}});
        visionChange(&*from, nullptr);
        if (view_.tokenRemoved) view_.tokenRemoved(*from);
    }
}

// A null from means an addition, a null to means a removal, and both given mean a move. At least
// one must be set, as the key is read from it. The drag ends before the fog is looked at, so it
// ends with fog off too.
void LiveGameSync::visionChange(const TokenPlacement* from, const TokenPlacement* to) {
    const PlacementKey key = from ? PlacementKey{from->row.id, from->row.tokenOwner.value_or(0)}
                                  : PlacementKey{to->row.id, to->row.tokenOwner.value_or(0)};
    // With nothing held the optional is empty and equals no key.
    const bool held = core::callHook(ctx_.heldToken) == std::optional(key);
    if (held && view_.endDrag) view_.endDrag();

    Visibility* fog = core::callHook(ctx_.fog);
    if (!fog) return;
    const FogSettings settings = core::callHook(ctx_.fogSettings);
    const Role role = core::callHook(ctx_.role);
    FogDelta delta;
    auto reveals = [&](const TokenPlacement& p) {
        return revealsMap(p.row.mapObjectType, settings.allyView, role);
    };
    // A held token's vision went when it was picked up.
    if (from && !held && reveals(*from)) {
        // A tSize of 0 gives size 1 and a lostSize of 100; a tSize of 2 gives 3 and 300.
        const int size = int(from->design.tSize) + 1;
        delta.lost = visionPoint(from->position(), size);
        delta.lostSize = size * 100;
        // The old vision goes before the new one is added, and the notes are read only after both,
        // so a move reaches the view as one change.
        applyVision(*fog, *delta.lost, settings.radius, size, VisionChange::Remove);
    }
    if (to && reveals(*to)) {
        const int size = int(to->design.tSize) + 1;
        delta.gained = visionPoint(to->position(), size);
        delta.gainedSize = size * 100;
        applyVision(*fog, *delta.gained, settings.radius, size, VisionChange::Add);
    }
    // A change that reveals nothing before or after leaves the fog as it is, so the view gets no
    // word of it.
    if (!delta.lost && !delta.gained) return;
    // Taking the notes also empties them, or the next change would report these squares again.
    delta.lit = std::exchange(fog->added, {});
    delta.darkened = std::exchange(fog->removed, {});
    if (view_.fogChanged) view_.fogChanged(delta);
}

}  // namespace vellane::games
