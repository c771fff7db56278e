#include "core/play/DiceChoice.h"

#include <gtest/gtest.h>

using vellane::core::DiceChoice;
using vellane::core::RollerGame;

// A roll and the chat's newest room still carry -2 and -1 off a game, and
// only a game's own id leads to a post.
TEST(DiceChoice, TheRollerGameCarriesTheNumbersThatARollSends) {
    struct Case {
        RollerGame game;
        std::int64_t key;
        std::optional<std::int64_t> gameId;
    };
    for (const auto& c :
         {Case{RollerGame(), -2, std::nullopt}, Case{RollerGame::defaults(), -2, std::nullopt},
          Case{RollerGame::characters(), -1, std::nullopt}, Case{RollerGame::game(31), 31, 31}}) {
        EXPECT_EQ(c.game.key(), c.key);
        EXPECT_EQ(c.game.gameId(), c.gameId) << c.key;
    }
}

TEST(DiceChoice, ATapCountsAsAChangeOnlyForAnotherDesign) {
    DiceChoice dice;
    EXPECT_EQ(dice.entryKey(), -1) << "nobody chosen rolls as the user";
    EXPECT_EQ(dice.designKey(), -1);
    EXPECT_TRUE(dice.rollAs(4, 11, "Brannoc"));
    EXPECT_FALSE(dice.rollAs(5, 11, "Brannoc 2")) << "another copy of the same design";
    EXPECT_TRUE(dice.isChosen(5, 11));
    EXPECT_TRUE(dice.rollAs(6, 12, "Ogre"));

    // Entering a game's page keeps the token's entry but chooses no design.
    dice.enteredGame(31, 2);
    EXPECT_EQ(dice.rollerGame().gameId(), 31);
    EXPECT_EQ(dice.designKey(), -1);
    EXPECT_TRUE(dice.rollAs(6, 12, "Ogre"));
}
