/*
 * Checks how stored rows become square records and draw events, and which tile of a stack the
 * tools act on. The tests make rows with row(), and build() puts them in the store and places them
 * through the engine from the lowest zOrder up. They then compare the square's record, the stored
 * rows and the events, because a tile can leave one of these and stay in another.
 */
#include "TileFixture.h"

#include <gtest/gtest.h>

using namespace tilestest;

namespace {

TileRow row(qint64 id, MapPoint p, const char* name, qint64 z, TileKind kind, const char* code,
            int rotation = 0) {
    TileRow r;
    r.id = id;
    r.mapId = 3;
    r.XX = p.x;
    r.YY = p.y;
    r.tileName = QString::fromLatin1(name);
    r.zOrder = z;
    r.blob = static_cast<int>(kind);
    r.tType = QString::fromLatin1(code);
    r.rotationInt = rotation;
    r.tokenOwner = 42;
    return r;
}

// Draws stored rows the way the map build does: in ascending zOrder.
void build(MapFixture& f, std::vector<TileRow> rows) {
    // The store is filled before drawing, since placing rows can delete some from it. It keeps the
    // order given; only the local copy is sorted.
    f.store.rows = rows;
    std::sort(rows.begin(), rows.end(),
              [](const TileRow& a, const TileRow& b) { return a.zOrder < b.zOrder; });
    for (const auto& r : rows) f.engine.placeTile(r);
    f.settle();
}

}  // namespace

// The depth counts from the top of the stack, so 1 is the topmost tile, and also the answer for an
// empty square.
struct BlankCase {
    std::vector<std::pair<const char*, const char*>> stack;  // bottom first
    int depth;
};

TEST(SquareRecords, ToolsActOnTheFirstTileThatIsNotTheInsideOfAWall) {
    // A wall with code 1111 on top is passed over, which gives 2 when a floor lies beneath. A lone
    // wall still gives 1, as does a wall coded 0111, which is open on one side.
    const BlankCase cases[] = {
        {{}, 1},
        {{{"cracked-square", "1111"}, {"stone-wall", "1111"}}, 2},
        {{{"woodwall", "1111"}}, 1},
        {{{"cracked-square", "0000"}, {"smallrug", "0000"}, {"stone-wall", "1111"}}, 2},
        {{{"stone-wall", "1111"}, {"woodwall", "1111"}, {"faeriering", "1111"}}, 1},
        {{{"cracked-square", "1111"}, {"stone-wall", "0111"}}, 1},
    };
    for (const auto& c : cases) {
        SquareRecord sq;
        for (const auto& [name, code] : c.stack) sq.blob.push_back({name, code});
        EXPECT_EQ(isTileBlank(sq), c.depth) << c.stack.size();
    }
}

TEST(SquareRecords, AStoredSquareWithFiveAreaRowsKeepsTheThreeHighest) {
    MapFixture f;
    std::vector<TileRow> rows;
    const char* names[] = {"grass", "dirtarea", "water", "lava", "chasm"};
    for (int i = 0; i < 5; ++i)
        rows.push_back(row(i + 1, {100, 100}, names[i], 10 + i, TileKind::Area, "0000"));
    // The zOrders run from 10 to 14, so 12, 13 and 14 stay, listed bottom first.
    build(f, rows);
    EXPECT_EQ(f.names(f.at(100, 100).blob), QStringList({"water", "lava", "chasm"}));
    EXPECT_EQ(f.store.tileCount(), 3u) << "the two lowest are deleted locally (and so at the service)";
    EXPECT_EQ(f.mismatch(), "");
}

TEST(SquareRecords, APlayerOnlyHidesTilesBeyondTheStackLimit) {
    MapFixture f;
    f.engine.context = {.inGame = true, .host = false};
    std::vector<TileRow> rows;
    for (int i = 0; i < 4; ++i) rows.push_back(row(i + 1, {0, 0}, "barrel", i + 1, TileKind::Object, "x"));
    build(f, rows);
    EXPECT_EQ(f.at(0, 0).indiv.size(), 3u);
    EXPECT_EQ(f.store.tileCount(), 4u) << "the host's rows are not the player's to delete";
    EXPECT_TRUE(f.rows.takeChanges().empty());
}

TEST(SquareRecords, RowsAreDrawnIntoTheirSlotsAndStacks) {
    MapFixture f;
    f.squares.clear();
    // The window is cut down to a single square, so the rows at other points show what happens
    // where no record exists: the barrel gets a bare one, the grass none.
    f.squares.addSquare({300, 200});
    build(f, {row(1, {300, 200}, "wall", 1, TileKind::Edge, "1101", 180),
              row(2, {300, 200}, "wall", 2, TileKind::Edge, "x"),
              row(3, {300, 200}, "cracked-square", 3, TileKind::Area, "0110D", 270),
              row(4, {150, 100}, "barrel", 4, TileKind::Object, "x"),
              row(5, {400, 200}, "grass", 5, TileKind::Area, "0000")});
    const SquareRecord& sq = f.at(300, 200);
    ASSERT_TRUE(sq.edgeAt(Side::South));
    EXPECT_EQ(sq.edgeAt(Side::South)->zOrder, 1);
    EXPECT_EQ(std::count_if(sq.edge.begin(), sq.edge.end(), [](const auto& e) { return e.has_value(); }), 1)
        << "the legacy code x takes no slot";
    const SquareRecord* bare = f.squares.find({150, 100});
    ASSERT_NE(bare, nullptr);
    EXPECT_FALSE(bare->full);
    EXPECT_EQ(bare->indiv.size(), 1u);
    EXPECT_EQ(f.squares.find({400, 200}), nullptr) << "area rows outside the window are not drawn";

    const auto drawn = f.shown<TileDrawn>();
    ASSERT_EQ(drawn.size(), 4u);
    // Events follow zOrder, and row 5 makes none. The art is the stored code shifted left one
    // place per quarter turn: 1101 at 180 becomes 0111, and 0110D at 270 becomes 0011D with its
    // letter kept last.
    EXPECT_EQ(drawn[0].file(), "tilesets/wall_0111_1.png");
    EXPECT_EQ(drawn[0].rotation, 180);
    EXPECT_EQ(drawn[1].art, "0001");
    EXPECT_EQ(drawn[2].art, "0011D");
    EXPECT_EQ(drawn[3].art, "x");
}
