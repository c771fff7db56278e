/*
 * Presses object tiles onto a fixture map and checks their place, turn, variant and stacking. A
 * press passes through the engine into the square records, and mismatch() compares those with the
 * stored rows. Turns depend on shared state, the engine's placing history, so the order of presses
 * matters within a test.
 */
#include "TileFixture.h"

#include <gtest/gtest.h>

using namespace tilestest;

namespace {
TileAbilities object(const char* name, int turns, bool random, int variants = 4) {
    return {.name = name,
            .kind = TileKind::Object,
            .rNumber = variants,
            .rotatable = turns,
            .randomRotate = random};
}
}  // namespace

TEST(ObjectTiles, PressingOnePointAlternatelyPlacesAndRemovesTurningOnEachTime) {
    MapFixture f;
    f.add(object("chest", 4, false));
    f.brush("chest");
    f.random.scriptOnly = true;
    // The history names another point, so the first press keeps its 90. The third press repeats
    // its own point and adds one step, 360 / 4 = 90, giving 180.
    f.engine.indivPlaceHistory = {90, MapPoint{900, 900}, "chest"};

    f.press(500, 500);
    ASSERT_EQ(f.at(500, 500).indiv.size(), 1u);
    EXPECT_EQ(f.at(500, 500).indiv[0].rotation, 90) << "keeps the turn it had elsewhere";
    f.press(500, 500);
    EXPECT_TRUE(f.at(500, 500).indiv.empty());
    f.press(500, 500);
    EXPECT_EQ(f.at(500, 500).indiv[0].rotation, 180);
    EXPECT_EQ(f.mismatch(), "");
}

TEST(ObjectTiles, RandomTurnsAreWholeStepsAndThenAdvanceFromTheRecord) {
    MapFixture f;
    f.add(object("crate", 4, true));
    f.brush("crate");
    f.random.script = {1, 3};  // the variant, then three steps
    f.press(0, 0);
    EXPECT_EQ(f.at(0, 0).indiv[0].rotation, 270);
    f.press(0, 0);
    // One number is enough here: the turn comes from the history, so only the variant is drawn.
    f.random.script = {1};
    f.press(0, 0);
    EXPECT_EQ(f.at(0, 0).indiv[0].rotation, 0) << "recorded 270 plus a step wraps";
}

TEST(ObjectTiles, TurnsAndVariantsBelowOneReadAsOne) {
    MapFixture f;
    f.add(object("odd", 0, true, 0));
    f.brush("odd");
    // With no turns, no variants and a random maximum of 0, the tile must still be laid, as
    // variant 1 at rotation 0.
    f.engine.tileRandomMax = 0;
    f.press(0, 0);
    ASSERT_EQ(f.at(0, 0).indiv.size(), 1u);
    EXPECT_EQ(f.at(0, 0).indiv[0].rotation, 0);
    EXPECT_EQ(f.at(0, 0).indiv[0].variant, 1);
}

TEST(ObjectTiles, VariantsFallBackToOneUntilTheirArtHasLoaded) {
    MapFixture f;
    LoadedArt some;
    some.record("chest", "x", 1);
    some.record("chest", "x", 2);
    // A second engine shares the fixture's squares and rows but knows only variants 1 and 2, so a
    // drawn 4 falls back to 1 while a drawn 2 stands.
    TileEngine engine{f.squares, f.catalogue, f.rows, some, std::ref(f.random)};
    Brush brush;
    engine.useBrush(&brush);
    f.add(object("chest", 1, false));
    brush.set("chest", TileKind::Object);
    f.random.script = {4};
    engine.addTheTileToTheMap({0, 0});
    f.random.script = {2};
    engine.addTheTileToTheMap({100, 0});
    EXPECT_EQ(f.at(0, 0).indiv[0].variant, 1);
    EXPECT_EQ(f.at(100, 0).indiv[0].variant, 2);
}

TEST(ObjectTiles, ThePressPointSnapsToBordersOnDesktopOnly) {
    MapFixture f;
    f.brush("barrel");
    f.press(338, 205);
    f.press(264, 164);
    EXPECT_EQ(f.at(350, 200).indiv.size(), 1u);
    EXPECT_EQ(f.at(250, 150).indiv.size(), 1u);
    // Off the desktop the press that went to (350, 200) lands on its square's own centre.
    f.engine.context = {.desktop = false, .zoom = 4};
    f.press(338, 205);
    EXPECT_EQ(f.at(300, 200).indiv.size(), 1u);
}

TEST(ObjectTiles, AFourthTileRemovesTheBottomOneBeforeTheNewRowIsStored) {
    MapFixture f;
    for (const char* name : {"barrel", "crate", "keg", "anvil"}) {
        f.brush(name);
        f.press(0, 0);
    }
    EXPECT_EQ(f.names(f.at(0, 0).indiv), QStringList({"crate", "keg", "anvil"}));
    EXPECT_EQ(f.store.tileAt({0, 0}, "barrel"), nullptr);
    EXPECT_EQ(f.mismatch(), "");
}

TEST(ObjectTiles, BrushesThatAreNoTileChangeNothing) {
    MapFixture f;
    for (const char* brush : {"ccw", "roommaker-Chapel", "no-such-tile", ""}) {
        // The kind is set to Area on purpose: a kind alone must not make an unknown name
        // placeable.
        f.engine.brush().set(brush, TileKind::Area);
        f.press(0, 0);
    }
    EXPECT_EQ(f.store.tileCount(), 0u);
    EXPECT_TRUE(f.scene.empty());
}
