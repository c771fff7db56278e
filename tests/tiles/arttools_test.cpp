/*
 * Tests the brush words that alter a laid tile instead of laying one: doors, windows, cut corners
 * and path breaks. A tile is seeded with a chosen code, the tool word goes into the brush and a
 * square is pressed. The outcome is then read from the tile's code, from the drawn art or from the
 * notices in the scene.
 */
#include "TileFixture.h"

#include <gtest/gtest.h>

using namespace tilestest;

namespace {
struct ToolFixture : MapFixture {
    ToolFixture() { random.scriptOnly = true; }
    void seed(const char* name, MapPoint p, TileKind kind, const char* code, int rotation = 0) {
        TileRow r;
        // Ids follow the row count, and the row bypasses the check for ids in use, so seeding
        // relies on no row having been deleted before.
        r.id = static_cast<qint64>(store.rows.size()) + 1;
        r.mapId = 3;
        r.XX = p.x;
        r.YY = p.y;
        r.tileName = name;
        r.zOrder = engine.currTileZIndex++;
        r.blob = static_cast<int>(kind);
        r.tType = code;
        r.rotationInt = rotation;
        r.tokenOwner = 42;
        store.rows.push_back(r);
        engine.placeTile(r);
        settle();
    }
    void tool(const char* word, MapPoint square, std::optional<MapPoint> exact = std::nullopt) {
        engine.brush().set(word, std::nullopt);
        engine.addTheTileToTheMap(square, exact);
        settle();
    }
};
}  // namespace

TEST(DoorsAndWindows, AStraightWallOpensAndClosesADoor) {
    ToolFixture f;
    f.seed("stone-wall", {0, 0}, TileKind::Area, "1010", 270);
    f.tool("doormaker", {0, 0}, MapPoint{5, 5});
    // The suffix goes onto the tile's own code, while the drawing uses the turned base piece:
    // 1010door is drawn as 0101door at the seeded 270.
    EXPECT_EQ(f.at(0, 0).blob[0].code, "1010door");
    EXPECT_EQ(f.shown<TileDrawn>().back().art, "0101door");
    EXPECT_EQ(f.shown<TileDrawn>().back().rotation, 270);
    f.tool("doormaker", {0, 0}, MapPoint{5, 5});
    EXPECT_EQ(f.at(0, 0).blob[0].code, "1010");
    EXPECT_EQ(f.mismatch(), "");
}

TEST(DoorsAndWindows, EachReplacesTheOther) {
    ToolFixture f;
    f.seed("stone-wall", {0, 0}, TileKind::Area, "0111window");
    // The new suffix takes the place of the old one; the digits 0111 stay as they are.
    f.tool("doormaker", {0, 0});
    EXPECT_EQ(f.at(0, 0).blob[0].code, "0111door");
    f.tool("windowmaker", {0, 0});
    EXPECT_EQ(f.at(0, 0).blob[0].code, "0111window");
}

TEST(DoorsAndWindows, ObjectsAndEdgeTilesWithTheAbilityToggle) {
    ToolFixture f;
    f.add({.name = "gate", .kind = TileKind::Object, .hasDoor = true});
    f.seed("gate", {0, 0}, TileKind::Object, "x");
    f.tool("doormaker", {0, 0}, MapPoint{0, 0});
    EXPECT_EQ(f.at(0, 0).indiv[0].code, "xdoor");
    f.tool("doormaker", {0, 0}, MapPoint{0, 0});
    EXPECT_EQ(f.at(0, 0).indiv[0].code, "x");

    // The zero in 1011 is the second digit, so the tile lies on the east side. The press at x 333
    // is 33 units right of the centre at 300 and so picks that line.
    f.seed("wall", {300, 200}, TileKind::Edge, "1011", 90);     // door ability
    f.seed("parapet", {400, 300}, TileKind::Edge, "1011", 90);  // none
    f.seed("stone-wall", {400, 300}, TileKind::Area, "0101", 0);
    f.tool("doormaker", {300, 200}, MapPoint{333, 200});
    EXPECT_EQ(f.at(300, 200).edgeAt(Side::East)->code, "1011door");
    f.tool("doormaker", {400, 300}, MapPoint{433, 300});
    EXPECT_EQ(f.at(400, 300).edgeAt(Side::East)->code, "1011") << "no door ability: the area step runs";
    EXPECT_EQ(f.at(400, 300).blob[0].code, "0101door");
    EXPECT_EQ(f.mismatch(), "");
}

