// The words the chat screens and the dice tray show: tables of cases.

#include "chat/rules/BubbleWords.h"
#include "chat/rules/ComposerLists.h"
#include "dice/rules/TrayLabels.h"

#include <gtest/gtest.h>

namespace vellane {
namespace {

using chat::ChatRecord;

// Checks the texts, labels and orders that the chat and dice rules produce by calling them
// directly with literal values, without a stage or a database. For the info lines, said() builds a
// record, an InfoCase pairs it with the line expected, and one loop runs them all for the same
// viewer. The other tests give each rule its input in place, with the edges of its range beside
// the ordinary cases. No state is shared between tests, so each can be read and changed alone.
struct InfoCase {
    const char* what;
    ChatRecord record;
    const char* expected;
};

// A recipient of nullopt means that the record names nobody, as with a roll. The text is the same
// in each record, because the info line is made from the other fields.
ChatRecord said(const char* from, std::int64_t fromId, const char* verb, std::optional<QString> to,
                bool secret = false, const char* toAccount = "") {
    return {.fromId = fromId,
            .fromTokenName = from,
            .toTokenName = std::move(to),
            .toAccount = toAccount,
            .secret = secret,
            .verb = verb,
            .text = "words"};
}

TEST(BubbleWords, InfoLinesReadAsTheViewerSeesThem) {
    // The viewer is account 7, "zed_player", who speaks in the room as the token Zed.
    const chat::Viewer viewer{.account = 7, .userName = "zed_player"};
    // Both names count as the viewer: the token's name and the account's. A speaker called Zed is
    // therefore marked (YOU), although the account is zed_player.
    const QStringList speakNames{"Zed", "zed_player"};
    // Recipients are parted at a comma with no blank after it, so "Ilsa,Zed" is two names and "Sir
    // Bors, the Bold,Ann" is two as well. The viewer becomes YOU at the end of a list but keeps
    // the name as the first of two. The closing comma, and (secretly) before it, appear only when
    // somebody is addressed, which is why a roll has neither.
    const InfoCase cases[] = {
        {"the whole group", said("Brannoc", 3, "says to", QString("the group")),
         "Brannoc says to the Group,"},
        {"a secret to two, one of them the viewer", said("Zed", 7, "whispers to", QString("Ilsa,Zed"), true),
         "Zed (YOU) whispers to Ilsa and YOU (secretly),"},
        {"three with an Oxford comma", said("Ilsa", 4, "threatens", QString("Brannoc,Corwin,Zed")),
         "Ilsa threatens Brannoc, Corwin, and YOU,"},
        {"another player to himself", said("Corwin", 5, "laughs at", QString("Corwin")),
         "Corwin laughs at themself,"},
        {"a roll names nobody", said("Ilsa", 4, "rolled", std::nullopt), "Ilsa rolled"},
        {"a secret roll has no comma for (secretly)", said("Ilsa", 4, "rolled", std::nullopt, true),
         "Ilsa rolled"},
        {"to the viewer's account", said("Ilsa", 4, "asks", std::nullopt, false, "zed_player"),
         "Ilsa asks YOU,"},
        {"the first of two keeps its name", said("Ilsa", 4, "asks", QString("Zed,Bob")),
         "Ilsa asks Zed and Bob,"},
        {"a name with a comma and a blank is one name",
         said("Ilsa", 4, "flirts with", QString("Sir Bors, the Bold,Ann")),
         "Ilsa flirts with Sir Bors, the Bold and Ann,"},
        {"stored marks are decoded", said("Bram<AMPERSAND>Co", 4, "says to", QString("O<SINGLE-QUOTE>Neil")),
         "Bram&Co says to O'Neil,"},
        {"a message to all that names nobody",
         [] {
             // said() has no argument for toAll, so the flag is set afterwards. It is what tells
             // this record from a roll: both name nobody, but this one is addressed to the Group.
             auto r = said("Brannoc", 3, "says to", std::nullopt);
             r.toAll = true;
             return r;
         }(),
         "Brannoc says to the Group,"},
        {"\"You\" of the service reads YOU", said("Ilsa", 4, "says to", QString("You")), "Ilsa says to YOU,"},
    };
    // The case's description goes with the failure, since the line number is the same for the
    // whole table.
    for (const auto& c : cases)
        EXPECT_EQ(chat::bubbleInfoLine(c.record, viewer, speakNames), QString(c.expected)) << c.what;
}

TEST(BubbleWords, TheGreetingNamesTheGameOrTheGeneralChat) {
    // Game 0 stands for the general chat, and the name passed with it is not used. With a real
    // game the name is decoded before it is put into the sentence.
    EXPECT_EQ(chat::greetingText(0, "ignored"), "Welcome to your general chat.");
    EXPECT_EQ(chat::greetingText(12, "The Tap Room<AMPERSAND>Inn"),
              "Herein are the messages associated with the game so named The Tap Room&Inn.");
}

TEST(ComposerLists, TokensModeOffersOthersAndOwnDesignsOnceAndTheOwnerFirst) {
    using chat::Chatter;
    // Ilsa is here under two token ids but is offered once. Spare belongs to the user's account
    // but is not among ownTokens, so it drops out. The entries with tokenId 0 are the accounts,
    // used in the other mode.
    const std::vector<Chatter> to{
        {.tokenName = "Ilsa", .tokenId = 21, .accountId = 4, .accountName = "mira"},
        {.tokenName = "Ilsa", .tokenId = 22, .accountId = 4, .accountName = "mira"},
        {.tokenName = "Zed", .tokenId = 30, .accountId = 7, .accountName = "host"},
        {.tokenName = "Spare", .tokenId = 31, .accountId = 7, .accountName = "host"},
        {.tokenId = 0, .accountId = 4, .accountName = "mira"},
        {.tokenId = 0, .accountId = 7, .accountName = "host"}};
    // Lost is missing from ownTokens and so cannot speak, although it is listed here.
    const std::vector<Chatter> from{{.tokenName = "Zed", .tokenId = 30, .accountName = "host"},
                                    {.tokenName = "Lost", .tokenId = 99, .accountName = "host"},
                                    {.tokenId = 0, .accountName = "host"}};
    // The input holds pointers to both lists, so they have to outlive it. The copy made further
    // down reads the same lists.
    const chat::ComposerInput in{
        .to = &to, .from = &from, .ownTokens = {30}, .ownsGame = true, .account = 7, .userName = "host"};
    auto names = [](const std::vector<chat::Offered>& list) {
        QStringList out;
        for (const auto& o : list) out << o.name;
        return out;
    };
    EXPECT_EQ(names(chat::recipientsFor(chat::ShowWhich::Tokens, in)), (QStringList{"Ilsa", "Zed"}));
    EXPECT_EQ(names(chat::recipientsFor(chat::ShowWhich::Accounts, in)), (QStringList{"mira", "host"}));
    const auto speakers = chat::speakersFor(chat::ShowWhich::Tokens, in);
    ASSERT_EQ(names(speakers), (QStringList{"host", "Zed"}));
    // The owner is put first among the tokens under the account's name. It gets the id -99 instead
    // of the 0 it has in the list of speakers.
    EXPECT_EQ(speakers.front().chatter.tokenId, -99);
    EXPECT_EQ(names(chat::speakersFor(chat::ShowWhich::Accounts, in)), (QStringList{"host"}));
    // The same lists seen by a player who neither owns the game nor has a token placed: the
    // account is not offered in its place in tokens mode.
    auto player = in;
    player.ownsGame = false;
    player.ownTokens = {};
    EXPECT_TRUE(chat::speakersFor(chat::ShowWhich::Tokens, player).empty())
        << "no token placed: no token name";
}

TEST(ComposerLists, PreviewAndPages) {
    // An empty list of recipients reads as the Group. Two names are joined by "and" alone, while
    // three or more take commas with one before the "and".
    EXPECT_EQ(chat::previewLine("Zed", "says to", {}, false), "Zed says to the Group,");
    EXPECT_EQ(chat::previewLine("Zed", "whispers to", {"Ilsa"}, true), "Zed whispers to Ilsa (secretly),");
    EXPECT_EQ(chat::previewLine("Zed", "asks", {"A", "B"}, false), "Zed asks A and B,");
    EXPECT_EQ(chat::previewLine("Zed", "asks", {"A", "B", "C"}, true), "Zed asks A, B, and C (secretly),");
    EXPECT_EQ(chat::chatVerbs().size(), 14);
    // Pages are counted by rounding up, so six entries fill one page and the seventh opens a
    // second. An empty list still has one page.
    EXPECT_EQ(chat::pageCount(0, 6), 1);
    EXPECT_EQ(chat::pageCount(6, 6), 1);
    EXPECT_EQ(chat::pageCount(7, 6), 2);
    // Pages count from 1 and wrap at both ends: back from page 1 of 2 is page 2, and on from page
    // 2 is page 1. With a single page the step stays where it is.
    EXPECT_EQ(chat::stepPage(1, -1, 2), 2);
    EXPECT_EQ(chat::stepPage(2, 1, 2), 1);
    EXPECT_EQ(chat::stepPage(1, 1, 1), 1);
}

TEST(TrayLabels, CopiesAreNumberedAndShownByName) {
    using dice::gameLabel;
    // The copies go in out of order to show the sorting. The first copy has a plain label until
    // numbered ones follow it; here it becomes "Ogre ----->01", so that it reads like its
    // siblings.
    const auto ordered = dice::orderTray(
        {gameLabel("Ogre", 3), gameLabel("ogre chief", 1), gameLabel("Ogre", 1), gameLabel("Ogre", 2)});
    QStringList labels;
    // Each pair holds the new label and the one it had before, which is needed to find an entry
    // stored under the old one.
    for (const auto& [now, was] : ordered) labels << now;
    EXPECT_EQ(labels, (QStringList{"Ogre ----->01", "Ogre ----->02", "Ogre ----->03", "ogre chief"}));
    EXPECT_EQ(ordered.front().second, "Ogre") << "the first copy's entry is found under its old label";
    const auto single = dice::orderTray({gameLabel("Ogre", 1), gameLabel("Ogre Chief", 1)});
    EXPECT_EQ(single.front().first, "Ogre") << "no numbered copy follows it";
    // Copy numbers are padded to two digits, and longer ones are kept whole.
    EXPECT_EQ(gameLabel("Ogre", 100), "Ogre ----->100");

    // For display, the arrow and the leading zero go, so 02 reads as 2. The part from --||-- on is
    // cut off, and stored marks are decoded.
    const std::pair<const char*, const char*> shown[] = {{"Ogre ----->02", "Ogre 2"},
                                                         {"Ogre ----->12", "Ogre 12"},
                                                         {"Bob--||--7", "Bob"},
                                                         {"O<SINGLE-QUOTE>Neil--||--3", "O'Neil"}};
    for (const auto& [label, name] : shown) EXPECT_EQ(dice::displayName(label), QString(name)) << label;
    EXPECT_EQ(dice::labelCopy("Ogre ----->12"), 12);
    // A label without a number gives 0, which tells it from a first copy labelled 01.
    EXPECT_EQ(dice::labelCopy("Ogre"), 0);
    // A name that ends in s, in either case, takes the apostrophe alone.
    EXPECT_EQ(dice::possessiveDice("Boris"), "Boris' Dice");
    EXPECT_EQ(dice::possessiveDice("BORIS"), "BORIS' Dice");
    EXPECT_EQ(dice::possessiveDice("Ogre 2"), "Ogre 2's Dice");
}

TEST(TrayLabels, TheTrayTurnsAndCentresTheSelection) {
    using V = std::vector<int>;
    // The tray shows five places and starts two before the selection, so the selected one stands
    // in the middle. Selecting 3 of 6 starts at 1; selecting 0 starts at 4 and runs past the end
    // to 4, 5, 0, 1, 2.
    EXPECT_EQ(dice::trayPositions(dice::trayStartFor(3, 6), 6), (V{1, 2, 3, 4, 5}));
    EXPECT_EQ(dice::trayPositions(dice::trayStartFor(0, 6), 6), (V{4, 5, 0, 1, 2}));
    EXPECT_EQ(dice::trayPositions(0, 6), (V{0, 1, 2, 3, 4}));
    EXPECT_EQ(dice::trayPositions(dice::trayStartFor(2, 3), 3), (V{0, 1, 2}))
        << "five or fewer: all, from the first";
    // A start may be negative after turning back several times. -7 has to become 5, as -7 + 12,
    // whereas the % of C++ alone would give -1.
    EXPECT_EQ(dice::trayPositions(-7, 6), (V{5, 0, 1, 2, 3}));
}

TEST(DiceRules, SubPagesWrapAndDiceStepThroughTheirTypes) {
    // The sub-pages form a ring from -2 and -1 on through the games, counted from 0. With no games
    // the ring is just those two; with three games the step back from -2 lands on 2, the last
    // game.
    EXPECT_EQ(dice::stepSubPage(-2, 1, 0), -1);
    EXPECT_EQ(dice::stepSubPage(-1, 1, 0), -2);
    EXPECT_EQ(dice::stepSubPage(-2, -1, 0), -1);
    EXPECT_EQ(dice::stepSubPage(-2, -1, 3), 2);
    EXPECT_EQ(dice::stepSubPage(2, 1, 3), -2);
    // The dice form a ring too, so 2 and 100 are neighbours, and the step from 12 goes straight to
    // 20.
    EXPECT_EQ(dice::stepDie(2, -1), 100);
    EXPECT_EQ(dice::stepDie(100, 1), 2);
    EXPECT_EQ(dice::stepDie(12, 1), 20);
    EXPECT_EQ(dice::stepDie(20, -1), 12);
    // The sign is shown for 0 as well, so the text can be put straight after a die.
    EXPECT_EQ(dice::bonusText(0), "+0");
    EXPECT_EQ(dice::bonusText(-1), "-1");
}

TEST(DiceRules, ANewSetIsNumberedPastEveryGenericName) {
    auto named = [](std::initializer_list<const char*> names) {
        std::vector<dice::DiceSetEntry> out;
        for (const char* n : names) out.push_back({.dsName = n});
        return out;
    };
    // The next number comes from the highest generic name and not from the count: three sets with
    // a 7 among them give 8.
    EXPECT_EQ(dice::newSetName(named({"Dice Set 1", "Dice Set 7", "Sword"})), "Dice Set 8");
    // Without a generic name the count decides, so two sets give 3.
    EXPECT_EQ(dice::newSetName(named({"Sword", "Bow"})), "Dice Set 3");
    // Words after the number, or other capitals, keep a name from counting as generic. Both are
    // passed over, and the count of two gives 3 again.
    EXPECT_EQ(dice::newSetName(named({"Dice Set 12 copy", "dice set 9"})), "Dice Set 3");
    // A fraction is read as a number and its part after the point does not carry over, so 4.7
    // leads to 5.
    EXPECT_EQ(dice::newSetName(named({"Dice Set 4.7"})), "Dice Set 5");
    EXPECT_EQ(dice::newSetName({}), "Dice Set 1");
}

}  // namespace
}  // namespace vellane
