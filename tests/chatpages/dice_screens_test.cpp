// The dice roller page and the in-game dice bar on the stage: sub-pages,
// set lines, the token tray, and rolls that reach the game's chat.

#include "chatpages/ChatDiceFixture.h"

#include "core/Layers.h"
#include "platform/stage/TextField.h"

using vellane::core::PageKey;

namespace chatpagestest {
namespace {

// Drives the dice roller page and the dice bar of a running game as the user mira. Tests place
// tokens or designs in the database, open the page and tap its lines. What happened is then read
// from the display, from the sets held in memory, and from the rows stored once the page, or the
// token chosen in its tray, is left. Rolls are followed one step further, into the rooms of the
// other players. The stage has to settle after each change of page or set, because lines are
// rebuilt and old pointers to them go stale.
class DiceScreens : public ChatDiceFixture {
protected:
    // ASSERT_ macros return from the function they stand in, so this helper has to be void. A
    // failure here ends only the helper, and the calling test goes on.
    void openDicePage() {
        shell.setUpPage(PageKey::dicesets);
        settleAll();
        ASSERT_TRUE(dice->diceSetsOn());
    }
    QString header() { return dice->subPage()->child("pgID")->field("idLine")->text(); }
    // Gives null when there is no such line, which the tests use to see that one is gone. The
    // number belongs to the set and not to its place on the page: after a deletion the later lines
    // keep theirs.
    stage::ClipPtr line(int i) {
        return std::dynamic_pointer_cast<stage::Clip>(dice->list()->find("diceSet" + std::to_string(i)));
    }
    void tapAndSettle(const stage::ClipPtr& target) {
        world.driver.tap(target);
        settleAll(800);
    }
    // Brannoc placed in the stored game and tapped: his sets in the bottom bar.
    void showBrannocsDice() {
        storeGame();
        const auto brannoc = placeToken("Brannoc", 5);
        shell.setUpPage(PageKey::homePage);
        settleAll();
        // The game's sub-page is chosen before the token is shown, so the sets belong to the token
        // as placed in this game.
        play.dice.showSubPage(core::RollerGame::game(game));
        dice->showTokenDice(5, brannoc, "Brannoc");
        settleAll();
    }
    // Writes the row straight into the user's database. It has to be there before the page opens
    // for the character tray to find it.
    void addDesign(std::int64_t id, const QString& name) {
        db.insertDB(storage::Db::User, 1, "Tokens", {"id", "tokenName", "typeId", "tSize", "tIcon"},
                    {sqlite::Value(static_cast<long long>(id)), name, "pc", sqlite::Value(0LL), "bow.png"});
    }
    // Reads the rows and not the page's memory, so it shows only what has been saved. Ordering by
    // id lets tests address the sets by the order in which they were stored.
    std::vector<storage::DiceSetRecord> storedSets() {
        std::vector<storage::DiceSetRecord> out;
        for (const auto& row : db.callDB(storage::Db::User, "diceSets", "*", {.clause = "ORDER BY id"}))
            out.push_back(storage::DiceSetRecord::fromRow(row));
        return out;
    }
};

TEST_F(DiceScreens, SubPagesRunFromTheDefaultsThroughCharactersAndGames) {
    openDicePage();
    EXPECT_EQ(header(), "Set Up Your Dice");
    EXPECT_FALSE(dice->subPage()->child("dsTokenTray")->visible());
    EXPECT_TRUE(dice->subPage()->field("instr")->text().startsWith("These Dice Sets will apply"));
    EXPECT_TRUE(dice->list()->field("txt")->text().startsWith("Click above or below"));
    dice->clickPgChange(1);
    settleAll();
    EXPECT_EQ(header(), "Character Dice Sets");
    EXPECT_EQ(dice->subPage()->field("instr")->text(), "No characters placed in game.\rRolling as mira.");
    dice->clickPgChange(1);
    settleAll();
    EXPECT_EQ(header(), "Set Up Your Dice") << "no games: the characters lead back to the defaults";
    dice->clickPgChange(-1);
    settleAll();
    EXPECT_EQ(header(), "Character Dice Sets");

    // The game is stored only now, since the steps above need an account without games. The page
    // is left and opened again to take it up.
    storeGame();
    shell.setUpPage(PageKey::homePage);
    settleAll();
    EXPECT_FALSE(dice->diceSetsOn());
    play.selectedGame.choose(game);
    openDicePage();
    EXPECT_EQ(header(), "Raid") << "the game selected opens";
    // With one game the ring has three sub-pages and the game is the last, so the next step comes
    // round to the defaults.
    dice->clickPgChange(1);
    settleAll();
    EXPECT_EQ(header(), "Set Up Your Dice");
}

TEST_F(DiceScreens, TheHeadersBackArrowTakesATapAtThePhonesSize) {
    openDicePage();
    auto back = dice->subPage()->child("pgID")->child("pgBck");
    // The arrow sits at the edge of the page. If its hit area began left of 0, part of it would
    // lie where no finger can reach.
    const QRectF hitArea = back->child("hit")->bounds(nullptr);
    EXPECT_GE(hitArea.left(), 0) << "the arrow takes taps inside the window";
    tapAndSettle(back);
    EXPECT_EQ(header(), "Character Dice Sets") << "back from the defaults to the last sub-page";
    tapAndSettle(dice->subPage()->child("pgID")->child("pgBck"));
    EXPECT_EQ(header(), "Set Up Your Dice");
}

TEST_F(DiceScreens, AScrolledListKeepsItsPlaceAcrossSubPagesAndTheWheelWorksAnywhereOverThePage) {
    addDesign(11, "Boris");  // starts from the defaults, so the characters' list is as long
    openDicePage();
    for (int i = 0; i < 6; ++i) tapAndSettle(dice->list()->child("addDiceSet")->child("d6"));
    ASSERT_GT(dice->list()->height(), 1.5 * dice::DicePages::gapH) << "seven sets reach below the view";

    // The wheel over a stretch of the page that holds none of the sub-page's parts.
    const QPointF bare = dice->subPage()->localToGlobal({10, 150});
    // The point has to hit something, but nothing that belongs to the sub-page. Otherwise the
    // wheel could be answered by the sub-page's own parts and the test would not cover the rest of
    // the page.
    auto there = world.stage.hitTest(bare);
    ASSERT_TRUE(there);
    ASSERT_FALSE(dice->subPage()->contains(*there)) << "the point is off the sub-page: " << there->path();
    world.stage.pointerMove(bare);
    // Both turns are far larger than the list, so each runs into its limit: first the resting
    // place at the top, then the end.
    world.stage.wheel(bare, 1000);
    EXPECT_DOUBLE_EQ(dice->list()->y(), dice::DicePages::listTop) << "wheeled up to its top";
    world.stage.wheel(bare, -1000);
    settle();
    const double end = dice->list()->y();
    EXPECT_LT(end, 0) << "scrolled to its end, above the list's own top";

    dice->clickPgChange(1);
    settleAll();
    ASSERT_EQ(header(), "Character Dice Sets");
    // The seventh line shows that the character starts with all the defaults. With a shorter list
    // the old place might not exist, and the scroll would have to change.
    ASSERT_TRUE(line(6));
    EXPECT_DOUBLE_EQ(dice->list()->y(), end) << "the next list keeps the old one's place";
    world.stage.pointerMove(bare);
    world.stage.wheel(bare, 3);
    // Three turns of the wheel move the list by 30, so one is worth 10 units.
    EXPECT_DOUBLE_EQ(dice->list()->y(), end + 30);
}

TEST_F(DiceScreens, LinesEditTheirSetAndTheSaveKeepsWhatChanged) {
    openDicePage();
    ASSERT_TRUE(line(0));
    EXPECT_FALSE(line(0)->child("delete_btn")->visible()) << "the first set cannot be deleted";
    EXPECT_FALSE(line(0)->child("visibleToggle")->visible()) << "no toggle off a game";
    // The set starts with one die, and the count does not go below that.
    tapAndSettle(line(0)->child("numberDieDown"));
    EXPECT_EQ(line(0)->child("numDie")->field("txt")->text(), "1d");
    EXPECT_EQ(dice->sets().dsValues()[0].amt, 1) << "a count of 1 stays";
    tapAndSettle(line(0)->child("amountBonusDown"));
    EXPECT_EQ(line(0)->child("amtBonus")->field("txt")->text(), "-1");
    // The starting die is a d20, and one step down in the ring of dice is 12.
    tapAndSettle(line(0)->child("dieHolderDown"));
    EXPECT_EQ(dice->sets().dsValues()[0].dieValue, 12);
    EXPECT_TRUE(line(0)->child("dieHolder")->find("d12"));
    // Each tap may block input for a moment. None of those blocks may be left once the edits are
    // done.
    EXPECT_EQ(shell.blockers().depth(), 0);

    tapAndSettle(dice->list()->child("addDiceSet")->child("d6"));
    ASSERT_TRUE(line(1));
    EXPECT_EQ(line(1)->field("diceSetName")->text(), "Dice Set 2");
    EXPECT_TRUE(line(1)->child("delete_btn")->visible());
    // Blanks around a name are trimmed. A name made only of blanks is refused, and the line keeps
    // the one it had.
    dice->rename(1, "  Axe  ");
    EXPECT_EQ(dice->sets().dsValues()[1].dsName, "Axe");
    dice->rename(1, "   ");
    EXPECT_EQ(line(1)->field("diceSetName")->text(), "Axe");
    tapAndSettle(dice->list()->child("addDiceSet")->child("d4"));
    ASSERT_EQ(dice->sets().dsValues().size(), 3u);
    ASSERT_TRUE(line(2));
    tapAndSettle(line(2)->child("delete_btn"));
    EXPECT_FALSE(line(2));
    tapAndSettle(dice->list()->child("addDiceSet")->child("d8"));
    ASSERT_TRUE(line(3));
    EXPECT_EQ(line(3)->field("diceSetName")->text(), "Dice Set 4") << "the deleted one still counts";
    EXPECT_DOUBLE_EQ(line(3)->y(), line(1)->y() + line(1)->height()) << "it takes the freed place";

    // Leaving the page is what saves the sets. Nothing is read from the database before this.
    shell.setUpPage(PageKey::homePage);
    settleAll();
    const auto stored = storedSets();
    // Of the four sets seen on the page three are stored. The d4 was added and deleted within the
    // same visit and leaves no row.
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[0].tokenId, -99);
    EXPECT_EQ(stored[0].dieValue, 12);
    EXPECT_EQ(stored[0].bonus, -1);
    EXPECT_EQ(stored[1].dsName, "Axe");
    EXPECT_EQ(stored[2].dieValue, 8);