TEST(DoorsAndWindows, MissesShowAHintAtADoublingThreshold) {
    ToolFixture f;
    f.seed("stone-wall", {0, 0}, TileKind::Area, "0011");
    // A corner piece takes no door, so these presses miss. The third shows the hint, restarts the
    // count and doubles the threshold to 6; the sixth miss after that doubles it to 12.
    for (int i = 0; i < 3; ++i) f.tool("doormaker", {0, 0});
    ASSERT_EQ(f.shown<Notice>().size(), 1u);
    EXPECT_EQ(f.shown<Notice>()[0].title, "Make Door");
    for (int i = 0; i < 5; ++i) f.tool("doormaker", {0, 0});
    EXPECT_EQ(f.shown<Notice>().size(), 1u);
    f.tool("doormaker", {0, 0});
    EXPECT_EQ(f.shown<Notice>().size(), 2u);
    EXPECT_EQ(f.engine.doorMisses.threshold, 12);

    // Misses still count while warnings are off: the count goes from 0 to 12 and reaches the
    // threshold, yet no third hint appears.
    f.engine.ignoreWarnings = true;  // a room being laid
    for (int i = 0; i < 12; ++i) f.tool("doormaker", {0, 0});
    EXPECT_EQ(f.shown<Notice>().size(), 2u);
    EXPECT_EQ(f.engine.doorMisses.count, 12);
}

TEST(CutCorners, EndAndCornerPiecesOfAbleTilesOnly) {
    ToolFixture f;
    f.seed("cracked-square", {0, 0}, TileKind::Area, "1000", 90);
    f.tool("diagonal", {0, 0});
    EXPECT_EQ(f.at(0, 0).blob[0].code, "1000D");
    EXPECT_EQ(f.shown<TileDrawn>().back().art, "0001D");
    EXPECT_EQ(f.shown<TileDrawn>().back().rotation, 90);

    // The wall reads 1111, so the tool goes past it to the floor, whose joins east and south make
    // a corner that can be cut.
    f.seed("cracked-square", {200, 0}, TileKind::Area, "0110");
    f.seed("stone-wall", {200, 0}, TileKind::Area, "1111");
    f.tool("diagonal", {200, 0});
    EXPECT_EQ(f.at(200, 0).blob[0].code, "0110D") << "the floor under the inside of the wall is cut";
    f.tool("diagonal", {200, 0});
    EXPECT_EQ(f.at(200, 0).blob[0].code, "0110");

    // 0011 is a corner by shape, but woodfloor lacks the diagonal ability, so the three presses
    // are misses.
    f.seed("woodfloor", {400, 0}, TileKind::Area, "0011");
    for (int i = 0; i < 3; ++i) f.tool("diagonal", {400, 0});
    ASSERT_EQ(f.shown<Notice>().size(), 1u);
    EXPECT_EQ(f.shown<Notice>()[0].title, "Create Diagonal Edge");
}

TEST(PathBreaks, TwoJoinedPathsComeApartAndJoinAgain) {
    ToolFixture f;
    f.seed("dirtpath", {0, 0}, TileKind::Area, "0101");
    f.seed("dirtpath", {100, 0}, TileKind::Area, "0101");
    // The point is 35 units right of the centre, on the joined side. Both tiles lose their half of
    // the join: the left one its east digit, 0101 to 0001, and the right one its west digit, 0101
    // to 0100.
    f.tool("pathbreaker", {0, 0}, MapPoint{35, 0});
    EXPECT_EQ(f.at(0, 0).blob[0].code, "0001");
    EXPECT_EQ(f.at(0, 0).blob[0].rotation, 0);
    EXPECT_EQ(f.at(100, 0).blob[0].code, "0100");
    EXPECT_EQ(f.at(100, 0).blob[0].rotation, 180);
    EXPECT_EQ(f.mismatch(), "");
    f.tool("pathbreaker", {0, 0}, MapPoint{35, 0});
    EXPECT_EQ(f.at(0, 0).blob[0].code, "0101");
    EXPECT_EQ(f.at(100, 0).blob[0].code, "0101");

    f.tool("pathbreaker", {0, 0}, MapPoint{20, 0});  // within 30 units of the centre
    EXPECT_EQ(f.at(0, 0).blob[0].code, "0101");
}
