#include "GameTable.h"

namespace vellane::games::testing {
namespace {

using namespace std::chrono_literals;

TEST_F(GameTable, AHostsTilesAndAPlayersTokenReachTheOthers) {
    Seat& host = seat("hostess");
    Seat& ann = seat("ann", 60'000);
    startGame(host, {&ann});

    host.change(tile(1, 100, 200, "cairn"));
    host.change(tile(2, 300, 0, "barrel"));
    ann.word();
    EXPECT_EQ(ann.rows(), host.rows());

    const std::int64_t pc = ann.design("pc");
    ann.change(token(1, 0, 0, pc));
    host.word();
    EXPECT_EQ(host.rows(), ann.rows());
    const auto designs = host.db.callDB(Db::User, "Tokens", "typeId", {"WHERE id = ?", {pc}});
    ASSERT_EQ(designs.size(), 1u) << "the design comes with the placement";
    EXPECT_EQ(designs.front()["typeId"].toText(), "opc");

    // Removed on the host, gone for the player.
    host.change(tile(1, 100, 200, "cairn"), true);
    ann.word();
    EXPECT_EQ(ann.rows(), host.rows());
}

TEST_F(GameTable, TheSameIdsOfDifferentOwnersNeverOverwriteEachOther) {
    Seat& host = seat("hostess");
    Seat& ann = seat("ann");
    Seat& bob = seat("bob", -60'000);
    startGame(host, {&ann, &bob});

    // Tile 1 of the host, and token 1 of each player.
    host.change(tile(1, 0, 0, "cairn"));
    ann.change(token(1, 100, 0, ann.design("pc")));
    bob.change(token(1, 200, 0, bob.design("npc")));
    for (Seat* s : {&host, &ann, &bob}) s->word();
    const auto expected = host.rows();
    EXPECT_EQ(expected.size(), 3u);
    EXPECT_EQ(ann.rows(), expected);
    EXPECT_EQ(bob.rows(), expected);

    // Ann moves her token 1: neither the tile 1 nor Bob's token 1 moves.
    auto moved = token(1, 500, 500, ann.rows().empty() ? 0 : 0);
    moved.tokenId =
        host.db.callDB(Db::User, "gameData", "tokenId", {"WHERE id = 1 AND tokenOwner = ?", {ann.id}})
            .front()["tokenId"]
            .toInt();
    ann.change(moved);
    host.word();
    bob.word();
    EXPECT_EQ(host.rows(), ann.rows());
    EXPECT_EQ(bob.rows(), ann.rows());
}

TEST_F(GameTable, QuickMovesLeaveNoGhostAndEveryDrawIsUndone) {
    Seat& host = seat("hostess");
    Seat& ann = seat("ann");
    startGame(host, {&ann});

    // What the player's view has drawn, by placement.
    std::map<std::pair<std::int64_t, std::int64_t>, MapPoint> drawn;
    std::vector<std::string> calls;
    ann.live().tokenAdded.connect([&](const TokenPlacement& p) {
        EXPECT_TRUE(drawn.emplace(std::pair(p.row.id, *p.row.tokenOwner), p.position()).second)
            << "drawn twice";
        calls.push_back("add");
    });
    ann.live().tokenMoved.connect([&](const TokenPlacement& from, const TokenPlacement& to) {
        auto it = drawn.find({from.row.id, *from.row.tokenOwner});
        ASSERT_NE(it, drawn.end());
        EXPECT_EQ(it->second, from.position()) << "undrawn where it stands";
        it->second = to.position();
        calls.push_back("move");
    });
    ann.live().tokenRemoved.connect([&](const TokenPlacement& p) {
        EXPECT_EQ(drawn.erase({p.row.id, *p.row.tokenOwner}), 1u);
        calls.push_back("remove");
    });

    const std::int64_t foe = host.design("foe");
    host.change(token(7, 0, 0, foe, "foe"));
    ann.word();
    // Five quick moves and words that arrive while the fetch is out: one
    // further fetch brings the last place.
    for (int i = 1; i <= 5; ++i) {
        host.change(token(7, i * 100, 0, foe, "foe"));
        ann.live().gameUpdateTimerTick();
    }
    ASSERT_TRUE(waitUntil([&] { return !ann.live().fetching(); }));
    EXPECT_EQ(ann.rows(), host.rows());
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn.begin()->second, (MapPoint{500, 0}));

    host.change(token(7, 500, 0, foe, "foe"), true);
    ann.word();
    EXPECT_TRUE(drawn.empty());
    EXPECT_EQ(ann.rows(), host.rows());
    EXPECT_EQ(calls.front(), "add");
    EXPECT_EQ(calls.back(), "remove");
}

// The service, not the devices' clocks, orders the changes: a host whose
// clock is an hour behind moves and removes the token of a player whose
// clock is an hour ahead, and both devices, and a fresh download, agree.
TEST_F(GameTable, DevicesHoursApartKeepTheServicesOrder) {
    constexpr std::int64_t kHour = 3'600'000;
    Seat& host = seat("hostess", -kHour);
    Seat& ann = seat("ann", kHour);
    startGame(host, {&ann});
    const std::int64_t pc = ann.design("pc");
    ann.change(token(1, 0, 0, pc));
    host.word();
    GameDataRow moved = token(1, 300, 0, pc, "opc");
    moved.tokenOwner = ann.id;
    host.change(moved);
    ann.word();
    EXPECT_EQ(ann.rows(), host.rows()) << "the host's move reached the player";
    ann.change(token(1, 500, 0, pc));
    host.word();
    EXPECT_EQ(host.rows(), ann.rows()) << "the player's later move reached the host";
    host.change(moved, true);
    ann.word();
    EXPECT_EQ(ann.rows(), host.rows()) << "the host's removal reached the player";
    ASSERT_TRUE(ann.download());
    EXPECT_EQ(ann.rows(), host.rows()) << "the service holds what the devices show";
}

TEST_F(GameTable, LocalChangesNeverMoveTheFetchMark) {
    Seat& host = seat("hostess");
    Seat& ann = seat("ann", -60'000);
    startGame(host, {&ann});
    host.change(tile(3, 0, 0, "cairn"));
    ann.word();

    // The player's own move sets the game's lastModified to its clock.
    ann.change(token(1, 0, 0, ann.design("pc")));
    ann.db.updateDB(Db::User, ann.now(), "games", {{"lastModified", ann.now() + 3'600'000}},
                    {"WHERE id = ?", {ann.gameId}});
    host.change(tile(4, 100, 100, "cairn"));
    ann.word();
    host.word();
    EXPECT_EQ(ann.rows(), host.rows()) << "the host's tile still arrives";
}

TEST_F(GameTable, FogFollowsRevealingTokensAndEqualsARebuild) {
    Seat& host = seat("hostess");
    Seat& ann = seat("ann");
    Seat& bob = seat("bob");
    startGame(host, {&ann, &bob}, 1);
    for (Seat* s : {&host, &ann, &bob}) {
        s->fogOn = true;
        s->fog = rebuildVisibility({}, s->fogSettings.radius).fog;
    }
    bob.fogSettings.allyView = 0;  // Bob sees only through his own
    std::vector<FogDelta> annDeltas;
    ann.live().fogChanged.connect([&](const FogDelta& d) { annDeltas.push_back(d); });

    const std::int64_t pc = host.design("pc");
    ann.change(token(1, 2000, 0, ann.design("pc")));
    ann.fog = rebuildVisibility({{{2000, 0}, 1}}, 2).fog;
    host.change(token(3, 0, 2000, pc, "pc"));
    host.change(token(3, 0, 3000, pc, "pc"));
    host.fog = rebuildVisibility({{{0, 3000}, 1}}, 2).fog;  // as the host's own placing leaves it
    for (Seat* s : {&host, &ann, &bob}) s->word();

    // Fog computed afresh from what each device now holds.
    auto afresh = [](Seat& s) {
        std::vector<VisionSource> sources;
        for (const auto& r :
             s.db.callDB(Db::User, "gameData", "*", {"WHERE gameId = ? AND blob = 999", {s.gameId}})) {
            const auto row = GameDataRow::fromRow(r);
            if (revealsMap(row.mapObjectType, s.fogSettings.allyView, s.role))
                sources.push_back({{int(row.XX), int(row.YY)}, 1});
        }
        return rebuildVisibility(sources, s.fogSettings.radius).fog.visible;
    };
    for (Seat* s : {&host, &ann, &bob}) EXPECT_EQ(s->fog.visible, afresh(*s)) << s->name.toStdString();
    EXPECT_TRUE(ann.fog.isVisible({0, 3000})) << "ally view";
    EXPECT_FALSE(ann.fog.isVisible({0, 2000})) << "left behind";
    EXPECT_FALSE(bob.fog.isVisible({0, 3000})) << "self only";
    EXPECT_TRUE(host.fog.isVisible({2000, 0}));
    ASSERT_FALSE(annDeltas.empty());
    EXPECT_EQ(annDeltas.back().gained, (MapPoint{0, 3000}));

    // Ann leaves with her token: its squares go dark for the host.
    ann.change(token(1, 2000, 0, 0), true);
    host.word();
    EXPECT_FALSE(host.fog.isVisible({2000, 0}));
    EXPECT_EQ(host.fog.visible, afresh(host));
}

}  // namespace
}  // namespace vellane::games::testing
