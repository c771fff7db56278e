/*
 * Builds the running game and joins it to the map page, the token placing, the game room, the chat
 * and the stream. A game chosen or hosted in the room is passed to InGame, which then tells the
 * others by its signals when its title shows, when it joins and when it syncs. The map page asks
 * it how much fog lies on a square and reports each view built, shown or dropped. Neighbours that
 * may be missing are checked before they are wired, and the chat is looked up when a signal comes.
 */
#include "account/Accounts.h"
#include "account/IdleLock.h"
#include "app/Startup.h"
#include "app/StartupShell.h"
#include "chat/pages/ChatPages.h"
#include "core/Layers.h"
#include "core/events/ListenerRegistry.h"
#include "core/play/PlayParts.h"
#include "core/services/Services.h"
#include "games/GameSetup.h"
#include "games/play/InGame.h"
#include "games/room/GamePages.h"
#include "maps/page/MapPage.h"
#include "net/DownloadSync.h"
#include "net/OutgoingQueue.h"
#include "net/RestClient.h"
#include "net/StreamChannel.h"
#include "platform/stage/Stage.h"
#include "shell/Shell.h"
#include "tiles/rows/RowWriter.h"
#include "tokens/placing/TokenPlacing.h"

#include <QDateTime>
#include <QJsonObject>

