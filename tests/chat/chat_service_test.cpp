// The chat of one game between a host and two players, against the real
// service: what each of them holds, and what a secret never reaches.

#include "account/RestWiring.h"
#include "chat/ChatCheck.h"
#include "chat/ChatStore.h"
#include "chat/rules/BubbleWords.h"
#include "chat/rules/PostBody.h"
#include "dice/DiceRoller.h"
#include "dice/ServiceAccounts.h"
#include "storage/Database.h"
#include "storage/Schema.h"

#include "../monkey/TroubledProxy.h"

#include <QtCore/QJsonArray>
#include <QtCore/QTemporaryDir>

namespace vellane::chat {
namespace {

using testing::RealService;
using testing::ServiceAccount;
using testing::waitUntil;

// One client: an account, its chat store and its own user database.
struct Client {
    // The body runs after all members are built, so `store` exists when its signals are connected.
    // The handlers capture `this`, which is why a client must stay at its address; the fixture
    // holds clients through `unique_ptr`.
    Client(const RealService& service, io::HttpClient& http, const QString& name) : account(service, http) {
        store.moreToShow.connect([this] { ++moreToShow; });
        store.settled.connect([this] { ++settled; });
        account.signUp(name);
        db.openUser(dir.filePath("user.db"));
        for (const char* table : {"games", "diceSets", "lastModifieds"})
            db.createTableDB(storage::Db::User, *storage::schema::findUserTable(table));
    }

    // Waits for the callback of `openChat`, which is expected after a refused request as well as
    // after a good one. A failed assertion here leaves only this helper, not the test that called
    // it.
    void open() {
        bool ready = false;
        store.openChat([&] { ready = true; });
        ASSERT_TRUE(waitUntil([&] { return ready; }));
    }

    // Gives a copy, so a test can keep it while the store goes on merging. A game the store has no
    // room for gives an empty list, where `at` alone would throw.
    std::vector<ChatRecord> room(RoomKey game) const {
        const auto& rooms = store.rooms().rooms;
        return rooms.count(game) ? rooms.at(game) : std::vector<ChatRecord>{};
    }

    bool holds(RoomKey game, const QString& text) const {
        for (const auto& r : room(game))
            if (r.text.contains(text)) return true;
        return false;
    }

    // Declaration order matters: `store` is built from `*account.rest`, so the account must come
    // first and is destroyed after the store. In the same way `db` is gone before `dir` removes
    // the file under it. The `currentUser` hook reads the id when called, so it sees the one in
    // place after sign-up.
    ServiceAccount account;
    QTemporaryDir dir;
    storage::Database db;
    int moreToShow = 0;
    int settled = 0;
    ChatStore store{*account.rest, {.currentUser = [this] { return account.id; }}};
};

// Gives each test a new service, three new accounts and one game with all of them in it. Tests
// send through `send`, load with `open` and compare what the three stores hold.
class ChatInAGame : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(RealService::program()) << "vellane-service is not beside the test programs";
        ASSERT_TRUE(service.ready()) << "the service did not start";
        host = std::make_unique<Client>(service, http, "host");
        mira = std::make_unique<Client>(service, http, "mira");
        odo = std::make_unique<Client>(service, http, "odo");
        game = testing::hostRaid(host->account, {&mira->account, &odo->account});
        ASSERT_GT(game, 0) << "the service did not set up the game";
        // Only the two players get a local row for the game; the badge test later deletes odo's
        // row to take the game away from his device.
        for (Client* c : {mira.get(), odo.get()}) {
            c->db.insertDB(storage::Db::User, 1, "games", {"id", "gameName", "ownerId", "ownerName"},
                           {sqlite::Value(static_cast<long long>(game)), "Raid",
                            sqlite::Value(static_cast<long long>(host->account.id)), "host"});
        }
    }

