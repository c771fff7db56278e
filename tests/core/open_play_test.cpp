/*
 * Follows the state of the map or game that is open and of the page built for it. markBuilt
 * records what is open at that moment, and builtIsCurrent later tells whether that page still
 * fits. Choosing something else, closing a game or asking for a rebuild makes it unfit. Real
 * changes are announced through one signal, which the last test counts.
 */
#include "core/play/OpenPlay.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using vellane::core::OpenPlay;
using vellane::core::Role;
using vellane::net::MapUse;

namespace {

void builtMap(OpenPlay& o, std::int64_t id) {
    o.chooseMap(id, "Keep");
    o.markBuilt();
}

// The use is set before the game is hosted, and the page is marked last so that it is recorded for
// game 5 on map 7.
void builtGame(OpenPlay& o) {
    o.setUse(MapUse::Game);
    o.hostGame(5, 7);
    o.markBuilt();
}

struct Case {
    std::string what;
    std::function<void(OpenPlay&)> steps;
    bool builtIsCurrent;
    bool rebuildAsked;
};

}  // namespace

// Whether the map page may show again the page it built decides whether a
// user sees the map they chose or a stale one.
TEST(OpenPlay, ThePageBuiltServesOnlyForWhatIsOpenNow) {
    // Each row starts from a fresh OpenPlay. Comparing map ids is not enough: map 7 built on its
    // own does not serve game 5, which is played on the same map. An id of 0 stands for a map not
    // yet created and never matches, even straight after markBuilt.
    const std::vector<Case> cases = {
        {"a map built", [](OpenPlay& o) { builtMap(o, 7); }, true, false},
        {"another map chosen", [](OpenPlay& o) { builtMap(o, 7), o.chooseMap(8, "Moor"); }, false, false},
        {"the same map chosen again", [](OpenPlay& o) { builtMap(o, 7), o.chooseMap(7, "Keep"); }, true,
         false},
        {"a new map, not yet created", [](OpenPlay& o) { builtMap(o, 0); }, false, false},
        {"a rebuild asked", [](OpenPlay& o) { builtMap(o, 7), o.requestRebuild(); }, false, true},
        {"a game built", [](OpenPlay& o) { builtGame(o); }, true, false},
        {"the game's page after the map of its id was built",
         [](OpenPlay& o) { builtMap(o, 7), o.setUse(MapUse::Game), o.hostGame(5, 7); }, false, false},
        {"the game's fog changed", [](OpenPlay& o) { builtGame(o), o.requestGameRebuild(); }, false, true},
        {"the game left for the map room", [](OpenPlay& o) { builtGame(o), o.forgetAll(); }, false, false},
    };
    for (const auto& c : cases) {
        OpenPlay open;
        c.steps(open);
        EXPECT_EQ(open.builtIsCurrent(), c.builtIsCurrent) << c.what;
        EXPECT_EQ(open.rebuildAsked(), c.rebuildAsked) << c.what;
    }
}

TEST(OpenPlay, ClosingAGameForAMapForgetsTheMapBuiltForTheGame) {
    OpenPlay open;
    builtGame(open);
    open.setUse(MapUse::Map);
    open.closeGame();
    EXPECT_EQ(open.gameId(), 0);
    EXPECT_EQ(open.mapId(), 7) << "the game's map stays chosen";
    EXPECT_FALSE(open.builtIsCurrent()) << "the page built holds the game's tokens and fog";

    // Without a game open, the map built stays.
    open.markBuilt();
    // The page was marked again with no game open, so closing has nothing to close and must not
    // drop it.
    open.closeGame();
    EXPECT_TRUE(open.builtIsCurrent());
}

TEST(OpenPlay, EachChangeIsAnnouncedOnceAndAResetKeepsItsListeners) {
    OpenPlay open;
    int heard = 0;
    open.changed.connect([&] { ++heard; });
    open.chooseMap(7, "Keep");
    open.setUse(MapUse::Map);  // already so
    open.setRole(Role::Cartographer);
    open.forgetBuilt();  // nothing built yet
    // Only chooseMap counted. The use and role given were already the starting values, and there
    // was no built page to forget.
    EXPECT_EQ(heard, 1);

    open.setUse(MapUse::Game);
    open.setRole(Role::Player);
    EXPECT_TRUE(open.isPlayer());
    EXPECT_EQ(heard, 3);

    // Assignment replaces the state but not the listeners, and counts as a single change: 3
    // becomes 4.
    open = OpenPlay{};
    EXPECT_EQ(heard, 4);
    EXPECT_FALSE(open.isPlayer());
    open.chooseMap(8, "Moor");
    EXPECT_EQ(heard, 5) << "the sign-out's reset keeps who listens";

    // Copying takes the state without the listeners, so forgetting in the copy is not heard by
    // those of the original.
    OpenPlay copy = open;
    EXPECT_EQ(copy.mapName(), "Moor");
    copy.forget();
    EXPECT_EQ(heard, 5) << "a copy has listeners of its own";
}
