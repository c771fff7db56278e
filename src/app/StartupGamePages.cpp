/*
 * Builds the game room's pages and links them with the map room, the download sync, the stream and
 * sign-out. The map room can host a game on a map through them, and both the sync and the stream
 * can ask for a fresh look at invitations.
 */
#include "account/Accounts.h"
#include "app/Startup.h"
#include "app/StartupShell.h"
#include "core/play/PlayParts.h"
#include "core/services/Services.h"
#include "games/play/InGame.h"
#include "games/room/GamePages.h"
#include "maps/room/MapRoom.h"
#include "net/DownloadSync.h"
#include "net/RestClient.h"
#include "net/StreamChannel.h"
#include "shell/Shell.h"
#include "shell/tutorials/Tutorials.h"
#include "tiles/edit/TileEditing.h"

#include <QDateTime>

namespace vellane {

// Needs the tiles, the services and the shell parts in place. The map room is optional: without it
// only the two hooks for hosting are left out.
void Startup::buildGamePages() {
    auto& session = shellParts_->accounts->session;
    auto& play = *play_;
    auto& tiles = *play.tiles;
    auto& gamePages = play.make<games::GamePages>(
        *shellParts_->shell, play.state, *shellParts_->random,
        games::GamePagesServices{
            .db = services_->database,
            .send = [this](net::RestCall call) { services_->rest->restAPI(std::move(call)); },
            .now = [] { return QDateTime::currentMSecsSinceEpoch(); },
            .currentUser = [&session] { return session.currentUser; },
            .currentUserName = [&session] { return session.currentUserName; },
            .useMaskingOn = [&session] { return session.options.useMaskingOn; },
            .tutorials = play.tutorials,
        });
    play.gamePages = &gamePages;
    gamePages.roomSetUp.connect([&tiles] { tiles.putBrushDown(); });

    if (play.mapRoom) {
        auto& room = play.mapRoom->services();
        room.hostGame = [&gamePages, this](std::int64_t mapId) {
            // Looks up the map's background colour for the new game. A map that is not in the
            // user's database gets 1, while a row that holds 3 passes 3 on.
            const auto rows =
                services_->database.callDB(storage::Db::User, "maps", "backgroundColor",
                                           {"WHERE id = ?", {storage::Value(static_cast<long long>(mapId))}});
            gamePages.hostGame(mapId, rows.empty() ? 1 : rows.front()["backgroundColor"].toInt());
        };
        room.tooManyGames = [&gamePages, this] {
            // Set before the page is changed, so that the flag already stands when the game room
            // is set up.
            gamePages.totalpopup = true;
            shellParts_->shell->setUpPage(core::PageKey::gameRoom);
        };
    }

    shellParts_->sync->hooks().checkInviteChatStatus = [&gamePages] { gamePages.checkInviteChatStatus(); };
    services_->stream->inviteStatusSaid.connect([&gamePages, &session, &play] {
        // Nothing is checked while the application is locked, while nobody is signed in (user 0)
        // or while a game is being entered. The game part is looked up when the signal comes, and
        // a missing one counts as not entering.
        if (!session.appLocked && session.currentUser != 0 && !(play.inGame && play.inGame->enteringGame()))
            gamePages.checkInviteChatStatus();
    });
    shellParts_->accounts->signingOut().connect([&gamePages] { gamePages.signOut(); });
}

}  // namespace vellane
