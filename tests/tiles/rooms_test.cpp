/*
 * Lays the built-in rooms over rectangles and checks the tiles that result. A room template and
 * one option pick per rule go through planRoom, which returns a list of layings; a RoomRun then
 * works through that list and its flushes are applied to the fixture's store. Tests look at the
 * plan in layings, at the squares, or at both. Separate tests cover the cover arithmetic, the
 * rotation steps and the reading of the table.
 */
#include "RoomPicture.h"
#include "TileFixture.h"

#include <gtest/gtest.h>

#include <iostream>

using namespace tilestest;

namespace {

const RoomTable& table() {
    // Parsed once and kept for the whole run, so pointers to its rooms stay valid.
    static const RoomTable t = builtInRoomTable();
    return t;
}

// Lays a room over the rectangle from (0, 0) to the given square centre.
struct RoomFixture : MapFixture {
    // The plan of the latest lay call. The pointers returned by laying and layingsOf point into it
    // and are stale after the next call.
    std::vector<RoomLaying> layings;

    // Picks hold one option index per rule; an empty list means that they are drawn from the
    // fixture's random source. A name that is not in the table fails the assertion and leaves this
    // helper only, so the calling test goes on with an empty plan.
    void lay(const QString& name, MapPoint far, int rotation, std::vector<int> picks = {}) {
        const RoomTemplate* room = table().find(name);
        ASSERT_NE(room, nullptr) << name.toStdString();
        if (picks.empty()) picks = pickRoomOptions(*room, std::ref(random));
        layings = planRoom(*room, picks, sortedBounds({0, 0}, far), rotation, std::ref(random));
        RoomRun run(
            engine, [this](const SwathFlush& f) { store.apply(f); }, layings, "roommaker-" + name);
        while (run.layNext()) {
        }
        settle();
    }
    const RoomLaying* laying(const QString& brush) const {
        for (const auto& l : layings)
            if (l.brush == brush) return &l;
        return nullptr;
    }
    // Rule numbers count from 0 here, whereas the table's error texts count from 1.
    std::vector<const RoomLaying*> layingsOf(int rule) const {
        std::vector<const RoomLaying*> out;
        for (const auto& l : layings)
            if (l.rule == rule) out.push_back(&l);
        return out;
    }
};

}  // namespace

TEST(RoomGeometry, CoverPositionsArePercentagesInWholeSquaresPlusOffsets) {
    struct Case {
        const char* text;
        int extent;
        int position;
    };
    // The percentage is brought to a whole square before the offset is added: 50% of 500 is 250,
    // which becomes 300, and -100 makes it 200. 70% of 600 is 420 and becomes 400, while the
    // halfway 3850 from 5500 is expected at 3800. Text that is no number counts as 0.
    const Case cases[] = {
        {"50%", 300, 200},     {"50%", 400, 200},    {"70%", 5500, 3800}, {"70%", 600, 400},
        {"50%-100", 500, 200}, {"0%+100", 900, 100}, {"100%", 700, 700},  {"x%", 500, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(coverPosition(c.text, c.extent), c.position) << c.text << " of " << c.extent;
}

TEST(RoomGeometry, FourTapsOfTheRotationButtonComeBackToTheStart) {
    int r = 0;
    for (int tap = 0; tap < 4; ++tap) r = nextRoomRotation(r);
    EXPECT_EQ(r, 0);
    // Frames count from 1 in quarter turns: 0 shows frame 1 and 270 shows 270 / 90 + 1 = 4.
    EXPECT_EQ(roomRotationFrame(r), 1);
    EXPECT_EQ(roomRotationFrame(270), 4);
}

TEST(RoomTable, AllElevenRoomsInTheirOrder) {
    ASSERT_EQ(table().error, "");
    // Room names with their number of rules, compared by index, so reordering the table fails as
    // well.
    const std::pair<const char*, std::size_t> rooms[] = {
        {"Throneroom", 30}, {"Inn Commons", 25}, {"Barracks", 16},  {"Bed Chamber", 17},
        {"Prison Cell", 8}, {"Chapel", 38},      {"Graveyard", 18}, {"Bedroom", 7},
        {"Smithy", 33},     {"Magic Shop", 32},  {"Ship Deck", 31},
    };
    ASSERT_EQ(table().rooms.size(), 11u);
    const TileCatalogue catalogue = fullCatalogue();
    for (std::size_t i = 0; i < 11; ++i) {
        const RoomTemplate& room = table().rooms[i];
        EXPECT_EQ(room.name, rooms[i].first);
        EXPECT_EQ(room.rules.size(), rooms[i].second) << rooms[i].first;
        for (const auto& rule : room.rules) {
            for (const auto& option : rule.options) {
                // A null option lays nothing and a rule word is an instruction, so neither needs
                // to be in the catalogue. Every other option must name a tile there.
                if (option && !isRoomRuleWord(*option)) {
                    EXPECT_TRUE(catalogue.contains(*option))
                        << rooms[i].first << ": " << option->toStdString();
                }
            }
        }
    }
}

TEST(RoomTable, FaultsNameTheRoomAndRule) {
    // The second rule gives only one value for top and bottom. One faulty rule empties the whole
    // table, including the room's good first rule.
    EXPECT_NE(parseRoomTable("{").error, "");
    const RoomTable t = parseRoomTable(R"({"rooms": [{"name": "Den", "rules": [
        {"options": ["grass"], "tileCover": [["0%", "100%"], ["0%", "100%"]]},
        {"options": ["grass"], "tileCover": [["0%"], ["0%", "100%"]]}]}]})");
    EXPECT_EQ(t.error, "Den, rule 2: tileCover is [[top, bottom], [left, right]]");
    EXPECT_TRUE(t.rooms.empty());
}

