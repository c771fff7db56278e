#pragma once

// Opening a map: its rows are brought up to date with the service under the
// loading overlay, the pictures that the stored rows around the view centre
// need are brought into memory, and the map page is shown. The same sync
// leads to the whole-map image export instead when asked.

#include "core/hooks/RequiredHooks.h"
#include "core/hooks/Signal.h"
#include "maps/view/MapWindow.h"

#include <QString>

#include <functional>

namespace vellane::net {
class ImageLoader;
class OutgoingQueue;
class RestClient;
}  // namespace vellane::net
namespace vellane::storage {
class Database;
}
namespace vellane::tiles {
class TileCatalogue;
struct TileRow;
}  // namespace vellane::tiles
namespace vellane::shell {
class Shell;
}
namespace vellane::core {
struct PlayState;
}

namespace vellane::maps {

class MapExport;

struct MapOpeningServices {
    net::RestClient* rest = nullptr;
    storage::Database* db = nullptr;
    net::ImageLoader* images = nullptr;
    std::function<std::int64_t()> currentUser;
    std::function<std::int64_t()> now;
    // The tile catalogue of the moment (it arrives after start-up).
    std::function<const tiles::TileCatalogue*()> catalogue;
    std::function<AppArea()> area;
    // The upload queue: rows of the map still on their way to the service.
    std::function<net::OutgoingQueue*()> queue;
    // The export that a download hands the synced map to; it counts as
    // saving from the sync on. None: the map cannot be exported.
    MapExport* pictures = nullptr;
    // On a touch device an export first asks to write to the device's storage.
    std::function<void(std::function<void(bool granted)>)> askStoragePermission;

    // The start-up wires every one.
    void listUnset(core::UnsetHooks& unset) const {
        VELLANE_NEED_HOOKS(unset, "MapOpeningServices", currentUser, now, catalogue, area, queue,
                           askStoragePermission);
    }
};

class MapOpening {
public:
    MapOpening(shell::Shell& shell, core::PlayState& play, MapOpeningServices services);

    // Syncs the rows of the current map, then opens it (or, with download, exports it).
    void syncMapData(bool download = false);
    // A map's rows begin to sync, and the sync has ended whatever its
    // outcome (the auto-lock waits meanwhile).
    core::Signal<> syncStarted;
    core::Signal<> syncEnded;
    // The map's rows are up to date for an export: the picture is made.
    core::Signal<> readyToExport;
    // Preloads the pictures around the view centre (fullLoad) and shows the
    // page of the open map or game; zooming leaves the bar's title alone.
    void buildOutTheMap(bool zooming = false, bool fullLoad = true);

    MapOpeningServices& services() { return services_; }
    const MapOpeningServices& services() const { return services_; }

private:
    void syncRows(bool download, const QString& text);
    void permissionRefused();
    void syncFailed(bool download);

    shell::Shell& shell_;
    core::PlayState& play_;
    MapOpeningServices services_;
};

}  // namespace vellane::maps
