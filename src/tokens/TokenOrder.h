#pragma once

// The kind's list of designs as the service and the user database keep it:
// deleting a design, swapping two neighbours, and renumbering the kind when a
// place in its order has gone missing. Each change holds the input blockers
// while its request is out and lowers them however it ends.

#include "net/RestClient.h"
#include "storage/Database.h"

#include <functional>

namespace vellane::tokens {

struct OrderHooks {
    std::function<std::int64_t()> now;
    std::function<std::int64_t()> currentUser;
    std::function<void()> blockersOn;
    std::function<void()> blockersOff;
};

// A design's place: its id and its displayOrder.
struct Placed {
    std::int64_t id = 0;
    int displayOrder = 0;
};

class TokenOrder {
public:
    TokenOrder(storage::Database& db, net::RestClient& rest, OrderHooks hooks)
        : db_(db), rest_(rest), hooks_(std::move(hooks)) {}

    // Deletes the design at the service; once it has confirmed, also its row,
    // its placements on every map (`removeFromMap` takes them off the open
    // one) and its place: the designs behind it move one place back. `done`
    // runs after a confirmed deletion only.
    void deleteDesign(const QString& kind, Placed design, const std::function<void()>& removeFromMap,
                      const std::function<void()>& done);
    // Stores a swap made on screen: the token's new place, then its
    // neighbour's; the neighbour's is not sent when the token's fails.
    void storeSwap(const QString& kind, Placed token, Placed neighbour,
                   const std::function<void()>& done = {});
    // Renumbers the kind 0, 1, 2, ... in its present order, one design at a
    // time at the service and then locally, all with one time.
    void repairOrder(const QString& kind, const std::function<void()>& done);

private:
    void storePlaces(const QString& kind, std::vector<Placed> places, std::size_t next, std::int64_t now,
                     const std::function<void()>& done);
    QString designPath(const QString& kind, std::int64_t id) const;

    storage::Database& db_;
    net::RestClient& rest_;
    OrderHooks hooks_;
};

}  // namespace vellane::tokens
