/*
 * Builds the map page for the run and ties it to its neighbours. The outgoing queue comes first,
 * then the row writer that is handed it, then the page with its hooks into storage, catalogue and
 * images, and after that the map export. These parts share the play state and the account session,
 * and their hooks read both when called, so a change of map or user needs no rebuilding. Shell
 * signals then drive the page: a page change has the queues checked, and sign-out resets queue,
 * page and state. The shell and the accounts must exist beforehand.
 */
#include "FWS/Random.h"
#include "account/Accounts.h"
#include "app/Startup.h"
#include "app/StartupShell.h"
#include "core/Layers.h"
#include "core/play/PlayParts.h"
#include "core/services/Services.h"
#include "games/play/InGame.h"
#include "maps/page/MapPage.h"
#include "net/CatalogueSync.h"
#include "net/DownloadSync.h"
#include "net/ImageLoader.h"
#include "net/OutgoingQueue.h"
#include "net/RestClient.h"
#include "shell/Shell.h"
#include "shell/tutorials/Tutorials.h"
#include "tiles/rows/RowWriter.h"
#include "tiles/rules/TileEngine.h"
#include "tiles/view/CatalogueAbilities.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QFileDialog>
#include <QStandardPaths>
#include <QUrl>

namespace vellane {

namespace {

std::int64_t now() {
    return QDateTime::currentMSecsSinceEpoch();
}

// The tile rules' view of the catalogue, made again whenever the catalogue
// sync has brought a different list.
struct TileCatalogueCache {
    const tiles::TileCatalogue& of(const net::Catalogue& catalogue) {
        // The made flag covers the empty catalogue: size starts at 0, so a catalogue without
        // entries would match at once, and the first call would hand out a table that catalogueOf
        // had not produced.
        if (!made || size != catalogue.tiles.size()) {
            std::vector<storage::TileEntry> entries;
            entries.reserve(catalogue.tiles.size());
            // The entries are copied without the names they are keyed by, because catalogueOf
            // takes a plain list.
            for (const auto& [name, entry] : catalogue.tiles) entries.push_back(entry);
            tiles = tiles::catalogueOf(entries);
            size = catalogue.tiles.size();
            made = true;
        }
        // The reference leads to the cache's own table, which a later rebuild assigns over; a
        // caller that keeps it sees the contents change.
        return tiles;
    }
    tiles::TileCatalogue tiles;
    std::size_t size = 0;
    bool made = false;
};

}  // namespace

// Runs inside buildPlay ahead of buildMapRoom and buildTileEditing, which both take up the mapPage
// pointer set here. Objects that must outlast this call come from play_->make, since the hooks
// below capture them by reference.
void Startup::buildMapPage() {
    auto& s = *services_;
    auto& sh = *shellParts_->shell;
    auto& session = shellParts_->accounts->session;
    auto& state = play_->state;

    // One outgoing queue for the run.
    play_->queue = &play_->make<net::OutgoingQueue>(
        s.database,
        net::QueueContext{.now = now,
                          .send = [this](net::RestCall call) { services_->rest->restAPI(std::move(call)); },
                          .currentUser = [&session] { return session.currentUser; },
                          .usingMapFor = [&state] { return state.open.use(); },
                          .currentMapId = [&state] { return state.open.mapId(); },
                          .currentGameId = [&state] { return state.open.gameId(); },
                          // A swath or room being laid, on the map shown.
                          .swathing =
                              [this] {
                                  // The queue is made before the page, so the page is looked up at
                                  // each call. With no page or no view shown, nothing counts as
                                  // being laid.
                                  auto* view = play_->mapPage ? play_->mapPage->view() : nullptr;
                                  return view && view->engine().swathing();
                              },
                          .hitBlockersOff = [&sh] { sh.blockers().hitBlockersOff("pushDataQueue"); }});
    auto& queue = *play_->queue;
    // The one road of a changed row of the open map or game, for the tile
    // tools and the tokens alike; the game connects its live sync to it.
    play_->rows = &play_->make<tiles::RowWriter>(tiles::RowWriterContext{
        .db = s.database,
        .queue = queue,
        .send = [this](net::RestCall call) { services_->rest->restAPI(std::move(call)); },
        .currentUser = [&session] { return session.currentUser; },
        .now = now});
    // The queue has just been made, so this is the earliest point at which the neighbours and the
    // account services can be given a way to have it checked.
    neighbours.checkDataQueues = [&queue] { queue.checkDataQueues(); };
    shellParts_->accounts->services().sendQueues = [&queue] { queue.checkDataQueues(); };

    auto& catalogues = play_->make<TileCatalogueCache>();
    // Shared by the page's icons and the map export: the picture goes to the given callback once
    // loaded, and no progress bar is asked for. The richer art hook of the page also passes
    // placeholders and the hit block on.
    const auto loadArt = [this](const QString& file, std::function<void(const QImage&)> place) {
        services_->images->loadImg({.fileName = file, .place = std::move(place), .progressBar = false});
    };
    // Most services are given as functions and not as values, so the page asks for the user, the
    // options or the catalogue when it needs them. The random hook takes the high end first: a
    // call with 6 and 1 picks an index among 6 - 1 + 1 = 6 choices, 0 to 5, and adds 1.
    auto& page = play_->make<maps::MapPage>(maps::MapPageContext{
        .stage = stage_,
        .layers = *layers_,
        .layout = layout_,
        .shell = sh,
        .db = s.database,
        .state = state,
        .catalogue = [this, &catalogues]() -> const tiles::TileCatalogue& {
            // Reads through services_->catalogue without a test, so it may be called only once
            // that object exists; the map room's catalogue hook checks this before it comes here.
            return catalogues.of(services_->catalogue->catalogue());
        },
        .art =
            [this](tiles::ArtAsk ask) {
                services_->images->loadImg({.fileName = ask.file,
                                            .place = std::move(ask.place),
                                            .addPlaceholder = std::move(ask.addPlaceholder),
                                            .removePlaceholder = std::move(ask.removePlaceholder),
                                            .blockHit = ask.blockHit,
                                            .progressBar = false});
            },
        .now = now,
        .random =
            [this](int high, int low) {
                // fwsMath.getRand: a uniform whole number in [low, high].
                return low + fws::pickIndex(*shellParts_->random, high - low + 1);
            },
        .isDesktop = [this] { return isDesktop(); },
        .options =
            [&session] {
                // Built afresh from the session at each call, so an option changed during the run
                // counts from the next time the page asks.
                return maps::MapPageOptions{.mapCenterPinOn = session.options.mapCenterPinOn,
                                            .dragMomentumOn = session.options.dragMomentumOn,
                                            .useMaskingOn = session.options.useMaskingOn};
            },
        .currentUser = [&session] { return session.currentUser; },
        .currentUserName = [&session] { return session.currentUserName; },
        .overviewColours = [this]() -> const std::map<QString, storage::OverviewMark>& {
            return services_->catalogue->catalogue().ovmTileDict;
        },
        .icons = loadArt,
        .tutorials = play_->tutorials,
    });
    // From here on the queue's swathing hook can find the page, and the parts built later can too.
    play_->mapPage = &page;
    if (play_->tutorials)
        play_->tutorials->services().onOverviewMap = [&page] { return page.overview().onOverviewMap; };
    // Must be set before buildMapRoom runs, because the map room copies this pointer while it is
    // being built and also decides then whether to listen for exports.
    page.mapExport = &play_->make<maps::MapExport>(maps::MapExportContext{
        .db = s.database,
        .shell = sh,
        .art = loadArt,
        .progress = [&sh](double f) { sh.loading().setProgress(f); },
        .saveDialog =
            [](const QString& title, const QString& proposed) {
                // Qt returns an empty string when the user cancels the dialog, and that is passed
                // on as it is.
                return QFileDialog::getSaveFileName(nullptr, title, proposed);
            },
        .openFolder = [](const QString& folder) { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); },
        .documentsDir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
    });
    sh.pages().registerSetUp(core::PageSetUp::setUpMapActual, [&page] { page.setUpMapActual(); });
    // A tap on the return leads back to the page the map was opened for: the game's set-up for a
    // game, and the map's own for every other use.
    sh.rightBar().returnTapped.connect([&page](net::MapUse use) {
        if (use == net::MapUse::Game)
            page.setUpGA();
        else
            page.setUpMA();
    });

