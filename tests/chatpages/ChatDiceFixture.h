/*
 * Sets up three accounts and their game at the service, then builds the chat and dice pages on one
 * shell around mira's client, database and play state. The dice pages are given the chat pages,
 * and both draw tokens through the same builder. Tests let other accounts speak with `say`, read
 * an account's view with `roomOf`, and look at mira's screen through the bubbles on the stage.
 * Whatever goes to the service is answered later, so `settleAll` belongs between an action and a
 * look at the stage. `storeGame` is a step of its own, so a test decides whether mira's device
 * knows the game.
 */
#pragma once

// The shell with the chat and the dice roller on it, for the player "mira"
// in the host's game "Raid", against the real service; a third player
// "odo" is in the game too. Driven through the stage on a virtual clock.

#include "shell/ShellFixture.h"

#include "chat/ChatStore.h"
#include "chat/pages/ChatPages.h"
#include "chat/pages/ChatRoom.h"
#include "core/play/PlayState.h"
#include "dice/ServiceAccounts.h"
#include "dice/pages/DicePages.h"
#include "storage/Database.h"
#include "storage/Schema.h"
#include "tokens/TokenBuilder.h"

#include <QtCore/QJsonArray>
#include <QtCore/QTemporaryDir>

using vellane::core::PageSetUp;

namespace chatpagestest {

using namespace vellane;
using vellane::testing::RealService;
using vellane::testing::ServiceAccount;

class ChatDiceFixture : public shelltest::ShellFixture, protected vellane::testing::ThreeAtTheTable {
protected:
    void SetUp() override {
        ASSERT_TRUE(RealService::program()) << "vellane-service is not beside the test programs";
        ASSERT_TRUE(service.ready()) << "the service did not start";
        host.signUp("host");
        mira.signUp("mira");
        odo.signUp("odo");
        game = vellane::testing::hostRaid(host, {&mira, &odo});
        ASSERT_GT(game, 0) << "the service did not set up the game";

        db.openUser(dir.filePath("mira.db"));
        // The tables must exist before `storeGame` and `placeToken` insert into them.
        for (const char* table : {"games", "Tokens", "diceSets", "lastModifieds", "tutors"})
            db.createTableDB(storage::Db::User, *storage::schema::findUserTable(table));
        rightBarButton = stage::ClipLibrary::make("RB_chat");
        rightBarButton->setName("RB_chat");
        shell.rightBar().clip()->addChild(rightBarButton);
        shell.pages().registerSetUp(PageSetUp::setUpHomePg, [] {});
        makeParts();
    }

    // The order counts: `dice` takes the plain pointer `chat.get()`, so the chat pages have to be
    // made first. The token lambda reaches `builder` through `this` and needs it by the time a
    // token is drawn.
    void makeParts() {
        builder = std::make_unique<tokens::TokenBuilder>(
            stage::ClipLibrary::shared(), registry, random, settings, [] { return tokens::TokenScene{}; },
            tokens::TokenHooks{});
        // One function serves both pages; `f.chat` decides whether a token gets the chat status or
        // the dice set status.
        auto makeToken = [this](const chat::TokenFace& f, const stage::ClipPtr& dest, double x, double y) {
            return builder->makeToken(
                {.look = {.tSize = f.tSize},
                 .tokenName = f.name,
                 .status = f.chat ? tokens::TokenStatus::Chat : tokens::TokenStatus::DiceSets,
                 .dest = dest,
                 .x = x,
                 .y = y});
        };
        chat = std::make_unique<chat::ChatPages>(
            shell,
            chat::ChatServices{.rest = mira.rest.get(),
                               .db = &db,
                               .play = &play,
                               .currentUser = [this] { return mira.id; },
                               .currentUserName = [this] { return mira.name; },
                               .makeToken = makeToken,
                               .chatButton = [this] { return rightBarButton; }},
            random);
        // The rolls take their time from the same `clock` that `say` and `placeToken` raise, so a
        // later action always has a later time, whichever of them made it.
        dice = std::make_unique<dice::DicePages>(
            shell,
            dice::DiceServices{.rest = mira.rest.get(),
                               .db = &db,
                               .play = &play,
                               .chat = chat.get(),
                               .currentUser = [this] { return mira.id; },
                               .currentUserName = [this] { return mira.name; },
                               .now = [this] { return ++clock; },
                               .makeToken = makeToken},
            random);
        shell.pages().hooks.chatOn = [this] { return chat->chatOn(); };
    }

    // The game as mira's device keeps it.
    void storeGame() {
        db.insertDB(storage::Db::User, 1, "games", {"id", "gameName", "ownerId", "ownerName", "lastModified"},
                    {sqlite::Value(static_cast<long long>(game)), "Raid",
                     sqlite::Value(static_cast<long long>(host.id)), "host", sqlite::Value(5LL)});
    }

