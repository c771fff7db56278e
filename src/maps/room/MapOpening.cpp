/*
 * Brings the open map's rows up to date, then shows the map or hands it to the image export.
 * syncMapData announces the start, settles the storage permission for an export and passes on to
 * syncRows, which runs the sync under the loading overlay. Success leads to buildOutTheMap or to
 * the readyToExport listeners, failure to a message from which the same sync can be started again.
 * Success, failure and refusal each send syncEnded, so that whoever waits since syncStarted is
 * released.
 */
#include "maps/room/MapOpening.h"

#include "core/play/PlayState.h"
#include "maps/export/MapExport.h"
#include "maps/open/MapPreload.h"
#include "maps/open/MapRowSync.h"
#include "maps/view/MapRows.h"
#include "net/ImageLoader.h"
#include "net/OutgoingQueue.h"
#include "shell/Random.h"
#include "shell/Shell.h"
#include "storage/Database.h"
#include "storage/Text.h"

#include <algorithm>

namespace vellane::maps {

namespace {
constexpr const char* kExportText =
    "We are painstakingly recreating each square of your map. This may take some time.";
constexpr const char* kNoPermission = "We cannot download your map without your permission.";
constexpr const char* kSyncFailed =
    "The map could not be brought from the service just now. Tap here to try again.";

// What the map's rows are now: a sync that changes it must not return to a
// page built on the rows before.
struct RowsMark {
    // Compared together: a row added or removed changes the count, and a row edited under a new
    // time stamp changes the total while the count stays.
    std::int64_t count = 0;
    double times = 0;
    bool operator==(const RowsMark&) const = default;
};
RowsMark rowsMark(storage::Database& db, std::int64_t mapId) {
    const auto rows = db.callDB(storage::Db::User, "mapData", "count(*) [n], total(lastModified) [t]",
                                {"WHERE mapId = ?", {static_cast<long long>(mapId)}});
    if (rows.empty()) return {};
    return {.count = rows.front()["n"].toInt(), .times = rows.front()["t"].toReal()};
}

// Calls a hook that may be unset; the result is then the empty value of its return type, such as a
// null pointer or 0. The decltype names that type without calling the hook.
template <class F, class... A>
auto call(const F& f, A&&... args) {
    if (f) return f(std::forward<A>(args)...);
    return decltype(f(std::forward<A>(args)...))();
}
}  // namespace

MapOpening::MapOpening(shell::Shell& shell, core::PlayState& play, MapOpeningServices services)
    : shell_(shell), play_(play), services_(std::move(services)) {}

void MapOpening::syncMapData(bool download) {
    syncStarted.notify();
    const bool desktop = shell_.context().isDesktop();
    const QString text = download
                             ? QString(kExportText)
                             : shell_.context().words(shell::pickOne(
                                   shell_.context().random, shell::LoadingOverlay::loadingMapMsg(desktop)));
    if (!download) return syncRows(false, text);
    // The export is told before the permission question, so it already counts as saving while the
    // user decides; the ways out without a picture call rowsFailed to take that back.
    if (services_.pictures) services_.pictures->awaitRows();
    if (desktop || !services_.askStoragePermission) return syncRows(true, text);
    services_.askStoragePermission([this, text](bool granted) {
        if (granted) return syncRows(true, text);
        if (services_.pictures) services_.pictures->rowsFailed();
        syncEnded.notify();
        permissionRefused();
    });
}

void MapOpening::permissionRefused() {
    shell_.overlay().makeCancelOverlay();
    shell_.setUpBB(
        "Permission Needed", "message", kNoPermission, [this] { shell_.overlay().clickCancelOverlay(); },
        true, true);
}

void MapOpening::syncRows(bool download, const QString& text) {
    shell_.loading().loadingOn({.where = "syncMapData", .msg = text, .loadingBarOn = true});
    // Id and mark are taken before the sync starts and copied into the callbacks, so the
    // comparison afterwards concerns the same map even if another has been opened meanwhile.
    const std::int64_t mapId = play_.open.mapId();
    const RowsMark before = rowsMark(*services_.db, mapId);
    MapRowSync::syncMapData(
        {.rest = services_.rest,
         .db = services_.db,
         .currentUser = call(services_.currentUser),
         .mapId = mapId,
         .now = services_.now,
         .heldForUpload =
             [this, mapId](qint64 id) {
                 auto* queue = call(services_.queue);
                 return queue && queue->holdsMapRow(mapId, id);
             },
         .deletedHere =
             [this, mapId] {
                 auto* queue = call(services_.queue);
                 std::set<qint64> ids;
                 if (queue)
                     for (const std::int64_t id : queue->deletedMapRows(mapId)) ids.insert(id);
                 return ids;
             },
         .progress = [this](double f) { shell_.loading().setProgress(f); }},
        [this, download, mapId, before] {
            syncEnded.notify();
            // If 3 rows totalling 300 gain a fourth stamped 50, the marks 3/300 and 4/350 differ
            // and a rebuild is requested. This must come before buildOutTheMap, which shows the
            // page.
            if (!(rowsMark(*services_.db, mapId) == before)) play_.open.requestRebuild();
            play_.open.setUse(net::MapUse::Map);
            if (!download) return buildOutTheMap();
            if (readyToExport.listenerCount() > 0) return readyToExport.notify();
            // Nobody listens for the export, so the awaited picture is called off and the overlay
            // closed under the name it was opened with.
            if (services_.pictures) services_.pictures->rowsFailed();
            shell_.loading().loadingOff("syncMapData");
        },
        [this, download](int) { syncFailed(download); });
}

void MapOpening::syncFailed(bool download) {
    // Nothing opens on rows the device does not have: the service's own rows
    // would be overwritten by the ids a blank map gives out.
    syncEnded.notify();
    if (download)
        if (services_.pictures) services_.pictures->rowsFailed();
    shell_.loading().loadingOff("syncMapData");
    // The retry goes through syncMapData with the same flag, so syncStarted is sent again and an
    // export passes the permission step again.
    shell_.setUpBB(
        "BB", "message", kSyncFailed, [this, download] { syncMapData(download); }, true, true);
}

void MapOpening::buildOutTheMap(bool zooming, bool fullLoad) {
    if (services_.images) services_.images->resetCount();
    const auto finish = [this, zooming] {
        if (!zooming) {
            const QString name = play_.open.shownName();
            shell_.bottomBar().bbTitleSays(storage::unDBizeText(name));
        }
        shell_.setUpPage(play_.open.inGame() ? core::PageKey::gameActual : core::PageKey::mapActual);
    };
    const tiles::TileCatalogue* catalogue = call(services_.catalogue);
    // Without the catalogue, which may not have arrived yet, the pictures for the rows cannot be
    // worked out, so the page is shown without a preload.
    if (!fullLoad || !services_.images || !catalogue || !services_.db) return finish();

    const AppArea area = services_.area ? services_.area() : AppArea{};
    const auto window = preloadWindow(
        area, {static_cast<int>(play_.view.centre().x), static_cast<int>(play_.view.centre().y)},
        play_.view.zoom());
    const MapRows rows(*services_.db, {.mapId = play_.open.mapId(), .gameId = play_.open.shownGameId()});
    std::vector<TileRow> inWindow;
    for (auto& [point, list] : rows.rowsIn(window.x0, window.x1, window.y0, window.y1))
        inWindow.insert(inWindow.end(), list.begin(), list.end());
    // Lower zOrder goes first, and the stable sort leaves equal ones as rowsIn gave them: 2, 1, 1
    // becomes 1, 1, 2 with both ones in their former order.
    std::stable_sort(inWindow.begin(), inWindow.end(),
                     [](const TileRow& a, const TileRow& b) { return a.zOrder < b.zOrder; });
    MapPreload::run(*services_.images, preloadList(inWindow, *catalogue, storedTokenIcons(*services_.db)),
                    finish);
}

}  // namespace vellane::maps
