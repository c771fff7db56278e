/*
 * Makes long runs of random edits and checks after each that the square records and the stored
 * rows agree. Every step is a swath, a whole room or a single press with a random brush, all on
 * one map, so later steps meet whatever earlier ones left. At the end the rows alone are placed on
 * a second map, and both maps are compared as text. A failing step is found again by its seed and
 * step number.
 */
#include "TileFixture.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace tilestest;

namespace {

// The square records as text, stacks bottom first, for comparing pictures.
std::string picture(const MapSquares& squares) {
    // Keyed by y, then x, so the text does not depend on the order in which forEach visits the
    // squares.
    std::map<std::pair<int, int>, std::string> cells;
    squares.forEach([&](const SquareRecord& sq) {
        std::ostringstream out;
        for (const auto& t : sq.indiv) out << t.name.toStdString() << ':' << t.code.toStdString() << ' ';
        out << '|';
        for (const auto& t : sq.blob) out << t.name.toStdString() << ':' << t.code.toStdString() << ' ';
        out << '|';
        for (const auto& e : sq.edge)
            out << (e ? e->name.toStdString() + ':' + e->code.toStdString() : "-") << ' ';
        // This is what a square with two empty stacks and four empty edges yields. Dropping it
        // makes a square that was emptied by edits equal to one that was never touched.
        if (out.str() != "||- - - - ") cells[{sq.at.y, sq.at.x}] = out.str();
    });
    std::ostringstream all;
    for (const auto& [at, text] : cells) all << at.second << ':' << at.first << ' ' << text << '\n';
    return all.str();
}

bool stacksAscend(const MapSquares& squares) {
    bool ok = true;
    squares.forEach([&](const SquareRecord& sq) {
        for (const TileStack* stack : {&sq.indiv, &sq.blob})
            for (std::size_t i = 1; i < stack->size(); ++i)
                ok = ok && (*stack)[i - 1].zOrder < (*stack)[i].zOrder;
    });
    return ok;
}

}  // namespace

// Thousands of seeded edits of every kind: the records on screen and the
// stored rows never drift apart, and reopening the map shows the same map.
TEST(SeededEdits, RecordsAndRowsAgreeAndTheMapReopensTheSame) {
    const char* brushes[] = {"cracked-square", "stone-wall", "dirtpath",       "grass",    "bar",
                             "kingscarpet",    "barrel",     "treasure-chest", "torch",    "wall-indiv",
                             "wall",           "brickedge",  "eraser",         "cw",       "cycle artwork",
                             "down tile",      "doormaker",  "windowmaker",    "diagonal", "pathbreaker",
                             "move tile",      "select tile"};
    const RoomTable rooms = builtInRoomTable();
    ASSERT_EQ(rooms.error, "");
    for (unsigned seed : {1u, 2u, 3u}) {
        MapFixture f;
        f.random.generator.seed(seed);
        // The choice of edits has its own generator, apart from the one the engine draws from, so
        // a change in how many numbers the engine uses does not alter which edits are made.
        // Distributions may differ between standard libraries, so a seed repeats a run only with
        // the same one.
        std::mt19937 pick(seed * 7919);
        auto any = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(pick); };
        for (int step = 0; step < 1500; ++step) {
            // Of the values 0 to 99, three make a swath, two a room and the other 95 a press.
            const int what = any(0, 99);
            if (what < 3) {
                f.brush("grass");
                f.engine.brush().set(any(0, 1) ? "eraser" : "cracked-square",
                                     any(0, 1) ? std::nullopt : std::optional(TileKind::Area));
                // The kind drawn above may be null. The tile brush needs Area, so it is set again
                // here, while the eraser keeps whichever it got.
                if (f.engine.brush().tilePaintbrush() == u"cracked-square")
                    f.engine.brush().set("cracked-square", TileKind::Area);
                f.swath({any(-3, 6) * 100, any(-3, 6) * 100}, {any(-3, 6) * 100, any(-3, 6) * 100},
                        f.engine.brush().tilePaintbrush() == u"eraser");
            } else if (what < 5) {
                const RoomTemplate& room = rooms.rooms[static_cast<std::size_t>(any(0, 10))];
                const MapPoint a{any(-3, 3) * 100, any(-3, 3) * 100};
                const auto layings = planRoom(room, pickRoomOptions(room, std::ref(f.random)),
                                              sortedBounds(a, a + MapPoint{any(1, 6) * 100, any(1, 6) * 100}),
                                              any(0, 3) * 90, std::ref(f.random));
                RoomRun run(
                    f.engine, [&](const SwathFlush& fl) { f.store.apply(fl); }, layings, "roommaker-x");
                while (run.layNext()) {
                }
                f.settle();
            } else {
                f.brush(brushes[any(0, std::size(brushes) - 1)]);
                const QString word = f.engine.brush().tilePaintbrush();
                // A tile from the catalogue is used with its own kind, a tool word with none.
                if (const TileAbilities* t = f.catalogue.find(word))
                    f.engine.brush().set(word, t->kind);
                else
                    f.engine.brush().set(word, std::nullopt);
                f.press(any(-400, 900) + any(0, 99) / 100.0, any(-400, 900));
            }
            f.scene.clear();
            // Stops at the first difference, because all later steps would build on it.
            ASSERT_EQ(f.mismatch(), "") << "seed " << seed << ", step " << step;
        }
        EXPECT_TRUE(stacksAscend(f.squares)) << "seed " << seed;

        MapFixture reopened;
        reopened.store.rows = f.store.rows;
        auto rows = f.store.rows;
        // Rows are placed in ascending zOrder, which builds each stack from the bottom up. The
        // copy is sorted, so the stored order stays as it was.
        std::sort(rows.begin(), rows.end(),
                  [](const TileRow& a, const TileRow& b) { return a.zOrder < b.zOrder; });
        for (const auto& r : rows) reopened.engine.placeTile(r);
        // Placing stored rows must decide no change. A stack over its limit would drop its bottom
        // tile and show up here as a change.
        EXPECT_TRUE(reopened.rows.takeChanges().empty())
            << "seed " << seed << ": no stack over its limit was stored";
        EXPECT_EQ(picture(reopened.squares), picture(f.squares)) << "seed " << seed;
    }
}