TEST(Rooms, APrisonCellFiveByFive) {
    RoomFixture f;
    // A far centre of 400 gives five squares a side, 0 to 400, and the grate at 50% falls on (200,
    // 200). The picks are fixed, but the turn of the haybed is still random, hence the three
    // accepted values.
    f.lay("Prison Cell", {400, 400}, 0, {0, 0, 0, 0, 0, 0, 0, 0});
    for (int y = 0; y <= 400; y += 100)
        for (int x = 0; x <= 400; x += 100) {
            EXPECT_EQ(f.at(x, y).blob.size(), 2u) << x << "," << y;
            EXPECT_EQ(f.at(x, y).blob.back().name, "stone-wall");
        }
    EXPECT_EQ(f.at(200, 200).blob.back().code, "1111");
    EXPECT_EQ(f.names(f.at(200, 200).indiv), QStringList({"dungeongrate"}));
    ASSERT_EQ(f.at(0, 0).indiv.size(), 1u);
    EXPECT_EQ(f.at(0, 0).indiv[0].name, "haybed");
    const int turn = f.at(0, 0).indiv[0].rotation;
    EXPECT_TRUE(turn == 90 || turn == 135 || turn == 180) << turn;
    EXPECT_EQ(f.names(f.at(400, 0).indiv), QStringList({"haybed"}));
    for (MapPoint p : {MapPoint{200, 0}, MapPoint{0, 200}, MapPoint{400, 200}})
        EXPECT_EQ(f.names(f.at(p.x, p.y).indiv), QStringList({"bones"}));
    EXPECT_EQ(f.mismatch(), "");
}

TEST(Rooms, APrisonCellTurnedAQuarter) {
    RoomFixture f;
    // The same room on four by six squares. The middle of 0 to 500 is 250, between two centres, so
    // the grate's record is at (100, 250) and the square at 300 stays empty.
    f.lay("Prison Cell", {300, 500}, 90, {0, 0, 0, 0, 0, 3, 3, 3});
    EXPECT_EQ(f.names(f.at(100, 250).indiv), QStringList({"dungeongrate"}))
        << "the grate is moved half a square";
    EXPECT_TRUE(f.at(100, 300).indiv.empty());
    for (MapPoint p : {MapPoint{300, 0}, MapPoint{300, 500}}) {
        ASSERT_EQ(f.at(p.x, p.y).indiv.size(), 1u) << p.y;
        const int turn = f.at(p.x, p.y).indiv[0].rotation;
        // The unturned room allows 90, 135 and 180; the quarter turn adds 90 to each.
        EXPECT_TRUE(turn == 180 || turn == 225 || turn == 270) << turn;
    }
}