    // Its own name again is still an edit: the set is stored and sent anew.
    openDicePage();
    // Sets read back from the database start as unchanged, so the flag found after the rename can
    // only come from the rename.
    ASSERT_FALSE(dice->sets().dsValues()[1].changed);
    dice->rename(1, "Axe");
    EXPECT_TRUE(dice->sets().dsValues()[1].changed);
}

// A line's buttons and its name field act on the line; what they hold of it
// must not keep it, its art and its listeners alive once it is off display.
TEST_F(DiceScreens, ASubPageAndThePageLeftFreeTheirLines) {
    openDicePage();
    ASSERT_TRUE(line(0));
    // Weak pointers watch the line without keeping it. A shared pointer held by the test would
    // keep it alive and hide the very thing being tested.
    std::weak_ptr<stage::Clip> first = line(0);
    std::weak_ptr<stage::DisplayObject> name = line(0)->field("diceSetName");
    dice->clickPgChange(1);
    settleAll();
    ASSERT_EQ(header(), "Character Dice Sets");
    EXPECT_TRUE(first.expired()) << "the sub-page left keeps its lines";
    EXPECT_TRUE(name.expired());

    dice->clickPgChange(-1);
    settleAll();
    ASSERT_TRUE(line(0));
    // Watched again on a new line, since leaving the page takes another path than changing the
    // sub-page.
    first = line(0);
    shell.setUpPage(PageKey::homePage);
    settleAll();
    EXPECT_TRUE(first.expired()) << "the page left keeps its lines";
}

TEST_F(DiceScreens, TheCharacterTrayChoosesWhoseSetsShow) {
    addDesign(11, "Boris");
    addDesign(12, "Ogre");
    // Two designs share a name and still get an entry each, so the tray has three.
    addDesign(13, "Boris");
    play.dice.showSubPage(core::RollerGame::characters());
    openDicePage();
    EXPECT_EQ(header(), "Character Dice Sets");
    ASSERT_EQ(dice->trayLabels().size(), 3);
    EXPECT_TRUE(dice->subPage()->child("dsTokenTray")->visible());
    EXPECT_EQ(dice->list()->field("tknNameField")->text(), "Boris' Dice");
    EXPECT_EQ(play.dice.design(), 11);
    // A character outside a game has no placement row, and the entry is -98 instead.
    EXPECT_EQ(play.dice.entry(), -98);
    // The two entries for Boris come first, which puts the ogre at index 2 although it was added
    // second.
    dice->clickTkn(2);
    settleAll();
    EXPECT_EQ(play.dice.design(), 12);
    EXPECT_EQ(dice->list()->field("tknNameField")->text(), "Ogre's Dice");
    tapAndSettle(dice->list()->child("addDiceSet")->child("d10"));
    dice->clickTkn(0);  // saves the ogre's two sets
    settleAll();
    std::vector<storage::DiceSetRecord> ogre;
    for (const auto& r : storedSets())
        if (r.tokenId == 12) ogre.push_back(r);
    // The ogre has the set it took over from the defaults and the d10 added to it. Both are stored
    // under its own id, so the defaults and Boris are not touched.
    ASSERT_EQ(ogre.size(), 2u);
    EXPECT_EQ(ogre[1].dieValue, 10);
    EXPECT_EQ(play.dice.design(), 11);
}

TEST_F(DiceScreens, AGamesTrayHoldsTheUsersOwnPlacedTokensNumberedByCopyAndLearnsTheHost) {
    storeGame();
    // The arguments after the name are the placement row and the number of the copy. The id
    // returned is the design's, which is compared with design() below.
    const auto ogre = placeToken("Ogre", 1, 1);
    placeToken("Ogre", 2, 2);
    placeToken("Ogre Chief", 3, 1);
    play.selectedGame.choose(game);
    // The host is cleared first, so the id found later must have come with the tray and cannot be
    // left from before.
    play.dice.hostNamed(std::nullopt);
    openDicePage();
    // The tray is filled by a reply, so the test waits until nothing is under way and all three
    // tokens are in.
    ASSERT_TRUE(until([&] { return idle() && dice->trayLabels().size() == 3; }));
    settleAll();
    EXPECT_EQ(dice->trayLabels(), (QStringList{"Ogre ----->01", "Ogre ----->02", "Ogre Chief"}));
    EXPECT_EQ(play.dice.host(), host.id) << "the game's owner comes with the tray";
    EXPECT_EQ(play.dice.design(), ogre);
    EXPECT_EQ(play.dice.entry(), 1) << "the placement row is the entry";
    EXPECT_EQ(dice->list()->field("tknNameField")->text(), "Ogre 1's Dice");
    dice->clickTkn(1);
    // The second ogre is told from the first by its placement row. The name it speaks under drops
    // the arrow and the zero of the label.
    settleAll();
    EXPECT_EQ(play.dice.entry(), 2);
    EXPECT_EQ(play.dice.tokenName(), "Ogre 2");
    EXPECT_EQ(dice->list()->field("tknNameField")->text(), "Ogre 2's Dice");
}

TEST_F(DiceScreens, AHiddenRollInTheGameReachesTheHostAloneAndShowsItsOverlay) {
    storeGame();
    play.selectedGame.choose(game);
    openDicePage();
    ASSERT_EQ(header(), "Raid");
    // The game's lines appear only after its data has come in, so the first line is waited for
    // before it is tapped.
    ASSERT_TRUE(until([&] { return idle() && line(0); }));
    settleAll();
    EXPECT_TRUE(line(0)->child("visibleToggle")->visible());
    world.driver.tap(line(0)->find("visibleToggle_btn"));
    settle(200);
    EXPECT_TRUE(dice->seenReminder());
    EXPECT_EQ(
        overlayMessage(),
        "Hiding a dice set means that when you roll it, the result will only be visible to you and the game "
        "host.");
    // The reminder lies over the page and has to be closed before a tap can reach the roll button.
    shell.overlay().clickCancelOverlay();
    settle();
    auto rollButton = line(0)->child("rollIt");
    // The text field is fetched before the roll and read after it, so the new words must appear in
    // the same field.
    auto helpText = dice->list()->field("txt");
    tapAndSettle(rollButton);
    ASSERT_TRUE(dice->roller().lastRoll());
    ASSERT_TRUE(dice->overlay().rollOverlayMC());
    auto words = dice->overlay().rollOverlayMC()->child("YouRolled_pgCNT")->child("msg");
    EXPECT_TRUE(words->field("lowHigh")->text().contains("(Hidden Roll)"));
    EXPECT_TRUE(helpText->text().endsWith("Click here to view the roll again."));
    settleAll();
    // Rolls are counted by their verb, so other messages in the room do not disturb the numbers.
    auto rolledIn = [](const std::vector<chat::ChatRecord>& room) {
        return std::count_if(room.begin(), room.end(), [](const auto& r) { return r.verb == "rolled"; });
    };
    EXPECT_EQ(rolledIn(roomOf(host)), 1);
    EXPECT_EQ(rolledIn(roomOf(odo)), 0) << "a hidden roll is for the host";

    // A public roll reaches everyone.
    world.driver.tap(dice->overlay().rollOverlayMC());
    settle();
    EXPECT_FALSE(dice->overlay().rollOverlayMC());
    // A second tap on the same toggle makes the set public again.
    world.driver.tap(line(0)->find("visibleToggle_btn"));
    settle(500);
    tapAndSettle(line(0)->child("rollIt"));
    settleAll();
    EXPECT_EQ(rolledIn(roomOf(odo)), 1);
    // The host has both rolls, the hidden one and the public one, while odo has only the second.
    EXPECT_EQ(rolledIn(roomOf(host)), 2);
}

TEST_F(DiceScreens, TheInGameBarFreesItsLinesOnceItsStripIsGone) {
    showBrannocsDice();
    auto strip = std::dynamic_pointer_cast<stage::Clip>(shell.bottomBar().parchment()->find("diceSetsBB"));
    ASSERT_TRUE(strip);
    std::weak_ptr<stage::Clip> lineBB = strip->child("lines")->child("diceSetBB0");
    // The line must be alive at this point. If it were not, the last check would pass for the
    // wrong reason.
    ASSERT_FALSE(lineBB.expired());
    // The strip owns its lines, so the test's own hold on it has to go before their release can be
    // seen.
    strip.reset();
    shell.setUpPage(PageKey::storytools);
    settleAll();
    // The strip must have left the bar first, as lines still on display are rightly alive.
    ASSERT_FALSE(shell.bottomBar().parchment()->find("diceSetsBB"));
    EXPECT_TRUE(lineBB.expired()) << "the strip's lines outlive it";
}

TEST_F(DiceScreens, TheInGameBarShowsTheTappedTokensSetsAndRollsThem) {
    showBrannocsDice();
    EXPECT_EQ(shell.bottomBar().titleShown(), "Brannoc's Dice");
    auto strip = shell.bottomBar().parchment()->find("diceSetsBB");
    ASSERT_TRUE(strip);
    // The strip is looked up by name as a general display object and has to be cast to a clip
    // before its children can be reached.
    auto lineBB = std::dynamic_pointer_cast<stage::Clip>(strip)->child("lines")->child("diceSetBB0");
    ASSERT_TRUE(lineBB);
    EXPECT_EQ(lineBB->field("formula")->text(), "1d20+0") << "a bonus of 0 shows too";
    EXPECT_EQ(shell.pages().mapModes().shown(vellane::net::MapUse::Game), PageKey::diceSetsBB);
    world.driver.tap(lineBB->find("rollIt"));
    settleAll();
    ASSERT_TRUE(dice->roller().lastRoll());
    EXPECT_TRUE(dice->overlay().rollOverlayMC());
    const auto hostRoom = roomOf(host);
    // Checked before back() is called, which is undefined on an empty vector.
    ASSERT_FALSE(hostRoom.empty());
    EXPECT_EQ(hostRoom.back().verb, "rolled");
    // The roll is made with Brannoc's dice, but the record carries the account of the user behind
    // the token.
    EXPECT_EQ(hostRoom.back().fromId, mira.id);
}

}  // namespace
}  // namespace chatpagestest
