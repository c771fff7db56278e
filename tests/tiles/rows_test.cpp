/*
 * Checks which rows the engine writes, changes and deletes, and which ids they get. Single presses
 * produce a list of changes that is taken from the row book, while swaths and rooms gather theirs
 * into one flush. Both ways count ids from the highest one known, including rows decided but not
 * yet stored. Several tests put rows straight into the store, and must also place them through the
 * engine when the squares have to know them.
 */
#include "TileFixture.h"

#include <gtest/gtest.h>

using namespace tilestest;

namespace {

// Kind 999 makes a token, any other value a tile; a token gets no tType. Map 3 and owner 42 match
// what the fixture gives its own rows.
TileRow stored(qint64 id, MapPoint p, const char* name, qint64 z, int kind, qint64 owner = 42) {
    TileRow r;
    r.id = id;
    r.mapId = 3;
    r.XX = p.x;
    r.YY = p.y;
    r.tileName = name;
    r.zOrder = z;
    r.blob = kind;
    r.tokenOwner = owner;
    r.tType = kind == 999 ? QString() : QStringLiteral("x");
    r.mapObjectType = kind == 999 ? QStringLiteral("token") : QStringLiteral("tile");
    return r;
}

}  // namespace

TEST(StoringRows, NewIdsCountOnFromTheHighestRowTokensIncluded) {
    MapFixture f;
    f.brush("barrel");
    f.pressSquare(0, 0);
    EXPECT_EQ(f.store.rows.at(0).id, 1);
    for (int i = 2; i <= 6; ++i) f.store.rows.push_back(stored(i, {900, 900}, "crate", i, 0));
    f.store.rows.push_back(stored(7, {800, 800}, "token", 7, 999));
    f.pressSquare(100, 0);
    const TileRow* r = f.store.tileAt({100, 0}, "barrel");
    ASSERT_NE(r, nullptr);
    // The token with id 7 holds the highest id, so the new tile gets 8. Counting tiles alone would
    // give 7 and clash with the token.
    EXPECT_EQ(r->id, 8);
    EXPECT_EQ(r->mapId, 3);
    EXPECT_EQ(r->tokenOwner, 42);
    EXPECT_EQ(r->mapObjectType, "tile");
    EXPECT_EQ(r->toJson(false).size(), 14);
    EXPECT_EQ(r->toJson(true).size(), 15);
    // The shorter form, without the fifteenth field, is enough to restore an equal row.
    EXPECT_EQ(TileRow::fromJson(r->toJson(false)), *r);
}

TEST(StoringRows, TheIdOfTheNewestTileTakenAwayIsTheNextOneGiven) {
    MapFixture f;
    f.brush("barrel");
    f.pressSquare(0, 0);
    f.pressSquare(100, 0);
    ASSERT_EQ(f.store.tileAt({100, 0}, "barrel")->id, 2);
    f.pressSquare(100, 0);  // takes the newest away
    ASSERT_EQ(f.store.tileAt({100, 0}, "barrel"), nullptr);
    f.pressSquare(200, 0);
    const TileRow* r = f.store.tileAt({200, 0}, "barrel");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->id, 2) << "the highest stored id plus one";
}

TEST(StoringRows, ATokenWithTheSameZOrderIsNeverTakenForATile) {
    MapFixture f;
    f.engine.context = {.inGame = true};
    f.store.rows.push_back(stored(1, {0, 0}, "token", 5, 999, 77));  // another player's token
    f.store.rows.push_back(stored(1, {0, 0}, "barrel", 5, 0));       // the host's tile, same id and zOrder
    // Storing a row does not draw it. The tile must also be placed, or the press below would add a
    // barrel instead of removing this one.
    f.engine.placeTile(f.store.rows[1]);
    f.settle();
    f.brush("barrel");
    f.pressSquare(0, 0);  // removes the barrel
    // Both rows share id 1 and zOrder 5, so neither value can pick the right one; the row must
    // also be a tile.
    ASSERT_EQ(f.store.rows.size(), 1u);
    EXPECT_EQ(f.store.rows[0].tileName, "token");
    EXPECT_TRUE(f.rows.tileRowsAt({0, 0}).empty());
}

TEST(StoringRows, APressDecidesItsChangesInOrder) {
    MapFixture f;
    f.random.scriptOnly = true;
    f.brush("cracked-square");
    f.pressSquare(100, 0);
    f.pressSquare(0, 0);
    // Joining (0, 0) to (100, 0): the neighbour's update, then the new row.
    // Decided again from the book: nothing is left once taken.
    EXPECT_TRUE(f.rows.takeChanges().empty());
    f.pressSquare(0, 0);
    // Calls the engine directly so that the decided changes stay in the book for takeChanges. The
    // press before it took the tile at (0, 0) away again.
    f.engine.addTheTileToTheMap({0, 0});
    const auto changes = f.rows.takeChanges();
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].kind, RowChange::Kind::Update);
    EXPECT_EQ(changes[0].row.XX, 100);
    EXPECT_EQ(changes[1].kind, RowChange::Kind::Insert);
    EXPECT_EQ(changes[1].row.XX, 0);
}

