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
#include "maps/room/MapLibraryRules.h"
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

void Startup::buildInGame() {
    auto& sh = *shellParts_->shell;
    auto& accounts = *shellParts_->accounts;
    auto& play = *play_;
    auto& options = accounts.session.options;

    games::InGameScreen screen{
        .setUpPage = [&sh](core::PageKey key) { sh.setUpPage(key); },
        .pageEntry = [&sh](core::PageKey key) -> shell::PageEntry* {
            auto it = sh.pages().pageDict.find(key);
            return it == sh.pages().pageDict.end() ? nullptr : &it->second;
        },
        .content = [&sh] { return sh.pages().getTheContent("setUpGameTitlePage"); },
        .goBack = [&sh] { sh.appGoBack(); },
        .loadingOn = [&sh] { sh.loading().loadingOn({.where = "syncGameData", .loadingBarOn = true}); },
        .progress = [&sh](double f) { sh.loading().setProgress(f); },
        .loadingOff = [&sh] { sh.loading().loadingOff("syncGameData"); },
        .message =
            [&sh](const QString& title, const QString& text, std::function<void()> action) {
                sh.setUpBB(title, "message", text, std::move(action), true, true);
            },
        .offerBlockFog =
            [&sh](const std::function<void()>& switchView) {
                sh.overlay().makeCancelOverlay({.btnTxt = "Switch View"});
                sh.setUpBB(
                    "Low Performance", "message",
                    "You may be experience poor performance due to Realistic Fog of War. You can switch to "
                    "a less intensive Fog of War setting now or continue. You can also change this in the "
                    "setting menu.",
                    [&sh, switchView] {
                        switchView();
                        sh.overlay().clickCancelOverlay();
                    },
                    true, true);
            },
        .stopInactivity = [this] { pauseIdleLock(); },
        .restartInactivity = [this] { resumeIdleLock(); },
        .widescreen = [this] { return layout_.widescreenAspect; },
        .categoryName = [](int category) { return maps::categoryWord(category).value_or(QString()); },
        .commonFriend =
            [&play](const QString& host) {
                if (play.gamePages) play.gamePages->setup().setCommonFriends({host});
            },
        .inviteCheck =
            [&play] {
                if (play.gamePages) play.gamePages->checkInviteChatStatus(false);
            },
        .invitationTapped =
            [&play] {
                if (play.gamePages) play.gamePages->invitationTapped();
            },
        // The chat is built after the game; these find it when they run.
        .resetChat =
            [this] {
                if (play_->chat) play_->chat->gameJoinedOrCreated();
            },
        .checkChat =
            [this] {
                if (play_->chat) play_->chat->checkChat();
            },
        .gameOpened = [&sh] { sh.rightBar().leadBackInto(net::MapUse::Game); },
        .startGameBar = [&sh](bool host) { sh.pages().mapModes().startGame(host); },
        .realisticFog = [&options] { return options.realisticFOW; },
        .setRealisticFog =
            [this, &options, &accounts](bool on) {
                options.realisticFOW = on;
                services_->rest->restAPI(
                    {.method = net::Put,
                     .page = QStringLiteral("accounts/%1").arg(accounts.session.currentUser),
                     .success = [](const net::RestReply&) {},
                     .body = QJsonValue(QJsonObject{{"realisticFOW", on}}),
                     .loadingOverlay = false,
                     .turnLoadingOff = false});
            },
        .area =
            [this] {
                return QRectF(layout_.leftAlign(), layout_.topAlign(), layout_.appWidth, layout_.appHeight);
            }};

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
        .flushStoredGameQueue =
            [this] {
                if (play_->queue) play_->queue->sendStoredQueue(net::QueueType::Game);
            },
        .screen = std::move(screen)});
    play.inGame = &inGame;
    // The game's live sync hears of every game row removed or stored from
    // here, tile or token, so that older answers cannot bring a removal back.
    if (play.rows) {
        play.rows->removing().connect([&inGame](const storage::GameDataRow& row, std::int64_t at) {
            inGame.live().noteLocalRemoval(row, at);
        });
        play.rows->stored().connect([&inGame](const QJsonObject& sent, const QByteArray& answer) {
            inGame.live().rowStored(sent, answer);
        });
    }

    sh.pages().registerSetUp(core::PageSetUp::setUpGameTitlePage, [&inGame] { inGame.setUpGameTitlePage(); });
    // Sign-out: nothing of the game or a token drag passes to the next account.
    accounts.signingOut().connect([&inGame, &play] {
        inGame.reset();
        if (play.tokenPlacing) play.tokenPlacing->reset();
    });
    services_->stream->hooks().gameData = [&inGame] { inGame.gameUpdateTimerTick(); };
    shellParts_->sync->hooks().openGame = [&inGame] { return inGame.openGameId(); };
    shellParts_->sync->hooks().refreshOpenGame = [&inGame] { inGame.gameUpdateTimerTick(); };
    if (play.gamePages) {
        auto& rooms = *play.gamePages;
        rooms.joinGame = [&inGame](const storage::GameRecord& record, std::size_t, bool invitation) {
            inGame.enterGame(record, invitation);
        };
        rooms.enterGame = [&inGame](const games::EnteredGame& game) { inGame.enterAsHost(game); };
        rooms.dropHeldToken = [&play] {
            if (play.tokenPlacing) play.tokenPlacing->clearTokenHolder();
        };
    }

    // The fog is painted, and the frame rate counted, once a frame.
    registry_->addEL(stage_, stage::EventType::EnterFrame, stage::Handler([&inGame] { inGame.frame(); }),
                     "addFPS");
    sh.pages().leftMap.connect([&inGame] { inGame.pageLeft(); });

    if (play.mapPage) {
        auto& page = *play.mapPage;
        page.viewHooks.squareAlpha = [&inGame](tiles::MapPoint p) { return inGame.squareAlpha(p); };
        page.viewHooks.revealed = [&inGame](tiles::MapPoint p) { return inGame.revealed(p); };
        page.viewSignals.moved.connect([&inGame](QPointF at) { inGame.mapMoved(at); });
        page.viewBuilt.connect([&inGame](maps::MapView& v) { inGame.mapBuilt(v); });
        page.viewShown.connect([&inGame](maps::MapView& v) { inGame.mapShown(v); });
        page.viewDropped.connect([&inGame](maps::MapView& v) { inGame.mapDropped(v); });
    }
}

}  // namespace vellane
