// Where tokens stand and whether they may: snapping, overlap, fog, and what
// the service is told.

#include "tokens/placing/PlacementRules.h"

#include <gtest/gtest.h>

namespace vellane::tokens::testing {
namespace {

using games::Role;
using games::Visibility;

// Squares are centred on multiples of 100, so their corners lie 50 off on both axes. An X2 is
// drawn centred on a corner while its stored point is the square up and left of it, 50 less each
// way: pointer (260, 140) draws at (250, 150) and stores (200, 100).
TEST(TokenSnap, SquaresCentresAndTheTwoByTwoCorner) {
    struct Case {
        QPointF pointer;
        int size;
        MapPoint stored, display;
    } cases[] = {
        {{130, 170}, 2, {100, 100}, {150, 150}},  // the corner nearest the pointer
        {{200, 200}, 2, {200, 200}, {250, 250}},  // on a centre: right and down
        {{260, 140}, 2, {200, 100}, {250, 150}},
        {{149, 151}, 1, {100, 200}, {100, 200}},
        {{150, 150}, 1, {200, 200}, {200, 200}},  // half-way goes to the larger
        {{-150, -149}, 1, {-100, -100}, {-100, -100}},
        {{130, 170}, 3, {100, 200}, {100, 200}},  // larger tokens centre on a square
        {{130, 170}, 4, {100, 200}, {100, 200}},
    };
    for (const Case& c : cases) {
        const TokenSpot s = snapToken(c.pointer, c.size);
        EXPECT_EQ(s.stored, c.stored) << c.pointer.x() << "," << c.pointer.y() << " X" << c.size;
        EXPECT_EQ(s.display, c.display) << c.pointer.x() << "," << c.pointer.y() << " X" << c.size;
    }
    // The drawn centre follows from the stored point and the size alone, without the pointer: an
    // X2 shifts by 50 on both axes, an X3 not at all.
    EXPECT_EQ(spotOfStored({100, 100}, 2).display, (MapPoint{150, 150}));
    EXPECT_EQ(spotOfStored({100, 100}, 3).display, (MapPoint{100, 100}));
}

// Rows are the size of the standing token. Column 0 is the reach against a bare point, 50 times
// that size; columns 1 to 4 are the reach against a token of that size, 50 * (other + tested - 2).
// So X2 against X3 gives 150, and X1 against X1 gives 0.
TEST(TokenSnap, TheReachOfEachPairOfSizes) {
    const int table[4][5] = {{50, 0, 50, 100, 150},
                             {100, 50, 100, 150, 200},
                             {150, 100, 150, 200, 250},
                             {200, 150, 200, 250, 300}};
    for (int other = 1; other <= 4; ++other) {
        EXPECT_EQ(overlapReach(other, std::nullopt), table[other - 1][0]);
        for (int tested = 1; tested <= 4; ++tested)
            EXPECT_EQ(overlapReach(other, tested), table[other - 1][tested]) << other << " vs " << tested;
    }
}

TEST(PlacementTest, TokensInTheWayRefuseAndSetTheNoWobble) {
    const std::vector<StandingToken> one{{{100, 100}, 1}};
    // Default facts carry no fog, so a refusal in this test can come only from a standing token.
    const PlacementFacts anywhere;
    // Two X1 tokens clash only on the same square.
    EXPECT_FALSE(checkCoordsGood(snapToken({100, 100}, 1), 1, one, anywhere).good);
    // blockedByToken tells a refusal by a token from one by the fog, which leaves it false.
    EXPECT_TRUE(checkCoordsGood(snapToken({100, 100}, 1), 1, one, anywhere).blockedByToken);
    EXPECT_TRUE(checkCoordsGood(snapToken({200, 100}, 1), 1, one, anywhere).good);
    // An X1 on any square of an X2 is refused; an X2 200 away in x is placed.
    const std::vector<StandingToken> big{{{150, 150}, 2}};
    // A standing token is given by its drawn centre, here (150, 150), not by its stored point.
    // Each of the four squares is 50 away on both axes, exactly the reach of X1 against X2, so a
    // distance equal to the reach still clashes.
    for (MapPoint sq : {MapPoint{100, 100}, {200, 100}, {100, 200}, {200, 200}})
        EXPECT_FALSE(checkCoordsGood(spotOfStored(sq, 1), 1, big, anywhere).good) << sq.x << "," << sq.y;
    EXPECT_TRUE(checkCoordsGood(spotOfStored({300, 100}, 1), 1, big, anywhere).good);
    // Stored (300, 100) draws at (350, 150), 200 from the standing X2 and beyond their reach of
    // 100. In the next case (200, 100) draws at (250, 150), exactly 100 away, and is refused.
    EXPECT_TRUE(checkCoordsGood(spotOfStored({300, 100}, 2), 2, big, anywhere).good);
    EXPECT_FALSE(checkCoordsGood(spotOfStored({200, 100}, 2), 2, big, anywhere).good);
    // A point (the map-square input's question) is free next to an X1.
    EXPECT_TRUE(checkCoordsGood(spotOfStored({200, 100}, 1), std::nullopt, one, anywhere).good);
    EXPECT_FALSE(checkCoordsGood(spotOfStored({100, 100}, 1), std::nullopt, one, anywhere).good);
}

TEST(PlacementTest, FogBindsPlayersOnly) {
    Visibility fog;
    // Only (0, 0) is seen. The other two squares a player may use are let through by removed and
    // by justTaken, although neither is in visible.
    fog.visible[{0, 0}] = 1;
    fog.removed.insert({300, 0});
    games::SquareSet taken{{500, 0}};
    const PlacementFacts player{.fog = &fog, .role = Role::Player, .justTaken = &taken};
    // The host gets the same fog, so its different answer for (100, 0) comes from the role alone.
    const PlacementFacts host{.fog = &fog, .role = Role::Cartographer};
    EXPECT_TRUE(checkCoordsGood(spotOfStored({0, 0}, 1), 1, {}, player).good);
    EXPECT_FALSE(checkCoordsGood(spotOfStored({100, 0}, 1), 1, {}, player).good);
    EXPECT_FALSE(checkCoordsGood(spotOfStored({100, 0}, 1), 1, {}, player).blockedByToken);
    EXPECT_TRUE(checkCoordsGood(spotOfStored({300, 0}, 1), 1, {}, player).good) << "just darkened";
    EXPECT_TRUE(checkCoordsGood(spotOfStored({500, 0}, 1), 1, {}, player).good)
        << "darkened by the drag itself";
    EXPECT_TRUE(checkCoordsGood(spotOfStored({100, 0}, 1), 1, {}, host).good);
    // An X2 needs one of its four squares.
    EXPECT_TRUE(checkCoordsGood(spotOfStored({-100, -100}, 2), 2, {}, player).good);
    // Stored (100, 100) covers x and y of 100 and 200, none of them lit. The X2 stored at (-100,
    // -100) passes because (0, 0) is its fourth square.
    EXPECT_FALSE(checkCoordsGood(spotOfStored({100, 100}, 2), 2, {}, player).good);
}

TEST(TokenTexts, LimitQuestionAndDiceTitle) {
    EXPECT_EQ(limitMessage(1, "pc"), "You currently have 1 PC Token on this map.");
    EXPECT_EQ(limitMessage(2, "pc"), "You currently have 2 PC Tokens on this map.");
    // Zero takes the singular, as one does, and the kind loses its "o" prefix before it is put in
    // capitals.
    EXPECT_EQ(limitMessage(0, "onpc"), "You currently have 0 NPC Token on this map.");
    EXPECT_EQ(diceTitle("Ann"), "Ann's Dice");
    // A name ending in s, small or capital, takes the bare apostrophe.
    EXPECT_EQ(diceTitle("Boris"), "Boris' Dice");
    EXPECT_EQ(diceTitle("ODDS"), "ODDS' Dice");
}

TEST(GamePush, BodyOfAMoveAndOfARemoval) {
    const GameTokenPush move{.gameId = 7,
                             .mapId = 3,
                             .tokenId = 42,
                             .lastModified = 1000,
                             .stored = {200, -100},
                             .kind = "opc",
                             .zOrder = 12,
                             .owner = 5,
                             .id = 9,
                             .whichTile = 2};
    const QJsonObject m = move.toJson();
    EXPECT_EQ(m.value("mapObjectType").toString(), "pc") << "another's kind loses its prefix";
    EXPECT_EQ(m.value("XX").toInt(), 200);
    EXPECT_EQ(m.value("YY").toInt(), -100);
    EXPECT_EQ(m.value("tokenOwner").toInteger(), 5);
    EXPECT_EQ(m.value("blob").toInt(), 999);
    // This is the four-letter text, not a JSON null, which toString() would turn into an empty
    // string.
    EXPECT_EQ(m.value("tType").toString(), "NULL");
    EXPECT_EQ(m.value("tileName").toString(), "token");
    // A move leaves the key out altogether instead of sending it as 0.
    EXPECT_FALSE(m.contains("deleted"));

    const QJsonObject r = GameTokenPush::removal(7, 3, 5, 9, 2000).toJson();
    EXPECT_EQ(r.value("deleted").toInt(), 1);
    for (const char* zero : {"tokenId", "XX", "YY", "zOrder", "whichTile"})
        EXPECT_EQ(r.value(zero).toInt(), 0) << zero;
    // A removal is given no kind, yet its body still names one: "foe" whatever the token was.
    EXPECT_EQ(r.value("mapObjectType").toString(), "foe");
    EXPECT_EQ(r.value("id").toInt(), 9);
    EXPECT_EQ(r.value("gameId").toInt(), 7);
}

TEST(TokenKinds, PrefixesOfOtherPlayers) {
    for (const char* k : {"pc", "npc", "foe"}) EXPECT_EQ(sentKind(k), k);
    EXPECT_EQ(sentKind("ofoe"), "foe");
    // kindOf reads through the prefix, so another player's token has the same kind as one's own; a
    // word that is no token kind gives nullopt.
    EXPECT_EQ(kindOf("onpc"), TokenKind::NPC);
    EXPECT_EQ(kindOf("tile"), std::nullopt);
}

}  // namespace
}  // namespace vellane::tokens::testing
