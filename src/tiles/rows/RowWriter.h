#pragma once

// The one road of a changed row of the open map or game, tile or token:
// stored here, then sent. The tile tools' changes of one press and a
// token's put, move or removal are written in one transaction and handed to
// the outgoing queue: a map's rows wait in its map queue, a game's go at
// once in its game line (a token in the form the service takes for one). A
// row of a game removed here is announced while its copy is still stored,
// so that the live sync keeps older answers from bringing it back.
//
// The batches of a swath or room are written locally in bulk and sent to the
// service one batch after another, in the outgoing queue's line among the
// single edits. The queue holds each batch's rows as unconfirmed from the
// moment they are written, so that a run that ends before the answer loses
// none; a batch the service does not take goes into the map queue, so that
// the next opening finds it sent rather than lost.

#include "core/hooks/RequiredHooks.h"
#include "core/hooks/Signal.h"
#include "net/ServiceCall.h"
#include "storage/Database.h"
#include "storage/records/TileRow.h"
#include "tiles/rules/RowBook.h"

#include <QJsonArray>
#include <QJsonObject>

#include <deque>
#include <memory>

namespace vellane::net {
class OutgoingQueue;
struct QueuedChange;
}  // namespace vellane::net

namespace vellane::tiles {

struct RowWriterContext {
    storage::Database& db;
    // The outgoing queue: every changed row goes there, and a swath's
    // batches keep their place in its line.
    net::OutgoingQueue& queue;
    net::ServiceSend send;
    std::function<qint64()> currentUser;
    std::function<qint64()> now;

    // The start-up wires every one.
    void listUnset(core::UnsetHooks& unset) const {
        VELLANE_NEED_HOOKS(unset, "RowWriterContext", send, currentUser, now);
    }
};

class RowWriter {
public:
    explicit RowWriter(RowWriterContext context);
    const RowWriterContext& context() const { return ctx_; }
    ~RowWriter();

    // One press of the tile tools, or one token put, moved or removed: every
    // change in one transaction, the map's (game's) row stamped with the last
    // change's time, then each change sent. A token's row is found by id and
    // owner (the cartographer may move a player's token); a move changes
    // only its square.
    void write(const RowScope& scope, const std::vector<RowChange>& changes);

    // One batch of a swath on a map: the local rows at once, the requests
    // after those of every batch before it.
    void writeBatch(qint64 mapId, const SwathFlush& batch);

    // Every row of a map moves by -`square`, which becomes 0:0, and the
    // map's pans go back to it; the service hears of the shift after the
    // rows already queued.
    void recentre(qint64 mapId, MapPoint square, qint64 now);
    // The service erases every row of a map; once it has answered, so does
    // this device, nothing queued for the map goes any more, and `erased`
    // is called.
    void eraseMap(qint64 mapId, std::function<void()> erased);

    // Batches whose requests have not all been answered.
    std::size_t batchesInFlight() const { return sending_.size(); }

    // A row of a game is about to be removed here, its copy still stored;
    // `at` is this device's time of the removal.
    core::Signal<const storage::GameDataRow&, std::int64_t>& removing() { return removing_; }
    // The service stored a game row sent from here (`sent`, as it went out)
    // and answered its time of the change: the queue tells it of each.
    core::Signal<const QJsonObject&, const QByteArray&>& stored() { return stored_; }

private:
    struct Batch;
    void storeBatch(Batch& batch);
    void startBatch(const std::shared_ptr<Batch>& batch);
    void putRows(const std::shared_ptr<Batch>& batch);
    void sendSwath(const std::shared_ptr<Batch>& batch, net::Method method, const QString& suffix,
                   const QJsonArray& body, const char* tag, std::function<void()> then);
    void batchFailed(const std::shared_ptr<Batch>& batch);
    void batchDone(const std::shared_ptr<Batch>& batch);
    void push(const net::QueuedChange& change);
    void apply(const RowScope& scope, const RowChange& change);
    void announceRemoval(const RowScope& scope, const TileRow& row);
    void send(const RowScope& scope, const RowChange& change);
    void sendGameToken(const RowScope& scope, const RowChange& change);

    RowWriterContext ctx_;
    std::deque<std::shared_ptr<Batch>> sending_;  // written here, not yet answered
    core::Signal<const storage::GameDataRow&, std::int64_t> removing_;
    core::Signal<const QJsonObject&, const QByteArray&> stored_;
    core::Connection fromQueue_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace vellane::tiles
