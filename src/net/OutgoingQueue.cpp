#include "net/OutgoingQueue.h"

#include "storage/Json.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QPointer>
#include <QtCore/QTimer>

#include <algorithm>
#include <unordered_set>
#include <utility>

namespace vellane::net {

using storage::Db;
using storage::MapDataRow;
using storage::Rows;
using storage::Stamp;
using storage::Value;

namespace {

using Key = std::pair<std::int64_t, std::int64_t>;  // (mapId, id)
Key keyOf(const MapDataRow& r) {
    return {r.mapId, r.id};
}
struct KeyHash {
    std::size_t operator()(const Key& k) const {
        return std::hash<std::int64_t>()(k.first) * 31 + std::hash<std::int64_t>()(k.second);
    }
};

Value n(std::int64_t v) {
    return Value(static_cast<long long>(v));
}
double d(std::int64_t v) {
    return static_cast<double>(v);
}

template <typename Queued>
QJsonArray toArray(const std::vector<Queued>& rows) {
    QJsonArray array;
    for (const Queued& q : rows) array.append(q.row.toJson());
    return array;
}

// How row 1 stores a deletion among the rows: the row's key, its time and
// the mark that tells it from a row.
QJsonObject deletionEntry(std::int64_t mapId, std::int64_t id, std::int64_t time) {
    return {{"id", d(id)}, {"mapId", d(mapId)}, {"lastModified", d(time)}, {"deleted", 1}};
}
bool isDeletion(const QJsonObject& entry) {
    return entry.value("deleted").toInt() == 1;
}

// A change whose answer only frees its line.
RestCall lineCall(Method method, const QString& page, QJsonValue body, const QString& tag,
                  const std::function<void()>& done, std::vector<Header> headers = {}) {
    return {.method = method,
            .page = RestPath(page),
            .success = [done](const RestReply&) { done(); },
            .body = std::move(body),
            .fail = [done](const RestFailure&) { done(); },
            .loadingOverlay = false,
            .conditional = std::move(headers),
            .turnLoadingOff = false,
            .tag = tag};
}

// A game row goes to the service, which answers the time it gave the row;
// a refusal (410) ends the write like any answer.
RestCall gameRowCall(std::int64_t user, const QJsonObject& body, const QString& tag,
                     const std::function<void()>& done, const QPointer<OutgoingQueue>& queue) {
    RestCall call =
        lineCall(Method::Put, QStringLiteral("accounts/%1/gameDataTest").arg(user), body, tag, done);
    call.withResponse = true;
    call.success = [done, queue, body](const RestReply& reply) {
        if (queue) queue->gameRowStored.notify(body, reply.body);
        done();
    };
    return call;
}

}  // namespace

// A batch of one map's rows, from the moment it leaves the queue until the
// service confirms it or it goes back.
struct OutgoingQueue::Flush {
    std::int64_t mapId = 0;
    std::int64_t time = 0;
    std::vector<QueuedRow> rows;
    std::vector<std::int64_t> deletes;  // a held batch's, sent before its rows
};

OutgoingQueue::QueuedRow::QueuedRow(MapDataRow r)
    : row(std::move(r)), json(QJsonDocument(row.toJson()).toJson(QJsonDocument::Compact)) {}

// One request of a line. It holds back the later writes of the same rows
// until its answer, or until the put-back time has passed without one;
// writes of other rows go side by side.
struct OutgoingQueue::Write {
    std::function<void(std::function<void()> done)> start;
    std::function<void()> onTimeout = [] {};
    std::function<void()> dropped = [] {};  // the queue was cleared before its answer
    std::set<Key> rows;                     // (map or game, row id) that it sends or deletes
    bool wholeMap = false;                  // a recentring: every row of the map moves
    io::Scheduler::Handle putBack;
    bool started = false;
    bool finished = false;
};

struct OutgoingQueue::Line {
    std::list<std::shared_ptr<Write>> writes;  // unanswered, in the order handed over
};

namespace {

// A later write waits for an earlier one when both touch a row, so that no
// copy of a row reaches the service after its deletion, and no deletion
// after a copy laid since, whatever the order of the answers.
bool mustFollow(const std::set<Key>& earlier, bool earlierWhole, const std::set<Key>& later,
                bool laterWhole) {
    if (earlierWhole || laterWhole) return true;
    for (const Key& k : later)
        if (earlier.count(k)) return true;
    return false;
}

}  // namespace

OutgoingQueue::OutgoingQueue(storage::Database& db, QueueContext context, QueueTimings timings,
                             QObject* parent)
    : QObject(parent),
      db_(db),
      ctx_(std::move(context)),
      timings_(timings),
      clock_(timings.clock ? *timings.clock : io::applicationClock()),
      answerClock_(timings.answerClock ? *timings.answerClock : io::realTime()),
      mapLine_(std::make_unique<Line>()),
      gameLine_(std::make_unique<Line>()) {
    startTick();
}

OutgoingQueue::~OutgoingQueue() {
    tickTimer_.cancel();
    for (Line* line : {mapLine_.get(), gameLine_.get()})
        for (const auto& write : line->writes) write->putBack.cancel();
}

// The upload timer starts a full period afresh.
void OutgoingQueue::startTick() {
    tickTimer_.cancel();
    const QPointer<OutgoingQueue> self(this);
    tickTimer_ = clock_.after(std::chrono::milliseconds{timings_.tickMs}, [self] {
        if (!self) return;
        self->startTick();
        self->tick();
    });
}

std::vector<MapDataRow> OutgoingQueue::mapQueue() const {
    std::vector<MapDataRow> rows;
    rows.reserve(pending_.size());
    for (const QueuedRow& q : pending_) rows.push_back(q.row);
    return rows;
}

std::size_t OutgoingQueue::inFlight() const {
    std::size_t rows = 0;
    for (const auto& f : flushes_) rows += f->rows.size();
    return rows;
}

bool OutgoingQueue::holdsMapRow(std::int64_t mapId, std::int64_t id) const {
    auto holds = [&](const std::vector<QueuedRow>& rows) {
        return std::any_of(rows.begin(), rows.end(),
                           [&](const QueuedRow& q) { return q.row.mapId == mapId && q.row.id == id; });
    };
    if (holds(pending_)) return true;
    if (std::any_of(flushes_.begin(), flushes_.end(), [&](const auto& f) { return holds(f->rows); }))
        return true;
    // Rows of a run that ended before they were confirmed are stored but not
    // yet taken up again: they are still on their way.
    try {
        for (const QJsonObject& entry : storedMapEntries())
            if (!isDeletion(entry)) {
                const MapDataRow r = MapDataRow::fromJson(entry);
                if (r.mapId == mapId && r.id == id) return true;
            }
    } catch (const storage::JsonError&) {
        return true;  // unreadable: nothing is given up on a guess
    }
    return false;
}

std::set<std::int64_t> OutgoingQueue::deletedMapRows(std::int64_t mapId) const {
    std::set<std::int64_t> ids;
    for (const Deletion& x : deletions_)
        if (x.mapId == mapId) ids.insert(x.id);
    for (const auto& f : flushes_)
        if (f->mapId == mapId) ids.insert(f->deletes.begin(), f->deletes.end());
    try {
        for (const QJsonObject& entry : storedMapEntries())
            if (isDeletion(entry) && entry.value("mapId").toInteger() == mapId)
                ids.insert(entry.value("id").toInteger());
    } catch (const storage::JsonError&) {
        // Unreadable: the service's copies are taken in as before.
    }
    return ids;
}

// Row 1 as stored: the objects of its list.
std::vector<QJsonObject> OutgoingQueue::storedMapEntries() const {
    const Rows stored = db_.callDB(Db::User, "mapDataQueue", "jSON", {"WHERE id = ?", {1}});
    if (stored.empty() || stored.front()["jSON"].toText().isEmpty()) return {};
    std::vector<QJsonObject> entries;
    for (const QJsonValue& v : storage::parseJSONstring(stored.front()["jSON"].toText()))
        if (v.isObject()) entries.push_back(v.toObject());
    return entries;
}

// --- the lines ---------------------------------------------------------------

void OutgoingQueue::sendInMapLine(std::function<void(std::function<void()> done)> start,
                                  std::function<void()> dropped, std::int64_t mapId,
                                  const std::vector<std::int64_t>& ids) {
    auto write = std::make_shared<Write>();
    write->start = std::move(start);
    write->dropped = std::move(dropped);
    for (std::int64_t id : ids) write->rows.insert({mapId, id});
    enqueue(*mapLine_, write);
}

// Both lines start afresh; the writes on them are told that they went.
void OutgoingQueue::dropLines() {
    std::vector<std::shared_ptr<Write>> gone;
    for (Line* line : {mapLine_.get(), gameLine_.get()})
        for (const auto& write : line->writes)
            if (!write->finished) gone.push_back(write);
    mapLine_ = std::make_unique<Line>();
    gameLine_ = std::make_unique<Line>();
    for (const auto& write : gone) {
        write->finished = true;
        write->putBack.cancel();
        write->dropped();
    }
}

void OutgoingQueue::enqueue(Line& line, std::shared_ptr<Write> write) {
    line.writes.push_back(std::move(write));
    pump(line);
}

// Starts every waiting write that no earlier unanswered write of its rows
// holds back.
void OutgoingQueue::pump(Line& line) {
    std::vector<std::shared_ptr<Write>> ready;
    for (auto it = line.writes.begin(); it != line.writes.end(); ++it) {
        if ((*it)->started) continue;
        const bool held = std::any_of(line.writes.begin(), it, [&](const std::shared_ptr<Write>& e) {
            return mustFollow(e->rows, e->wholeMap, (*it)->rows, (*it)->wholeMap);
        });
        if (!held) ready.push_back(*it);
    }
    for (const auto& write : ready) start(line, write);
}

void OutgoingQueue::start(Line& line, const std::shared_ptr<Write>& write) {
    write->started = true;
    const QPointer<OutgoingQueue> self(this);
    const auto generation = generation_;
    const std::weak_ptr<Write> weak = write;
    Line* l = &line;
    write->putBack = answerClock_.after(std::chrono::milliseconds{timings_.putBackMs}, [self, weak, l] {
        const auto w = weak.lock();
        if (!self || !w || w->finished) return;
        w->finished = true;
        w->onTimeout();
        self->finish(*l, w);
    });
    write->start([self, weak, generation, l] {
        const auto w = weak.lock();
        if (!self || !w || w->finished || self->generation_ != generation) return;
        w->finished = true;
        w->putBack.cancel();
        self->finish(*l, w);
    });
}

void OutgoingQueue::finish(Line& line, const std::shared_ptr<Write>& write) {
    const auto it = std::find(line.writes.begin(), line.writes.end(), write);
    if (it == line.writes.end()) return;
    line.writes.erase(it);
    // What it held back leaves on the next turn of the event loop, not from
    // inside the answer handler of the one before.
    const QPointer<OutgoingQueue> self(this);
    const auto generation = generation_;
    Line* l = &line;
    QTimer::singleShot(0, this, [self, generation, l] {
        if (self && self->generation_ == generation) self->pump(*l);
    });
}

// --- queuing -----------------------------------------------------------------

// The change goes by the place it was made, which its writer names: a
// map's change sent after a game was opened still goes to the map.
void OutgoingQueue::pushQueue(const QueuedChange& change) {
    const std::int64_t when = change.lastMod != 0 ? change.lastMod : ctx_.now();
    const ChangeScope& scope = change.scope;
    const std::int64_t user = ctx_.currentUser();
    const QueueType type = change.inGame() ? QueueType::Game : QueueType::Map;

    if (change.centerMap) {
        const auto held = static_cast<double>(pending_.size());
        pushDataQueue(type, change.fromWhere);
        QJsonObject json{{"lastModified", d(when)}, {"id", d(change.itemId)}, {"changeType", "centerMap"},
                         {"XX", d(change.xx)},      {"YY", d(change.yy)},     {"mapId", d(scope.mapId)}};
        if (change.inGame()) json["gameId"] = d(scope.gameId);
        QJsonObject body{{"id", held}, {"verb", "PUT"}, {"json", json}};
        auto write = std::make_shared<Write>();
        write->start = [this, user, body](const std::function<void()>& done) {
            ctx_.send(lineCall(Method::Put, QStringLiteral("accounts/%1/mapData").arg(user), body,
                               "centerMap", done));
        };
        write->wholeMap = true;
        enqueue(*mapLine_, write);
        return;
    }

    if (change.verb == Verb::Delete) {
        pushDataQueue(type, change.fromWhere);  // a queued copy goes out first
        if (!change.inGame()) {
            queueDeletion(scope.mapId, change.itemId, when);
        } else {
            auto write = std::make_shared<Write>();
            const QJsonObject body{{"lastModified", d(when)},
                                   {"id", d(change.itemId)},
                                   {"gameId", d(scope.gameId)},
                                   {"mapId", d(scope.mapId)},
                                   {"deleted", 1}};
            write->start = [this, user, body](const std::function<void()>& done) {
                ctx_.send(gameRowCall(user, body, "gameRowDelete", done, this));
            };
            write->rows.insert({scope.gameId, change.itemId});
            enqueue(*gameLine_, write);
        }
        return;
    }

    if (change.inGame())
        sendGameRow(change);
    else
        queueMapRow(change, when);
}

void OutgoingQueue::queueMapRow(const QueuedChange& change, std::int64_t when) {
    const Rows rows = db_.callDB(Db::User, "mapData", "*",
                                 {"WHERE id = ? AND mapId = ?", {n(change.itemId), n(change.scope.mapId)}});
    if (rows.empty()) {
        if (change.hbOff) core::callHook(ctx_.hitBlockersOff);
        return;
    }
    startTick();  // the next tick comes a full period later
    const MapDataRow row = MapDataRow::fromRow(rows.front());
    bool replaced = false;
    for (QueuedRow& queued : pending_)
        if (keyOf(queued.row) == keyOf(row)) {
            queued = QueuedRow(row);
            replaced = true;
        }
    if (!replaced) pending_.emplace_back(row);
    storeMapQueue(when, Stamp::On);
    if (change.hbOff) core::callHook(ctx_.hitBlockersOff);
    if (pending_.size() >= timings_.queueMax || change.instaPush)
        pushDataQueue(QueueType::Map, change.fromWhere);
}

void OutgoingQueue::sendGameRow(const QueuedChange& change) {
    // Players may give their rows the same ids: the row is ours on this map.
    const Rows rows = db_.callDB(
        Db::User, "gameData", "*",
        {"WHERE id = ? AND gameId = ? AND mapId = ? AND tokenOwner = ? LIMIT 1",
         {n(change.itemId), n(change.scope.gameId), n(change.scope.mapId), n(ctx_.currentUser())}});
    if (rows.empty()) {
        if (change.hbOff) core::callHook(ctx_.hitBlockersOff);
        return;
    }
    startTick();
    const QJsonObject body = storage::GameDataRow::fromRow(rows.front()).toJson();
    const std::int64_t user = ctx_.currentUser();
    auto write = std::make_shared<Write>();
    write->start = [this, user, body](const std::function<void()>& done) {
        ctx_.send(gameRowCall(user, body, "gameRow", done, this));
    };
    write->rows.insert({change.scope.gameId, change.itemId});
    enqueue(*gameLine_, write);
    if (change.hbOff) core::callHook(ctx_.hitBlockersOff);
}

void OutgoingQueue::pushGameRow(const QJsonObject& row, const QString& tag) {
    const std::int64_t user = ctx_.currentUser();
    auto write = std::make_shared<Write>();
    write->start = [this, user, row, tag](const std::function<void()>& done) {
        ctx_.send(gameRowCall(user, row, tag, done, this));
    };
    write->rows.insert({row.value("gameId").toInteger(), row.value("id").toInteger()});
    enqueue(*gameLine_, write);
}

// --- deletions ---------------------------------------------------------------

void OutgoingQueue::queueDeletion(std::int64_t mapId, std::int64_t id, std::int64_t when) {
    const auto same = [&](const Deletion& x) { return x.mapId == mapId && x.id == id; };
    if (const auto it = std::find_if(deletions_.begin(), deletions_.end(), same); it != deletions_.end())
        it->time = std::max(it->time, when);
    else
        deletions_.push_back({mapId, id, when});
    storeMapQueue(when, Stamp::On);
    sendDeletion(mapId, id);
}

void OutgoingQueue::sendDeletion(std::int64_t mapId, std::int64_t id) {
    const auto it = std::find_if(deletions_.begin(), deletions_.end(),
                                 [&](const Deletion& x) { return x.mapId == mapId && x.id == id; });
    if (it == deletions_.end() || it->sending) return;
    it->sending = true;
    const std::int64_t user = ctx_.currentUser();
    const QPointer<OutgoingQueue> self(this);
    auto write = std::make_shared<Write>();
    auto unsent = [self, mapId, id] {
        if (!self) return;
        for (Deletion& x : self->deletions_)
            if (x.mapId == mapId && x.id == id) x.sending = false;
    };
    write->start = [this, self, user, mapId, id, unsent,
                    generation = generation_](const std::function<void()>& done) {
        const auto at = std::find_if(deletions_.begin(), deletions_.end(),
                                     [&](const Deletion& x) { return x.mapId == mapId && x.id == id; });
        if (at == deletions_.end()) return done();
        // A row stored again under the id since (a tile laid after a
        // restart) is a newer change than the deletion: it goes out instead.
        const Rows local =
            db_.callDB(Db::User, "mapData", "id", {"WHERE id = ? AND mapId = ?", {n(id), n(mapId)}});
        if (!local.empty()) {
            deletions_.erase(at);
            storeMapQueue(ctx_.now(), Stamp::Off);
            return done();
        }
        const std::int64_t time = at->time;
        ctx_.send({.method = Method::Post,
                   .page = RestPath(QStringLiteral("accounts/%1/mapSwath/%2/delete").arg(user).arg(mapId)),
                   .success =
                       [self, generation, mapId, id, time, done](const RestReply&) {
                           if (self && self->generation_ == generation) {
                               std::erase_if(self->deletions_, [&](const Deletion& x) {
                                   return x.mapId == mapId && x.id == id && x.time <= time;
                               });
                               for (Deletion& x : self->deletions_)
                                   if (x.mapId == mapId && x.id == id) x.sending = false;
                               self->storeMapQueue(self->ctx_.now(), Stamp::Off);
                           }
                           done();
                       },
                   .body = QJsonArray{d(id)},
                   .fail =
                       [unsent, done](const RestFailure&) {
                           unsent();
                           done();
                       },
                   .loadingOverlay = false,
                   .conditional = {{"timestamp", time}},
                   .turnLoadingOff = false,
                   .tag = "mapRowDelete"});
    };
    // Unanswered by the put-back time: it stays stored and goes again.
    write->onTimeout = unsent;
    write->dropped = unsent;
    write->rows.insert({mapId, id});
    enqueue(*mapLine_, write);
}

void OutgoingQueue::resendDeletions() {
    std::vector<std::pair<std::int64_t, std::int64_t>> keys;
    for (const Deletion& x : deletions_)
        if (!x.sending) keys.emplace_back(x.mapId, x.id);
    for (const auto& [mapId, id] : keys) sendDeletion(mapId, id);
}

// --- flushing ----------------------------------------------------------------

void OutgoingQueue::pushDataQueue(QueueType type, const QString&) {
    if (type == QueueType::Game) {
        flushGameRows();
        return;
    }
    // While a swath is laid outside a map, small queues wait.
    if (core::callHook(ctx_.swathing) && pending_.size() < 25 && ctx_.usingMapFor() != MapUse::Map) return;
    if (!pending_.empty()) flushMapRows(ctx_.now());
    resendDeletions();
}

void OutgoingQueue::flushMapRows(std::int64_t when) {
    // Rows carry their own map: each map's rows go to that map's path.
    std::vector<std::shared_ptr<Flush>> batches;
    for (QueuedRow& queued : pending_) {
        const std::int64_t mapId = queued.row.mapId;
        auto it =
            std::find_if(batches.begin(), batches.end(), [&](const auto& f) { return f->mapId == mapId; });
        if (it == batches.end()) {
            batches.push_back(std::make_shared<Flush>(Flush{mapId, when, {}, {}}));
            it = batches.end() - 1;
        }
        (*it)->rows.push_back(std::move(queued));
    }
    pending_.clear();

    const std::int64_t user = ctx_.currentUser();
    for (const auto& flush : batches) {
        flushes_.push_back(flush);
        auto write = std::make_shared<Write>();
        const std::weak_ptr<Flush> weak = flush;
        write->start = [this, user, weak](const std::function<void()>& done) {
            const auto f = weak.lock();
            if (!f) return done();
            // A row deleted here since it was queued still goes: its deletion
            // is written behind this batch and waits for its answer, so no
            // copy reaches the service after the deletion.
            if (f->rows.empty()) {
                confirm(f);
                return done();
            }
            const QPointer<OutgoingQueue> self(this);
            const auto generation = generation_;
            // No failure callback: an unconfirmed batch goes back after the
            // put-back time, whatever the client did with it.
            ctx_.send({.method = Method::Put,
                       .page = RestPath(QStringLiteral("accounts/%1/mapSwath/%2").arg(user).arg(f->mapId)),
                       .success =
                           [self, weak, generation, done](const RestReply&) {
                               const auto f = weak.lock();
                               if (self && f && self->generation_ == generation) self->confirm(f);
                               done();
                           },
                       .body = toArray(f->rows),
                       .loadingOverlay = false,
                       .conditional = {{"timestamp", f->time}},
                       .turnLoadingOff = false,
                       .tag = "pushDataQueue"});
        };
        write->onTimeout = [this, weak] {
            if (const auto f = weak.lock()) putBack(f);
        };
        for (const QueuedRow& q : flush->rows) write->rows.insert(keyOf(q.row));
        enqueue(*mapLine_, write);
    }
    storeMapQueue(when, Stamp::Off);
}

OutgoingQueue::HeldBatch OutgoingQueue::holdBatch(std::int64_t mapId, std::int64_t time,
                                                  std::vector<MapDataRow> rows,
                                                  std::vector<std::int64_t> deletes) {
    auto flush = std::make_shared<Flush>(Flush{mapId, time, {}, std::move(deletes)});
    flush->rows.reserve(rows.size());
    for (MapDataRow& row : rows) flush->rows.emplace_back(std::move(row));
    flushes_.push_back(flush);
    storeMapQueue(time, Stamp::Off);
    return flush;
}

void OutgoingQueue::confirmBatch(const HeldBatch& batch) {
    if (batch) confirm(batch);
}

void OutgoingQueue::returnBatch(const HeldBatch& batch) {
    if (!batch) return;
    putBack(batch);
    if (pending_.size() >= timings_.queueMax) pushDataQueue(QueueType::Map, "returnBatch");
}

void OutgoingQueue::confirm(const std::shared_ptr<Flush>& flush) {
    const auto it = std::find(flushes_.begin(), flushes_.end(), flush);
    if (it == flushes_.end()) return;  // already put back: it goes out again later
    flushes_.erase(it);
    storeMapQueue(ctx_.now(), Stamp::Off);
}

bool OutgoingQueue::isStale(const MapDataRow& row) const {
    for (const QueuedRow& queued : pending_)
        if (keyOf(queued.row) == keyOf(row)) return true;  // a newer copy waits
    for (const auto& f : flushes_)
        for (const QueuedRow& q : f->rows)
            if (keyOf(q.row) == keyOf(row)) return true;  // a later flush carries it
    const Rows local = db_.callDB(Db::User, "mapData", "lastModified",
                                  {"WHERE id = ? AND mapId = ?", {n(row.id), n(row.mapId)}});
    if (local.empty()) return true;  // deleted since
    return local.front()["lastModified"].toInt() > row.lastModified;
}

void OutgoingQueue::putBack(const std::shared_ptr<Flush>& flush) {
    const auto it = std::find(flushes_.begin(), flushes_.end(), flush);
    if (it == flushes_.end()) return;
    flushes_.erase(it);
    for (QueuedRow& queued : flush->rows)
        if (!isStale(queued.row)) pending_.push_back(std::move(queued));
    storeMapQueue(flush->time, Stamp::On);
}

void OutgoingQueue::storeMapQueue(std::int64_t when, Stamp stamp) {
    // Row 1 holds every row not yet confirmed, those sent and those
    // waiting, each once: its latest copy, where that stands.
    std::vector<const QueuedRow*> all;
    for (const auto& f : flushes_)
        for (const QueuedRow& q : f->rows) all.push_back(&q);
    for (const QueuedRow& q : pending_) all.push_back(&q);
    std::unordered_set<Key, KeyHash> seen;
    std::vector<const QueuedRow*> kept;
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (seen.insert(keyOf((*it)->row)).second) kept.push_back(*it);
    std::reverse(kept.begin(), kept.end());
    // Then every deletion not yet confirmed, a held batch's among them.
    std::vector<QByteArray> deleted;
    std::unordered_set<Key, KeyHash> gone;
    auto addDeletion = [&](std::int64_t mapId, std::int64_t id, std::int64_t time) {
        if (gone.insert({mapId, id}).second)
            deleted.push_back(QJsonDocument(deletionEntry(mapId, id, time)).toJson(QJsonDocument::Compact));
    };
    for (const Deletion& x : deletions_) addDeletion(x.mapId, x.id, x.time);
    for (const auto& f : flushes_)
        for (std::int64_t id : f->deletes) addDeletion(f->mapId, id, f->time);
    QString text;
    if (!kept.empty() || !deleted.empty()) {
        QByteArray json = "[";
        for (const QueuedRow* q : kept) {
            if (json.size() > 1) json += ',';
            json += q->json;
        }
        for (const QByteArray& entry : deleted) {
            if (json.size() > 1) json += ',';
            json += entry;
        }
        json += ']';
        text = QString::fromUtf8(json);
    }
    db_.updateDB(Db::User, when, "mapDataQueue", {{"jSON", Value(text)}, {"lastModified", n(when)}},
                 {"WHERE id = ?", {1}}, stamp);
}

void OutgoingQueue::flushGameRows() {
    const Rows stored = db_.callDB(Db::User, "mapDataQueue", "jSON", {"WHERE id = ?", {2}});
    if (stored.empty() || stored.front()["jSON"].toText().isEmpty()) return;
    std::vector<QJsonValue> rows;
    try {
        rows = storage::parseJSONstring(stored.front()["jSON"].toText());
    } catch (const storage::JsonError&) {
        return;  // unreadable: left as it is
    }
    const std::int64_t user = ctx_.currentUser();
    for (const QJsonValue& row : rows) {
        if (!row.isObject()) continue;
        auto write = std::make_shared<Write>();
        write->start = [this, user, row](const std::function<void()>& done) {
            ctx_.send(gameRowCall(user, row.toObject(), "pushDataQueue", done, this));
        };
        write->rows.insert(
            {row.toObject().value("gameId").toInteger(), row.toObject().value("id").toInteger()});
        enqueue(*gameLine_, write);
    }
    const std::int64_t when = ctx_.now();
    db_.updateDB(Db::User, when, "mapDataQueue", {{"jSON", Value(QString())}, {"lastModified", n(when)}},
                 {"WHERE id = ?", {2}}, Stamp::Off);
}

void OutgoingQueue::checkDataQueues() {
    if (!pending_.empty() || !deletions_.empty()) pushDataQueue(QueueType::Map);
}

void OutgoingQueue::sendStoredQueue(QueueType type) {
    if (type == QueueType::Game) {
        flushGameRows();
        return;
    }
    const Rows stored = db_.callDB(Db::User, "mapDataQueue", "jSON", {"WHERE id = ?", {1}});
    if (stored.empty() || stored.front()["jSON"].toText().isEmpty()) return;
    std::vector<QJsonValue> rows;
    try {
        rows = storage::parseJSONstring(stored.front()["jSON"].toText());
    } catch (const storage::JsonError&) {
        return;  // unreadable: left stored as it is
    }
    pending_.clear();
    // The deletions go out after the rows: one whose row was laid again
    // since gives way to it (see sendDeletion), and a row deleted since is
    // stale below.
    for (const QJsonValue& v : rows)
        if (v.isObject() && isDeletion(v.toObject())) {
            const QJsonObject o = v.toObject();
            const std::int64_t mapId = o.value("mapId").toInteger(), id = o.value("id").toInteger();
            if (!std::any_of(deletions_.begin(), deletions_.end(),
                             [&](const Deletion& x) { return x.mapId == mapId && x.id == id; }))
                deletions_.push_back({mapId, id, o.value("lastModified").toInteger()});
        }
    for (const QJsonValue& v : rows) {
        if (!v.isObject() || isDeletion(v.toObject())) continue;
        const MapDataRow row = MapDataRow::fromJson(v.toObject());
        const bool sent = std::any_of(flushes_.begin(), flushes_.end(), [&](const auto& f) {
            return std::any_of(f->rows.begin(), f->rows.end(),
                               [&](const QueuedRow& q) { return keyOf(q.row) == keyOf(row); });
        });
        // A row deleted or changed since it was stored must not come back.
        if (!sent && !isStale(row)) pending_.emplace_back(row);
    }
    pushDataQueue(QueueType::Map, "sendStoredQueue");
}

void OutgoingQueue::clearMapQueue() {
    ++generation_;
    pending_.clear();
    flushes_.clear();
    deletions_.clear();
    dropLines();
    const std::int64_t when = ctx_.now();
    db_.updateDB(Db::User, when, "mapDataQueue", {{"jSON", Value(QString())}, {"lastModified", n(when)}},
                 {"WHERE id = ?", {1}});
}

void OutgoingQueue::reset() {
    ++generation_;
    pending_.clear();
    flushes_.clear();
    deletions_.clear();
    dropLines();
    lastPanX_ = lastPanY_ = lastZoom_ = 0;
}

// --- the timer and the view ----------------------------------------------------

void OutgoingQueue::tick() {
    checkDataQueues();
    if (++ticks_ >= 3) {
        ticks_ = 0;
        if (ctx_.currentUser() != 0) updateServerPans();
    }
}

void OutgoingQueue::updateServerPans() {
    const std::int64_t mapId = ctx_.currentMapId();
    if (mapId == 0) return;
    const bool game = ctx_.usingMapFor() == MapUse::Game;
    const std::int64_t id = game ? ctx_.currentGameId() : mapId;
    const Rows rows = db_.callDB(Db::User, game ? "games" : "maps", "mapPanX, mapPanY, lastZoom",
                                 {"WHERE id = ? LIMIT 1", {n(id)}});
    if (rows.empty()) return;
    const std::int64_t x = rows.front()["mapPanX"].toInt();
    const std::int64_t y = rows.front()["mapPanY"].toInt();
    const std::int64_t zoom = rows.front()["lastZoom"].toInt();
    if (x == lastPanX_ && y == lastPanY_ && zoom == lastZoom_) return;
    lastPanX_ = x;
    lastPanY_ = y;
    lastZoom_ = zoom;
    const std::int64_t user = ctx_.currentUser();
    QJsonValue body;
    if (game)
        body = QJsonObject{{"mapPanX", d(x)}, {"mapPanY", d(y)}, {"lastZoom", d(zoom)}};
    else
        body = QJsonArray{QJsonObject{{"property", "mapPanX"}, {"value", d(x)}},
                          QJsonObject{{"property", "mapPanY"}, {"value", d(y)}},
                          QJsonObject{{"property", "lastZoom"}, {"value", d(zoom)}}};
    ctx_.send(
        {.method = Method::Put,
         .page = RestPath(QStringLiteral("accounts/%1/%2/%3").arg(user).arg(game ? "games" : "maps").arg(id)),
         .success = [](const RestReply&) {},
         .body = body,
         .loadingOverlay = false,
         .turnLoadingOff = false,
         .tag = "updateServerPans"});
}

}  // namespace vellane::net
