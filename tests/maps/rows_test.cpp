#include "MapFixture.h"

#include "maps/view/MapRows.h"

namespace mapstest {
namespace {

using Rows = MapFixture;

// A row of the window is read point by point: only the lattice points of
// the row, each list in zOrder, nothing of the neighbouring rows, columns
// beyond the ends or another map.
TEST_F(Rows, ARowOfPointsHoldsOnlyItsPointsInZOrder) {
    addRow(1, 0, 100, "flagstone", 30, tiles::TileKind::Area);
    addRow(2, 0, 100, "barrel", 10, tiles::TileKind::Object);
    addRow(3, 50, 100, "stone-wall", 20, tiles::TileKind::Edge);
    addRow(4, 200, 100, "rug", 5, tiles::TileKind::Area);
    addRow(5, 0, 150, "rug", 1, tiles::TileKind::Area);    // the next row
    addRow(6, 250, 100, "rug", 2, tiles::TileKind::Area);  // beyond the end
    addRow(7, -50, 100, "rug", 3, tiles::TileKind::Area);  // before the start
    db.insertDB(storage::Db::User, 1, "mapData", {"id", "mapId", "XX", "YY", "zOrder"}, {8, 9, 0, 100, 4});

    const maps::MapRows rows(db, {.mapId = 7});
    const maps::RowsByPoint row = rows.rowsOnRow(100, 0, 200, 50);
    ASSERT_EQ(row.size(), 3u);
    auto ids = [&](MapPoint p) {
        std::vector<qint64> out;
        for (const auto& r : row.at(p)) out.push_back(r.id);
        return out;
    };
    EXPECT_EQ(ids({0, 100}), (std::vector<qint64>{2, 1}));
    EXPECT_EQ(ids({50, 100}), std::vector<qint64>{3});
    EXPECT_EQ(ids({200, 100}), std::vector<qint64>{4});
    EXPECT_EQ(row.at({0, 100}).front().tileName, "barrel");

    // The same points as the range read finds.
    const maps::RowsByPoint range = rows.rowsIn(0, 200, 100, 100);
    for (const auto& [p, list] : range) EXPECT_EQ(row.at(p).size(), list.size());
    EXPECT_TRUE(rows.rowsOnRow(100, 300, 200, 50).empty());
}

}  // namespace
}  // namespace mapstest