    // Builds the body by hand, so tests can address people without loading the chatters. Entries
    // in `to` are an account id followed by a colon, joined by commas, and an empty `to` goes with
    // a message for all. `toAll` is the opposite of `secret`. The clock is raised per message, so
    // no two share a time.
    QJsonObject message(Client& from, const QString& to, bool secret, const QString& text) {
        return {{"fromId", static_cast<qint64>(from.account.id)},
                {"fromTokenId", 0},
                {"to", to},
                {"toAll", !secret},
                {"gameId", QString::number(game)},
                {"private", secret},
                {"verb", "said to"},
                {"text", text},
                {"ts", static_cast<qint64>(++clock)}};
    }

    // Requires that the service accept the post. A test that expects a refusal has to call
    // `store.post` itself, because a refusal fails here.
    void send(Client& from, const QJsonObject& body) {
        std::optional<bool> sent;
        from.store.post(body, [&](bool ok) { sent = ok; });
        ASSERT_TRUE(waitUntil([&] { return sent.has_value(); }));
        ASSERT_TRUE(*sent);
    }

    // The random source returns its upper bound, so a die shows its highest face and totals are
    // known beforehand: 2d6+3 gives 6 + 6 + 3 = 15. The roller keeps a pointer and a reference
    // into `c`, so the client must outlive it.
    dice::DiceRoller rollerFor(Client& c) {
        return dice::DiceRoller({.chat = &c.store,
                                 .random = [](std::int64_t high, std::int64_t) { return high; },
                                 .now = [this] { return ++clock; },
                                 .currentUser = [&c] { return c.account.id; }});
    }

    // Both counts must be zero, since a request can still be waiting its turn while none is in
    // flight.
    void settle(Client& c) {
        ASSERT_TRUE(
            waitUntil([&] { return c.account.rest->inFlight() == 0 && c.account.rest->waiting() == 0; }));
    }

    // Members are destroyed in reverse order, so the clients go first, then the HTTP client they
    // use, and the service last.
    RealService service;
    io::HttpClient http;
    std::unique_ptr<Client> host, mira, odo;
    std::int64_t game = 0;
    std::int64_t clock = 1'000'000;
};

TEST_F(ChatInAGame, PublicMessagesReachEveryoneAndSecretsOnlyThoseNamed) {
    send(*host, message(*host, "", false, "Welcome, all"));
    send(*host, message(*host, QString::number(mira->account.id) + ":", true, "The key is under the mat"));
    // The stores are opened after both messages are at the service, so one load has to bring them
    // to mira and odo.
    for (Client* c : {host.get(), mira.get(), odo.get()}) c->open();

    EXPECT_TRUE(mira->holds(game, "Welcome, all"));
    EXPECT_TRUE(odo->holds(game, "Welcome, all"));
    EXPECT_TRUE(mira->holds(game, "under the mat"));
    EXPECT_TRUE(host->holds(game, "under the mat")) << "the sender keeps his own secret";
    EXPECT_FALSE(odo->holds(game, "under the mat")) << "a secret never reaches a third player";
    // The count is checked besides the text: a secret that arrived with its words blanked would
    // still make two records.
    EXPECT_EQ(odo->room(game).size(), 1u);
    EXPECT_TRUE(mira->room(game).back().secret);
    EXPECT_GT(mira->store.rooms().lastChatToDB, 0);
}

TEST_F(ChatInAGame, AMessageToTheWholeGroupNamesTheGroupNotEveryone) {
    // Names both players, which is everyone in the game but the sender. The line odo sees must
    // then say "the Group", not "YOU" and not a list of names.
    const QString everyone =
        QString::number(mira->account.id) + ":," + QString::number(odo->account.id) + ":";
    send(*host, message(*host, everyone, false, "Torches out"));
    odo->open();
    ASSERT_EQ(odo->room(game).size(), 1u);
    EXPECT_EQ(bubbleInfoLine(odo->room(game).front(), {.account = odo->account.id, .userName = "odo"}, {}),
              "host said to the Group,");
}

