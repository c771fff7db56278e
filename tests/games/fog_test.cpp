/*
 * Checks the rules that decide which squares are in sight and how hidden ones look. Visibility
 * counts the viewers of a square and notes in added and removed which squares changed;
 * applyVision() updates both, and showNotes() turns the notes into fades and empties them. The
 * tests build small scenes around (0, 0), with squares 100 apart, and compare counts, notes and
 * resulting looks. The rest covers the fog modes, the option selectors and the role rules.
 */
#include <gtest/gtest.h>

#include "games/rules/FogFades.h"
#include "games/rules/FogOptions.h"
#include "games/rules/Visibility.h"

namespace vellane::games {
namespace {

// The squares of a visibility as a picture, rows top to bottom, for
// comparing shapes at a glance: '#' visible, '.' hidden.
std::string picture(const Visibility& fog, int from, int to) {
    // Samples square centres, so from should be a multiple of 100; -200 to 200 gives five rows of
    // five.
    std::string out;
    for (int y = from; y <= to; y += 100) {
        for (int x = from; x <= to; x += 100) out += fog.isVisible({x, y}) ? '#' : '.';
        out += '\n';
    }
    return out;
}

TEST(Vision, DiscSizesByRadiusAndTokenSize) {
    struct Case {
        int radius, size;
        std::size_t squares;
    };
    // The counts fit the squares whose centres lie within radius + size / 2 squares of the viewing
    // point. Radius 2 with size 1 reaches 2.5 and gives 5 x 5 without corners, 21; radius 1 with
    // size 2 gives 4 x 4 without corners, 12.
    for (const Case c : {Case{1, 1, 9}, Case{2, 1, 21}, Case{6, 1, 137}, Case{1, 2, 12}}) {
        Visibility fog;
        const MapPoint at = visionPoint({300, -200}, c.size);
        applyVision(fog, at, c.radius, c.size, VisionChange::Add);
        EXPECT_EQ(fog.visible.size(), c.squares) << "radius " << c.radius << " size " << c.size;
        EXPECT_EQ(fog.added.size(), c.squares);
        for (const auto& [sq, count] : fog.visible) {
            EXPECT_EQ(count, 1);
            // Matters most for size 2, which sees from (350, -150), between squares, yet must
            // still light whole squares.
            EXPECT_EQ(((sq.x % 100) + 100) % 100, 0) << "every covered point is a square centre";
        }
    }
}

TEST(Vision, ShapesAroundTheToken) {
    Visibility two;
    applyVision(two, {0, 0}, 2, 1, VisionChange::Add);
    EXPECT_EQ(picture(two, -200, 200),
              ".###.\n"
              "#####\n"
              "#####\n"
              "#####\n"
              ".###.\n");
    // A 2 x 2 token at row (0, 0) covers 0..100 and sees from (50, 50).
    Visibility big;
    applyVision(big, visionPoint({0, 0}, 2), 1, 2, VisionChange::Add);
    EXPECT_EQ(picture(big, -100, 200),
              ".##.\n"
              "####\n"
              "####\n"
              ".##.\n");
}

TEST(Vision, SharedSquaresStayLitUntilTheLastViewerLeaves) {
    Visibility fog;
    applyVision(fog, {0, 0}, 1, 1, VisionChange::Add);
    applyVision(fog, {100, 0}, 1, 1, VisionChange::Add);
    // Only added is emptied; removed goes on collecting through the steps below.
    fog.added.clear();
    EXPECT_EQ(fog.visible.at({0, 0}), 2);

    applyVision(fog, {0, 0}, 1, 1, VisionChange::Remove);
    EXPECT_TRUE(fog.isVisible({0, 0})) << "still seen from (100, 0)";
    EXPECT_FALSE(fog.isVisible({-100, 0}));
    // The two 3 x 3 areas share six squares, whose count falls from 2 to 1. Only the column at x =
    // -100 reaches zero and is noted.
    EXPECT_EQ(fog.removed, (SquareSet{{-100, -100}, {-100, 0}, {-100, 100}}));

    applyVision(fog, {100, 0}, 1, 1, VisionChange::Remove);
    EXPECT_TRUE(fog.visible.empty());
    // The three squares from before plus the nine around (100, 0), which lose their last viewer
    // now.
    EXPECT_EQ(fog.removed.size(), 12u);

    // Taking away what was never added touches nothing.
    applyVision(fog, {5000, 5000}, 3, 1, VisionChange::Remove);
    EXPECT_TRUE(fog.visible.empty());
    EXPECT_EQ(fog.removed.size(), 12u);
}

TEST(Vision, AMoveRemovesFirstSoSharedSquaresEndLitAndKeepTheirNote) {
    Visibility fog;
    applyVision(fog, {0, 0}, 1, 1, VisionChange::Add);
    fog.added.clear();
    // Removing first takes the count of (0, 0) from 1 to 0 and back to 1, which leaves a removed
    // note. Adding first would go 1, 2, 1 and never reach zero, so that note would be missing.
    applyVision(fog, {0, 0}, 1, 1, VisionChange::Remove);
    applyVision(fog, {100, 0}, 1, 1, VisionChange::Add);
    EXPECT_TRUE(fog.isVisible({0, 0}));
    EXPECT_TRUE(fog.removed.contains({0, 0})) << "a square lit again keeps its note";
    EXPECT_TRUE(fog.added.contains({0, 0}));
    EXPECT_FALSE(fog.isVisible({-100, 0}));
}

TEST(Vision, WhoReveals) {
    struct Case {
        const char* kind;
        int allyView;
        Role role;
        bool reveals;
    };
    // An opc reveals for a player only with allyView 1, but for the Cartographer with 0 too. The
    // npc, foe and onpc cases stay dark even with allyView 1.
    for (const Case c : {Case{"pc", 0, Role::Player, true}, Case{"npc", 1, Role::Player, false},
                         Case{"foe", 1, Role::Cartographer, false}, Case{"opc", 0, Role::Player, false},
                         Case{"opc", 1, Role::Player, true}, Case{"opc", 0, Role::Cartographer, true},
                         Case{"onpc", 1, Role::Cartographer, false}})
        EXPECT_EQ(revealsMap(c.kind, c.allyView, c.role), c.reveals) << c.kind << " " << c.allyView;
}

TEST(Vision, RebuildLightsTheCentreAndEveryRevealerWithoutNotes) {
    const RebuiltFog built = rebuildVisibility({{{1000, 0}, 1}, {{0, 1000}, 2}}, 1);
    EXPECT_TRUE(built.fog.added.empty());
    EXPECT_TRUE(built.fog.isVisible({0, 0}));
    EXPECT_TRUE(built.fog.isVisible({100, 100}));
    EXPECT_FALSE(built.fog.isVisible({200, 0}));
    // Nine squares for the centre, nine for the size 1 token and twelve for the size 2 token; they
    // lie too far apart to overlap.
    EXPECT_EQ(built.fog.visible.size(), 9u + 9u + 12u);
    EXPECT_EQ(built.points.at({1000, 0}), 100);
    // Points are keyed by where a token sees from, not by its row: size 2 at (0, 1000) becomes
    // (50, 1050). The value is the size times 100.
    EXPECT_EQ(built.points.at({50, 1050}), 200);

    // The same moves applied one by one give the same squares as a rebuild.
    Visibility live = rebuildVisibility({}, 1).fog;
    applyVision(live, {1000, 0}, 1, 1, VisionChange::Add);
    applyVision(live, {50, 1050}, 1, 2, VisionChange::Add);
    applyVision(live, {1000, 0}, 1, 1, VisionChange::Remove);
    applyVision(live, {1000, 0}, 1, 1, VisionChange::Add);
    // Compares viewer counts as well as squares, so removing and adding the same token must leave
    // no trace in visible.
    EXPECT_EQ(live.visible, built.fog.visible);
}

TEST(Vision, TokensOnTheEdgeOfSight) {
    Visibility fog;
    applyVision(fog, {0, 0}, 1, 1, VisionChange::Add);
    // A size-2 token at row (100, 100) covers (100..200, 100..200): one corner lit.
    EXPECT_TRUE(tokenInSight(fog, {100, 100}, 2));
    // Sight ends at x = 100, and this token covers 200 to 300, so none of its squares is lit.
    EXPECT_FALSE(tokenInSight(fog, {200, 100}, 2));
    EXPECT_FALSE(tokenInSight(fog, {200, 0}, 1));

    EXPECT_TRUE(mayStandThere(fog, Role::Cartographer, {900, 900}, 1));
    EXPECT_FALSE(mayStandThere(fog, Role::Player, {900, 900}, 1));
    // Nothing is visible after this, but (0, 0) is now in the removed notes, and a player may
    // still stand there.
    applyVision(fog, {0, 0}, 1, 1, VisionChange::Remove);
    EXPECT_TRUE(mayStandThere(fog, Role::Player, {0, 0}, 1)) << "just darkened: the token's own square";
}

TEST(BlockFog, AlphasByRole) {
    // The first argument is whether the square is in sight. Out of sight, the Cartographer still
    // sees tiles and tokens faintly, while for a player tiles drop to 0 and tokens are not shown.
    EXPECT_DOUBLE_EQ(parchmentAlpha(false, Role::Cartographer), 0.4375);
    EXPECT_DOUBLE_EQ(parchmentAlpha(false, Role::Player), 0.25);
    EXPECT_DOUBLE_EQ(parchmentAlpha(true, Role::Player), 1);
    EXPECT_DOUBLE_EQ(rowTileAlpha(false, Role::Cartographer), 0.25);
    EXPECT_DOUBLE_EQ(rowTileAlpha(false, Role::Player), 0);
    EXPECT_DOUBLE_EQ(paintedAreaAlpha(false, Role::Cartographer), 0.5);
    EXPECT_DOUBLE_EQ(tokenLook(false, Role::Cartographer).alpha, 0.5);
    EXPECT_TRUE(tokenLook(false, Role::Cartographer).shown);
    EXPECT_FALSE(tokenLook(false, Role::Player).shown);
}

TEST(FogModes, TableAndFogNeedsAGame) {
    EXPECT_EQ(fogMode(0).name, "Total Reveal");
    EXPECT_EQ(fogMode(3).name, "Diligent Cartography");
    // Mode 2 is not active here although fogOn() is true for it below, so the two cannot stand in
    // for each other.
    EXPECT_FALSE(fogMode(2).active);
    // A key outside the table falls back to mode 0, just as an unknown size name counts as 1.
    EXPECT_EQ(fogMode(9).key, 0);
    EXPECT_TRUE(fogOn(true, 2));
    EXPECT_FALSE(fogOn(true, 0));
    EXPECT_FALSE(fogOn(false, 1)) << "a map on its own is never fogged";
    EXPECT_EQ(sizeNumberOf("X2"), 2);
    EXPECT_EQ(sizeNumberOf("bogus"), 1);
}

TEST(FogOptions, BrowsingChoosingAndSelectors) {
    // Browsing wraps round the four modes at both ends: 0 back to 3 and 3 on to 0.
    EXPECT_EQ(browseFogMode(0, -1), 3);
    EXPECT_EQ(browseFogMode(3, +1), 0);
    EXPECT_EQ(browseFogMode(1, +1), 2);
    EXPECT_EQ(chooseFogMode(1, 1), 0) << "the chosen mode's button turns fog off";
    EXPECT_EQ(chooseFogMode(0, 1), 1);
    EXPECT_EQ(fogOptionState(1, 1), FogOptionState::Chosen);
    EXPECT_EQ(fogOptionState(1, 0), FogOptionState::Available);
    EXPECT_EQ(fogOptionState(1, 2), FogOptionState::Unavailable);

    // The ally view has two values and wraps, while the radius stops at its ends, 1 and 50, and
    // reports no change there.
    EXPECT_EQ(stepAllyView(1, +1).value, 0);
    EXPECT_EQ(stepAllyView(0, -1).value, 1);
    EXPECT_FALSE(stepRadius(1, -1).changed);
    EXPECT_FALSE(stepRadius(50, +1).changed);
    EXPECT_EQ(stepRadius(6, +1).value, 7);
}

}  // namespace
}  // namespace vellane::games