    // A message of another account, straight to the service.
    void say(ServiceAccount& from, const QString& text, const QString& to = {}, bool secret = false,
             std::int64_t asToken = 0) {
        // A status below 300 means that the service took the message.
        ASSERT_LT(vellane::testing::sayInGame(from, game, text, to, secret, asToken, ++clock), 300);
    }

    // A design of mira's placed in the game, at the service and in her Tokens.
    std::int64_t placeToken(const QString& name, std::int64_t rowId, std::int64_t copy = 1) {
        // Looks the design up by name and creates it only when there is none, so a second call
        // with the same name places the same design again; `rowId` and `copy` are what the caller
        // varies. A new design is stored locally under the id the service gave it, which keeps
        // both sides in step.
        std::int64_t id = 0;
        for (const auto& row : db.callDB(storage::Db::User, "Tokens", "id, tokenName"))
            if (row["tokenName"].toText() == name) id = row["id"].toInt();
        if (id == 0) {
            const QJsonObject made = mira.answer(
                {.method = net::Post,
                 .page = mira.path("tokens"),
                 .body = QJsonObject{
                     {"typeId", "pc"}, {"tokenName", name}, {"tIcon", "bow.png"}, {"lastModified", 5}}});
            id = made.value("tokenId").toInteger();
            db.insertDB(
                storage::Db::User, 1, "Tokens", {"id", "tokenName", "typeId", "tSize", "tIcon"},
                {sqlite::Value(static_cast<long long>(id)), name, "pc", sqlite::Value(0LL), "bow.png"});
        }
        // `EXPECT_LT` is used because the `ASSERT_` macros return without a value and so do not
        // fit a function that returns one.
        EXPECT_LT(vellane::testing::placePc(mira, game, rowId, copy, id, ++clock), 300);
        return id;
    }

    // What another account's own store holds of the game's room.
    std::vector<chat::ChatRecord> roomOf(ServiceAccount& who) {
        // A new store is made per call, so the result is what the service tells this account now,
        // not what a page has kept. The room is returned as a copy, since the store ends with the
        // call.
        chat::ChatStore store(*who.rest, {.currentUser = [&who] { return who.id; }});
        bool ready = false;
        store.openChat([&] { ready = true; });
        EXPECT_TRUE(vellane::testing::waitUntil([&] { return ready; }));
        const auto& rooms = store.rooms().rooms;
        return rooms.count(game) ? rooms.at(game) : std::vector<chat::ChatRecord>{};
    }

    bool idle() { return mira.rest->inFlight() == 0 && mira.rest->waiting() == 0; }
    // Lets the requests answer and the animations end.
    void settleAll(double ms = 2000) {
        // Done twice because the two kinds of work feed each other: an answer can start an
        // animation, and the end of an animation can send a request.
        ASSERT_TRUE(until([this] { return idle(); }));
        settle(ms);
        ASSERT_TRUE(until([this] { return idle(); }));
        settle(ms);
    }

    void openChat() {
        chat->clickRB_chat();
        // The room fills only when its answers are in, so it is checked after settling; the null
        // check comes before `populated()`.
        settleAll();
        ASSERT_TRUE(chat->chatOn());
        ASSERT_TRUE(chat->room() && chat->room()->populated());
    }

    stage::ClipPtr chatContent() { return chat->room()->content(); }
    std::vector<stage::ClipPtr> bubbles(const char* holder = "scrollChats") {
        std::vector<stage::ClipPtr> out;
        auto list = chatContent()->child("chats")->child(holder);
        // A child that is not a clip gives a null entry, so positions in the result match those in
        // the holder.
        for (const auto& c : list->children()) out.push_back(std::dynamic_pointer_cast<stage::Clip>(c));
        return out;
    }
    QString infoOf(const stage::ClipPtr& bubble) { return bubble->field("infoLine")->text(); }
    QString msgOf(const stage::ClipPtr& bubble) { return bubble->field("msg")->text(); }

    // Destroyed from the bottom up: `dice` goes before the `chat` it points to, both before
    // `builder`, `play` and `db`, and `dir` last, when the database file is no longer in use.
    QTemporaryDir dir;
    storage::Database db;
    core::PlayState play;
    tokens::TokenSettings settings;
    std::unique_ptr<tokens::TokenBuilder> builder;
    stage::ClipPtr rightBarButton;
    std::unique_ptr<chat::ChatPages> chat;
    std::unique_ptr<dice::DicePages> dice;
};

}  // namespace chatpagestest
