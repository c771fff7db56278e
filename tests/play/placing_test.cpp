// Tokens put on a map or a game, moved, removed and refused, against a real
// user database and the shipped clips.

#include "PlacingFixture.h"

#include <QCoreApplication>

namespace vellane::tokens::testing {
namespace {

// Squares have their centres at multiples of 100 and a tap goes to the nearest one, so (240, 10)
// lands on (200, 0). The repeated tap at (0, 0) must leave no row, clip or waiting entry, which is
// why four taps give three of each.
TEST_F(Placing, TapsPlaceTheBrushTokenAndNumberItsInstances) {
    const auto wren = design("pc", 0);
    auto bar = barToken(wren, "pc");
    placing->clickBBTokenMap(bar);
    EXPECT_EQ(brush.tilePaintbrush(), "token");
    tapMap({0, 0});
    tapMap({0, 0});  // the square is taken: nothing
    tapMap({100, 0});
    tapMap({240, 10});
    const auto r = rows("mapData");
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0]["id"].toInt(), 1);
    // whichTile numbers the instances of one design. The refused tap uses up no number, so the
    // last token is 3 and not 4.
    EXPECT_EQ(r[0]["whichTile"].toInt(), 1);
    EXPECT_EQ(r[2]["whichTile"].toInt(), 3);
    EXPECT_EQ(r[2]["XX"].toInt(), 200);
    EXPECT_EQ(r[2]["tokenOwner"].toInt(), kUser);
    EXPECT_EQ(r[2]["mapObjectType"].toText(), "pc");
    // A difference of exactly 1 also shows that the refused tap between the two took no zOrder.
    EXPECT_EQ(r[1]["zOrder"].toInt(), r[0]["zOrder"].toInt() + 1);
    ASSERT_EQ(waiting().rows.size(), 3u);
    EXPECT_EQ(waiting().rows[2].id, 3);
    EXPECT_EQ(waiting().rows[2].mapId, 3);
    EXPECT_TRUE(waiting().deleted.empty());
    EXPECT_TRUE(sent.empty()) << "a map's rows go through the queue";
    ASSERT_EQ(placed().size(), 3u);
    EXPECT_EQ(tokenInfo(*placed()[2]).tokenCount, 3);

    // Tapping the chosen token again lets it go.
    placing->clickBBTokenMap(bar);
    EXPECT_TRUE(brush.isEmpty());
    EXPECT_EQ(titles.back(), "Cellars");
}

// A token two squares wide is centred on a corner, and the corners lie at 50, 150, 250 and so on.
// The point (130, 170) is nearest to (150, 150). The row keeps the upper left of the four squares,
// half a square back from the centre: (100, 100).
TEST_F(Placing, ATwoByTwoStandsOnTheCornerNearestThePointer) {
    placing->clickBBTokenMap(barToken(design("foe", 1), "foe", "X2"));
    tapMap({130, 170});
    ASSERT_EQ(placed().size(), 1u);
    EXPECT_EQ(placed()[0]->x(), 150);
    EXPECT_EQ(placed()[0]->y(), 150);
    const auto r = rows("mapData");
    EXPECT_EQ(r[0]["XX"].toInt(), 100);
    EXPECT_EQ(r[0]["YY"].toInt(), 100);
    EXPECT_EQ(placed()[0]->findData<maps::MapTokenData>()->tSize, "X2");
}

// The drop at (310, 390) goes to the nearest square, (300, 400). The same row is rewritten, so the
// table still holds one, and the queue also holds one entry with the new place instead of two.
TEST_F(Placing, AMoveRewritesTheRowAndADropOnTheBarRemovesIt) {
    placing->clickBBTokenMap(barToken(design("npc", 0), "npc"));
    tapMap({0, 0});
    placing->forgetBrush();
    auto token = placed().at(0);

    dragToken(token, {310, 390});
    EXPECT_EQ(token->x(), 300);
    EXPECT_EQ(token->y(), 400);
    auto r = rows("mapData");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0]["XX"].toInt(), 300);
    EXPECT_EQ(r[0]["YY"].toInt(), 400);
    ASSERT_EQ(waiting().rows.size(), 1u);
    EXPECT_EQ(waiting().rows[0].XX, 300) << "the move waits in the queue";
    EXPECT_EQ(dragLayer->numChildren(), 0) << "the copy goes with the drop";
    EXPECT_EQ(blockers, 0) << "every raise is lowered";
    EXPECT_FALSE(placing->movingAMapToken());

    dragToken(token, {300, kBarY - 100});  // below the bar line
    EXPECT_TRUE(rows("mapData").empty());
    // The deletion is noted by the row's id, 1, which the service has to be told even though the
    // row has gone from the table.
    EXPECT_EQ(waiting().deleted, std::set<std::int64_t>{1});
    EXPECT_TRUE(placed().empty());
    EXPECT_EQ(blockers, 0);
}

