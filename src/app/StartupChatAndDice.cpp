/*
 * Builds the chat and the dice tray and ties them to the shell, the map, the game room and the
 * stream. Both draw their token faces through one shared FaceMaker, which turns a stored look into
 * a token clip. The chat is built first because the dice tray takes a pointer to it. Afterwards
 * the shell's hooks and signals are pointed at the chat, so questions such as whether it is open
 * get a real answer from then on.
 */
#include "account/Accounts.h"
#include "app/Startup.h"
#include "app/StartupShell.h"
#include "chat/pages/ChatPages.h"
#include "core/Layers.h"
#include "core/events/ListenerRegistry.h"
#include "core/play/PlayParts.h"
#include "core/services/Services.h"
#include "dice/pages/DicePages.h"
#include "games/room/GamePages.h"
#include "maps/page/MapPage.h"
#include "net/ImageLoader.h"
#include "net/StreamChannel.h"
#include "platform/stage/ClipLibrary.h"
#include "shell/Shell.h"
#include "shell/tutorials/Tutorials.h"
#include "tiles/edit/TileEditing.h"
#include "tokens/TokenBuilder.h"

#include <QDateTime>

namespace vellane {

namespace {
// The faces of the chat and the dice tray, from the looks their records store.
struct FaceMaker {
    // Empty when the struct is created, and make uses it without a check, so buildChatAndDice
    // fills it before any face is asked for.
    std::unique_ptr<tokens::TokenBuilder> builder;
    // Given to the builder when that is constructed, which is why the FaceMaker has to exist
    // before its builder.
    tokens::TokenSettings settings;