TEST(StoringRows, ASwathCountsIdsOnceAndRegathersRedrawnNeighbours) {
    MapFixture f;
    f.store.rows.push_back(stored(40, {900, 900}, "crate", 1, 0));
    f.engine.placeTile(f.store.rows.back());
    f.brush("cracked-square");
    f.swath({0, 0}, {900, 0});
    ASSERT_EQ(f.store.flushes.size(), 1u);
    const auto& rows = f.store.flushes[0].rows;
    // Squares 0 to 900 give ten rows. Each new square also redraws its neighbour, which must not
    // add a second row or use up an id: the ids run from 40 + 1 to 50.
    ASSERT_EQ(rows.size(), 10u) << "one row per square: redraws replace the gathered row under its id";
    std::vector<qint64> ids;
    for (const auto& r : rows) ids.push_back(r.id);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids.front(), 41);
    EXPECT_EQ(ids.back(), 50);
    // The second digit stands for the eastern neighbour and the fourth for the western: the left
    // end joins only eastwards, a middle square both ways.
    EXPECT_EQ(f.store.tileAt({0, 0}, "cracked-square")->tType, "0100");
    EXPECT_EQ(f.store.tileAt({500, 0}, "cracked-square")->tType, "0101");
    EXPECT_EQ(f.mismatch(), "");
}

TEST(StoringRows, InASwathAZOrderChangedOnlyInTheBatchIsFoundAgain) {
    // A room rule pushes a tile down, the next rule redraws it: the stored
    // row still has the old zOrder, the batch the new one.
    MapFixture f;
    f.random.scriptOnly = true;
    f.brush("bar");
    f.pressSquare(0, 0);
    f.brush("cracked-square");
    f.pressSquare(0, 0);
    f.pressSquare(100, 0);
    std::vector<RoomLaying> layings{
        {.rule = 0, .brush = "down tile", .start = {0, 0}, .end = {0, 0}},
        {.rule = 1, .brush = "bar", .start = {100, 0}, .end = {100, 0}},
    };
    RoomRun run(
        f.engine, [&](const SwathFlush& fl) { f.store.apply(fl); }, layings, "roommaker-Test");
    while (run.layNext()) {
    }
    f.settle();
    ASSERT_EQ(f.at(0, 0).blob.front().name, "bar");
    const TileRow* bar = f.store.tileAt({0, 0}, "bar");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->tType, "0100") << "the bar that was pushed down is joined to its new neighbour";
    EXPECT_EQ(f.mismatch(), "");
}

TEST(StoringRows, ATilePlacedAndTakenAwayWithinOneBatchIsNotWritten) {
    // The stack limit can take away a tile that the same batch laid.
    MemoryRows store;
    store.rows.push_back(stored(1, {0, 0}, "grass", 1, 1));
    // A counter in place of a clock gives rising values that are the same in every run.
    qint64 clock = 0;
    RowBook book(store, {.mapId = 3, .owner = 42}, [&] { return ++clock; });
    book.beginSwath();
    book.insert({0, 0}, "lava", 2, TileKind::Area, 0, 1, "0000");
    // The lava exists only in this batch, so removing it leaves nothing to write and nothing to
    // delete at the service. The grass below is a stored row and does need its delete.
    EXPECT_TRUE(book.remove({0, 0}, 2));
    EXPECT_TRUE(book.remove({0, 0}, 1));
    const SwathFlush f = book.flush();
    EXPECT_TRUE(f.rows.empty());
    EXPECT_EQ(f.serviceDeletes, std::vector<qint64>{1}) << "only the stored row goes at the service";
    EXPECT_NE(std::find(f.localDeletes.begin(), f.localDeletes.end(), 1), f.localDeletes.end());
}

TEST(StoringRows, ChangesNotYetWrittenOutliveASwathThatStartsMeanwhile) {
    MapFixture f;
    f.brush("barrel");
    f.engine.addTheTileToTheMap({0, 0});  // decided, not yet taken
    f.brush("grass");
    f.swath({0, 0}, {100, 0});
    ASSERT_NE(f.store.tileAt({0, 0}, "barrel"), nullptr);
    // The barrel's id 1 is not in the store when the swath begins. If the batch looked only at
    // stored rows, the grass would get 1 as well.
    EXPECT_EQ(f.store.tileAt({0, 0}, "barrel")->id, 1);
    EXPECT_EQ(f.store.tileAt({0, 0}, "grass")->id, 2) << "the batch counts on from the press's id";
    EXPECT_EQ(f.mismatch(), "");
}
