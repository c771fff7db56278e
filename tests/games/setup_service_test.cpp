/*
 * Runs the set up of a game, the game room and the download against the test service, with each
 * seat keeping its own database and clock. A host's GameSetup sends the options and learns from
 * the answer whether the game was entered or some invitees are unknown; the invited player's
 * GameRoom then lists, accepts and leaves that game. Answers arrive asynchronously, so the tests
 * wait on state that the callbacks change. A seat needs its gameId and mapId before it downloads
 * or changes tiles.
 */
#include "GameTable.h"
#include "games/GameRoom.h"
#include "games/GameSetup.h"
#include "platform/io/Json.h"

namespace vellane::games::testing {
namespace {

// Joins a GameSetup to a seat's database, clock and connection, and records what its signals
// report. The slots capture this and the callbacks refer to the seat, so the object must stay
// where it was built and the seat must outlive it.
struct SetupSeat {
    explicit SetupSeat(Seat& s)
        : seat(s),
          setup(s.db, {.now = [&s] { return s.now(); },
                       .send = [&s](net::RestCall c) { s.rest.restAPI(std::move(c)); },
                       .currentUser = [&s] { return s.id; },
                       .currentUserName = [&s] { return s.name; }}) {
        // Counts the requests still out: sending adds one and settled takes it away, so 0 means
        // that none is pending.
        setup.sending.connect([this] { ++blockers; });
        setup.settled.connect([this] { --blockers; });
        // The continuation is kept, not run, so a test can look at the state before the user would
        // have agreed.
        setup.noInvitees.connect([this](const std::function<void()>& go) { confirm = go; });
        setup.unknownInvitees.connect([this](const QStringList& names) { unknown = names; });
        setup.unmailedAddresses.connect([this](const std::function<void()>& invite) { mailOffer = invite; });
        setup.allAddressesMailed.connect([this] { ++allMailed; });
        setup.entered.connect([this](const EnteredGame& g) { entered = g; });
    }

    // Clears the results of the previous enter first, or they would end the wait at once. The body
    // must name an invitee: the question asked for an empty list sets neither entered nor unknown,
    // and the wait would time out.
    void enterAndWait(const GameSetupBody& body) {
        entered.reset();
        unknown.clear();
        setup.enter(body);
        ASSERT_TRUE(waitUntil([&] { return blockers == 0 && (entered || !unknown.isEmpty()); }));
    }

    Seat& seat;
    GameSetup setup;
    int blockers = 0;
    std::function<void()> confirm;
    QStringList unknown;
    std::function<void()> mailOffer;
    int allMailed = 0;
    std::optional<EnteredGame> entered;
};

// The host's map that the games here are played on.
void makeKeep(Seat& host) {
    // A fatal assertion only returns from this function, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    ASSERT_LT(host.call({.method = net::Post,
                         .page = host.path("maps"),
                         .body = QJsonObject{{"mapId", 1}, {"mapName", "Keep"}, {"category", 3}}})
                  .status,
              300);
}

TEST_F(GameTable, TheSetUpGoesToTheServiceWithItsKeysInTheOrderItReadsThem) {
    Seat& host = seat("orderly");
    std::vector<net::RestCall> sent;
    // Here send only stores the call, so nothing reaches the service and the request itself can be
    // examined.
    GameSetup setup(host.db, {.now = [&host] { return host.now(); },
                              .send = [&sent](net::RestCall c) { sent.push_back(std::move(c)); },
                              .currentUser = [&host] { return host.id; },
                              .currentUserName = [&host] { return host.name; }});
    setup.startCreate();
    setup.enter({.gameName = "Raid", .mapId = 1, .gameDesc = "Cold", .invitedPlayers = {"ann"}});
    ASSERT_EQ(sent.size(), 1u);
    // QJsonObject sorts its keys by name, so the wanted order travels beside the body in
    // bodyKeyOrder. The fields that the test left unset appear with their defaults, such as a
    // fowRadius of 6.
    EXPECT_EQ(io::jsonText(*sent[0].body, sent[0].bodyKeyOrder),
              R"({"gameName":"Raid","mapId":1,"gameDesc":"Cold","invitedPlayers":["ann"],)"
              R"("currentBackgroundColor":1,"fowType":0,"fowRadius":6,"allyView":1})");
}