namespace vellane::games {
namespace {

TEST(BlockFog, NotesBecomeFadesOfSquaresAndTheirTokens) {
    Visibility fog;
    applyVision(fog, {0, 0}, 1, 1, VisionChange::Add);
    fog.added.clear();
    // Moves the sight one square right: x = -100 goes dark, x = 0 and 100 go dark and light again,
    // and x = 200 is new.
    applyVision(fog, {0, 0}, 1, 1, VisionChange::Remove);
    applyVision(fog, {100, 0}, 1, 1, VisionChange::Add);
    // A small token on a darkened square, a big one with a corner still lit.
    const std::vector<TokenSpot> tokens{{{-100, 0}, 1}, {{-50, 150}, 2}};
    const auto fades = showNotes(fog, tokens, Role::Player, true);
    EXPECT_TRUE(fog.added.empty() && fog.removed.empty());
    auto at = [&](MapPoint sq) {
        // Squares that were lit again have notes in both sets, so this looks only for a fade to
        // less than full parchment, that is, a darkening.
        for (const SquareFade& f : fades)
            if (f.square == sq && f.parchment < 1) return f;
        return SquareFade{};
    };
    const SquareFade small = at({-100, 0});
    EXPECT_DOUBLE_EQ(small.parchment, 0.25);
    EXPECT_DOUBLE_EQ(small.tiles, 0);
    ASSERT_TRUE(small.tokenLook);
    EXPECT_FALSE(small.tokenLook->shown);
    // The big token is centred on (-50, 150) and covers x -100 to 0 and y 100 to 200. The fade
    // names the token but gives it no new look, because one of its squares is still lit.
    const SquareFade big = at({-100, 100});
    ASSERT_TRUE(big.token);
    EXPECT_FALSE(big.tokenLook) << "its square (0, 100) is still in sight";

    // The first showNotes() emptied the notes, so new ones are needed to see that they are dropped
    // without fades when the last argument is false.
    applyVision(fog, {5000, 0}, 1, 1, VisionChange::Add);
    EXPECT_TRUE(showNotes(fog, tokens, Role::Player, false).empty());
    EXPECT_TRUE(fog.added.empty()) << "realistic fog clears the notes too";

    EXPECT_TRUE(inviteWordCounts(false, 4, false));
    // Each of these three lines changes one argument of the call above, and that alone is enough
    // to make the word not count.
    EXPECT_FALSE(inviteWordCounts(true, 4, false));
    EXPECT_FALSE(inviteWordCounts(false, 0, false));
    EXPECT_FALSE(inviteWordCounts(false, 4, true));
}

}  // namespace
}  // namespace vellane::games
