#pragma once

// Changed tile and token rows on their way to the service.
//
// On a map, changed rows wait in the map queue and go out in batches; in a
// game, each row, tile or token, goes at once, after an unanswered write of
// the same row: the service keeps changes in the order they reach it. Rows stay stored in mapDataQueue row 1
// until the service confirms them, so an exit or a crash loses none: they go out after the next unlock. A map
// row's deletion is stored there too, and sent again until the service confirms it, so that an erased tile
// never comes back with the next download. Writes of one kind go out one at a time, in order, so a deletion
// never overtakes the batch that carries the row.

#include "core/hooks/RequiredHooks.h"
#include "core/hooks/Signal.h"
#include "net/MapUse.h"
#include "net/ServiceCall.h"
#include "storage/Database.h"
#include "storage/records/TileRow.h"

#include "platform/io/Scheduler.h"

#include <QtCore/QObject>

#include <deque>
#include <list>
#include <memory>
#include <optional>
#include <set>

namespace vellane::net {

enum class QueueType { Map, Game };

// What the queue reads of the application as it runs.
struct QueueContext {
    std::function<std::int64_t()> now;
    ServiceSend send;
    std::function<std::int64_t()> currentUser;
    std::function<MapUse()> usingMapFor;
    std::function<std::int64_t()> currentMapId;
    std::function<std::int64_t()> currentGameId;
    std::function<bool()> swathing;
    std::function<void()> hitBlockersOff;

    // The start-up wires every one.
    void listUnset(core::UnsetHooks& unset) const {
        VELLANE_NEED_HOOKS(unset, "QueueContext", now, send, currentUser, usingMapFor, currentMapId,
                           currentGameId, swathing, hitBlockersOff);
    }
};

struct QueueTimings {
    int putBackMs = 30'000;  // a flush not confirmed by then goes back
    int tickMs = 300'000;    // the upload timer
    std::size_t queueMax = 10;
    io::Scheduler* clock = nullptr;  // the upload timer's; unset: the application's clock
    // The put-back waits for the service's answer, which follows real time
    // whatever clock the application runs on; unset: real time.
    io::Scheduler* answerClock = nullptr;
};

enum class Verb { Put, Delete };

// Where a change was made: a map of the user's own, or the map of a game.
// A change goes by its own place, whatever is open when it is sent.
struct ChangeScope {
    MapUse use = MapUse::Map;
    std::int64_t mapId = 0;
    std::int64_t gameId = 0;  // in a game
};

// One call of pushQueue: a row already written (or deleted) locally.
struct QueuedChange {
    std::int64_t itemId = 0;  // the row's id; 0 for a recentring
    ChangeScope scope;
    Verb verb = Verb::Put;
    bool centerMap = false;
    std::int64_t xx = 0, yy = 0;  // a recentring's shift
    std::int64_t zz = 0;          // the row's zOrder, for traces
    bool instaPush = false;
    bool hbOff = false;
    QString fromWhere = QStringLiteral("dunno");
    std::int64_t lastMod = 0;  // the change time when not 0

    bool inGame() const { return scope.use == MapUse::Game; }
};

class OutgoingQueue : public QObject {
    Q_OBJECT
public:
    OutgoingQueue(storage::Database& db, QueueContext context, QueueTimings timings = {},
                  QObject* parent = nullptr);
    ~OutgoingQueue() override;

    const QueueContext& context() const { return ctx_; }
    // The service stored a game row sent from here (`sent`, as it went out)
    // and answered its time of the change.
    core::Signal<const QJsonObject&, const QByteArray&> gameRowStored;
    void pushQueue(const QueuedChange& change);
    // A game row that its writer made whole, in the form the service takes
    // (a placed token's): it goes in the game line like the rows read back
    // here, and its answer is told through `gameRowStored`.
    void pushGameRow(const QJsonObject& row, const QString& tag);
    void pushDataQueue(QueueType type, const QString& fromWhere = QStringLiteral("dunno"));
    void checkDataQueues();
    void updateServerPans();

    // End of the download sync: the rows stored in row 1 (or 2) become the
    // queue and are sent.
    void sendStoredQueue(QueueType type);

