/*
 * Lays tiles on a small map, works the engine's tools on them by presses at map points, and checks
 * what comes of it. The outcome is read from the squares the engine holds, from the rows in the
 * store and from the events shown to the view. A tool is a word held by the same brush that
 * otherwise holds a tile's name, so the brush must be set before the press that uses it. Tests
 * that write a turn, variant or code straight into a square before a move, a push or an area turn
 * give the row the same value. Fixtures are local to their test, so no brush, history or row
 * carries over.
 */
#include "TileFixture.h"

#include <gtest/gtest.h>

using namespace tilestest;

namespace {
struct ToolFixture : MapFixture {
    ToolFixture() { random.scriptOnly = true; }
    void lay(const char* name, int x, int y) {
        brush(name);
        pressSquare(x, y);
    }
    // The word is set with no tile kind, and the press then acts at exact map coordinates, so a
    // tool can be aimed at a line between squares as well as at a square.
    void tool(const char* word, double px, double py) {
        engine.brush().set(word, std::nullopt);
        press(px, py);
    }
};
}  // namespace

TEST(Rotate, ObjectsTurnByTheirStepAreaPiecesOnlyWhereTheShapeAllows) {
    ToolFixture f;
    f.add({.name = "lamp", .kind = TileKind::Object, .rotatable = 8});
    f.add({.name = "block", .kind = TileKind::Object, .rotatable = 1});
    f.lay("lamp", 0, 0);
    // A piece with 8 steps turns by 360 / 8 = 45 degrees; from 315 one turn must wrap to 0, not
    // reach 360.
    f.at(0, 0).indiv[0].rotation = 315;
    f.tool("cw", 0, 0);
    EXPECT_EQ(f.at(0, 0).indiv[0].rotation, 0);
    EXPECT_EQ(f.store.tileAt({0, 0}, "lamp")->rotationInt, 0);
    EXPECT_EQ(f.engine.indivPlaceHistory.rotation, 0);

    // With one step the turn is a full 360 degrees, so the angle stays 0, but the row is still
    // written again with a later time.
    f.lay("block", 200, 0);
    const qint64 before = f.store.tileAt({200, 0}, "block")->lastModified;
    f.tool("cw", 200, 0);
    EXPECT_EQ(f.store.tileAt({200, 0}, "block")->rotationInt, 0);
    EXPECT_GT(f.store.tileAt({200, 0}, "block")->lastModified, before) << "stored again all the same";

    struct Case {
        const char* code;
        int turn;
    };
    // The digits 0101 match themselves after a shift of two places, 1111 after one and 0111 after
    // the full four, which agrees with turns of 180, 90 and 0. A fresh fixture for each case makes
    // rows[0] the piece just laid.
    for (const Case c : {Case{"0111", 0}, Case{"0101door", 180}, Case{"1111", 90}}) {
        ToolFixture g;
        g.lay("cracked-square", 0, 0);
        g.at(0, 0).blob[0].code = c.code;
        g.store.rows[0].tType = c.code;
        // The angle the piece was laid with is not assumed: from 270, for instance, a half turn
        // must give 450 % 360 = 90.
        const int from = g.at(0, 0).blob[0].rotation;
        g.tool("cw", 0, 0);
        EXPECT_EQ(g.at(0, 0).blob[0].rotation, (from + c.turn) % 360) << c.code;
    }
}

TEST(CycleArtwork, VariantsRunRoundTheirNumber) {
    ToolFixture f;
    f.lay("crate", 0, 0);  // three variants
    // Variants count from 1, so the last of three must be followed by 1 and not by 4 or 0.
    f.at(0, 0).indiv[0].variant = 3;
    f.tool("cycle artwork", 0, 0);
    EXPECT_EQ(f.at(0, 0).indiv[0].variant, 1);
    EXPECT_EQ(f.shown<TileDrawn>().back().file(), "tilesets/crate_x_1.png");
    EXPECT_EQ(f.mismatch(), "");
}

