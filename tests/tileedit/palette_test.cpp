/*
 * Checks which rows the tile palette lists and in what order, what its filter keys expand to, and
 * which image files it asks for ahead of use. A small fixed catalogue goes through paletteRows
 * with different key lists, and the resulting names are compared in order. The filter and preload
 * checks need no catalogue and work on literal keys, kinds and variant counts.
 */
#include "tiles/palette/PaletteRows.h"
#include "tiles/palette/TileFilters.h"

#include <gtest/gtest.h>

using namespace vellane;
using namespace vellane::tiles;
using storage::TileEntry;

namespace {

TileEntry tile(std::int64_t id, const char* name, std::int64_t order, const char* set, int type = 1) {
    TileEntry t;
    t.id = id;
    t.name = name;
    t.displayName = QString(name).toUpper();
    t.displayOrder = order;
    t.set = set;
    t.type = type;
    return t;
}

// The display orders run 3, 0, 1, 2, 2, 4, so they follow neither the ids nor the position here.
// Rows that merely kept the catalogue's order would start with grass and fail the first case.
const std::vector<TileEntry> kCatalogue{
    tile(1, "grass", 3, "outdoors, basic"),
    tile(2, "hidden", 0, "basic, wall"),            // never listed
    tile(3, "stonewall", 1, "castle, stonewalls"),  // "wall" by substring
    tile(4, "moss", 2, "cave, outdoors"),
    tile(5, "mossdup", 2, "cave"),  // shares display order 2
    tile(6, "odd", 4, "nothing-known"),
};

QStringList names(const std::vector<TileEntry>& rows) {
    QStringList out;
    for (const auto& r : rows) out << r.name;
    return out;
}

}  // namespace

// With keys given, moss and mossdup share order 2 and only moss, the earlier entry, is expected;
// with no keys both are.
TEST(Palette, RowsByFilterKeys) {
    const std::set<std::int64_t> favourites{2, 4, 99};  // a hidden tile and a missing id
    struct Case {
        QStringList keys;
        QStringList expected;
    } cases[] = {
        {{}, {"stonewall", "moss", "mossdup", "grass", "odd"}},  // one cell per row
        {{"wall"}, {"stonewall"}},
        {{"outdoors", "cave"}, {"moss", "grass"}},  // each order once, by its first row
        {{"favorite"}, {"moss"}},
        {{"trap"}, {}},
        {keysOfChoice("all"), {"stonewall", "moss", "grass"}},  // "odd" holds no key
    };
    for (const auto& c : cases)
        EXPECT_EQ(names(paletteRows(kCatalogue, c.keys, favourites)), c.expected)
            << c.keys.join(",").toStdString();
}

TEST(Palette, AllMeansEverySixteenOtherKeys) {
    const QStringList keys = keysOfChoice(kAllFilter);
    EXPECT_EQ(keys.size(), 16);
    EXPECT_TRUE(keys.contains("favorite"));
    EXPECT_TRUE(keys.contains("new"));
    EXPECT_FALSE(keys.contains("all"));
    EXPECT_EQ(keysOfChoice("cave"), QStringList{"cave"});
    EXPECT_EQ(findTileFilter("graveyard")->caption, "Hallowed");
    EXPECT_EQ(findTileFilter("nope"), nullptr);
}

TEST(Palette, PreloadRequestsEveryPieceAndVariant) {
    TileAbilities doorAndWindow{
        .name = "chest", .kind = TileKind::Object, .hasDoor = true, .hasWindow = true};
    TileAbilities plain{.name = "grass"};
    TileAbilities door{.name = "wall", .kind = TileKind::Edge, .hasDoor = true};
    // The counts are variants times pieces: 3 variants with a door and a window besides the tile
    // itself give 9, 4 with a door give 8, and an area tile takes 6 files per variant, so 2 give
    // 12.
    EXPECT_EQ(preloadFiles(TileKind::Object, 3, "chest", &doorAndWindow).size(), 9);
    EXPECT_EQ(preloadFiles(TileKind::Area, 2, "grass", &plain).size(), 12);
    EXPECT_EQ(preloadFiles(TileKind::Edge, 4, "wall", &door).size(), 8);
    EXPECT_EQ(preloadFiles(TileKind::Token, 4, "x", nullptr).size(), 0);
    EXPECT_EQ(preloadFiles(TileKind::Area, 0, "grass", nullptr).size(), 6);  // no variants reads as one
    EXPECT_TRUE(
        preloadFiles(TileKind::Object, 1, "chest", &doorAndWindow).contains("tilesets/chest_xdoor_1.png"));
}
