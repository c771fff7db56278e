/*
 * Checks how a rolled dice set becomes a total, the words shown for it and the message posted to
 * the game. Most tests hand fixed dice to wordRoll, and one draws them through a scripted source
 * with roll. The resulting Roll is then passed to the functions that word the result line, chat
 * text and overlay or build the post body. The tests share no fixture, so each stands alone.
 */
#include "dice/rules/Roll.h"
#include "dice/rules/RollPost.h"

#include <gtest/gtest.h>

#include <deque>

namespace vellane::dice {
namespace {

// The first three fields go in and the rest are the expected texts. The same Roll must produce all
// of them.
struct Case {
    RolledSet set;
    std::vector<std::int64_t> dice;
    QString roller;
    QString line;  // the result line
    QString chat;  // what the chat carries
    QString overlayName;
    QString overlayLowHigh;
};

TEST(Roll, WordsEachKindOfRoll) {
    // A name like "Dice Set 1" is left out of the wording, while "Axe" is spoken. Single dice are
    // listed in brackets unless the total already shows the value: 17 on 1d20 has no list, but 7
    // on 1d8+2 does. The edges are judged by the dice, not the total: 1, 1, 1 on 3d4-2 totals 1
    // and is the lowest roll. Being hidden adds words only to the overlay.
    const std::vector<Case> cases{
        {{.amt = 1, .dieValue = 20, .dsName = "Dice Set 1"},
         {17},
         "You",
         "You rolled 17 with 1d20.",
         "17 with 1d20.",
         "You rolled",
         ""},
        {{.amt = 2, .dieValue = 6, .bonus = 3, .dsName = "Dice Set 2"},
         {4, 5},
         "Goblin 3",
         "Goblin 3 rolled 12 with 2d6+3. (4, 5)",
         "12 with 2d6+3. (4, 5)",
         "Goblin 3 rolled",
         ""},
        {{.amt = 1, .dieValue = 8, .bonus = 2, .dsName = "Axe"},
         {7},
         "Goblin 3",
         "You rolled 9 with Axe on 1d8+2. (7)",
         "9 with Axe on 1d8+2. (7)",
         "Goblin 3 rolled\rAxe for",
         ""},
        {{.amt = 3, .dieValue = 4, .bonus = -2, .dsName = "Dice Set 1"},
         {1, 1, 1},
         "You",
         "You rolled 1 with 3d4-2. (1, 1, 1)\rThat is the lowest roll.",
         "1 with 3d4-2. (1, 1, 1)\rThat is the lowest roll.",
         "You rolled",
         "That is the lowest roll."},
        {{.amt = 2, .dieValue = 6, .bonus = 3, .visible = false, .dsName = "Dice Set 1"},
         {6, 6},
         "You",
         "You rolled 15 with 2d6+3. (6, 6)\rThat is the maximum roll!",
         "15 with 2d6+3. (6, 6)\rThat is the maximum roll!",
         "You rolled",
         "That is the maximum roll!\r(Hidden Roll)"},
        {{.amt = 1, .dieValue = 20, .bonus = -5, .visible = false, .dsName = "Dice Set 1"},
         {3},
         "You",
         "You rolled -2 with 1d20-5. (3)",
         "-2 with 1d20-5. (3)",
         "You rolled",
         "(Hidden Roll)"},
    };
    for (const auto& c : cases) {
        // The expected line is printed with any failure, which tells the cases of the loop apart.
        SCOPED_TRACE(c.line.toStdString());
        const Roll r = wordRoll(c.set, c.dice);
        EXPECT_EQ(resultLine(r, c.roller), c.line);
        EXPECT_EQ(chatText(r), c.chat);
        const auto words = overlayWords(r, c.roller, Replay::No);
        EXPECT_EQ(words.uRolled, c.overlayName);
        EXPECT_EQ(words.lowHigh, c.overlayLowHigh);
    }
}

TEST(Roll, OneDieAtItsEdgesIsAMaximumOrALowestRoll) {
    // One step from the edge is already ordinary: 20 and 1 get a remark, 2 gets an empty text.
    const RolledSet d20{.amt = 1, .dieValue = 20, .dsName = "Dice Set 1"};
    EXPECT_EQ(wordRoll(d20, {20}).lowHigh, "That is the maximum roll!");
    EXPECT_TRUE(wordRoll(d20, {20}).isMaximum());
    EXPECT_EQ(wordRoll(d20, {1}).lowHigh, "That is the lowest roll.");
    EXPECT_EQ(wordRoll(d20, {2}).lowHigh, "");
    // The dice sum to 4, between the lowest 2 and the highest 12. The wording names the set's dice
    // and signed bonus, not the total.
    const RolledSet axe{.amt = 2, .dieValue = 6, .bonus = -1, .dsName = "Axe"};
    EXPECT_EQ(overlayWords(wordRoll(axe, {2, 2}), "You", Replay::No).onWut, "on 2d6-1.");
}

TEST(Roll, DrawsEachDieFromOneToItsFaces) {
    std::vector<std::pair<std::int64_t, std::int64_t>> asked;
    // The queue holds one value for each of the three dice. Taking from an empty queue is
    // undefined, so a fourth draw would break the test itself.
    std::deque<std::int64_t> draws{3, 100, 1};
    const Roll r =
        roll({.amt = 3, .dieValue = 100, .dsName = "Dice Set 1"}, [&](std::int64_t high, std::int64_t low) {
            asked.emplace_back(high, low);
            const auto v = draws.front();
            draws.pop_front();
            return v;
        });
    EXPECT_EQ(r.indivRolls, (std::vector<std::int64_t>{3, 100, 1}));
    // With no bonus the total is the plain sum, 3 + 100 + 1 = 104.
    EXPECT_EQ(r.theRoll, 104);
    // The parentheses build three equal pairs. Each die must be asked for separately, with the
    // high bound first: swapped arguments would record {1, 100}.
    EXPECT_EQ(asked, (std::vector<std::pair<std::int64_t, std::int64_t>>(3, {100, 1})));
}

TEST(Roll, TheReplayKeepsTheRollAndSaysItIsPast) {
    const Roll r = wordRoll({.amt = 1, .dieValue = 8, .bonus = 2, .dsName = "Axe"}, {7});
    EXPECT_EQ(overlayWords(r, "You", Replay::Yes).uRolled, "Your previous roll with\rAxe was");
    // "You" becomes "Your", and any other name takes an apostrophe and s.
    EXPECT_EQ(overlayWords(r, "Goblin 3", Replay::Yes).uRolled, "Goblin 3's previous roll with\rAxe was");
    // A numbered default name is not spoken, so the replay text has no second line.
    const Roll plain = wordRoll({.amt = 1, .dieValue = 8, .dsName = "Dice Set 4"}, {7});
    EXPECT_EQ(overlayWords(plain, "You", Replay::Yes).uRolled, "Your previous roll was");
    EXPECT_FALSE(overlayWords(plain, "You", Replay::Yes).raised);
}

TEST(Roll, TheRollerIsNamedWithoutTheCopyMarker) {
    // Token -1 gives "You" whatever the label says, and so copy number 0. Otherwise the arrow and
    // leading zero go, turning 03 into 3, anything from --|| on is dropped, and the quote marker
    // becomes an apostrophe.
    const std::vector<std::tuple<std::int64_t, QString, QString, std::int64_t>> cases{
        {-1, "Goblin ----->03", "You", 0},
        {5, "Goblin ----->03", "Goblin 3", 3},
        {5, "Goblin ----->12", "Goblin 12", 12},
        {5, "Goblin", "Goblin", 0},
        {5, "Bors<SINGLE-QUOTE> Kin ----->02--||7", "Bors' Kin 2", 2},
    };
    for (const auto& [token, label, name, copy] : cases) {
        EXPECT_EQ(rollerName(token, label), name);
        // The number is read back from the finished name rather than the label, so a name without
        // one must give 0.
        EXPECT_EQ(copyNumber(rollerName(token, label)), copy);
    }
}

TEST(Roll, DiceAreMarkedByTheirValue) {
    EXPECT_DOUBLE_EQ(dieMark(1, 6), 0.35);
    EXPECT_DOUBLE_EQ(dieMark(6, 6), 1.0);
    // The middle mark is not on a straight line between the edges: that would give 0.35 + 0.65 * 2
    // / 5 = 0.61, which this comparison would reject.
    EXPECT_DOUBLE_EQ(dieMark(3, 6), 0.6);
}

TEST(RollPost, APublicRollGoesToEveryAccountOnceAHiddenOneToTheHost) {
    // Account 42 is in game 9 twice, once under a token's name, yet may appear only once among the
    // recipients.
    chat::Chatters chatters{.to = {{9,
                                    {{.tokenName = std::nullopt, .accountId = 17},
                                     {.tokenName = "Orc", .tokenId = 3, .accountId = 42},
                                     {.tokenName = std::nullopt, .accountId = 42}}}}};
    EXPECT_EQ(everyoneIn(chatters, 9), "17:,42:");
    // A game with no entry yields an empty list of recipients rather than a failure.
    EXPECT_EQ(everyoneIn(chatters, 10), "");

    const Roll pub = wordRoll({.amt = 2, .dieValue = 6, .bonus = 3, .dsName = "Dice Set 1"}, {6, 6});
    const RollPost post{.fromId = 17, .gameId = 9, .hostId = 42, .to = "17:,42:", .ts = 1000};
    const QJsonObject open = rollPostBody(pub, post);
    EXPECT_EQ(open["to"].toString(), "17:,42:");
    EXPECT_TRUE(open["toAll"].toBool());
    EXPECT_FALSE(open["private"].toBool());
    // A missing key would read as undefined, for which isNull is false. The body must therefore
    // carry the key with an explicit null when no token speaks.
    EXPECT_TRUE(open["fromTokenId"].isNull());
    EXPECT_EQ(open["verb"].toString(), "rolled");
    EXPECT_EQ(open["gameId"].toInteger(), 9);
    EXPECT_EQ(open["text"].toString(), "15 with 2d6+3. (6, 6)\rThat is the maximum roll!");

    // Visibility belongs to the set, so a changed copy is enough to make the next roll hidden.
    RolledSet hiddenSet = pub.set;
    hiddenSet.visible = false;
    RollPost asToken = post;
    asToken.fromTokenId = 5;
    asToken.whichToken = 2;
    const QJsonObject hidden = rollPostBody(wordRoll(hiddenSet, {2, 3}), asToken);
    // The post still lists both accounts in its own recipients. A hidden roll ignores that list
    // and goes to the host id, 42, alone.
    EXPECT_EQ(hidden["to"].toString(), "42:");
    EXPECT_FALSE(hidden["toAll"].toBool());
    EXPECT_TRUE(hidden["private"].toBool());
    EXPECT_EQ(hidden["fromTokenId"].toInteger(), 5);
    EXPECT_EQ(hidden["whichToken"].toInteger(), 2);
}

}  // namespace
}  // namespace vellane::dice