// The point (205, 10) belongs to the square (200, 0), which the second token holds, so the move
// has to be refused.
TEST_F(Placing, ADropOnAnotherTokenKeepsEverythingAsItWas) {
    placing->clickBBTokenMap(barToken(design("pc", 0), "pc"));
    tapMap({0, 0});
    tapMap({200, 0});
    placing->forgetBrush();
    const auto before = waiting();
    // Switched on only after both tokens are placed, so a changed tilt could come only from the
    // refused drag.
    wobble = true;
    auto first = placed().at(0);
    const double tilt = first->rotation();
    dragToken(first, {205, 10});
    EXPECT_EQ(first->x(), 0) << "it stays on its square";
    EXPECT_EQ(first->rotation(), tilt) << "and keeps its tilt";
    EXPECT_EQ(rows("mapData")[0]["XX"].toInt(), 0);
    EXPECT_EQ(waiting(), before);
    EXPECT_EQ(blockers, 0);
}

TEST_F(Placing, ATokenFromTheBarIsPlacedWhereItIsDroppedOrVanishesOnTheBar) {
    auto bar = barToken(design("pc", 0), "pc");
    stage.pointerMove({50, kBarY + 20});
    placing->moveTokenFromBB(bar);
    ASSERT_EQ(dragLayer->numChildren(), 1);
    // Held by its own pointer, so it can be checked while the drag shows and hides it.
    const auto copy = dragLayer->childAt(0);
    driver.advance(20);
    EXPECT_FALSE(copy->visible()) << "hidden on the bar";
    stage.pointerMove({50, kBarY - 200});
    driver.advance(20);
    EXPECT_TRUE(copy->visible());
    EXPECT_DOUBLE_EQ(copy->alpha(), 0.65);
    EXPECT_TRUE(placing->holdingToken());
    // No move comes before this release, so the drop has to use the release's own point; 410 goes
    // to the square at 400.
    stage.pointerUp({410, 380});
    ASSERT_EQ(placed().size(), 1u);
    EXPECT_EQ(placed()[0]->x(), 400);
    EXPECT_EQ(rows("mapData").size(), 1u);

    // Out of the bar and back onto it: nothing at all.
    const auto before = waiting();
    stage.pointerMove({50, kBarY + 20});
    placing->moveTokenFromBB(bar);
    stage.pointerUp({50, kBarY + 20});
    EXPECT_EQ(rows("mapData").size(), 1u);
    EXPECT_EQ(waiting(), before);
    EXPECT_EQ(placed().size(), 1u);
}

// At zoom 4 the map shows at a quarter of its size. Dividing by 0.85 undoes the scale of a token
// on the map: one 85 wide has a full size of 100, so its drag copy should be 25, and 25 * 4 is 100
// again.
TEST_F(Placing, TheDragCopyShowsAtTheMapsZoom) {
    placing->clickBBTokenMap(barToken(design("pc", 0), "pc"));
    tapMap({0, 0});
    placing->forgetBrush();
    // Measured before the zoom changes, so it is the width to compare with.
    const double full = tokenWidth(*placed()[0]);
    play.view.openAtZoom(4);
    stage.pointerMove({0, 0});
    placing->moveTokenOnMap(placed()[0]);
    auto copy = std::static_pointer_cast<stage::Clip>(dragLayer->childAt(0));
    EXPECT_NEAR(tokenWidth(*copy) * 4, full / 0.85, 1.0) << "a quarter of the token's full size";
    stage.pointerUp({0, 0});
}

