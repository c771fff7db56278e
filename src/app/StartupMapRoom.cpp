/*
 * Builds the map room, where maps are listed and opened, and links it to the map page made before
 * it. Two bundles of services go in, one for the room and one for the opening of a map, and both
 * ask the session and the play state for current values. Signals from the opening then come back
 * out: its sync pauses the idle lock, and its readiness to export starts the map page's exporter.
 * The page set-ups are registered with the shell, and sign-out and abandoned requests are passed
 * to the room.
 */
#include "account/Accounts.h"
#include "account/IdleLock.h"
#include "app/Startup.h"
#include "app/StartupShell.h"
#include "core/play/PlayParts.h"
#include "core/services/Services.h"
#include "maps/export/MapExport.h"
#include "maps/page/MapPage.h"
#include "maps/room/MapRoom.h"
#include "net/CatalogueSync.h"
#include "net/ImageLoader.h"
#include "net/RestClient.h"
#include "platform/device/SystemServices.h"
#include "shell/Shell.h"
#include "shell/tutorials/Tutorials.h"

#include <QDateTime>

namespace vellane {

void Startup::buildMapRoom() {
    auto& s = *services_;
    auto& sh = *shellParts_->shell;
    auto& accounts = *shellParts_->accounts;
    auto& play = *play_;
    // Captures nothing, so the copies handed to both bundles outlive this function.
    const auto now = [] { return QDateTime::currentMSecsSinceEpoch(); };
    const auto user = [&accounts] { return accounts.session.currentUser; };

    // The bundle is filled here and moved into the room below, so it must not be read after that.
    // Its pointers to the database and the REST client are borrowed, and both have to outlast the
    // room.
    maps::MapRoomServices room{
        .db = &s.database,
        .rest = s.rest.get(),
        .currentUser = user,
        .currentUserName = [&accounts] { return accounts.session.currentUserName; },
        .now = now,
        .mapZoomedInOn = [&accounts] { return accounts.session.options.mapZoomedInOn; },
        .openLink = [](const QString& link) { return device::SystemLinks{}.open(link); },
        .battleMapArchiveUrl = s.settings.links.battleMapsURL,
        .downloadPageUrl = s.settings.links.downloadPageURL,
        .submissionMail = s.settings.links.submissionMail,
        .tutorials = play.tutorials,
    };
    // The queue is looked up at each call, but the pictures pointer is read once, now. A map
    // export set after this point would not be seen by the opening.
    maps::MapOpeningServices opening{
        .rest = s.rest.get(),
        .db = &s.database,
        .images = s.images.get(),
        .currentUser = user,
        .now = now,
        // The map page's view of the catalogue, once the catalogue sync has begun.
        .catalogue = [this, &play]() -> const tiles::TileCatalogue* {
            // Null means that there is no catalogue to work with yet. The test comes before the
            // page's own hook is called, since that hook reads through services_->catalogue
            // unchecked.
            return services_->catalogue && play.mapPage ? &play.mapPage->context().catalogue() : nullptr;
        },
        .area =
            [this] {
                // Measured at each call, so an opening after a change of layout gets the present
                // edges and size.
                return maps::AppArea{.left = layout_.leftAlign(),
                                     .top = layout_.topAlign(),
                                     .width = static_cast<double>(layout_.appWidth),
                                     .height = static_cast<double>(layout_.appHeight)};
            },
        .queue = [&play] { return play.queue; },
        .pictures = play.mapPage ? play.mapPage->mapExport : nullptr,
        .askStoragePermission =
            [](std::function<void(bool)> answer) {
                device::DesktopStoragePermission{}.request(std::move(answer));
            },
    };
    play.mapRoom = &play.make<maps::MapRoom>(sh, play.state, std::move(room), std::move(opening));
    auto& mapRoom = *play.mapRoom;
    auto& mapOpening = mapRoom.opening();
    // The pause and the resume are a pair: a sync that started without reporting its end would
    // leave the idle lock paused.
    mapOpening.syncStarted.connect([this] { pauseIdleLock(); });
    mapOpening.syncEnded.connect([this] { resumeIdleLock(); });
    // Without an exporter nothing is connected, so the pointers used inside the handler need no
    // test of their own.
    if (play.mapPage && play.mapPage->mapExport)
        mapOpening.readyToExport.connect([&play, &accounts] {
            // State and flags are read when the signal fires, so the export takes the map open at
            // that moment and the grid and background choices as last set in the room.
            const auto& state = play.state;
            const auto& flags = play.mapRoom->exportFlags;
            play.mapPage->mapExport->getDownloadableData(
                {.mapId = state.open.mapId(),
                 .mapName = state.open.mapName(),
                 .background = play.mapRoom->background(),
                 .options = {.dlMapNoGrid = flags.dlMapNoGrid,
                             .dlMapTransparentBG = flags.dlMapTransparentBG},
                 .currentUser = accounts.session.currentUser,
                 .userName = accounts.session.currentUserName});
        });
    // The session keeps the choice, and the download sync's mapSort hook reads it from there for
    // its next request.
    mapRoom.sortChosen.connect([&accounts](const QString& sort) { accounts.session.mapSort = sort; });

    auto& pages = sh.pages();
    pages.registerSetUp(core::PageSetUp::setUpMapRoom, [&mapRoom] { mapRoom.setUpMapRoom(); });
    pages.registerSetUp(core::PageSetUp::setUpMapRoom2, [&mapRoom] { mapRoom.setUpMapRoom2(); });
    pages.registerSetUp(core::PageSetUp::setUpGetSharedMap, [&mapRoom] { mapRoom.setUpGetSharedMap(); });

    // The room clears its own part at sign-out; the shared play state is replaced by the handler
    // that buildMapPage connected.
    accounts.signingOut().connect([&mapRoom] { mapRoom.signOut(); });

    // A request given up, or the lock it raised, frees a pending import's input.
    s.rest->onGivenUp([&mapRoom] { mapRoom.requestGivenUp(); });
}

}  // namespace vellane
