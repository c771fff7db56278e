#pragma once

// Stores what the tile rules decided: the row changes of one press in one
// transaction, each handed to the outgoing queue; and the batches of a
// swath or room, written locally in bulk and sent to the service one batch
// after another, in the outgoing queue's line among the single edits. The
// queue holds each batch's rows as unconfirmed from the moment they are
// written, so that a run that ends before the answer loses none; a batch the
// service does not take goes into the map queue, so that the next opening
// finds it sent rather than lost.

#include "core/hooks/RequiredHooks.h"
#include "net/OutgoingQueue.h"
#include "storage/Database.h"
#include "tiles/rules/RowBook.h"

#include <QObject>

#include <deque>
#include <memory>

namespace vellane::tiles {

struct RowWriterContext {
    storage::Database& db;
    // The outgoing queue, once the start-up has made it.
    std::function<net::OutgoingQueue*()> queue;
    net::ServiceSend send;
    std::function<qint64()> currentUser;

    // The start-up wires every one.
    void listUnset(core::UnsetHooks& unset) const {
        VELLANE_NEED_HOOKS(unset, "RowWriterContext", queue, send, currentUser);
    }
};

class RowWriter {
public:
    explicit RowWriter(RowWriterContext context);
    const RowWriterContext& context() const { return ctx_; }
    ~RowWriter();

    // One press: every change in one transaction, the map's (game's) row
    // stamped with the last change's time, then each change queued.
    void write(const RowScope& scope, const std::vector<RowChange>& changes);

    // One batch of a swath on a map: the local rows at once, the requests
    // after those of every batch before it.
    void writeBatch(qint64 mapId, const SwathFlush& batch);

    // Batches whose requests have not all been answered.
    std::size_t batchesInFlight() const { return sending_.size(); }

private:
    struct Batch {
        qint64 user = 0, mapId = 0;
        SwathFlush rows;
        std::function<void()> done;  // frees the queue's line once answered
        net::OutgoingQueue::HeldBatch held;
    };
    void storeBatch(Batch& batch);
    void startBatch(const std::shared_ptr<Batch>& batch);
    void putRows(const std::shared_ptr<Batch>& batch);
    void sendSwath(const std::shared_ptr<Batch>& batch, net::Method method, const QString& suffix,
                   const QJsonArray& body, const char* tag, std::function<void()> then);
    void batchFailed(const std::shared_ptr<Batch>& batch);
    void batchDone(const std::shared_ptr<Batch>& batch);
    void push(const net::QueuedChange& change);

    RowWriterContext ctx_;
    std::deque<std::shared_ptr<Batch>> sending_;  // written here, not yet answered
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace vellane::tiles
