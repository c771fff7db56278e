// A host and a player around the real service: the player enters the game
// through its title page, tokens go both ways and show on the other's map,
// and the fog hides what the player's PC cannot see.

#include "play/GameDevice.h"

#include <QTimer>

namespace vellane::games::testing {
namespace {

class PlayTable : public GameTable {
protected:
    // The host's game with Ann invited; her record of it, as the game room lists it.
    storage::GameRecord invite(Seat& host, Seat& ann, int fowType) {
        host.role = Role::Cartographer;
        host.mapId = 1;
        host.call({.method = net::Post,
                   .page = host.path("maps"),
                   .body = QJsonObject{{"mapId", 1}, {"mapName", "Keep"}, {"category", 1}}});
        const auto made = host.call({.method = net::Post,
                                     .page = host.path("games"),
                                     .body = QJsonObject{{"gameName", "Raid"},
                                                         {"mapId", 1},
                                                         {"gameDesc", "Down the well"},
                                                         {"invitedPlayers", QJsonArray{ann.name}},
                                                         {"currentBackgroundColor", 1},
                                                         {"fowType", fowType},
                                                         {"fowRadius", 2},
                                                         {"allyView", 1}}});
        EXPECT_EQ(made.status, 201) << made.body.toStdString();
        host.gameId = ann.gameId = host.first(made).toObject().value("gameId").toInteger();
        ann.mapId = 1;
        // The host's device keeps the game it made.
        const auto hosted = gameListFrom(200, host.call({.page = host.path("games")}).body);
        EXPECT_TRUE(hosted && hosted->size() == 1);
        if (hosted)
            writeLocalGame(host.db, host.now(), LocalGameRow::fromRecord(hosted->front(), host.now()));
        const auto list = gameListFrom(200, ann.call({.page = ann.path("games")}).body);
        EXPECT_TRUE(list && list->size() == 1);
        return list ? list->front() : storage::GameRecord{};
    }
    // Ann goes through the title page into the game.
    // Ann invited to a game under block fog whose host's foe stands at
    // (400, 0), beyond the sight of the map's centre.
    struct FoeOutOfSight {
        storage::GameRecord record;
        std::int64_t foe = 0;
    };
    FoeOutOfSight foeOutOfSight(Seat& host, Seat& ann) {
        FoeOutOfSight game{.record = invite(host, ann, 1), .foe = host.design("foe")};
        host.change(token(1, 400, 0, game.foe, "foe"));
        return game;
    }
    void enter(Device& d, const storage::GameRecord& record) {
        d.game->enterGame(record, true);
        ASSERT_EQ(d.pages.back(), "game title page");
        d.game->joinGameActual();
        ASSERT_TRUE(waitUntil([&] { return d.pages.back() == "game actual" || !d.messages.isEmpty(); }));
        ASSERT_EQ(d.pages.back(), "game actual") << d.messages.join("; ").toStdString();
    }
};

TEST_F(PlayTable, APlayerEntersAndTokensGoBothWays) {
    Seat& host = seat("hostess");
    Seat& ann = seat("ann", -60'000);
    const auto record = invite(host, ann, 0);
    const std::int64_t foe = host.design("foe");
    host.change(token(1, 300, 0, foe, "foe"));

    Device annDevice(ann);
    enter(annDevice, record);
    EXPECT_EQ(annDevice.invitationsTapped, 1) << "the slide's tap shows one invitation fewer";
    EXPECT_EQ(annDevice.inviteChecks, 1) << "entering lowers the count of invitations once";
    const core::PlayState& p = annDevice.play;
    EXPECT_TRUE(p.open.inGame());
    EXPECT_TRUE(p.open.isPlayer());
    EXPECT_EQ(p.open.gameId(), host.gameId);
    EXPECT_EQ(p.open.mapId(), 1);
    EXPECT_FALSE(annDevice.game->enteringGame()) << "the game page is shown";
    EXPECT_TRUE(p.open.builtGame().rebuildAsked()) << "entering builds the page afresh";
    ASSERT_TRUE(annDevice.tokenOnMap(host.id, 1)) << "the host's foe is drawn";
    EXPECT_TRUE(LocalGameRow::read(ann.db, host.gameId).has_value());

    // Ann puts her PC down; the host's device has it after the word.
    const std::int64_t pc = ann.design("pc");
    tokens::TokenLook look;
    auto bar = annDevice.builder->makeToken(
        {.look = look, .tokenName = "Ann", .status = tokens::TokenStatus::BB, .dbID = pc, .which = "pc"});
    annDevice.placing->clickBBTokenMap(bar);
    annDevice.stage.pointerMove(annDevice.view->content()->localToGlobal({0, 0}));
    annDevice.placing->addATokenToTheMap();
    const auto annsRows =
        ann.db.callDB(Db::User, "gameData", "id", {"WHERE tokenOwner = ? AND blob = 999", {ann.id}});
    ASSERT_EQ(annsRows.size(), 1u);
    const std::int64_t annsId = annsRows.front()["id"].toInt();
    EXPECT_EQ(annsId, 2) << "a game's ids run over every row of the game";
    ASSERT_TRUE(annDevice.tokenOnMap(ann.id, annsId));
    ASSERT_TRUE(waitUntil([&] {
        host.word();
        return host.rows() == ann.rows();
    })) << ::testing::PrintToString(host.rows())
        << " vs " << ::testing::PrintToString(ann.rows());

    // The host moves Ann's PC: it moves on her map, and stays hers.
    auto moved = token(annsId, 200, 200, pc, "pc");
    moved.tokenOwner = ann.id;
    host.change(moved);
    annDevice.word();
    auto annsPC = annDevice.tokenOnMap(ann.id, annsId);
    ASSERT_TRUE(annsPC);
    EXPECT_EQ(annsPC->x(), 200);
    EXPECT_EQ(annsPC->y(), 200);
    EXPECT_EQ(ann.rows(), host.rows());
    int pcs = 0;
    for (const auto& c : annDevice.view->layer("tokens")->children())
        if (const auto* info = tokens::findTokenInfo(*c); info && info->tokenOwner == ann.id) ++pcs;
    EXPECT_EQ(pcs, 1) << "no ghost left where it stood";

    // The host removes the foe.
    host.change(token(1, 300, 0, foe, "foe"), true);
    annDevice.word();
    EXPECT_FALSE(annDevice.tokenOnMap(host.id, 1));
}

TEST_F(PlayTable, FogHidesWhatThePlayersPCCannotSee) {
    Seat& host = seat("hostess");
    Seat& ann = seat("ann");
    const FoeOutOfSight game = foeOutOfSight(host, ann);
    const auto& record = game.record;
    const std::int64_t foe = game.foe;

    Device annDevice(ann);
    enter(annDevice, record);
    ASSERT_TRUE(annDevice.game->fog().on());
    ASSERT_TRUE(annDevice.game->fog().blockFog());
    auto far = annDevice.tokenOnMap(host.id, 1);
    ASSERT_TRUE(far);
    EXPECT_FALSE(far->visible()) << "the foe is out of sight";
    ASSERT_TRUE(annDevice.view->parchmentAt({0, 0}));
    EXPECT_DOUBLE_EQ(annDevice.view->parchmentAt({0, 0})->alpha(), 1) << "the map centre is always seen";
    ASSERT_TRUE(annDevice.view->parchmentAt({400, 0}));
    EXPECT_DOUBLE_EQ(annDevice.view->parchmentAt({400, 0})->alpha(), 0.25);

    // The foe walks into the centre's sight: it shows.
    host.change(token(1, 100, 0, foe, "foe"));
    annDevice.word();
    auto near = annDevice.tokenOnMap(host.id, 1);
    ASSERT_TRUE(near);
    EXPECT_TRUE(near->visible());
    EXPECT_NEAR(near->alpha(), 1, 0.01);

    // Ann's PC far off lights its own squares, on the host's side too.
    const std::int64_t pc = ann.design("pc");
    auto row = token(1, 400, 400, pc, "pc");
    ann.change(row);
    Device hostDevice(host);
    hostDevice.play.open.setUse(net::MapUse::Game);
    hostDevice.play.open.openGame(host.gameId, 1);
    hostDevice.play.fog.take({.mode = 1, .radius = 2, .allyView = 1});
    hostDevice.play.open.setRole(core::Role::Cartographer);
    ASSERT_TRUE(hostDevice.game->syncGameData());
    ASSERT_TRUE(waitUntil([&] { return hostDevice.pages.contains("game actual"); }));
    ASSERT_TRUE(hostDevice.view->parchmentAt({400, 400}) && hostDevice.view->parchmentAt({-400, 400}));
    EXPECT_DOUBLE_EQ(hostDevice.view->parchmentAt({400, 400})->alpha(), 1) << "the PC's square";
    EXPECT_DOUBLE_EQ(hostDevice.view->parchmentAt({-400, 400})->alpha(), 0.4375) << "the host sees it dimmed";
}

TEST_F(PlayTable, AFoeThatLeftUnseenIsNotShownWhereItStoodOnceThatSquareIsSeen) {
    Seat& host = seat("hostess");
    Seat& ann = seat("ann");
    const FoeOutOfSight game = foeOutOfSight(host, ann);
    const auto& record = game.record;
    const std::int64_t foe = game.foe;
    Device annDevice(ann);
    enter(annDevice, record);
    const std::int64_t pc = ann.design("pc");
    tokens::TokenLook look;
    auto bar = annDevice.builder->makeToken(
        {.look = look, .tokenName = "Ann", .status = tokens::TokenStatus::BB, .dbID = pc, .which = "pc"});

    // The foe walks off, out of sight, and while its old clip fades out Ann's
    // PC comes to look at the square it left.
    host.change(token(1, 400, -400, foe, "foe"));
    annDevice.game->gameUpdateTimerTick();
    ASSERT_TRUE(waitUntil([&] { return !annDevice.game->live().fetching(); }));
    annDevice.placing->clickBBTokenMap(bar);
    annDevice.stage.pointerMove(annDevice.view->content()->localToGlobal({200, 0}));
    annDevice.placing->addATokenToTheMap();
    ASSERT_TRUE(annDevice.tokenOnMap(ann.id, 2)) << "her PC stands where she sees";
    Device::settle();

    int foes = 0;
    for (const auto& c : annDevice.view->layer("tokens")->children())
        if (const auto* info = tokens::findTokenInfo(*c); info && info->tokenOwner == host.id) {
            ++foes;
            EXPECT_EQ(c->y(), -400) << "the foe shows where it no longer stands";
        }
    EXPECT_EQ(foes, 1);
}

// What a grid sees, ordered, to compare with a fresh build's.
std::vector<std::pair<int, int>> seen(const Visibility& fog) {
    std::vector<std::pair<int, int>> out;
    for (const auto& [square, count] : fog.visible) out.emplace_back(square.x, square.y);
    std::sort(out.begin(), out.end());
    return out;
}

// Ann's X1 PC stands at (200, 0) under block fog. Re-saved as an X2 it
// stands and sees as a fresh build of the game would show it; deleted, its
// sight goes with it.
TEST_F(PlayTable, AResavedDesignStandsAndSeesAsAFreshBuildAndADeletedOneTakesItsSightAlong) {
    Seat& host = seat("hostess");
    Seat& ann = seat("ann");
    const auto record = invite(host, ann, 1);
    Device annDevice(ann);
    enter(annDevice, record);
    const int radius = annDevice.play.fog.radius();
    Visibility* grid = annDevice.game->fog().grid();
    ASSERT_TRUE(grid);
    const std::int64_t pc = ann.design("pc");
    auto bar = annDevice.builder->makeToken(
        {.look = {}, .tokenName = "ann pc", .status = tokens::TokenStatus::BB, .dbID = pc, .which = "pc"});
    annDevice.placing->clickBBTokenMap(bar);
    annDevice.stage.pointerMove(annDevice.view->content()->localToGlobal({200, 0}));
    annDevice.placing->addATokenToTheMap();
    Device::settle();
    const auto placed =
        ann.db.callDB(Db::User, "gameData", "id", {"WHERE tokenOwner = ? AND blob = 999", {ann.id}});
    ASSERT_EQ(placed.size(), 1u);
    const std::int64_t id = placed.front()["id"].toInt();
    auto before = annDevice.tokenOnMap(ann.id, id);
    ASSERT_TRUE(before);
    EXPECT_EQ(QPointF(before->x(), before->y()), QPointF(200, 0));
    ASSERT_EQ(seen(*grid), seen(rebuildVisibility({{{200, 0}, 1}}, radius).fog));

    tokens::TokenLook x2;
    x2.tSize = "X2";
    annDevice.placing->redrawDesign(pc, x2, "ann pc", "");
    auto after = annDevice.tokenOnMap(ann.id, id);
    ASSERT_TRUE(after);
    EXPECT_EQ(QPointF(after->x(), after->y()), QPointF(250, 50)) << "where a fresh build draws it";
    EXPECT_EQ(seen(*grid), seen(rebuildVisibility({{{200, 0}, 2}}, radius).fog)) << "and what it sees";
    EXPECT_TRUE(after->visible());

    annDevice.placing->removeDesign(pc);
    EXPECT_FALSE(annDevice.tokenOnMap(ann.id, id)) << "a token that lit the fog goes at once";
    EXPECT_EQ(seen(*grid), seen(rebuildVisibility({}, radius).fog)) << "no lit patch around nothing";
}

// The host's three foes come with the game: their designs are written one
// a timer tick, the bar moving before each, with the screen's turn between.
TEST_F(PlayTable, TheDownloadsDesignsComeOneATickAndTheBarFollowsThem) {
    Seat& host = seat("hostess");
    Seat& ann = seat("ann");
    const auto record = invite(host, ann, 0);
    for (int i = 1; i <= 3; ++i) host.change(token(i, 100 * i, 0, host.design("foe"), "foe"));
    Device annDevice(ann);
    int turns = 0;
    QTimer everyTurn;
    QObject::connect(&everyTurn, &QTimer::timeout, [&] { ++turns; });
    everyTurn.start(0);
    std::vector<std::pair<double, int>> seen;  // a fraction, and the turn it came in
    annDevice.onProgress = [&](double f) { seen.emplace_back(f, turns); };
    enter(annDevice, record);
    for (int i = 1; i <= 3; ++i) EXPECT_TRUE(annDevice.tokenOnMap(host.id, i)) << "foe " << i;

    // The designs' part: from the last 0 (before the first design) to the full bar.
    auto last0 = std::find_if(seen.rbegin(), seen.rend(), [](const auto& p) { return p.first == 0; });
    ASSERT_NE(last0, seen.rend());
    const std::vector<std::pair<double, int>> designs(last0.base() - 1, seen.end());
    ASSERT_EQ(designs.size(), 4u) << "a fraction before each of the three designs, then the full bar";
    EXPECT_EQ(designs.back().first, 1);
    for (std::size_t i = 1; i < designs.size(); ++i)
        EXPECT_GT(designs[i].first, designs[i - 1].first) << "the bar moves on";
    for (std::size_t i = 1; i + 1 < designs.size(); ++i)
        EXPECT_GT(designs[i].second, designs[i - 1].second) << "with a turn of the screen between";
}

TEST_F(PlayTable, ADownloadThatFailsOpensNothingAndSaysSo) {
    Seat& host = seat("hostess");
    Seat& ann = seat("ann");
    const auto record = invite(host, ann, 0);
    Device annDevice(ann);
    enter(annDevice, record);
    annDevice.pages.clear();
    annDevice.play.open.selectGame(424242);  // not a game of hers
    ASSERT_TRUE(annDevice.game->syncGameData());
    ASSERT_TRUE(waitUntil([&] { return !annDevice.messages.isEmpty() || !annDevice.pages.isEmpty(); }));
    EXPECT_FALSE(annDevice.pages.contains("game actual"));
    ASSERT_FALSE(annDevice.messages.isEmpty());
    EXPECT_EQ(annDevice.messages.back(), GameDownload::failedText());
}

}  // namespace
}  // namespace vellane::games::testing