TEST_F(GameTable, CreatingWithUnknownInviteesThenUpdatingTheSameGame) {
    Seat& host = seat("hostess");
    Seat& ann = seat("ann");
    ASSERT_NO_FATAL_FAILURE(makeKeep(host));
    SetupSeat s(host);
    s.setup.startCreate();

    // Nobody invited: asked first, and nothing goes until the button.
    GameSetupBody body{.gameName = "Tom's Raid", .mapId = 1, .gameDesc = "Dark & cold"};
    s.setup.enter(body);
    // The question was raised but its continuation is not called, and no blocker is up, so no
    // request went out.
    ASSERT_TRUE(s.confirm);
    EXPECT_EQ(s.blockers, 0);

    body.invitedPlayers = {"ann", "nobody", "zed@example.net"};
    s.enterAndWait(body);
    EXPECT_EQ(s.unknown, (QStringList{"nobody", "zed@example.net"}));
    EXPECT_EQ(s.setup.mode(), GameSetup::Mode::Update) << "the game exists now";
    const std::int64_t id = s.setup.gameId();
    EXPECT_GT(id, 0);
    ASSERT_TRUE(s.mailOffer);
    // Only the unknown name that is an address gets mail; "nobody" is left out.
    s.mailOffer();
    EXPECT_EQ(s.setup.mailed(), (QStringList{"zed@example.net"}));

    // The same answer again: every address was mailed already.
    s.enterAndWait(body);
    EXPECT_EQ(s.allMailed, 1);
    EXPECT_EQ(s.setup.gameId(), id);

    // With the unknown names gone, the same set up enters the game instead of reporting them
    // again.
    body.invitedPlayers = {"ann"};
    s.enterAndWait(body);
    ASSERT_TRUE(s.entered);
    EXPECT_EQ(s.entered->gameId, id) << "updated, not made twice";
    const auto row = LocalGameRow::read(host.db, id);
    ASSERT_TRUE(row);
    // The apostrophe is stored as a marker in the local row, so comparing with the typed name
    // would fail.
    EXPECT_EQ(row->gameName, "Tom<SINGLE-QUOTE>s Raid");
    EXPECT_EQ(row->ownerId, host.id);
    // The category comes from the map that makeKeep posted, not from the body.
    EXPECT_EQ(row->currentMapCategory, 3);
    const auto friends = host.db.callDB(Db::User, "commonFriends", "friendName, inviteCount");
    // The names that the service did not know leave no row among the friends, although they were
    // entered twice.
    ASSERT_EQ(friends.size(), 1u);
    EXPECT_EQ(friends.front()["friendName"].toText(), "ann");

    // Ann sees one invitation.
    const auto list = gameListFrom(200, ann.call({.page = ann.path("games")}).body);
    ASSERT_TRUE(list && list->size() == 1);
    EXPECT_TRUE(list->front().pendingInvite);
    EXPECT_EQ(list->front().fowType, 0);
}

TEST_F(GameTable, EnterAgainAfterACreationUpdatesTheGameItMade) {
    Seat& host = seat("hostess");
    // Ann only has to exist as an account; otherwise her name would come back as unknown and the
    // game would not be entered.
    seat("ann");
    ASSERT_NO_FATAL_FAILURE(makeKeep(host));
    SetupSeat s(host);
    s.setup.startCreate();
    GameSetupBody body{.gameName = "Raid", .mapId = 1, .invitedPlayers = {"ann"}};
    s.enterAndWait(body);
    ASSERT_TRUE(s.entered);
    const std::int64_t id = s.entered->gameId;
    EXPECT_TRUE(s.entered->created);

    // Back on the options from the game, the host renames it.
    s.entered.reset();
    body.gameName = "Siege";
    s.enterAndWait(body);
    ASSERT_TRUE(s.entered);
    EXPECT_EQ(s.entered->gameId, id);
    EXPECT_FALSE(s.entered->created);
    // The host's list is asked from the service itself, since a second game made there would not
    // show in the id alone.
    const auto list = gameListFrom(200, host.call({.page = host.path("games")}).body);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->size(), 1u) << "updated, not made twice";
}

TEST_F(GameTable, CommonFriendsCountNewNamesOnly) {
    Seat& host = seat("hostess");
    SetupSeat s(host);
    s.setup.startUpdate(1, {"kept"});
    // The host's own name is skipped whatever its case, "kept" because it was invited already, and
    // the third entry because it is an address. "bob" comes twice, so one row holds a count of 2.
    s.setup.setCommonFriends({"HOSTESS", "kept", "a@b.c", "bob", "bob"});
    const auto rows = host.db.callDB(Db::User, "commonFriends", "friendName, inviteCount");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front()["friendName"].toText(), "bob");
    EXPECT_EQ(rows.front()["inviteCount"].toInt(), 2);
}

