/*
 * Builds the tile editing part: makes one TileEditing object inside play_, gives it the services
 * it works with, and hooks it into the bottom bar and the pages. The shell, the services, the
 * shortcuts and play_ must already stand, since their pointers are dereferenced here.
 */
#include "account/Accounts.h"
#include "core/Startup.h"
#include "core/StartupShell.h"
#include "core/diagnostics/Trace.h"
#include "core/play/PlayParts.h"
#include "core/services/Services.h"
#include "net/RestClient.h"
#include "shell/Shell.h"
#include "tiles/edit/TileEditing.h"

namespace vellane {

void Startup::buildTileEditing() {
    auto& s = *services_;
    auto& sh = *shellParts_->shell;
    // send and currentUser go through this at each call, so they see the user of that moment, not
    // of the build.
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
    // The strip builders and the page hook hold a reference to tiles, so that object must live as
    // long as they can be called.
    sh.bottomBar().addStripBuilder("tileList",
                                   [&tiles](const QString& kind) { tiles.palette().buildStrip(kind); });
    sh.bottomBar().addStripBuilder("tileFiltering",
                                   [&tiles](const QString& kind) { tiles.palette().buildStrip(kind); });
    sh.pages().hooks.tilePaintbrushEmpty = [&tiles] { return tiles.brush().isEmpty(); };
}

}  // namespace vellane
