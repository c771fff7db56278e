/*
 * Builds the tile tools and connects them to the map page, the map room and the shell. Presses,
 * drags and scene changes flow from the map page into the tools, while the strips of the bottom
 * bar and the tileset page are built by them on request. In the other direction, neighbours ask
 * the tools whether a brush is held, whether a filter is chosen and whether the toolbar shows. It
 * needs the map page in place, and should follow the map room so that the room's signals are
 * connected as well.
 */
#include "account/Accounts.h"
#include "app/Startup.h"
#include "app/StartupShell.h"
#include "core/diagnostics/Trace.h"
#include "core/play/PlayParts.h"
#include "core/services/Services.h"
#include "maps/options/MapOptionsPage.h"
#include "maps/page/MapPage.h"
#include "maps/room/MapRoom.h"
#include "net/RestClient.h"
#include "shell/Shell.h"
#include "shell/tutorials/Tutorials.h"
#include "tiles/edit/TileEditing.h"

namespace vellane {

void Startup::buildTileEditing() {
    auto& s = *services_;
    auto& sh = *shellParts_->shell;
    // Used without a test, so buildMapPage must have run first.
    auto& page = *play_->mapPage;
    auto& state = play_->state;
    // The desktop flag is settled once here as a plain value, unlike the map page's hook, which
    // asks each time. The user and the time are asked for at every call.
    auto& tiles = play_->make<tiles::TileEditing>(tiles::TileEditingContext{
        .shell = sh,
        .play = *play_,
        .db = s.database,
        .images = *s.images,
        .shortcuts = *shortcuts_,
        .send = [this](net::RestCall call) { services_->rest->restAPI(std::move(call)); },
        .now = [] { return static_cast<qint64>(core::getNow()); },
        .currentUser = [this] { return shellParts_->accounts->session.currentUser; },
        .desktop = isDesktop(),
    });
    play_->tiles = &tiles;
    // The tile tools' memory lasts for the run, until the account signs out.
    shellParts_->accounts->signingOut().connect([&tiles] { tiles.reset(); });

    // The brush is the tile tools' own: the parts built before them ask
    // them to put it down, and the page framework asks whether one is held.
    page.setUpDone.connect([&tiles] { tiles.putBrushDown(); });
    // A filter counts as chosen as long as its text is not empty; opening the map room clears it.
    page.tileFilterChosen = [&tiles] { return !tiles.palette().currentTileFilter.isEmpty(); };
    // The room is optional here: without it these three connections are left out and the rest
    // still works.
    if (auto* room = play_->mapRoom) {
        // Entering the room starts afresh, so the filter goes as well as the brush. Choosing a map
        // or setting up the options page puts down only the brush and keeps the filter.
        room->opened.connect([&tiles] {
            tiles.palette().currentTileFilter.clear();
            tiles.putBrushDown();
        });
        room->mapChosen.connect([&tiles] { tiles.putBrushDown(); });
        room->optionsPage().settingUp.connect([&tiles] { tiles.putBrushDown(); });
    }
    sh.rbActions.tokenIconTapped.connect([&tiles] { tiles.putBrushDown(); });
    // Answers the opposite of "is a brush held": true means that the hand is free.
    sh.pages().hooks.tilePaintbrushEmpty = [&tiles] { return tiles.brush().isEmpty(); };

    // The palette builds both the "tileList" and the "tileFiltering" strip and tells them apart by
    // the kind it is passed. The room maker has one form, so its builder ignores the kind.
    sh.bottomBar().addStripBuilder("tileList",
                                   [&tiles](const QString& kind) { tiles.palette().buildStrip(kind); });
    sh.bottomBar().addStripBuilder("roommaker", [&tiles](const QString&) { tiles.roomBar().getRoommaker(); });
    sh.bottomBar().addStripBuilder("tileFiltering",
                                   [&tiles](const QString& kind) { tiles.palette().buildStrip(kind); });

    sh.pages().registerSetUp(core::PageSetUp::setUpTilesetsPg,
                             [&tiles] { tiles.tilesets().setUpTilesetsPg(); });

    // The map page's press and its release feed the tile engine; what it
    // decides is stored and queued.
    page.viewSignals.pressed.connect([&tiles] { tiles.downMapSQ(); });
    page.viewSignals.dragStarted.connect([&tiles] { tiles.dragStarted(); });
    auto& hooks = page.viewHooks;
    // Changes arrive in two streams, those to rows and the rest of the scene, and each has its own
    // handler in the tools.
    hooks.rowChanges = [&tiles](const std::vector<tiles::RowChange>& changes) { tiles.rowChanges(changes); };
    hooks.otherChanges = [&tiles](const std::vector<tiles::SceneChange>& changes) {
        tiles.otherChanges(changes);
    };
    // The tools are told of a view's whole life. The dropped signal is their chance to let go of a
    // view that they took up when it was built or shown.
    page.viewBuilt.connect([&tiles](maps::MapView& v) { tiles.viewBuilt(v); });
    page.viewShown.connect([&tiles](maps::MapView& v) { tiles.viewShown(v); });
    page.viewDropped.connect([&tiles](maps::MapView& v) { tiles.viewDropped(v); });
    auto& furniture = page.furniture().hooks();
    // A player in someone's game gets no toolbar; it belongs to those who may edit the map.
    furniture.toolbarOnMap = [&state] { return !state.open.isPlayer(); };
    // Overlays raised over a map make room for its toolbar.
    auto toolbarShown = [&tiles] { return tiles.toolbar() && tiles.toolbar()->visible(); };
    // Both overlays get a copy of the same test, which also covers the time when no toolbar has
    // been made and the pointer is null.
    sh.loading().toolbarVisible = toolbarShown;
    sh.overlay().toolbarVisible = toolbarShown;
    page.furniture().toolbarShown.connect([&tiles](bool shown) {
        if (shown)
            tiles.setuptoolbar();
        else
            tiles.deactivatetoolbar();
    });
}

}  // namespace vellane