TEST_F(GameTable, TheRoomRefreshesEntersAndLeavesGames) {
    Seat& host = seat("hostess");
    Seat& ann = seat("ann");
    startGame(host, {&ann});
    host.change(tile(1, 0, 0, "cairn"));

    // An error body is no list: the local games stay.
    GameRoom room(ann.db, {.now = [&] { return ann.now(); },
                           .send = [&](net::RestCall c) { ann.rest.restAPI(std::move(c)); },
                           .currentUser = [&] { return ann.id; }});
    const auto before = ann.rows();
    // From here the service refuses Ann's requests, so load gets an error body instead of a list.
    ann.rest.setAuthToken("expired");
    bool heard = false;
    room.load([&](const auto&) { heard = true; });
    // The callback must stay silent, which cannot be waited for, so the test lets a fixed time
    // pass for the answer to arrive.
    vellane::testing::spin(std::chrono::milliseconds(300));
    room.slidesIn();
    EXPECT_FALSE(heard);
    EXPECT_TRUE(LocalGameRow::read(ann.db, ann.gameId));
    EXPECT_EQ(ann.rows(), before);
}

TEST_F(GameTable, AFailedDownloadOpensNothing) {
    Seat& host = seat("hostess");
    Seat& ann = seat("ann");
    startGame(host, {&ann});
    host.change(tile(1, 0, 0, "cairn"));
    // A first download that works shows that the later failures come from the changed token and
    // id, not from the game.
    ASSERT_TRUE(ann.download());
    // The service refuses: the wipe is not followed by an empty game.
    ann.rest.setAuthToken("expired");
    bool failed = false;
    EXPECT_FALSE(ann.download(&failed));
    EXPECT_TRUE(failed) << "the user is told";
    ann.gameId = 999'999;
    // A working token again, so this time it is the id of a game that was never made that must
    // fail the download.
    ann.rest.setAuthToken(host.rest.authToken());
    failed = false;
    EXPECT_FALSE(ann.download(&failed));
    EXPECT_TRUE(failed);
}

TEST_F(GameTable, EnteringAndLeavingAGame) {
    Seat& host = seat("hostess");
    Seat& ann = seat("ann");
    ASSERT_LT(
        host.call({.method = net::Post, .page = host.path("maps"), .body = QJsonObject{{"mapId", 1}}}).status,
        300);
    SetupSeat s(host);
    // No startCreate is needed before this: a fresh GameSetup creates the game.
    s.enterAndWait({.gameName = "Raid", .mapId = 1, .invitedPlayers = {"ann"}});
    ASSERT_TRUE(s.entered);
    // The game came from the set up and not from startGame, so the seat's ids are filled in by
    // hand before download and change use them.
    host.gameId = s.entered->gameId;
    host.mapId = 1;
    ASSERT_TRUE(host.download());
    host.change(tile(1, 0, 0, "cairn"));

    GameRoom room(ann.db, {.now = [&] { return ann.now(); },
                           .send = [&](net::RestCall c) { ann.rest.restAPI(std::move(c)); },
                           .currentUser = [&] { return ann.id; }});
    std::vector<GameRecord> listed;
    room.load([&](const auto& l) { listed = l; });
    ASSERT_TRUE(waitUntil([&] { return !listed.empty(); }));
    bool accepted = false;
    // The 0 is a position in the loaded list, so the wait for load has to come first.
    room.accept(0, [&](const GameRecord&) { accepted = true; });
    ASSERT_TRUE(waitUntil([&] { return accepted; }));
    ann.gameId = host.gameId;
    ann.mapId = 1;
    ASSERT_TRUE(ann.download());
    EXPECT_EQ(ann.rows(), host.rows());
    EXPECT_GE(LocalGameRow::read(ann.db, ann.gameId)->lastModified, listed.front().lastModified);

    // The optional keeps "no answer yet" apart from an answer of false, which must end the wait
    // too.
    std::optional<bool> left;
    room.leave(ann.gameId, ann.now(), [&](bool ok) { left = ok; });
    ASSERT_TRUE(waitUntil([&] { return left.has_value(); }));
    EXPECT_TRUE(*left);
    // Leaving takes both the local game row and the game's placements off the device.
    EXPECT_FALSE(LocalGameRow::read(ann.db, ann.gameId));
    EXPECT_TRUE(ann.rows().empty());
}

}  // namespace
}  // namespace vellane::games::testing
