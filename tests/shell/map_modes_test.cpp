/*
 * Checks the two stacks of modes, one for the map and one for the game, as plain data without a
 * shell or a stage. Each stack keeps at least its first mode; pushes lay modes on top, and going
 * back takes them off and tells what to show next.
 */
#include "shell/MapModes.h"
#include "support/PageKeyPrinting.h"

#include <gtest/gtest.h>

namespace shelltest {
namespace {

using vellane::core::PageKey;
using vellane::net::MapUse;
using vellane::shell::MapModes;
using Stack = MapModes::Stack;

// Back over a map walks its modes: the tilesets always lead to the tile
// filters, the dice sets are passed over, and the first mode leaves the map.
TEST(MapModes, BackWalksTheModesOverTheMapBeforeItLeavesIt) {
    struct Case {
        const char* what;
        MapUse use;
        Stack pushed;  // onto the start of the map's (the game's) stack
        std::optional<PageKey> shown;
        Stack left;
    } cases[] = {
        {"tokens over the map",
         MapUse::Map,
         {PageKey::pcTokenPage},
         PageKey::tileFiltering,
         {PageKey::tileFiltering}},
        {"first mode only", MapUse::Map, {}, std::nullopt, {PageKey::tileFiltering}},
        {"tilesets over the foes",
         MapUse::Game,
         {PageKey::tilesetsPage},
         PageKey::tileFiltering,
         {PageKey::foeTokenPage, PageKey::tileFiltering}},
        {"dice sets passed over",
         MapUse::Game,
         {PageKey::pcTokenPage, PageKey::diceSetsBB, PageKey::npcTokenPage},
         PageKey::pcTokenPage,
         {PageKey::foeTokenPage, PageKey::pcTokenPage}},
        {"dice sets over the first mode",
         MapUse::Game,
         {PageKey::diceSetsBB},
         PageKey::foeTokenPage,
         {PageKey::foeTokenPage}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MapModes modes;
        // A fresh object starts with tileFiltering for the map and foeTokenPage for the game.
        for (const PageKey mode : c.pushed) modes.push(c.use, mode);
        // With foes, player tokens, dice sets and npc tokens stacked, back drops the npc tokens
        // and then the dice sets, and returns pcTokenPage. An empty result means that the map is
        // left; the first mode stays on the stack.
        EXPECT_EQ(modes.back(c.use), c.shown);
        EXPECT_EQ(modes.stack(c.use), c.left);
        EXPECT_EQ(modes.stack(c.use == MapUse::Map ? MapUse::Game : MapUse::Map).size(), 1u)
            << "the other stays";
    }
}

TEST(MapModes, AModeIsNotStackedOnItselfAndEachStartsAgainAtItsFirst) {
    MapModes modes;
    modes.push(MapUse::Map, PageKey::tilesetsPage);
    modes.push(MapUse::Map, PageKey::tilesetsPage);
    EXPECT_EQ(modes.stack(MapUse::Map), (Stack{PageKey::tileFiltering, PageKey::tilesetsPage}));
    modes.startMap();
    EXPECT_EQ(modes.stack(MapUse::Map), Stack{PageKey::tileFiltering});

    modes.push(MapUse::Game, PageKey::diceSetsBB);
    EXPECT_TRUE(modes.shows(MapUse::Game, PageKey::diceSetsBB));
    modes.dropDiceSets();
    EXPECT_EQ(modes.stack(MapUse::Game), Stack{PageKey::foeTokenPage});
    // With false, the game starts at pcTokenPage instead of foeTokenPage.
    modes.startGame(false);
    EXPECT_EQ(modes.shown(MapUse::Game), PageKey::pcTokenPage);
}

}  // namespace
}  // namespace shelltest
