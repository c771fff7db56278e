#pragma once

// Before a map of one's own is shown, its rows are brought up to date with
// the service: the rows changed since the newest local one are written,
// except those erased here whose deletion is still on its way, and local
// rows the service no longer holds are deleted, except those still on their
// way to it.

#include "net/RestClient.h"
#include "storage/Database.h"

#include <functional>
#include <memory>
#include <set>

namespace vellane::maps {

struct MapRowSyncOptions {
    net::RestClient* rest = nullptr;
    storage::Database* db = nullptr;
    qint64 currentUser = 0;
    qint64 mapId = 0;
    std::function<qint64()> now;
    // A row waiting in the upload queue or in flight, which a prune spares.
    std::function<bool(qint64 id)> heldForUpload;
    // A row deleted here whose deletion has yet to reach the service: the
    // service's copy of it is not taken in.
    std::function<std::set<qint64>()> deletedHere;
    std::function<void(double fraction)> progress;
    std::function<void()> loadingOn;
};

class MapRowSync {
public:
    // Starts the sync; `handOver` runs once when the rows are written (the
    // map opens), `failed` when the service's answer was an error and the
    // device holds no rows of the map, so that a blank map never opens to
    // give out ids that the service's rows already have.
    static void syncMapData(MapRowSyncOptions options, std::function<void()> handOver,
                            std::function<void(int status)> failed);
};

}  // namespace vellane::maps