TEST_F(ChatInAGame, TheComposersBodyAddressesWhomTheChattersOffer) {
    mira->open();
    const auto offered = mira->store.chatters().to.at(game);
    // Asks for the entry without a token name, because a match on the account alone could also
    // pick one that carries a token name.
    const auto hostEntry = std::find_if(offered.begin(), offered.end(), [&](const Chatter& c) {
        return c.accountId == host->account.id && !c.tokenName;
    });
    ASSERT_NE(hostEntry, offered.end());
    send(*mira, chatPostBody({.fromId = mira->account.id,
                              .fromTokenId = mira->store.chatters().from.at(game).front().tokenId,
                              .to = Chosen{{*hostEntry}},
                              .room = game,
                              .secret = true,
                              .verb = "whispered to",
                              .text = "Only you",
                              .ts = ++clock}));
    send(*mira, chatPostBody({.fromId = mira->account.id,
                              .to = WholeGroup{offered},
                              .room = game,
                              .verb = "said to",
                              .text = "Hello all",
                              .ts = ++clock}));
    // A recipient outside the game is refused, and the composer hears so.
    std::optional<bool> refused;
    // Posts directly, as `send` would fail on the refusal. The optional keeps "no answer yet"
    // apart from "accepted", so the wait ends on either outcome and the check after it decides.
    mira->store.post(chatPostBody({.fromId = mira->account.id,
                                   .to = Chosen{{Chatter{.accountId = 999999}}},
                                   .room = game,
                                   .verb = "said to",
                                   .text = "Nobody",
                                   .ts = ++clock}),
                     [&](bool sent) { refused = !sent; });
    ASSERT_TRUE(waitUntil([&] { return refused.has_value(); }));
    EXPECT_TRUE(*refused);

    host->open();
    odo->open();
    EXPECT_TRUE(host->holds(game, "Only you"));
    EXPECT_FALSE(odo->holds(game, "Only you"));
    EXPECT_TRUE(odo->holds(game, "Hello all"));
}

TEST_F(ChatInAGame, ANewMessageIsMergedOnceIntoTheOpenRoom) {
    send(*host, message(*host, "", false, "first"));
    mira->open();
    // The room is marked as shown before the second message arrives; the test then expects exactly
    // one `moreToShow` for it.
    mira->store.setShown(true, game);
    send(*host, message(*host, "", false, "second"));
    mira->store.askServerForChatUpdate();
    ASSERT_TRUE(waitUntil([&] { return mira->moreToShow == 1; }));
    mira->store.askServerForChatUpdate();  // the same word twice
    settle(*mira);
    const auto room = mira->room(game);
    ASSERT_EQ(room.size(), 2u);
    EXPECT_EQ(room.back().text, "second");
    // An answer that brings no new record must not signal again, so the count stays at 1 after the
    // second request.
    EXPECT_EQ(mira->moreToShow, 1);

    // Her own post comes back in its answer, held once.
    send(*mira, message(*mira, "", false, "third"));
    // Asks again after the post, so the record has two ways into the room: the answer to the post
    // and this update. The size must be 3, not 4.
    mira->store.askServerForChatUpdate();
    settle(*mira);
    EXPECT_EQ(mira->room(game).size(), 3u);
}

TEST_F(ChatInAGame, AnErrorAnswerKeepsTheStoreAndTheChatters) {
    send(*host, message(*host, "", false, "kept"));
    mira->open();
    mira->store.setShown(true, game);
    const auto before = mira->store.rooms().lastChatToDB;
    ASSERT_TRUE(mira->store.chatters().fetched);
    const auto chattersBefore = mira->store.chatters().to.at(game).size();

    // Hands the error body straight to the answer handler, with no request. An unchanged
    // `lastChatToDB` matters as much as the kept record, since it marks how far the store has
    // read.
    mira->store.updateChatRS(R"({"error":"no such game"})");
    EXPECT_EQ(mira->room(game).size(), 1u);
    EXPECT_EQ(mira->store.rooms().lastChatToDB, before);

    // A refused chat request (a token that is no longer valid) leaves all.
    mira->account.rest->setAuthToken("expired");
    // This also proves that a refused request still calls back; otherwise the wait in `open` would
    // run out.
    mira->open();
    EXPECT_EQ(mira->room(game).size(), 1u);
    EXPECT_EQ(mira->store.chatters().to.at(game).size(), chattersBefore);
    EXPECT_GT(mira->settled, 0) << "the blockers come down";
}

