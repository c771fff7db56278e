/*
 * Checks swaths, the rectangles dragged out to fill, erase or push down tiles on many squares at
 * once. The first tests cover the pure geometry and the rule for starting one; the rest run whole
 * swaths through the fixture's engine and store. Those look at the surviving rows and at the
 * recorded flushes, which show what was written and deleted in each batch. The flush list is
 * cleared before a swath whose own flushes are to be counted.
 */
#include "TileFixture.h"

#include <gtest/gtest.h>

using namespace tilestest;

TEST(SwathGeometry, LabelBoxAndLines) {
    // Squares lie 100 apart and both ends count, so 0 to 400 makes 5. The corners may come in
    // either order.
    EXPECT_EQ(swathLabel({0, 0}, {0, 400}), "1 x 5");
    EXPECT_EQ(swathLabel({300, 0}, {0, 100}), "4 x 2");
    // The box reaches half a square beyond the outer centres: it starts at 0 - 50 and is 300 + 100
    // wide.
    const SwathBox box = swathBox({300, 0}, {0, 100});
    EXPECT_EQ(box.x, -50);
    EXPECT_EQ(box.width, 400);
    EXPECT_EQ(swathLine(0, 400, 100), (std::vector<int>{0, 100, 200, 300, 400}));
    EXPECT_EQ(swathLine(0, 100, 50), (std::vector<int>{0, 50, 100}));
    EXPECT_EQ(swathLine(250, 250, 100), (std::vector<int>{250}));

    EXPECT_DOUBLE_EQ(indicatorLook(1, std::nullopt).scale, 1.25);
    EXPECT_DOUBLE_EQ(indicatorLook(2, std::nullopt).scale, 1.875);
    EXPECT_DOUBLE_EQ(indicatorLook(4, std::nullopt).scale, 1.25);
    EXPECT_EQ(indicatorLook(1, std::nullopt).rotation, 45);
    EXPECT_EQ(indicatorLook(1, 270).labelRotation, -270);
}

TEST(SwathGeometry, OnlyAreaTilesTheEraserAndPushDownStartOneOnAMap) {
    // The lambda hides the function of the same name, so the call inside must be fully qualified.
    // Each call gets a fresh brush, and no case affects the next.
    const auto swathMayStart = [](const QString& word, std::optional<TileKind> kind, bool dragging,
                                  bool inGame) {
        Brush brush;
        brush.set(word, kind);
        return vellane::tiles::swathMayStart(brush, dragging, inGame);
    };
    EXPECT_TRUE(swathMayStart("grass", TileKind::Area, false, false));
    EXPECT_TRUE(swathMayStart("roommaker-Chapel", TileKind::Area, false, false));
    EXPECT_TRUE(swathMayStart("eraser", std::nullopt, false, false));
    EXPECT_TRUE(swathMayStart("down tile", std::nullopt, false, false));
    EXPECT_FALSE(swathMayStart("grass", TileKind::Area, false, true)) << "never in a game";
    EXPECT_FALSE(swathMayStart("grass", TileKind::Area, true, false)) << "the map is being dragged";
    EXPECT_FALSE(swathMayStart("barrel", TileKind::Object, false, false));
    EXPECT_FALSE(swathMayStart("wall", TileKind::Edge, false, false));
    EXPECT_FALSE(swathMayStart("cw", std::nullopt, false, false));
    // An area kind alone is not enough: the token word and an empty word are refused despite it.
    EXPECT_FALSE(swathMayStart("token", TileKind::Area, false, false));
    EXPECT_FALSE(swathMayStart("", TileKind::Area, false, false));
}

TEST(Swath, AOneSquareSwathChangesNothing) {
    MapFixture f;
    f.brush("grass");
    f.swath({0, 0}, {0, 0});
    EXPECT_EQ(f.store.tileCount(), 0u);
    EXPECT_TRUE(f.store.flushes.empty());
    EXPECT_FALSE(f.rows.swathing());
}