TEST(PushDown, TheTileGoesUnderEveryOtherTileOfTheMap) {
    ToolFixture f;
    // Laid first and far away, the grass has the lowest zOrder; the keg must go below it although
    // they share no square.
    f.lay("grass", 500, 500);
    for (const char* name : {"barrel", "crate", "keg"}) f.lay(name, 0, 0);
    f.tool("down tile", 0, 0);
    EXPECT_EQ(f.names(f.at(0, 0).indiv), QStringList({"keg", "barrel", "crate"}));
    EXPECT_EQ(f.at(0, 0).indiv[0].zOrder, 0) << "one below the grass, the lowest of the map";
    EXPECT_EQ(f.mismatch(), "");

    f.lay("cracked-square", 200, 0);
    f.lay("bar", 200, 0);
    f.lay("stone-wall", 200, 0);
    // The topmost area piece, once its code is 1111, is passed over: the tool takes "bar" beneath
    // it and puts that first. The row changed with it is the last one, as stone-wall was laid
    // last.
    f.at(200, 0).blob[2].code = "1111";
    f.store.rows.back().tType = "1111";
    f.tool("down tile", 200, 0);
    EXPECT_EQ(f.names(f.at(200, 0).blob), QStringList({"bar", "cracked-square", "stone-wall"}));
}

TEST(SelectTile, TheTileUnderThePressBecomesTheBrush) {
    ToolFixture f;
    f.lay("grass", 0, 0);
    f.lay("barrel", 0, 0);
    f.tool("select tile", 0, 0);
    EXPECT_EQ(f.engine.brush().tilePaintbrush(), "barrel");
    // The kind is picked up along with the name, so the brush is ready to lay the object.
    EXPECT_EQ(f.engine.brush().tileIsBlob(), TileKind::Object);
    ASSERT_EQ(f.shown<TileChosen>().size(), 1u);

    ToolFixture g;
    g.brush("wall");
    g.press(300, 160);
    g.tool("select tile", 300, 200);
    EXPECT_EQ(g.engine.brush().tilePaintbrush(), "select tile") << "edge tiles are not picked";
}

TEST(MoveTile, AMarkedTileMovesWithItsTurnAndVariant) {
    ToolFixture f;
    f.lay("treasure-chest", 0, 0);
    f.at(0, 0).indiv[0].rotation = 90;
    f.at(0, 0).indiv[0].variant = 2;
    // The row's whichTile stands for the square's variant. The index 0 holds because the chest is
    // the first tile laid.
    f.store.rows[0].rotationInt = 90;
    f.store.rows[0].whichTile = 2;
    // Laid after the chest and so above it, which gives the check for the highest zOrder something
    // to pass.
    f.lay("grass", 900, 900);
    // Copied now, because the move removes this row and stores the tile under a new id.
    const qint64 oldId = f.store.tileAt({0, 0}, "treasure-chest")->id;

    f.tool("move tile", 0, 0);
    ASSERT_TRUE(f.engine.queuedtomove);
    f.tool("move tile", 0, 0);
    EXPECT_FALSE(f.engine.queuedtomove) << "pressing the marked point again cancels";

    f.tool("move tile", 0, 0);
    f.tool("move tile", 300, 0);
    EXPECT_FALSE(f.engine.queuedtomove);
    EXPECT_EQ(f.store.tileAt({0, 0}, "treasure-chest"), nullptr);
    const TileRow* moved = f.store.tileAt({300, 0}, "treasure-chest");
    ASSERT_NE(moved, nullptr);
    EXPECT_NE(moved->id, oldId);
    EXPECT_EQ(moved->rotationInt, 90);
    EXPECT_EQ(moved->whichTile, 2);
    // The engine's counter stands at the next zOrder to give out, so the one last given is one
    // less.
    EXPECT_EQ(moved->zOrder, f.engine.currTileZIndex - 1) << "the highest zOrder";
    EXPECT_EQ(f.engine.brush().tilePaintbrush(), "move tile");
    EXPECT_EQ(f.mismatch(), "");
}