// Behind a service that takes its time: what goes out in which order, and
// what the user sees while a post waits.
TEST_F(ChatInAGame, OnASlowServiceTheChatComesBeforeTheChattersAndAPostShowsItIsAtWork) {
    // The proxy stands before the real service and notes the requests passing through it, which
    // gives the test both the delay and the order of requests.
    monkey::TroubledProxy proxy(service.port(), 1);
    proxy.setWeather(monkey::Weather::Slow);
    proxy.setSlowness(1500);
    // The two counters also hold the overlay's state: it counts as on while it has been switched
    // on more often than off.
    int overlayOn = 0, overlayOff = 0;
    net::RestClient slow({.apiBase = "http://127.0.0.1:" + QByteArray::number(proxy.port()) + "/api/",
                          .http = &http,
                          .hooks = {.loadingOn = [&](net::LoadingCause) { ++overlayOn; },
                                    .loadingOff = [&] { ++overlayOff; },
                                    .loadingIsOn = [&] { return overlayOn > overlayOff; },
                                    .loadingTiming = account::restLoadingTiming()}});
    // Takes over mira's token, so the slow client acts as the same account without a second
    // sign-up.
    slow.setAuthToken(mira->account.rest->authToken());
    ChatStore store(slow, {.currentUser = [this] { return mira->account.id; }});

    bool ready = false;
    store.openChat([&] { ready = true; });
    ASSERT_TRUE(waitUntil([&] { return ready; }, std::chrono::milliseconds{20000}));
    const auto& asked = proxy.requests();
    const auto at = [&](const QByteArray& path) {
        return std::find_if(asked.begin(), asked.end(),
                            [&](const QByteArray& l) { return l.contains(path); });
    };
    const QByteArray base = "/api/" + mira->account.path().toUtf8();
    // The blank after the path is needed: it ends the path in the request line, and without it
    // "/chat" would also match "/chatters".
    ASSERT_NE(at(base + "/chat "), asked.end());
    ASSERT_NE(at(base + "/chatters "), asked.end());
    // Both iterators point into the same list, so the smaller one is the request that was noted
    // earlier.
    EXPECT_LT(at(base + "/chat "), at(base + "/chatters ")) << "the chat is asked for first";
    EXPECT_TRUE(store.chatters().fetched);

    // Both counters are cleared together, as clearing one alone would make `loadingIsOn` report a
    // wrong state. From here on they count the post only.
    overlayOn = overlayOff = 0;
    std::optional<bool> sent;
    store.post(message(*mira, "", false, "slowly"), [&](bool ok) { sent = ok; });
    ASSERT_TRUE(waitUntil([&] { return sent.has_value(); }, std::chrono::milliseconds{20000}));
    EXPECT_TRUE(*sent);
    EXPECT_GT(overlayOn, 0) << "a slow post shows that it is at work";
    EXPECT_GT(overlayOff, 0) << "and the overlay goes with the answer";
}

