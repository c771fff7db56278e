/*
 * Tests how area tiles join and stack. A code has a digit for north, east, south and west, 1 where
 * the same tile lies next door, and laying or lifting a tile rewrites the codes of its neighbours.
 * Tiles are either laid by a press, which runs that joining, or seeded with a chosen code to set
 * up the state that a press then changes. Several tests end by comparing the squares with the
 * stored rows.
 */
#include "TileFixture.h"

#include <gtest/gtest.h>

using namespace tilestest;

namespace {

// The rank in blobZ decides a tile's place in the stack of its square, lower ranks below.
TileAbilities area(const char* name, int blobZ, int variants = 3) {
    return {.name = name, .kind = TileKind::Area, .rNumber = variants, .blobZ = blobZ, .diagonal = true};
}

struct AreaFixture : MapFixture {
    AreaFixture() {
        add(area("floor", 1));
        add(area("rug", 5));
        add(area("moss", 3));
        add(area("path", 2));
        random.scriptOnly = true;
    }
    void place(const char* name, int x, int y) {
        brush(name);
        pressSquare(x, y);
    }
    // Puts a tile into a square as if it had been stored so.
    void seed(const char* name, int x, int y, const char* code, int rotation, int variant = 1) {
        TileRow r;
        // The row is pushed straight into the table, past the check for ids in use, so the id has
        // to be free: it is the row count plus 100.
        r.id = static_cast<qint64>(store.rows.size()) + 100;
        r.mapId = 3;
        r.XX = x;
        r.YY = y;
        r.tileName = name;
        r.zOrder = engine.currTileZIndex++;
        r.blob = 1;
        r.tType = code;
        r.rotationInt = rotation;
        r.whichTile = variant;
        r.tokenOwner = 42;
        store.rows.push_back(r);
        engine.placeTile(r);
        settle();
    }
    const PlacedTile& top(int x, int y) { return at(x, y).blob.back(); }
};

}  // namespace

TEST(Autotiling, ALoneTileIsTheLonePieceAtARandomQuarter) {
    AreaFixture f;
    // The quarter counts in steps of 90 degrees, so 3 gives 270.
    f.random.script = {1, 2, 3};  // the entry's variant, the tile's variant, the quarter
    f.place("floor", 0, 0);
    EXPECT_EQ(f.top(0, 0).code, "0000");
    EXPECT_EQ(f.top(0, 0).rotation, 270);
    EXPECT_EQ(f.top(0, 0).variant, 2);
}

TEST(Autotiling, NeighboursJoinAndAreRedrawn) {
    AreaFixture f;
    f.place("floor", 0, -100);
    f.place("floor", 0, 100);
    f.place("floor", 0, 0);
    // South is towards larger y, so the floors at -100 and 100 are the north and south neighbours.
    // A straight piece fits two opposite joins at either of two turns, so 90 and 270 both pass.
    EXPECT_EQ(f.top(0, 0).code, "1010");
    EXPECT_TRUE(f.top(0, 0).rotation == 90 || f.top(0, 0).rotation == 270);
    EXPECT_EQ(f.top(0, -100).code, "0010");
    EXPECT_EQ(f.top(0, 100).code, "1000");
    f.place("floor", 100, 0);
    EXPECT_EQ(f.top(0, 0).code, "1110");
    EXPECT_EQ(f.top(0, 0).rotation, 270);
    EXPECT_EQ(f.mismatch(), "");

    // Pressing with the tile that already lies there lifts it.
    f.place("floor", 0, 0);  // and apart again
    EXPECT_TRUE(f.at(0, 0).blob.empty());
    EXPECT_EQ(f.top(0, -100).code, "0000");
    EXPECT_EQ(f.top(100, 0).code, "0000");
    EXPECT_EQ(f.mismatch(), "");
}

struct SuffixCase {
    const char* what;
    const char* code;
    int rotation;
    Side newcomer;  // where T arrives or leaves, seen from the neighbour
    bool arrives;
    const char* newCode;
    int newRotation;
};

// A suffix stays when the new shape has art for it, as from 0101door to 1101door, and is dropped
// otherwise: 0011D gains a north neighbour and becomes plain 1011.
TEST(Autotiling, SuffixesSurviveOnlyWhereTheirArtExists) {
    const SuffixCase cases[] = {
        {"door piece gains a north neighbour", "0101door", 90, Side::North, true, "1101door", 180},
        {"side piece loses its south neighbour", "0111door", 270, Side::South, false, "0101door", 270},
        {"cut end becomes straight and keeps its turn", "0100D", 180, Side::West, true, "0101", 180},
        {"cut corner cannot become a side", "0011D", 0, Side::North, true, "1011", 90},
    };
    for (const auto& c : cases) {
        AreaFixture f;
        const MapPoint there = neighbourOf({0, 0}, c.newcomer);
        // A neighbour that is to leave is seeded first, so that the same press below lifts it
        // instead of laying it.
        if (!c.arrives) f.seed("floor", there.x, there.y, "1000", 90);
        f.seed("floor", 0, 0, c.code, c.rotation);
        f.place("floor", there.x, there.y);
        EXPECT_EQ(f.top(0, 0).code, c.newCode) << c.what;
        EXPECT_EQ(f.top(0, 0).rotation, c.newRotation) << c.what;
    }
}