    // Copies the face's look into a token record, leaves the record's other fields at their
    // defaults and has the builder make the clip on dest at x, y. A size name that sizeIndex does
    // not know gives a negative index and falls back to 0. The chat flag decides both the status
    // and whether the token counts as new.
    stage::ClipPtr make(const chat::TokenFace& face, const stage::ClipPtr& dest, double x, double y) {
        storage::TokenRecord stored;
        stored.tSize = tokens::sizeIndex(face.tSize) < 0 ? 0 : tokens::sizeIndex(face.tSize);
        stored.pColor = face.pColor;
        stored.iColor = face.iColor;
        stored.rStyle = face.rStyle;
        stored.rColor = face.rColor;
        stored.rTexture = face.rTexture;
        stored.rRotation = face.rRotation;
        stored.tIcon = face.tIcon;
        return builder->makeToken(
            {.look = tokens::TokenLook::fromStored(stored),
             .tokenName = face.name,
             .tokenDesc = face.description,
             .status = face.chat ? tokens::TokenStatus::Chat : tokens::TokenStatus::DiceSets,
             .dest = dest,
             .x = x,
             .y = y,
             .newToken = face.chat});
    }
};

}  // namespace

// Needs the shell parts, the tiles and the tutorials already built, since they are dereferenced
// here; the game pages may be missing.
void Startup::buildChatAndDice() {
    auto& sh = *shellParts_->shell;
    auto& accounts = *shellParts_->accounts;
    auto& s = *services_;
    auto& random = *shellParts_->random;
    auto& play = play_->state;

    // Shared because makeFace is copied into the chat's and the dice tray's services. One builder
    // serves both and lives as long as any copy of that callback.
    auto faces = std::make_shared<FaceMaker>();
    // These faces stand on no map, so the builder gets a default scene. Icons arrive through a
    // callback, and without an image loader the place function is not called, leaving the face
    // without its loaded icon.
    faces->builder = std::make_unique<tokens::TokenBuilder>(
        stage::ClipLibrary::shared(), *registry_, random, faces->settings,
        [] { return tokens::TokenScene{}; },
        tokens::TokenHooks{.loadIcon = [this](const QString& file, std::function<void(const QImage&)> place) {
            if (services_->images) services_->images->loadImg({.fileName = file, .place = std::move(place)});
        }});
    auto makeFace = [faces](const chat::TokenFace& face, const stage::ClipPtr& dest, double x, double y) {
        return faces->make(face, dest, x, y);
    };
    // The icon lives in the right bar's column: parchment > rb > RB_chat.
    auto chatButton = [&sh]() -> stage::ClipPtr {
        // Walks down from the bar at each call, so no pointer to a replaced clip is kept. A
        // missing step makes the remaining ones null as well, and the caller gets a null clip.
        auto bar = sh.rightBar().clip();
        auto parchment = bar ? std::dynamic_pointer_cast<stage::Clip>(bar->find("parchment")) : nullptr;
        auto column = parchment ? std::dynamic_pointer_cast<stage::Clip>(parchment->find("rb")) : nullptr;
        return column ? std::dynamic_pointer_cast<stage::Clip>(column->find("RB_chat")) : nullptr;
    };
    auto& chat = play_->make<chat::ChatPages>(
        sh,
        chat::ChatServices{.rest = s.rest.get(),
                           .db = &s.database,
                           .play = &play,
                           .currentUser = [&accounts] { return accounts.session.currentUser; },
                           .currentUserName = [&accounts] { return accounts.session.currentUserName; },
                           .makeToken = makeFace,
                           .chatButton = chatButton,
                           .tutorials = play_->tutorials},
        random);
    play_->chat = &chat;
    chat.roomOpening.connect([this] { play_->mapPage->overview().killOverviewMap(); });

    auto& tiles = *play_->tiles;
    // Takes the address of the chat built above, so the two must keep this order, and the chat
    // must live as long as the dice pages use it.
    auto& dice = play_->make<dice::DicePages>(
        sh,
        dice::DiceServices{.rest = s.rest.get(),
                           .db = &s.database,
                           .play = &play,
                           .chat = &chat,
                           .currentUser = [&accounts] { return accounts.session.currentUser; },
                           .currentUserName = [&accounts] { return accounts.session.currentUserName; },
                           .now = [] { return QDateTime::currentMSecsSinceEpoch(); },
                           .makeToken = makeFace,
                           .tutorials = play_->tutorials},
        random);
    play_->dice = &dice;
    dice.overMap.connect([this, &sh, &tiles] {
        // The brush is put down wherever the dice appear, but the token layer is turned on only
        // when the map page is the one shown.
        tiles.putBrushDown();
        if (sh.pages().onMap()) play_->mapPage->tokenLayerOn("diceOverMap");
    });

    // The page framework's question and the stream's word.
    sh.pages().hooks.chatOn = [&chat] { return chat.chatOn(); };
    s.stream->chatSaid.connect([&chat] { chat.streamSaidChat(); });

    // Sign-out takes the chat, the dice and what was on screen of them.
    accounts.signingOut().connect([&chat, &dice] {
        chat.signOut();
        dice.signOut();
    });

    // The game room keeps the chat's rooms in step with its list. A room
    // empties when its game has been left, not when leaving is asked.
    if (auto* room = play_->gamePages) {
        room->gamesListed.connect([&chat](const std::vector<std::int64_t>& ids) { chat.gamesListed(ids); });
        room->gameOpened.connect([&chat] { chat.checkChat(); });
        room->gameLeft.connect([&chat](std::int64_t id) {
            // The room is dropped first, so that the check that follows already works without the
            // game just left.
            chat.gameDeleted(id);
            chat.checkChat();
        });
        room->gameCreated.connect([&chat] { chat.gameJoinedOrCreated(); });
    }
    sh.rbActions.chatTapped.connect([&chat] { chat.clickRB_chat(); });
    // The map and game icons over their own page close only the chat, and
    // the bar shown before it comes back.
    sh.rbActions.chatDismissed.connect([&chat] { chat.closeAndRestoreBar(); });
    sh.back.chatBack = [&chat] { return chat.pressBack(); };
    // Help over the open chat explains the chat.
    play_->tutorials->services().chatOn = [&chat] { return chat.chatOn(); };
}

}  // namespace vellane