namespace vellane {

// Needs the shell parts, the services and the layers. Token placing and the queue are handed over
// as they stand now, so they have to be built before this step if the game is to have them.
void Startup::buildInGame() {
    auto& sh = *shellParts_->shell;
    auto& accounts = *shellParts_->accounts;
    auto& play = *play_;
    // A reference into the session, not a copy: the fog callback below reads the option afresh, so
    // a change by blockFogChosen counts from the next question on.
    auto& options = accounts.session.options;

    auto& inGame = play.make<games::InGame>(games::InGameContext{
        .db = &services_->database,
        .now = [] { return QDateTime::currentMSecsSinceEpoch(); },
        .currentUser = [&accounts] { return accounts.session.currentUser; },
        .play = &play.state,
        .send = [this](net::RestCall call) { services_->rest->restAPI(std::move(call)); },
        .random = shellParts_->random.get(),
        .placing = play.tokenPlacing,
        .fogLayer = layers_->fowOverlay,
        .scheduler = &services_->scheduler,
        .queue = play.queue,
        .shell = &sh,
        .showing = &sh,
        .realisticFog = [&options] { return options.realisticFOW; },
        .area =
            [this] {
                // Worked out from layout_ at each call, so the area follows a change of window
                // size or orientation.
                return QRectF(layout_.leftAlign(), layout_.topAlign(), layout_.appWidth, layout_.appHeight);
            }});
    play.inGame = &inGame;
    // The game's live sync hears of every game row removed or stored from
    // here, tile or token, so that older answers cannot bring a removal back.
    if (play.rows) {
        // Rows of the open game are noted with the time of their removal, before an older answer
        // from the service can be compared with them.
        play.rows->removing().connect([&inGame](const storage::GameDataRow& row, std::int64_t at) {
            inGame.live().noteLocalRemoval(row, at);
        });
        play.rows->stored().connect([&inGame](const QJsonObject& sent, const QByteArray& answer) {
            inGame.live().rowStored(sent, answer);
        });
    }

    // No press counts towards the idle lock while a game downloads.
    inGame.download().started.connect([this] { pauseIdleLock(); });
    // The end of the download must be wired as well as its start, because pauseIdleLock stops the
    // watch and this is its counterpart.
    inGame.download().ended.connect([this] { resumeIdleLock(); });
    // The option is turned off here first and then sent, so the fog changes without waiting for
    // the service. The body carries this one field, the success callback changes nothing, and the
    // request leaves the loading overlay alone.
    inGame.blockFogChosen.connect([this, &options, &accounts] {
        options.realisticFOW = false;
        services_->rest->restAPI({.method = net::Put,
                                  .page = QStringLiteral("accounts/%1").arg(accounts.session.currentUser),
                                  .success = [](const net::RestReply&) {},
                                  .body = QJsonValue(QJsonObject{{"realisticFOW", false}}),
                                  .loadingOverlay = false,
                                  .turnLoadingOff = false});
    });
    sh.pages().registerSetUp(core::PageSetUp::setUpGameTitlePage, [&inGame] { inGame.setUpGameTitlePage(); });
    // Sign-out: nothing of the game or a token drag passes to the next account.
    accounts.signingOut().connect([&inGame, &play] {
        // The game is reset before the token drag. Token placing is optional and is checked at
        // sign-out.
        inGame.reset();
        if (play.tokenPlacing) play.tokenPlacing->reset();
    });
    // A word from the stream runs the same update as the download sync's refreshOpenGame hook
    // below, so both ways of hearing about changes share one path.
    services_->stream->gameDataSaid.connect([&inGame] { inGame.gameUpdateTimerTick(); });
    shellParts_->sync->hooks().openGame = [&inGame] { return inGame.openGameId(); };
    shellParts_->sync->hooks().refreshOpenGame = [&inGame] { inGame.gameUpdateTimerTick(); };
    if (play.gamePages) {
        auto& rooms = *play.gamePages;
        // The guest's way in: the record and the invitation flag go on, and the position in the
        // list is not needed. A host comes in through gameReady with the game already entered.
        rooms.gameChosen.connect([&inGame](const storage::GameRecord& record, std::size_t, bool invitation) {
            inGame.enterGame(record, invitation);
        });
        rooms.gameReady.connect([&inGame](const games::EnteredGame& game) { inGame.enterAsHost(game); });
        rooms.shownGameGone.connect([&play] {
            if (play.tokenPlacing) play.tokenPlacing->clearTokenHolder();
        });
        inGame.titleShown.connect([&rooms](const storage::GameRecord& record, bool invitation) {
            // The list handed over holds the owner alone, for invited and other guests alike. Only
            // an invitation is also marked as tapped.
            rooms.setup().setCommonFriends({record.ownerName});
            if (invitation) rooms.invitationTapped();
        });
        inGame.joining.connect([&rooms] { rooms.checkInviteChatStatus(false); });
    }
    // The chat is built after the game; these find it when they run.
    inGame.titleShown.connect([this](const storage::GameRecord&, bool) {
        if (play_->chat) play_->chat->checkChat();
    });
    inGame.syncing.connect([this] {
        if (play_->chat) play_->chat->checkChat();
    });
    inGame.joined.connect([this] {
        if (play_->chat) play_->chat->gameJoinedOrCreated();
    });

    // The fog is painted, and the frame rate counted, once a frame.
    registry_->addEL(stage_, stage::EventType::EnterFrame, stage::Handler([&inGame] { inGame.frame(); }),
                     "addFPS");
    // Connected to the shell's own signal, so the game learns that the map was left whichever page
    // comes next.
    sh.pages().leftMap.connect([&inGame] { inGame.pageLeft(); });

    if (play.mapPage) {
        auto& page = *play.mapPage;
        // The two hooks are questions the view puts to the game, each with a single answer. The
        // connections below run the other way and only report what happened to the view.
        page.viewHooks.squareAlpha = [&inGame](tiles::MapPoint p) { return inGame.squareAlpha(p); };
        page.viewHooks.revealed = [&inGame](tiles::MapPoint p) { return inGame.revealed(p); };
        page.viewSignals.moved.connect([&inGame](QPointF at) { inGame.mapMoved(at); });
        page.viewBuilt.connect([&inGame](maps::MapView& v) { inGame.mapBuilt(v); });
        page.viewShown.connect([&inGame](maps::MapView& v) { inGame.mapShown(v); });
        page.viewDropped.connect([&inGame](maps::MapView& v) { inGame.mapDropped(v); });
    }
}

}  // namespace vellane