TEST(Rooms, ASmallPrisonCellIsOnlyFloorAndWalls) {
    RoomFixture f;
    f.lay("Prison Cell", {100, 100}, 0);
    EXPECT_EQ(f.layings.size(), 2u);
    // Two by two squares with two layers each make 8 tiles.
    EXPECT_EQ(f.store.tileCount(), 8u);
}

TEST(Rooms, ABedroomRepeatsItsWallPiecesUntilTheRoomEnds) {
    RoomFixture f;
    f.random.script = {};
    f.lay("Bedroom", {400, 600}, 0, {0, 0, 0, 3, 3, 0, 0});
    // Index 5 is the sixth rule. Its list may be empty, because the random picks can all be null.
    const auto rule6 = f.layingsOf(5);
    std::vector<int> ys;
    for (const auto* l : rule6) {
        EXPECT_EQ(l->start.x, 0);
        ys.push_back(l->start.y);
    }
    // 70% of 600 is 420, laid at 400; then 500 and 600; 700 lies outside.
    // Null picks lay nothing, so the list holds the picks that were laid.
    for (int y : ys) EXPECT_TRUE(y == 400 || y == 500 || y == 600) << y;
    EXPECT_EQ(f.mismatch(), "");
}

TEST(Rooms, ARoomLeavesTheBrushAndFieldsAsTheyWere) {
    RoomFixture f;
    // Set before laying, so the run has a brush of its own to give back when it ends.
    f.engine.brush().set("roommaker-Chapel", TileKind::Area);
    f.lay("Chapel", {600, 800}, 180);
    EXPECT_EQ(f.engine.brush().tilePaintbrush(), "roommaker-Chapel");
    EXPECT_EQ(f.engine.brush().tileIsBlob(), TileKind::Area);
    EXPECT_FALSE(f.rows.swathing());
    EXPECT_FALSE(f.engine.forcedTileRotate);
    EXPECT_FALSE(f.engine.ignoreWarnings);
    EXPECT_TRUE(f.engine.roommakerTPB.isEmpty());
    EXPECT_TRUE(f.shown<Notice>().empty()) << "tools give no hints while a room is laid";
}

// Every room at three sizes and four turns: laid whole, with the records
// and the rows in step, and everything inside the rectangle. Set
// VELLANE_SHOW_ROOMS to print the pictures.
TEST(Rooms, EveryTemplateLaysCleanlyAtEverySizeAndTurn) {
    const bool showing = qEnvironmentVariableIsSet("VELLANE_SHOW_ROOMS");
    const MapPoint sizes[] = {{200, 200}, {600, 500}, {1100, 1000}};
    for (const auto& room : table().rooms) {
        for (MapPoint far : sizes) {
            for (int rotation : {0, 90, 180, 270}) {
                // A fresh map for each combination keeps the tiles of one room from hiding a fault
                // in the next.
                RoomFixture f;
                f.lay(room.name, far, rotation);
                const std::string what = room.name.toStdString() + " " + std::to_string(far.x / 100 + 1) +
                                         "x" + std::to_string(far.y / 100 + 1) + " at " +
                                         std::to_string(rotation);
                EXPECT_EQ(f.mismatch(), "") << what;
                // The rectangle is the same for all four turns: the contents turn, not the area.
                // The 50 of slack allows for objects moved half a square onto the border.
                const SquareBounds rect = sortedBounds({0, 0}, far);
                f.squares.forEach([&](const SquareRecord& sq) {
                    // A record can remain after its stacks are emptied, and such a square does not
                    // count as laid.
                    if (sq.indiv.empty() && sq.blob.empty()) return;
                    EXPECT_TRUE(sq.at.x >= rect.minX - 50 && sq.at.x <= rect.maxX + 50 &&
                                sq.at.y >= rect.minY - 50 && sq.at.y <= rect.maxY + 50)
                        << what << ": a tile at " << squareKey(sq.at).toStdString();
                });
                // Without this a room that laid nothing would pass every other check.
                EXPECT_GT(f.store.tileCount(), 0u) << what;
                if (showing) std::cout << what << '\n' << roomPicture(f.squares, rect) << '\n';
            }
        }
    }
}