// Once the player has a PC on the map, another one needs a yes. The question holds the square of
// the tap or drop, so the yes can place the token although the brush is already empty.
TEST_F(Placing, APlayerAtTheLimitIsAskedAndAddsOneMore) {
    enterGame(true);
    const auto pc = design("pc", 0);
    placing->clickBBTokenMap(barToken(pc, "pc"));
    tapMap({0, 0});
    ASSERT_EQ(rows("gameData").size(), 1u);
    tapMap({100, 0});
    EXPECT_EQ(question, "You currently have 1 PC Token on this map.");
    EXPECT_TRUE(brush.isEmpty()) << "the brush is emptied";
    EXPECT_EQ(rows("gameData").size(), 1u);
    addAnother();
    const auto r = rows("gameData");
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[1]["XX"].toInt(), 100);
    // One yes allows one more token, not all later ones: with the limit at 1 and two tokens on the
    // map, the next drop is asked about again. NPCs have a limit of their own, which stays at 0.
    EXPECT_EQ(placing->playerMaxPC, 1);
    EXPECT_EQ(placing->playerMaxNPC, 0);

    // Dragged out of the bar at the limit: asked again, placed at the drop.
    auto bar = barToken(pc, "pc");
    stage.pointerMove({0, kBarY + 20});
    placing->moveTokenFromBB(bar);
    // The token is not placed while the question is open. The yes then puts it on the square at
    // 300, nearest to 330.
    stage.pointerUp({330, 0});
    EXPECT_EQ(question, "You currently have 2 PC Tokens on this map.");
    EXPECT_EQ(rows("gameData").size(), 2u);
    addAnother();
    ASSERT_EQ(rows("gameData").size(), 3u);
    EXPECT_EQ(rows("gameData")[2]["XX"].toInt(), 300);

    // Another map of the same game does not count.
    play.open.makeMapCurrent(4);
    // The fixture has no map view to renew its layer, so the first map's tokens are cleared by
    // hand.
    layer->removeChildren();  // the view of the other map
    placing->clickBBTokenMap(bar);
    tapMap({0, 0});
    const auto other = db.callDB(Db::User, "gameData", "id", {"WHERE mapId = 4"});
    ASSERT_EQ(other.size(), 1u);
    // Three rows exist on map 3, so the first one on map 4 gets id 4 rather than starting again at
    // 1.
    EXPECT_EQ(other[0]["id"].toInt(), 4) << "a game's ids run over all of its maps";
}

// In a game a row is sent straight away and the queue's map rows stay empty.
TEST_F(Placing, AGameSendsEachChangeAtOnce) {
    enterGame(false);
    placing->clickBBTokenMap(barToken(design("foe", 0), "foe"));
    tapMap({0, 0});
    placing->forgetBrush();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, net::Put);
    EXPECT_EQ(sent[0].page.text(), QStringLiteral("accounts/%1/gameDataTest").arg(kUser));
    EXPECT_FALSE(sent[0].loadingOverlay);
    EXPECT_EQ(lastBody().value("gameId").toInt(), 7);
    EXPECT_EQ(lastBody().value("mapObjectType").toString(), "foe");
    EXPECT_TRUE(waiting().rows.empty());

    // The removal follows the placing's answer: the service keeps changes in
    // the order they reach it, and would keep a placing that came after.
    dragToken(placed()[0], {0, kBarY - 50});
    // Still only the placing: the removal is held back until that call has been answered.
    ASSERT_EQ(sent.size(), 1u);
    // The test plays the service, and this answer is what releases the removal.
    sent[0].success({200, R"({"lastModified": 1500})"});
    // One turn of the event loop lets the work set off by the answer run before the count is
    // checked.
    QCoreApplication::processEvents();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(lastBody().value("deleted").toInt(), 1);
    EXPECT_EQ(lastBody().value("tokenId").toInt(), 0);
    EXPECT_EQ(lastBody().value("mapObjectType").toString(), "foe");
    EXPECT_TRUE(rows("gameData").empty());
    EXPECT_EQ(removedHere, std::vector<std::int64_t>{1}) << "live answers must not bring it back";
}

// The token belongs to user 77 while the one moving it is user 12. The owner has to stay 77 both
// in the stored row and in what is sent, or the token would change hands.
TEST_F(Placing, TheCartographerMovesAPlayersTokenForThePlayer) {
    enterGame(false);
    const std::int64_t player = 77;
    design("pc", 0);
    // Stored directly, since the placing would give the row the fixture's own user. The TileRow
    // below has to match it in id, owner and square, because the move finds the stored row through
    // the drawn token.
    db.insertDB(Db::User, 1, "gameData",
                {"id", "mapId", "gameId", "XX", "YY", "tileName", "zOrder", "blob", "whichTile",
                 "mapObjectType", "tokenId", "tokenOwner"},
                {5, 3, 7, 0, 0, "token", 4, 999, 1, "opc", designs, player});
    tiles::TileRow row{.id = 5,
                       .mapId = 3,
                       .gameId = 7,
                       .XX = 0,
                       .YY = 0,
                       .tileName = "token",
                       .zOrder = 4,
                       .blob = 999,
                       .mapObjectType = "opc",
                       .tokenId = designs,
                       .tokenOwner = player};
    // Drawn the way the map view draws a stored row, without a tap or a brush.
    auto token = placing->drawPlacedToken(row, *layer);
    ASSERT_TRUE(token);
    dragToken(token, {100, 100});
    const auto r = rows("gameData");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0]["tokenOwner"].toInt(), player);
    EXPECT_EQ(r[0]["XX"].toInt(), 100);
    // The stored kind is opc but pc goes out, together with the player's id.
    EXPECT_EQ(lastBody().value("mapObjectType").toString(), "pc");
    EXPECT_EQ(lastBody().value("tokenOwner").toInteger(), player);
    // The fixture's own counter starts at 10, so a 4 can come only from the row.
    EXPECT_EQ(lastBody().value("zOrder").toInt(), 4) << "a move sends the row's own zOrder";
}

