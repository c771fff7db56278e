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
    std::unique_ptr<tokens::TokenBuilder> builder;
    tokens::TokenSettings settings;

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

void Startup::buildChatAndDice() {
    auto& sh = *shellParts_->shell;
    auto& accounts = *shellParts_->accounts;
    auto& s = *services_;
    auto& random = *shellParts_->random;
    auto& play = play_->state;

    auto faces = std::make_shared<FaceMaker>();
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
                           .killOverviewMap =
                               [this] {
                                   if (play_->mapPage) play_->mapPage->overview().killOverviewMap();
                               }},
        random);
    play_->chat = &chat;

    auto& tiles = *play_->tiles;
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
                           .openDicePage = [&sh] { sh.setUpPage(core::PageKey::dicesets); },
                           .putMapToolsAway =
                               [&sh, &tiles] {
                                   tiles.putBrushDown();
                                   if (sh.pages().onMap() && sh.pages().hooks.tokenLayer)
                                       sh.pages().hooks.tokenLayer(true);
                               }},
        random);
    play_->dice = &dice;

    // The page framework's questions and the stream's word.
    auto& hooks = sh.pages().hooks;
    hooks.chatOn = [&chat] { return chat.chatOn(); };
    hooks.removeChat = [&chat] { chat.removeChat(true, false); };
    hooks.diceSetsOn = [&dice] { return dice.diceSetsOn(); };
    hooks.saveDiceSets = [&dice] { dice.leaveDicePage(); };
    s.stream->hooks().chat = [&chat] { chat.streamSaidChat(); };

    // Sign-out takes the chat, the dice and what was on screen of them.
    accounts.signingOut().connect([&chat, &dice] {
        chat.signOut();
        dice.signOut();
    });

    // The game room keeps the chat's rooms in step with its list. A room
    // empties when its game has been left, not when leaving is asked.
    if (auto* room = play_->gamePages) {
        room->chat = {.forgetGame = [](std::int64_t) {},
                      .keepOnly = [&chat](const std::vector<std::int64_t>& ids) { chat.gamesListed(ids); },
                      .leftGame = [&chat](std::int64_t id) { chat.gameDeleted(id); },
                      .resetForNewGame = [&chat] { chat.gameJoinedOrCreated(); },
                      .checkChat = [&chat] { chat.checkChat(); }};
    }
    sh.rbActions.toggleChat = [&chat] { chat.clickRB_chat(); };
    // The map and game icons over their own page close only the chat, and
    // the bar shown before it comes back.
    sh.rbActions.removeChat = [&chat] { chat.closeAndRestoreBar(); };
    sh.back.chatBack = [&chat] { return chat.pressBack(); };
    if (auto* tutorials = play_->tutorials) {
        chat.services().tutorSeen = [tutorials](const QString& page) { return tutorials->seen(page); };
        chat.services().runTutorial = [tutorials](const QString& page) { tutorials->showFirstTime(page); };
        dice.services().tutorSeen = chat.services().tutorSeen;
        dice.services().runTutorial = chat.services().runTutorial;
        // Help over the open chat explains the chat.
        tutorials->services().chatOn = [&chat] { return chat.chatOn(); };
    }
}

}  // namespace vellane