TEST(MoveTile, ATileIsNeverLostWhereItCannotLand) {
    ToolFixture f;
    f.lay("treasure-chest", 900, 900);
    f.tool("move tile", 900, 900);
    // The landing point is passed straight to the engine, so the brush is set by hand as tool()
    // would do.
    f.engine.brush().set("move tile", std::nullopt);
    f.engine.addTheTileToTheMap({5000, 5000});  // beyond the built window
    f.settle();
    // The old row goes only once the tile has landed, and the mark stays so that another square
    // can still be chosen.
    EXPECT_NE(f.store.tileAt({900, 900}, "treasure-chest"), nullptr);
    EXPECT_TRUE(f.engine.queuedtomove);
    f.lay("grass", 0, 0);  // another brush drops the move
    EXPECT_FALSE(f.engine.queuedtomove);
}

TEST(Eraser, ObjectsFirstThenAreasAndOnALineOnlyTheEdge) {
    ToolFixture f;
    f.lay("cracked-square", 300, 200);
    f.lay("table-round", 300, 200);
    f.tool("eraser", 300, 200);
    EXPECT_TRUE(f.at(300, 200).indiv.empty());
    EXPECT_EQ(f.at(300, 200).blob.size(), 1u);
    EXPECT_EQ(f.engine.brush().tilePaintbrush(), "eraser");

    f.brush("wall");
    // The second point, south of the square's centre, picks the side: the wall is then held by
    // (300, 100) as its South edge.
    f.engine.addTheTileToTheMap({300, 100}, MapPoint{300, 140});
    f.settle();
    f.tool("eraser", 300, 160);  // the line between (300, 100) and (300, 200)
    EXPECT_FALSE(f.at(300, 100).edgeAt(Side::South));
    EXPECT_EQ(f.at(300, 200).blob.size(), 1u) << "a press on a line leaves the square's own tiles";
    // The line is bare now, and a second press there must still not fall through to the area piece
    // beside it.
    f.tool("eraser", 300, 160);
    EXPECT_EQ(f.at(300, 200).blob.size(), 1u);
    f.tool("eraser", 300, 200);
    EXPECT_TRUE(f.at(300, 200).blob.empty());
    EXPECT_EQ(f.store.tileCount(), 0u);
}

TEST(Recentre, AsksOnAMapAndRefusesInAGame) {
    ToolFixture f;
    f.tool("center map", 300, -200);
    ASSERT_EQ(f.shown<RecentreAsked>().size(), 1u);
    EXPECT_EQ(f.shown<RecentreAsked>()[0].square, (MapPoint{300, -200}));
    // Read at the time of the press: the same tool on the same engine now gives a notice instead
    // of the question.
    f.engine.context.inGame = true;
    f.tool("center map", 0, 0);
    ASSERT_EQ(f.shown<Notice>().size(), 1u);
    EXPECT_EQ(f.shown<Notice>()[0].title, "Recenter Map");
}

TEST(SignOut, ClearsTheBrushAndHistoryButKeepsTheDoorAndWindowHints) {
    ToolFixture f;
    f.lay("barrel", 0, 0);
    // The second value is the threshold. The reset leaves the door's at 6 but puts the diagonal's
    // back to 3.
    f.engine.doorMisses = {2, 6};
    f.engine.diagonalMisses = {2, 6};
    f.engine.reset();
    EXPECT_TRUE(f.engine.brush().tilePaintbrush().isEmpty());
    EXPECT_EQ(f.engine.brush().tileIsBlob(), std::nullopt);
    EXPECT_FALSE(f.engine.indivPlaceHistory.rotation);
    EXPECT_EQ(f.engine.doorMisses.threshold, 6);
    EXPECT_EQ(f.engine.diagonalMisses.threshold, 3);
}