    // Sign-out: nothing of this account's queue passes to the next one.
    // What is unconfirmed stays stored in its own file.
    void reset();

    // The whole map was erased: nothing queued before reaches the service
    // afterwards, and nothing stays stored to be sent at the next unlock.
    void clearMapQueue();

    // A write of another part that must keep its place among the writes of
    // the rows `ids` of map `mapId` (a swath batch, which deletes some and
    // sends others), so that no deletion overtakes the rows it follows, nor
    // the other way round. `start` sends and calls `done` once answered;
    // `dropped` is called instead when the queue is cleared first.
    void sendInMapLine(std::function<void(std::function<void()> done)> start, std::function<void()> dropped,
                       std::int64_t mapId, const std::vector<std::int64_t>& ids);

    // A batch that its writer sends by itself (a swath's). Until it is
    // confirmed its rows and the deletions it sends first count as
    // unconfirmed and are stored with the rest, so that a run that ends
    // while it is on its way loses none of them; returned, they wait in the
    // queue like any other.
    struct Flush;
    using HeldBatch = std::shared_ptr<Flush>;
    HeldBatch holdBatch(std::int64_t mapId, std::int64_t time, std::vector<storage::MapDataRow> rows,
                        std::vector<std::int64_t> deletes = {});
    void confirmBatch(const HeldBatch& batch);
    void returnBatch(const HeldBatch& batch);

    std::size_t queued() const { return pending_.size(); }
    std::vector<storage::MapDataRow> mapQueue() const;
    std::size_t inFlight() const;
    // Whether a row of a map waits in the queue or is on its way to the service.
    bool holdsMapRow(std::int64_t mapId, std::int64_t id) const;
    // The rows of a map whose deletion has yet to reach the service: the
    // service's copies are no rows to take in meanwhile.
    std::set<std::int64_t> deletedMapRows(std::int64_t mapId) const;

private:
    struct Write;
    struct Line;
    // A row not yet confirmed, with its stored form: row 1 is written again
    // at each change, and serialising every row each time would cost a
    // press more the longer the service is out of reach.
    struct QueuedRow {
        storage::MapDataRow row;
        QByteArray json;
        explicit QueuedRow(storage::MapDataRow r);
    };

    // A map row deleted here whose deletion the service has not confirmed.
    struct Deletion {
        std::int64_t mapId = 0;
        std::int64_t id = 0;
        std::int64_t time = 0;
        bool sending = false;
    };

    void queueMapRow(const QueuedChange& change, std::int64_t when);
    void queueDeletion(std::int64_t mapId, std::int64_t id, std::int64_t when);
    void sendDeletion(std::int64_t mapId, std::int64_t id);
    void resendDeletions();
    std::vector<QJsonObject> storedMapEntries() const;
    void sendGameRow(const QueuedChange& change);
    void flushMapRows(std::int64_t when);
    void flushGameRows();
    void putBack(const std::shared_ptr<Flush>& flush);
    void confirm(const std::shared_ptr<Flush>& flush);
    bool isStale(const storage::MapDataRow& row) const;
    void storeMapQueue(std::int64_t when, storage::Stamp stamp);
    void tick();
    void startTick();

    void enqueue(Line& line, std::shared_ptr<Write> write);
    void dropLines();
    void pump(Line& line);
    void start(Line& line, const std::shared_ptr<Write>& write);
    void finish(Line& line, const std::shared_ptr<Write>& write);

    storage::Database& db_;
    QueueContext ctx_;
    QueueTimings timings_;
    io::Scheduler& clock_;
    io::Scheduler& answerClock_;
    io::Scheduler::Handle tickTimer_;
    unsigned ticks_ = 0;
    std::vector<QueuedRow> pending_;
    std::list<std::shared_ptr<Flush>> flushes_;  // sent or waiting their turn, unconfirmed
    std::vector<Deletion> deletions_;
    std::unique_ptr<Line> mapLine_;
    std::unique_ptr<Line> gameLine_;
    std::uint64_t generation_ = 0;
    std::int64_t lastPanX_ = 0, lastPanY_ = 0, lastZoom_ = 0;
};

}  // namespace vellane::net