TEST_F(ChatInAGame, RollsGoToTheGameAndAHiddenRollToTheHostAlone) {
    auto roller = rollerFor(*mira);
    const dice::Roller inGame{.gameId = game, .hostId = host->account.id};
    const auto& open =
        roller.clickRollIt({.amt = 2, .dieValue = 6, .bonus = 3, .dsName = "Dice Set 1"}, inGame);
    EXPECT_EQ(open.theRoll, 15);
    // Checked before anything is awaited: the total is known at once, while the post is held back
    // until the chatters have been fetched. Mira never opened her chat, so it is the roll that
    // sets off that fetch.
    EXPECT_FALSE(mira->store.chatters().fetched) << "the post waits for the chatters";
    EXPECT_EQ(roller.newestChatRoom(), game);
    settle(*mira);
    EXPECT_TRUE(mira->store.chatters().fetched);
    // The host the dice roller learned from the service, whatever this
    // device keeps of the game.
    mira->db.deleteFromDB(1, storage::Db::User, "games",
                          {"WHERE id = ?", {sqlite::Value(static_cast<long long>(game))}});
    roller.clickRollIt({.amt = 1, .dieValue = 20, .visible = false, .dsName = "Sneak"}, inGame);
    settle(*mira);

    for (Client* c : {host.get(), mira.get(), odo.get()}) c->open();
    // The text leaves out the name "Dice Set 1" but gives "Sneak", so looking for that one word is
    // enough to find the hidden roll in a room.
    EXPECT_TRUE(odo->holds(game, "15 with 2d6+3. (6, 6)\rThat is the maximum roll!"));
    EXPECT_TRUE(host->holds(game, "20 with Sneak on 1d20."));
    EXPECT_TRUE(mira->holds(game, "20 with Sneak on 1d20."));
    EXPECT_FALSE(odo->holds(game, "Sneak")) << "a hidden roll is for the host";
    ASSERT_FALSE(host->room(game).empty());
    EXPECT_TRUE(host->room(game).front().isRoll());

    // Off a game nothing is sent.
    const auto held = host->room(game).size();
    roller.clickRollIt({.amt = 1, .dieValue = 4, .dsName = "Dice Set 1"}, {.gameId = -1});
    settle(*mira);
    host->store.setShown(true, game);
    // The host's store must ask again before its size is compared; without an update it could not
    // show a record that had reached the service.
    host->store.askServerForChatUpdate();
    settle(*host);
    EXPECT_EQ(host->room(game).size(), held);
}

}  // namespace
}  // namespace vellane::chat

namespace vellane::chat {
namespace {

TEST_F(ChatInAGame, TheBadgeCountsNewRecordsAndTheMapPopsTheNewestUp) {
    std::optional<Badge> badge;
    std::optional<PopupLines> popup;
    std::optional<bool> usable;
    bool onMap = false;
    // The hooks read `onMap` by reference, so changing the variable later moves the player onto
    // the map without building a new check. The game id is 0 while he is off it, and `chatOn`
    // stays false, so the chat itself counts as closed throughout.
    ChatCheck check(*odo->account.rest, odo->db, odo->store,
                    {.currentUser = [this] { return odo->account.id; },
                     .currentUserName = [] { return QStringLiteral("odo"); },
                     .buttonReady = [] { return true; },
                     .onMap = [&] { return onMap; },
                     .currentGameId = [&] { return onMap ? game : std::int64_t{0}; },
                     .chatOn = [] { return false; }});
    check.usable.connect([&](bool on) { usable = on; });
    check.counted.connect([&](const Badge& b) { badge = b; });
    check.newestOnMap.connect([&](const PopupLines& p) { popup = p; });

    send(*host, message(*host, QString::number(odo->account.id) + ":", true, "Psst"));
    check.checkChat();
    // Read without waiting: whether the chat can be used is reported during the call, before the
    // service has answered.
    EXPECT_EQ(usable, true);
    ASSERT_TRUE(waitUntil([&] { return badge.has_value(); }));
    EXPECT_EQ(badge->frame, 2);
    EXPECT_EQ(badge->text, "1");

    onMap = true;
    check.checkChat(0);  // a press of the button clears the badge
    // Waits for the popup and not for the badge, which still holds the value of the first check
    // and would end the wait at once.
    ASSERT_TRUE(waitUntil([&] { return popup.has_value(); }));
    EXPECT_EQ(badge->frame, 1);
    EXPECT_EQ(popup->first, "host said to YOU(secretly),");
    EXPECT_EQ(popup->big, "Psst");

    // Without a game the chat cannot be used and nothing is asked.
    odo->db.deleteFromDB(1, storage::Db::User, "games");
    // Emptied so that a value found below can only come from the next check.
    badge.reset();
    check.checkChat();
    EXPECT_EQ(usable, false);
    // There is no event to wait for when nothing should happen, so a fixed time passes in which an
    // unwanted answer could arrive.
    testing::spin(std::chrono::milliseconds(100));
    EXPECT_FALSE(badge.has_value());
}

}  // namespace
}  // namespace vellane::chat