TEST_F(Placing, APlayersOwnTokenShowsItsDiceSetsAndOthersOnlyTheirNames) {
    enterGame(true);
    placing->clickBBTokenMap(barToken(design("pc", 0, "Boris"), "pc", "X1", "Boris"));
    tapMap({0, 0});
    placing->forgetBrush();
    auto mine = placed()[0];
    EXPECT_EQ(mine->childAt(0)->name(), "indicatorRing") << "one's own token is ringed";
    // Released where it was pressed, the drag opens the dice and leaves the single row in place.
    dragToken(mine, {0, 0});  // a tap: a drag without movement
    ASSERT_EQ(diceTitles.size(), 1u);
    // A name that ends in s takes the apostrophe alone.
    EXPECT_EQ(diceTitles[0], "Boris' Dice");
    EXPECT_EQ(play.dice.tokenName(), "Boris");
    EXPECT_EQ(rows("gameData").size(), 1u);
}

// The visibility of a fogged game for a player with vision radius 1.
class FoggedPlacing : public Placing {
protected:
    // The order matters: the centre's vision has to be there first, or the player could not place
    // the token at (100, 0). Radius 1 reaches one square each way, diagonals included, so the
    // centre lights -100 to 100 and the token adds the column at 200. The added notes are emptied
    // twice, so a test begins without traces of this setup.
    void SetUp() override {
        enterGame(true, 1);
        games::applyVision(fog, {0, 0}, 1, 1, games::VisionChange::Add);  // the map centre
        fog.added.clear();
        pc = design("pc", 0);
        placing->clickBBTokenMap(barToken(pc, "pc"));
        tapMap({100, 0});
        placing->forgetBrush();
        fog.added.clear();
    }
    std::int64_t pc = 0;
};

TEST_F(FoggedPlacing, APlayerDropsOnlyWhereTheyCanSee) {
    ASSERT_EQ(placed().size(), 1u);
    ASSERT_EQ(shownAt.size(), 1u) << "its vision was shown";
    // The token at (100, 0) lights x from 0 to 200 and y from -100 to 100. The centre's light
    // stops at 100, so this square depends on the token, and 300 is out of reach of both.
    EXPECT_TRUE(fog.isVisible({200, 100})) << "lit by the token alone";
    EXPECT_FALSE(fog.isVisible({300, 0}));
    auto token = placed()[0];
    dragToken(token, {300, 0});
    EXPECT_EQ(token->x(), 100) << "outside the visibility: refused";
    // The token's vision is taken away while it is held, so a refused drop has to put it back.
    EXPECT_TRUE(fog.isVisible({200, 100})) << "its vision came back";
    // (200, 100) is lit only by the token itself: it may go there.
    dragToken(token, {200, 100});
    EXPECT_EQ(token->x(), 200);
    EXPECT_EQ(rows("gameData")[0]["XX"].toInt(), 200);
    // From (200, 100) the token sees x from 100 to 300 and y from 0 to 200. That includes (300,
    // 200) and leaves out (200, -100), which the centre does not reach either.
    EXPECT_TRUE(fog.isVisible({300, 200})) << "it sees from its new square";
    EXPECT_FALSE(fog.isVisible({200, -100})) << "and no longer from its old one";
}

// The squares that the held token alone lit must be remembered by the drag itself. The notes in
// fog are shared, and another move shown during the drag overwrites them.
TEST_F(FoggedPlacing, ADragKeepsItsOwnStartWhileAnotherMoveIsShown) {
    auto token = placed()[0];
    stage.pointerMove({100, 0});
    placing->moveTokenOnMap(token);
    // Another player's move is shown meanwhile: the notes are emptied and
    // another vision point is taken away.
    fog.removed.clear();
    // Emptying both notes by hand does what the other player's move would do to them.
    fog.added.clear();
    stage.pointerMove({200, 100});
    stage.pointerUp({200, 100});
    ASSERT_FALSE(takenAt.empty());
    // The last point reported as taken has to be the square where this drag began.
    EXPECT_EQ(takenAt.back().first, (MapPoint{100, 0})) << "the drop restores its own point";
    EXPECT_TRUE(takenAt.back().second.contains({200, 100}) || fog.isVisible({200, 100}));
    // Had the drag relied on the shared notes, (200, 100) would count as unseen and the drop would
    // be refused, leaving the token at 100.
    EXPECT_EQ(token->x(), 200) << "the square it alone lit still takes it";
}

}  // namespace
}  // namespace vellane::tokens::testing