    // These hooks answer from the open map in the shared state. They have to be assigned before
    // the back handler takes its copies of two of them further down.
    auto& hooks = sh.pages().hooks;
    hooks.usingMapFor = [&state] { return state.open.use(); };
    hooks.userRole = [&state] { return state.open.role(); };
    hooks.mapTitle = [&state] { return state.open.shownName(); };
    // The reason passed is the same for on and off, so the two calls name the same caller.
    sh.pages().mapModeShown.connect([&page](bool on) {
        if (on)
            page.tokenLayerOn("setUpPage");
        else
            page.tokenLayerOff("setUpPage");
    });
    sh.pages().leftMap.connect([&page] { page.offMap(); });
    // The running page is wound down before the next one appears. The queues are checked for
    // anyone, but the pans go to the server only with somebody signed in, as user 0 means nobody.
    // The view may be missing, hence the test before its momentum is stopped.
    sh.pages().changing.connect([&queue, &page, &session] {
        page.overview().killOverviewMap();
        queue.checkDataQueues();
        if (session.currentUser != 0) queue.updateServerPans();
        if (auto* view = page.view()) view->killMomentum(false);
    });
    sh.bottomBar().zooming = [&state] { return state.view.zooming(); };
    // Copied as the hooks stand now; assigning hooks.usingMapFor or hooks.mapTitle again later
    // would not reach the back handler.
    sh.back.usingMapFor = hooks.usingMapFor;
    sh.back.mapTitle = hooks.mapTitle;
    // The map lock device: made after the sync when the option is on, placed again for each layout.
    auto& lock = page.lockDevice();
    // Called for a new layout, and does nothing while the option is off, when there need be no
    // device to place.
    neighbours.placeMapLockDevice = [&lock, &session] {
        if (session.options.mapLockDeviceOn) lock.setMapLockerXY();
    };

    // Sign-out: nothing of the account's maps stays shown or queued, and the lock device goes.
    shellParts_->accounts->signingOut().connect([&queue, &page, &state, &lock] {
        lock.removeMapLocker();
        queue.reset();
        page.reset();
        // A fresh value is assigned into the same object, so the many hooks that hold a reference
        // to the state stay valid and simply find no open map.
        state = core::PlayState{};
    });
    // The rulers show their fixed scale from the start.
    page.offMap();
}

}  // namespace vellane
