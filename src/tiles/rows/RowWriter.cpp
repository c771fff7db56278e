#include "tiles/rows/RowWriter.h"

#include "net/OutgoingQueue.h"
#include "tiles/rows/GameTokenPush.h"

#include <QJsonArray>

namespace vellane::tiles {

using storage::Db;
using storage::Value;

namespace {

const QStringList kMapColumns{"id",         "mapId",       "XX",        "YY",    "tileName",      "zOrder",
                              "blob",       "rotationInt", "whichTile", "tType", "mapObjectType", "tokenId",
                              "tokenOwner", "lastModified"};
const QStringList kGameColumns = [] {
    QStringList c = kMapColumns;
    c.insert(2, "gameId");
    return c;
}();

Value v(qint64 n) {
    return Value(static_cast<long long>(n));
}

std::vector<Value> valuesOf(const TileRow& r, bool inGame) {
    std::vector<Value> out{v(r.id), v(r.mapId)};
    if (inGame) out.push_back(v(r.gameId));
    for (Value x :
         {v(r.XX), v(r.YY), Value(r.tileName), v(r.zOrder), v(r.blob), v(r.rotationInt), v(r.whichTile),
          Value(r.tType), Value(r.mapObjectType), v(r.tokenId), v(r.tokenOwner), v(r.lastModified)})
        out.push_back(std::move(x));
    return out;
}

// The stored row of a tile of the open map or game: by id, owner and kind,
// so that a token of another player with the same id never matches.
storage::Filter tileRowFilter(const RowScope& s, const TileRow& r) {
    QString clause =
        QStringLiteral("WHERE mapId = ? AND id = ? AND tokenOwner = ? AND blob = ? AND blob IN (0, 1, 2)");
    std::vector<Value> values{v(s.mapId), v(r.id), v(r.tokenOwner), v(r.blob)};
    if (s.inGame) {
        clause += QStringLiteral(" AND gameId = ?");
        values.push_back(v(s.gameId));
    }
    return {clause, values};
}

// Where the queue sends a change: where it was made, not what is open then.
net::ChangeScope placeOf(const RowScope& s) {
    return {.use = s.inGame ? net::MapUse::Game : net::MapUse::Map, .mapId = s.mapId, .gameId = s.gameId};
}

// A placed token's row: by id and owner, on the open map (and game).
storage::Filter tokenRowFilter(const RowScope& s, const TileRow& r) {
    if (s.inGame)
        return {"WHERE id = ? AND tokenOwner = ? AND gameId = ? AND mapId = ?",
                {v(r.id), v(r.tokenOwner), v(s.gameId), v(s.mapId)}};
    return {"WHERE id = ? AND tokenOwner = ? AND mapId = ?", {v(r.id), v(r.tokenOwner), v(s.mapId)}};
}

}  // namespace

struct RowWriter::Batch {
    qint64 user = 0, mapId = 0;
    SwathFlush rows;
    std::function<void()> done;  // frees the queue's line once answered
    net::OutgoingQueue::HeldBatch held;
};

RowWriter::RowWriter(RowWriterContext context) : ctx_(std::move(context)) {
    fromQueue_ = ctx_.queue.gameRowStored.connect(
        [this](const QJsonObject& sent, const QByteArray& answer) { stored_.notify(sent, answer); });
}

RowWriter::~RowWriter() {
    *alive_ = false;
    fromQueue_.disconnect();
}

void RowWriter::write(const RowScope& scope, const std::vector<RowChange>& changes) {
    if (changes.empty()) return;
    qint64 last = 0;
    {
        auto t = ctx_.db.transaction(Db::User);
        for (const RowChange& c : changes) {
            last = std::max(last, c.row.lastModified);
            if (scope.inGame && c.kind == RowChange::Kind::Delete) announceRemoval(scope, c.row);
            apply(scope, c);
        }
        if (scope.inGame)
            ctx_.db.updateDB(Db::User, last, "games", {{"lastModified", v(last)}},
                             {"WHERE id = ?", {v(scope.gameId)}});
        else
            ctx_.db.updateDB(Db::User, last, "maps", {{"lastModified", v(last)}},
                             {"WHERE id = ?", {v(scope.mapId)}});
        // The queue keeps its copy of a tile in the same transaction: one
        // commit a press.
        for (const RowChange& c : changes)
            if (c.row.isTile())
                push({.itemId = c.row.id,
                      .scope = placeOf(scope),
                      .verb = c.kind == RowChange::Kind::Delete ? net::Verb::Delete : net::Verb::Put,
                      .zz = c.row.zOrder,
                      .fromWhere = QStringLiteral("tileEngine"),
                      .lastMod = c.row.lastModified});
        t.commit();
    }
    for (const RowChange& c : changes)
        if (!c.row.isTile()) send(scope, c);
}

void RowWriter::apply(const RowScope& scope, const RowChange& c) {
    const QString table = scope.inGame ? QStringLiteral("gameData") : QStringLiteral("mapData");
    const TileRow& r = c.row;
    const bool tile = r.isTile();
    switch (c.kind) {
        case RowChange::Kind::Insert:
            if (tile)
                ctx_.db.insertOrUpdateDB(Db::User, r.lastModified, table,
                                         scope.inGame ? kGameColumns : kMapColumns,
                                         valuesOf(r, scope.inGame));
            else
                ctx_.db.insertDB(Db::User, r.lastModified, table, scope.inGame ? kGameColumns : kMapColumns,
                                 valuesOf(r, scope.inGame));
            break;
        case RowChange::Kind::Update:
            if (tile)
                ctx_.db.updateDB(Db::User, r.lastModified, table,
                                 {{"XX", v(r.XX)},
                                  {"YY", v(r.YY)},
                                  {"zOrder", v(r.zOrder)},
                                  {"rotationInt", v(r.rotationInt)},
                                  {"whichTile", v(r.whichTile)},
                                  {"tType", Value(r.tType)},
                                  {"lastModified", v(r.lastModified)}},
                                 tileRowFilter(scope, r));
            else
                ctx_.db.updateDB(Db::User, r.lastModified, table,
                                 {{"XX", v(r.XX)}, {"YY", v(r.YY)}, {"lastModified", v(r.lastModified)}},
                                 tokenRowFilter(scope, r));
            break;
        case RowChange::Kind::Delete:
            ctx_.db.deleteFromDB(r.lastModified, Db::User, table,
                                 tile ? tileRowFilter(scope, r) : tokenRowFilter(scope, r));
            break;
    }
}

// Told while the copy is still stored: that copy's time, the service's,
// keeps older answers from bringing the row back, whatever this device's
// clock says.
void RowWriter::announceRemoval(const RowScope& scope, const TileRow& r) {
    storage::GameDataRow gone;
    gone.id = r.id;
    gone.mapId = scope.mapId;
    gone.gameId = scope.gameId;
    gone.tokenOwner = r.tokenOwner;
    gone.blob = r.blob;
    removing_.notify(gone, r.lastModified);
}

// A token on a map waits in the queue with the map's other rows; in a game
// it goes at once.
void RowWriter::send(const RowScope& scope, const RowChange& c) {
    if (scope.inGame) {
        sendGameToken(scope, c);
        return;
    }
    const bool removal = c.kind == RowChange::Kind::Delete;
    push({.itemId = c.row.id,
          .scope = {.mapId = scope.mapId},
          .verb = removal ? net::Verb::Delete : net::Verb::Put,
          .zz = removal ? 0 : c.row.zOrder});
}

// In the queue's game line, like the game's tiles: after an unanswered write
// of the same token, so that a removal never reaches the service before the
// placing it takes back. The answer carries the service's time of the
// change, which the local row takes; a refused change (410) changes nothing
// here.
void RowWriter::sendGameToken(const RowScope& scope, const RowChange& c) {
    const TileRow& r = c.row;
    const GameTokenPush push =
        c.kind == RowChange::Kind::Delete
            ? GameTokenPush::removal(scope.gameId, scope.mapId, r.tokenOwner, r.id, r.lastModified)
            : GameTokenPush{.gameId = scope.gameId,
                            .mapId = scope.mapId,
                            .tokenId = r.tokenId,
                            .lastModified = r.lastModified,
                            .stored = r.point(),
                            .kind = r.mapObjectType,
                            .zOrder = r.zOrder,
                            .owner = r.tokenOwner,
                            .id = r.id,
                            .whichTile = r.whichTile};
    ctx_.queue.pushGameRow(push.toJson(), QStringLiteral("gameToken"));
}

void RowWriter::recentre(qint64 mapId, MapPoint square, qint64 now) {
    {
        auto t = ctx_.db.transaction(Db::User);
        ctx_.db.updateDB(Db::User, now, "mapData",
                         {{"XX", storage::Offset{-square.x}},
                          {"YY", storage::Offset{-square.y}},
                          {"lastModified", v(now)}},
                         {"WHERE mapId = ?", {v(mapId)}});
        ctx_.db.updateDB(Db::User, now, "maps",
                         {{"mapPanX", Value(0)}, {"mapPanY", Value(0)}, {"lastModified", v(now)}},
                         {"WHERE id = ?", {v(mapId)}});
        t.commit();
    }
    push({.itemId = 0,
          .scope = {.mapId = mapId},
          .verb = net::Verb::Put,
          .centerMap = true,
          .xx = square.x,
          .yy = square.y,
          .fromWhere = QStringLiteral("recenterTheMap")});
}

void RowWriter::eraseMap(qint64 mapId, std::function<void()> erased) {
    std::weak_ptr<bool> alive = alive_;
    ctx_.send(
        {.method = net::Method::Delete,
         .page = net::RestPath(QStringLiteral("accounts/%1/mapData/%2").arg(ctx_.currentUser()).arg(mapId)),
         .success =
             [this, alive, mapId, erased = std::move(erased)](const net::RestReply& r) {
                 if (!alive.lock() || r.status >= 400) return;
                 const qint64 now = ctx_.now();
                 auto t = ctx_.db.transaction(Db::User);
                 ctx_.db.deleteFromDB(now, Db::User, "mapData", {"WHERE mapId = ?", {v(mapId)}});
                 ctx_.db.updateDB(Db::User, now, "maps",
                                  {{"mapPanX", Value(0)}, {"mapPanY", Value(0)}, {"lastModified", v(now)}},
                                  {"WHERE id = ?", {v(mapId)}});
                 t.commit();
                 ctx_.queue.clearMapQueue();
                 if (erased) erased();
             },
         .tag = "eraseEntireMap"});
}

void RowWriter::storeBatch(Batch& b) {
    const qint64 mapId = b.mapId;
    const SwathFlush& batch = b.rows;
    auto t = ctx_.db.transaction(Db::User);
    for (qint64 id : batch.localDeletes)
        ctx_.db.deleteFromDB(batch.time, Db::User, "mapData",
                             {"WHERE mapId = ? AND id = ?", {v(mapId), v(id)}});
    for (const TileRow& r : batch.rows) ctx_.db.batchDB(kMapColumns, valuesOf(r, false));
    if (ctx_.db.batchSize() > 0) ctx_.db.batchDBWrite(Db::User, batch.time, "mapData");
    ctx_.db.updateDB(Db::User, batch.time, "maps", {{"lastModified", v(batch.time)}},
                     {"WHERE id = ?", {v(mapId)}});
    if (!(batch.rows.empty() && batch.serviceDeletes.empty())) {
        std::vector<storage::MapDataRow> rows;
        for (const TileRow& r : batch.rows) {
            auto row = storage::MapDataRow::fromJson(r.toJson(false));
            row.mapId = mapId;
            rows.push_back(std::move(row));
        }
        b.held = ctx_.queue.holdBatch(mapId, batch.time, std::move(rows),
                                      {batch.serviceDeletes.begin(), batch.serviceDeletes.end()});
    }
    t.commit();
}

void RowWriter::writeBatch(qint64 mapId, const SwathFlush& batch) {
    if (batch.empty() && batch.serviceDeletes.empty()) return;
    auto b = std::make_shared<Batch>(Batch{.user = ctx_.currentUser(), .mapId = mapId, .rows = batch});
    storeBatch(*b);
    sending_.push_back(b);
    // In the queue's line the batch keeps its place among the single edits
    // of its rows before and after it; the service keeps no deletions, so a
    // row sent after its deletion would come back.
    std::weak_ptr<bool> alive = alive_;
    std::vector<std::int64_t> ids(batch.serviceDeletes.begin(), batch.serviceDeletes.end());
    for (const TileRow& r : batch.rows) ids.push_back(r.id);
    ctx_.queue.sendInMapLine(
        [this, alive, b](std::function<void()> done) {
            if (!alive.lock()) return done();
            b->done = std::move(done);
            startBatch(b);
        },
        [this, alive, b] {
            if (alive.lock()) std::erase(sending_, b);
        },
        mapId, ids);
}

void RowWriter::startBatch(const std::shared_ptr<Batch>& b) {
    if (b->rows.serviceDeletes.empty()) {
        putRows(b);
        return;
    }
    QJsonArray ids;
    for (qint64 id : b->rows.serviceDeletes) ids.append(static_cast<double>(id));
    sendSwath(b, net::Method::Post, QStringLiteral("/delete"), ids, "swathDelete", [this, b] { putRows(b); });
}

void RowWriter::putRows(const std::shared_ptr<Batch>& b) {
    // A row deleted here since the batch was laid goes no more: sent after
    // its deletion, it would come back at the service.
    std::erase_if(b->rows.rows, [this, &b](const TileRow& r) {
        return ctx_.db
            .callDB(Db::User, "mapData", "id", {"WHERE mapId = ? AND id = ?", {v(b->mapId), v(r.id)}})
            .empty();
    });
    if (b->rows.rows.empty()) {
        ctx_.queue.confirmBatch(b->held);
        batchDone(b);
        return;
    }
    QJsonArray rows;
    for (const TileRow& r : b->rows.rows) rows.append(r.toJson(false));
    sendSwath(b, net::Method::Put, QString(), rows, "swathPut", [this, b] {
        ctx_.queue.confirmBatch(b->held);
        batchDone(b);
    });
}

// One request of a batch; an error status or no answer hands the batch to the queue.
void RowWriter::sendSwath(const std::shared_ptr<Batch>& b, net::Method method, const QString& suffix,
                          const QJsonArray& body, const char* tag, std::function<void()> then) {
    std::weak_ptr<bool> alive = alive_;
    ctx_.send({.method = method,
               .page = net::RestPath(
                   QStringLiteral("accounts/%1/mapSwath/%2%3").arg(b->user).arg(b->mapId).arg(suffix)),
               .success =
                   [this, alive, b, then = std::move(then)](const net::RestReply& r) {
                       if (!alive.lock()) return;
                       if (r.status >= 400)
                           batchFailed(b);
                       else
                           then();
                   },
               .body = body,
               .fail =
                   [this, alive, b](const net::RestFailure&) {
                       if (alive.lock()) batchFailed(b);
                   },
               .loadingOverlay = false,
               .conditional = {{"timestamp", QString::number(b->rows.time)}},
               .turnLoadingOff = false,
               .tag = tag});
}

// The local rows stand; the queue carries them, the deletions first, with
// its own retries and put-back.
void RowWriter::batchFailed(const std::shared_ptr<Batch>& b) {
    for (qint64 id : b->rows.serviceDeletes)
        push({.itemId = id,
              .scope = {.mapId = b->mapId},
              .verb = net::Verb::Delete,
              .fromWhere = QStringLiteral("swathRetry"),
              .lastMod = b->rows.time});
    ctx_.queue.returnBatch(b->held);
    batchDone(b);
}

void RowWriter::push(const net::QueuedChange& change) {
    ctx_.queue.pushQueue(change);
}

void RowWriter::batchDone(const std::shared_ptr<Batch>& b) {
    auto done = std::move(b->done);
    b->done = nullptr;
    std::erase(sending_, b);
    if (done) done();  // the queue's line moves on
}

}  // namespace vellane::tiles
