/*
 * Tests edge tiles, which lie on the lines between squares. The helper presses square (300, 200)
 * with a varying exact point, whose offset from the centre picks the side: 40 units to the left
 * means west, while 10 units is off the lines. Two squares share a line, so a press must also take
 * account of the slot facing it from across.
 */
#include "TileFixture.h"

#include <gtest/gtest.h>

using namespace tilestest;

namespace {
struct EdgeFixture : MapFixture {
    EdgeFixture() { random.scriptOnly = true; }
    void line(const char* name, double px, double py) {
        brush(name);
        engine.addTheTileToTheMap({300, 200}, exactPoint(px, py));
        settle();
    }
};
}  // namespace

TEST(EdgeTiles, APressOnALineAddsTheTileToThePressedSquare) {
    EdgeFixture f;
    f.line("wall", 260, 200);
    const TileRow* r = f.store.tileAt({300, 200}, "wall");
    ASSERT_NE(r, nullptr);
    // West is the last digit, so its zero gives 1110, drawn as art 0111 turned by 270.
    EXPECT_EQ(r->tType, "1110");
    EXPECT_EQ(r->rotationInt, 270);
    EXPECT_EQ(r->blob, 2);
    EXPECT_EQ(f.shown<TileDrawn>().back().art, "0111");
    f.line("wall", 260, 200);
    EXPECT_EQ(f.store.tileCount(), 0u);
}

TEST(EdgeTiles, TheFacingSlotAcrossIsTheSameLine) {
    EdgeFixture f;
    f.brush("wall");
    f.engine.addTheTileToTheMap({300, 100}, MapPoint{300, 140});  // the south side of (300, 100)
    f.settle();
    // 140 is 40 below the centre of the first square and 160 is 40 above that of the second. Both
    // mean the line at y 150, so this press lifts the wall instead of adding another.
    f.line("wall", 300, 160);  // the north side of (300, 200): the same line
    EXPECT_FALSE(f.at(300, 100).edgeAt(Side::South));
    EXPECT_FALSE(f.at(300, 200).edgeAt(Side::North));

    f.engine.addTheTileToTheMap({300, 100}, MapPoint{300, 140});
    f.settle();
    f.line("parapet", 300, 160);  // another tile there is swapped for the brush, on the pressed square
    EXPECT_FALSE(f.at(300, 100).edgeAt(Side::South));
    ASSERT_TRUE(f.at(300, 200).edgeAt(Side::North));
    EXPECT_EQ(f.at(300, 200).edgeAt(Side::North)->code, "0111");
    EXPECT_EQ(f.at(300, 200).edgeAt(Side::North)->rotation, 0);
    EXPECT_EQ(f.mismatch(), "");
}

TEST(EdgeTiles, ThreePressesOffTheLinesInARowWarnOnce) {
    EdgeFixture f;
    f.line("wall", 310, 200);
    f.line("wall", 310, 200);
    f.line("wall", 300, 160);  // on a line: the count starts again
    f.line("wall", 310, 200);
    f.line("wall", 310, 200);
    // Four misses so far, but the hit between them leaves only two in a row.
    EXPECT_TRUE(f.shown<Notice>().empty());
    f.line("wall", 310, 200);
    ASSERT_EQ(f.shown<Notice>().size(), 1u);
    EXPECT_EQ(f.shown<Notice>()[0].text,
              "This is an edge tile.  Click the lines between squares to place or remove it.");
}

TEST(EdgeTiles, ALegacyWallObjectSwapsItsEdgeFormOrIsLaidAsAnObject) {
    EdgeFixture f;
    f.line("wall", 300, 160);
    // On a line that holds its edge form, wall, this object brush lifts that tile as wall itself
    // would, and must still be wall-indiv afterwards.
    f.line("wall-indiv", 300, 160);
    EXPECT_EQ(f.store.tileCount(), 0u) << "the edge form is taken away";
    EXPECT_EQ(f.engine.brush().tilePaintbrush(), "wall-indiv");
    EXPECT_EQ(f.engine.brush().tileIsBlob(), TileKind::Object);

    f.line("parapet", 300, 160);
    f.line("wall-indiv", 300, 160);
    ASSERT_TRUE(f.at(300, 200).edgeAt(Side::North));
    EXPECT_EQ(f.at(300, 200).edgeAt(Side::North)->name, "wall")
        << "another edge tile is swapped for the edge form";

    f.line("wall-indiv", 300, 240);  // an empty line: an object at the snapped point
    // The point lies halfway between two squares, and the object is kept in a record of its own
    // there.
    EXPECT_EQ(f.names(f.at(300, 250).indiv), QStringList({"wall-indiv"}));
    EXPECT_EQ(f.engine.brush().tilePaintbrush(), "wall-indiv");
    EXPECT_EQ(f.mismatch(), "");
}