TEST(Autotiling, NewTilesTakeAVariantNoJoinedNeighbourShows) {
    struct Case {
        int variants;
        std::vector<int> shown;
        std::vector<int> allowed;
    };
    // With 3 variants, and 1 and 2 next door, only 3 is left. When the neighbours show all
    // variants, the whole range is open again.
    const Case cases[] = {{3, {1, 2}, {3}}, {2, {1}, {2}}, {2, {1, 2}, {1, 2}}};
    for (const auto& c : cases) {
        AreaFixture f;
        f.add(area("floor", 1, c.variants));
        const MapPoint sides[] = {{0, -100}, {100, 0}};
        for (std::size_t i = 0; i < c.shown.size(); ++i)
            f.seed("floor", sides[i].x, sides[i].y, "0000", 0, c.shown[i]);
        f.random.scriptOnly = false;
        // One press lays and the next lifts, so each round draws a variant afresh.
        for (int round = 0; round < 12; ++round) {
            f.place("floor", 0, 0);
            const int v = f.top(0, 0).variant;
            EXPECT_NE(std::find(c.allowed.begin(), c.allowed.end(), v), c.allowed.end()) << v;
            f.place("floor", 0, 0);
        }
    }
}

// A square holds three area tiles. The rug comes as the fourth on floor, path and moss, so the
// floor goes, and the floor at 100 loses its west join: 0001 becomes 0000.
TEST(Autotiling, AFourthAreaTileTakesTheBottomOneAwayWithItsJoins) {
    AreaFixture f;
    f.place("floor", 100, 0);
    f.place("floor", 0, 0);
    f.place("path", 0, 0);
    f.place("moss", 0, 0);
    EXPECT_EQ(f.top(100, 0).code, "0001");
    f.place("rug", 0, 0);
    EXPECT_EQ(f.names(f.at(0, 0).blob), QStringList({"path", "moss", "rug"}));
    EXPECT_EQ(f.top(100, 0).code, "0000") << "the neighbour of the removed floor is redrawn";
    EXPECT_EQ(f.engine.brush().tilePaintbrush(), "rug") << "the lent brush comes back";
    EXPECT_EQ(f.mismatch(), "");
}

// Moss belongs under the rug but above the floor at 1. It takes 1 - 1 = 0, and the floor must then
// drop to -1 to stay below it.
TEST(Autotiling, ANewTileSettlesBetweenItsStackNeighboursByRank) {
    AreaFixture f;
    f.place("floor", 0, 0);  // rank 1
    f.place("rug", 0, 0);    // rank 5
    const qint64 rugZ = f.top(0, 0).zOrder;
    f.place("moss", 0, 0);  // rank 3
    EXPECT_EQ(f.names(f.at(0, 0).blob), QStringList({"floor", "moss", "rug"}));
    const auto& stack = f.at(0, 0).blob;
    EXPECT_LT(stack[0].zOrder, stack[1].zOrder);
    EXPECT_LT(stack[1].zOrder, stack[2].zOrder);
    EXPECT_EQ(stack[2].zOrder, rugZ) << "the rug keeps its place";
    EXPECT_EQ(stack[1].zOrder, 0) << "moss: the lowest zOrder of the map (1) less one";
    EXPECT_EQ(stack[0].zOrder, -1) << "then the floor one less";
    EXPECT_EQ(f.mismatch(), "");
}

// The window ends at 1500, so the square has no eastern neighbour in it; neither the square nor
// the table may take the tile.
TEST(Autotiling, NothingChangesAtTheEdgeOfTheBuiltWindow) {
    AreaFixture f;
    f.place("floor", 1500, 0);
    EXPECT_TRUE(f.at(1500, 0).blob.empty());
    EXPECT_EQ(f.store.tileCount(), 0u);
}

TEST(Autotiling, WallsOverAnLShapedRoomShowItsOutline) {
    AreaFixture f;
    f.random.scriptOnly = false;
    for (const char* name : {"cracked-square", "stone-wall"}) {
        f.brush(name);
        f.swath({0, 0}, {400, 100});
        f.brush(name);
        f.swath({0, 200}, {100, 400});
    }
    struct Case {
        MapPoint at;
        const char* code;
        const char* art;
    };
    // The room is 5 by 2 squares with 2 by 3 more below its left end. (200, 100) has neighbours
    // north, east and west but none south, hence 1101. (100, 100) has all four and reads 1111,
    // although the square diagonally below it lies outside the room.
    const Case cases[] = {
        {{0, 0}, "0110", "0011"},     {{400, 0}, "0011", "0011"},   {{400, 100}, "1001", "0011"},
        {{200, 100}, "1101", "0111"}, {{100, 100}, "1111", "1111"}, {{100, 300}, "1011", "0111"},
        {{0, 200}, "1110", "0111"},   {{0, 400}, "1100", "0011"},   {{100, 400}, "1001", "0011"},
    };
    for (const auto& c : cases) {
        const PlacedTile& wall = f.top(c.at.x, c.at.y);
        EXPECT_EQ(wall.name, "stone-wall");
        EXPECT_EQ(wall.code, c.code) << squareKey(c.at).toStdString();
        EXPECT_EQ(canonicalAreaArt(wall.code), c.art);
    }
    // Index 0 is the floor: the tools pass over a wall coded 1111 and act on the tile beneath it.
    EXPECT_EQ(toolAreaIndex(f.at(100, 100)), 0) << "the inside corner counts as the inside of the wall";
    EXPECT_TRUE(f.squares.find({200, 300})->blob.empty());
    EXPECT_EQ(f.mismatch(), "");
}