TEST(Swath, AFillSkipsSquaresThatHoldTheTileAndFlushesInBatches) {
    MapFixture f;
    f.brush("grass");
    f.pressSquare(200, 200);
    const TileRow before = *f.store.tileAt({200, 200}, "grass");
    // The rectangle is 10 by 10 squares, and the one already filled keeps its row, hence 100 tiles
    // rather than 101.
    f.swath({0, 0}, {900, 900});
    EXPECT_EQ(f.store.tileCount(), 100u);
    EXPECT_EQ(f.store.tileAt({200, 200}, "grass")->id, before.id) << "never removed by placing again";
    EXPECT_GT(f.store.flushes.size(), 2u);
    for (const auto& fl : f.store.flushes)
        EXPECT_LE(fl.rows.size(), 50u + 5u) << "a batch is flushed once 50 ids have gathered";
    for (const auto& fl : f.store.flushes) EXPECT_TRUE(fl.serviceDeletes.empty());
    // A 1 marks a side that meets the same tile, in the order north, east, south, west. The last
    // corner has neighbours only to the north and west, so it reads 1001.
    EXPECT_EQ(f.at(900, 900).blob[0].code, "1001");
    EXPECT_EQ(f.at(500, 500).blob[0].code, "1111");
    EXPECT_EQ(f.mismatch(), "");
    EXPECT_FALSE(f.rows.swathing());
}

TEST(Swath, AnEraseTakesOneTileFromTheRectangleAndRewritesTheNeighboursOutside) {
    MapFixture f;
    f.brush("grass");
    f.swath({0, 0}, {400, 0});
    f.brush("barrel");
    // The comma keeps both calls in the loop body, so each barrel settles before the next is
    // placed.
    for (MapPoint p : {MapPoint{0, 0}, MapPoint{50, 0}, MapPoint{200, 0}})
        f.engine.addTheTileToTheMap(p), f.settle();
    f.brush("crate");
    f.pressSquare(100, 0);

    f.engine.brush().set("eraser", std::nullopt);
    // The top tile of the starting square decides what is erased. That is a barrel here, so the
    // crate at 100 and the grass stay.
    f.swath({0, 0}, {200, 0}, true);
    EXPECT_EQ(f.store.tileAt({0, 0}, "barrel"), nullptr);
    EXPECT_EQ(f.store.tileAt({50, 0}, "barrel"), nullptr) << "also on the points between squares";
    EXPECT_NE(f.store.tileAt({100, 0}, "crate"), nullptr);
    EXPECT_NE(f.store.tileAt({0, 0}, "grass"), nullptr);
    EXPECT_EQ(f.engine.brush().tilePaintbrush(), "eraser");

    f.engine.brush().set("eraser", std::nullopt);
    f.store.flushes.clear();
    f.swath({0, 0}, {200, 0}, true);  // now the grass
    // This grass lay under the crate, so the erase reaches a matching tile that is not on top.
    EXPECT_EQ(f.store.tileAt({100, 0}, "grass"), nullptr);
    ASSERT_EQ(f.store.flushes.size(), 1u);
    const SwathFlush& fl = f.store.flushes[0];
    ASSERT_EQ(fl.rows.size(), 1u) << "only the neighbour outside is written again";
    EXPECT_EQ(fl.rows[0].XX, 300);
    // The square at 300 lost its western neighbour at 200 but still has the one at 400, so 0101
    // becomes 0100.
    EXPECT_EQ(fl.rows[0].tType, "0100");
    EXPECT_EQ(fl.serviceDeletes, fl.localDeletes) << "an erase sends every id it touched, then the rows";
    EXPECT_EQ(f.mismatch(), "");

    f.engine.brush().set("eraser", std::nullopt);
    f.store.flushes.clear();
    f.swath({-300, -300}, {-100, -100}, true);  // started on an empty square
    EXPECT_TRUE(f.store.flushes.empty());
}

TEST(Swath, PushDownSwathsKeepEachRowsKind) {
    MapFixture f;
    f.brush("grass");
    f.pressSquare(0, 0);
    f.brush("barrel");
    f.pressSquare(0, 0);
    f.pressSquare(100, 0);
    f.engine.brush().set("down tile", std::nullopt);
    // At the first square the barrel lies on grass and must sink below it. The second square holds
    // a barrel alone, with nothing to pass under.
    f.swath({0, 0}, {100, 0});
    const TileRow* barrel = f.store.tileAt({0, 0}, "barrel");
    EXPECT_EQ(barrel->blob, 0);
    EXPECT_LT(barrel->zOrder, f.store.tileAt({0, 0}, "grass")->zOrder);
    EXPECT_EQ(f.mismatch(), "");
}
