/*
 * Runs the story pages on a simulated shell and compares what the page shows with the lists kept
 * in tools. A test opens a page, taps controls, lets the clock settle and then reads both sides,
 * so the settling has to come before the reading. Names, Towns, Hooks and Stats are aliases of one
 * fixture, which gives the groups their own test names on the same set-up. The lists hold entries
 * with their ++ separators, while the page shows them without.
 */
#include "story/StoryFixture.h"

#include "story/rules/StoryEntry.h"

using vellane::core::PageKey;
using vellane::core::PageSetUp;

namespace storytest {
namespace {

using Names = StoryFixture;

TEST_F(Names, RunningListShowsTenAndKeepsEveryNameThatEachEntryRebuilds) {
    open(PageKey::stName);
    ASSERT_EQ(tools->namesList.size(), 1);  // the first name comes by itself
    EXPECT_EQ(tools->whatStory, "Character Names");
    for (int i = 0; i < 10; ++i) tapAndSettle("name_btn");
    EXPECT_EQ(tools->namesList.size(), 11);
    auto shownNow = entries();
    ASSERT_EQ(shownNow.size(), 10);  // the first has faded out and gone
    // Eleven names in steps of 0.1 would put the first at 1 - 10 * 0.1 = 0, so it is taken off;
    // the second is left at 1 - 9 * 0.1 = 0.1.
    EXPECT_NEAR(shownNow.front()->alpha(), 0.1, 1e-9);
    EXPECT_DOUBLE_EQ(shownNow.back()->alpha(), 1);
    EXPECT_EQ(shown(shownNow.back()), story::shownText(tools->namesList.last()));
    EXPECT_EQ(tools->currentTokenName, shown(shownNow.back()));
    EXPECT_EQ(shell.blockers().depth(), 0);

    // The oldest one on screen still rebuilds, as the newest, with its parts current.
    const QString oldest = shown(shownNow.front());
    // The tap adds a twelfth name instead of moving the old one, so the list grows while the page
    // stays at ten entries.
    world.driver.tap(shownNow.front());
    settle(400);
    EXPECT_EQ(tools->namesList.size(), 12);
    EXPECT_EQ(story::shownText(tools->namesList.last()), oldest);
    EXPECT_EQ(tools->currentTokenName, oldest);
    EXPECT_EQ(shown(entries().back()), oldest);
    EXPECT_EQ(entries().size(), 10);
}

TEST_F(Names, AVisitWithAStoredListShowsTheNewestTenFading) {
    // Filled before the page opens, so the page meets a stored list. The ++ marks divide an entry
    // into its parts: first name, blank and last name.
    for (int i = 0; i < 25; ++i) tools->namesList << QString("Name%1++ ++Last").arg(i);
    open(PageKey::stName);
    auto list = entries();
    ASSERT_EQ(list.size(), 10);
    EXPECT_EQ(tools->namesList.size(), 25);  // nothing made
    // After a visit with a stored list the newest entry comes first in entries(), while after taps
    // on an open page it comes last. A test has to pick front() or back() accordingly.
    EXPECT_EQ(shown(list.front()), "Name24 Last");
    EXPECT_DOUBLE_EQ(list.front()->alpha(), 1);
    EXPECT_NEAR(list.back()->alpha(), 0.1, 1e-9);
    EXPECT_EQ(tools->currentTokenName, "Name24 Last");
    // Ten entries back from Name24 is Name15, since 24 - 9 = 15.
    world.driver.tap(list.back());  // the oldest shown, Name15
    settle(400);
    EXPECT_EQ(tools->namesList.last(), "Name15++ ++Last");
}

TEST_F(Names, LocksKeepTheirPartsAndTheSurnameLockFreezesTheToggles) {
    open(PageKey::stName);
    auto page = content();
    tapAndSettle("lockFN_btn");
    EXPECT_TRUE(tools->names.fnLocked);
    EXPECT_DOUBLE_EQ(page->child("lockFN_btn")->alpha(), 1);
    const QString first = tools->names.cFirstName;
    tapAndSettle("name_btn");
    // The separator belongs to the comparison: without it a locked "Ada" would also accept a new
    // name that starts with "Adam".
    EXPECT_TRUE(tools->namesList.last().startsWith(first + "++"));

    tapAndSettle("lockLN_btn");
    EXPECT_EQ(page->child("surnameOptions")->field("txt")->text(), "Surname Locked");
    tapAndSettle("fantasy_toggle");  // ignored while the surname is locked
    EXPECT_TRUE(tools->names.isOn(story::SurnameKind::Fantasy));
    // The dimming stands for the freeze here and not for the state: Fantasy is still on, as the
    // line above checks. Further down the same 0.35 marks a kind that is switched off.
    EXPECT_DOUBLE_EQ(page->child("fantasy_toggle")->alpha(), 0.35);
    const QString same = tools->namesList.last();
    tapAndSettle("name_btn");
    EXPECT_EQ(tools->namesList.last(), same);  // both locked: the same name again

    tapAndSettle("lockLN_btn");
    EXPECT_EQ(page->child("surnameOptions")->field("txt")->text(), "Surname Options");
    // With the surname free again the toggles answer, and since all four kinds were on, one tap on
    // each switches them all off.
    for (const char* toggle :
         {"fantasy_toggle", "historic_toggle", "appellation_toggle", "birthplace_toggle"})
        tapAndSettle(toggle);
    EXPECT_DOUBLE_EQ(page->child("historic_toggle")->alpha(), 0.35);
    EXPECT_EQ(page->child("historic_toggle")->field("txt")->text(), "historic");
    tapAndSettle("lockFN_btn");
    tapAndSettle("name_btn");
    // The blank between the names is a part of its own, so it stays behind when the surname is
    // empty.
    EXPECT_TRUE(tools->currentTokenName.endsWith(' '));  // no kind on: first name and a blank
}

TEST_F(Names, TheMakeTokenDialogNamesTheNewestNameAndOpensTheTokenPage) {
    QString tokenName;
    bool flagged = false;
    // Any content will do for the token page; only its set-up is watched.
    shell.pages().pageDict[PageKey::npcTokenPage].content = "StoryTools_pgCNT";
    shell.pages().registerSetUp(PageSetUp::setUpNPCTokenPg, [&] {
        // Both values are read while the token page is being set up, because the flag is cleared
        // again by the time the test could look at it, as the last check shows.
        flagged = tools->useCurrentTokenName;
        tokenName = tools->currentTokenName;
    });
    open(PageKey::stName);
    EXPECT_TRUE(content()->child("makeNPC")->field("rbTxt")->text().isEmpty());
    tapAndSettle("makeNPC");
    ASSERT_TRUE(overlayShown());
    // The dialog text holds carriage returns as line breaks, so the expected text needs them in
    // the same places.
    EXPECT_EQ(overlayMessage(), "Do you want to make\ran NPC Token named\r" + tools->currentTokenName + "?");
    world.driver.tap("coBtn");
    settle();
    EXPECT_EQ(shell.pages().currentPg(), PageKey::npcTokenPage);
    EXPECT_TRUE(flagged);
    EXPECT_EQ(tokenName, story::shownText(tools->namesList.last()));
    EXPECT_FALSE(tools->useCurrentTokenName);
}

TEST_F(Names, SignOutEmptiesTheListsAndOpensTheLocksButKeepsTheSurnameKinds) {
    open(PageKey::stName);
    tapAndSettle("lockFN_btn");
    // The kinds start switched on, so this tap turns Historic off, and the check after sign-out
    // expects it to be still off.
    tapAndSettle("historic_toggle");
    tapAndSettle("name_btn");
    open(PageKey::stTown);
    tapAndSettle("lockTE_btn");
    tools->signOut();
    EXPECT_TRUE(tools->namesList.isEmpty());
    EXPECT_TRUE(tools->townsList.isEmpty());
    EXPECT_FALSE(tools->names.fnLocked);
    EXPECT_FALSE(tools->towns.teLocked);
    EXPECT_FALSE(tools->names.isOn(story::SurnameKind::Historic));
    // The emptied list makes this visit count as a first one, so the page makes one name by
    // itself.
    open(PageKey::stName);
    EXPECT_EQ(tools->namesList.size(), 1);  // a fresh first name
    EXPECT_EQ(entries().size(), 1);
}

using Towns = StoryFixture;

TEST_F(Towns, LocksAndTheBackButtonToTheHub) {
    open(PageKey::storytools);
    EXPECT_TRUE(tools->whatStory.isEmpty());  // the hub sets none
    tapAndSettle("townNamer_btn");
    ASSERT_EQ(shell.pages().currentPg(), PageKey::stTown);
    ASSERT_EQ(tools->townsList.size(), 1);
    EXPECT_DOUBLE_EQ(content()->child("lockTS_btn")->alpha(), 0.35);
    tapAndSettle("lockTS_btn");
    EXPECT_DOUBLE_EQ(content()->child("lockTS_btn")->alpha(), 1);
    EXPECT_EQ(tools->townsList.size(), 1);  // a lock makes no town
    for (int i = 0; i < 3; ++i) tapAndSettle("town_btn");
    // The first town was made before the lock was closed, but the lock holds that town's start, so
    // the loop can include it.
    for (const QString& town : tools->townsList)
        EXPECT_EQ(story::entryParts(town).value(0), tools->towns.cTownStart);
    tapAndSettle("back_btn");
    EXPECT_EQ(shell.pages().currentPg(), PageKey::storytools);
}

using Hooks = StoryFixture;

TEST_F(Hooks, TheFirstHookComesAfterAQuarterSecondOnTwoLines) {
    // Sets the page up directly and moves the clock by hand: at 200 ms the first hook must still
    // be missing, and after settling it is there.
    shell.setUpPage(PageKey::stHook);
    world.driver.advance(200);
    EXPECT_TRUE(tools->hooksList.isEmpty());
    settle();
    ASSERT_EQ(tools->hooksList.size(), 1);
    EXPECT_TRUE(tools->hooksList.first().contains('\r'));
    EXPECT_FALSE(shown(entries().back()).contains("++"));

    for (int i = 0; i < 5; ++i) tapAndSettle("hook_btn");
    // Six hooks have been made by now, and steps of 0.2 leave room for five: 1, 0.8, 0.6, 0.4 and
    // 0.2.
    EXPECT_EQ(entries().size(), 5);  // hooks fade in steps of 0.2
    tapAndSettle("lockVERB_btn");
    const QString verb = tools->hooks.cVerbAH;
    tapAndSettle("hook_btn");
    EXPECT_EQ(tools->hooks.cVerbAH, verb);

    // A visit with a stored list makes none.
    open(PageKey::stTown);
    open(PageKey::stHook);
    settle();
    // One hook by itself, five taps and one more under the verb lock make seven; an eighth would
    // mean that the visit made a hook.
    EXPECT_EQ(tools->hooksList.size(), 7);
    EXPECT_EQ(entries().size(), 5);
}

// A wide desktop layout folds the hook's line break, as it does every
// text's; the running list keeps the hook as it was made.
TEST_F(Hooks, InAWideDesktopLayoutAHookStandsOnOneLineOfWords) {
    // The layout has to be chosen before the page is set up, because the first hook is laid out
    // during that set-up.
    layout.widescreenAspect = true;
    shell.setUpPage(PageKey::stHook);
    settle();
    ASSERT_EQ(tools->hooksList.size(), 1);
    EXPECT_TRUE(tools->hooksList.first().contains('\r'));
    const QString twoLines = story::shownHookText(tools->hooksList.first());
    ASSERT_TRUE(twoLines.contains('\r'));
    EXPECT_EQ(shown(entries().back()), QString(twoLines).replace('\r', ' '));
}

using Stats = StoryFixture;

TEST_F(Stats, ARollBlocksInputUntilItHasSettledAndShowsTheStoredBlock) {
    open(PageKey::storytools);
    world.driver.tap("statRoller_btn");
    world.driver.advance(600);
    ASSERT_EQ(tools->statsList.size(), 1);
    // The block is already stored and counted while the dice still tumble, so the roll itself is
    // decided before the animation ends.
    EXPECT_GT(shell.blockers().depth(), 0);
    EXPECT_EQ(content()->field("rolledTimes")->text(), "You have rolled 1 time.");
    ASSERT_TRUE(until([&] { return shell.blockers().depth() == 0; }));
    const auto& block = tools->statsList.back();
    auto page = content();
    for (int row = 0; row < 6; ++row) {
        // The block counts from 0 and the clip names from 1, so block[0].dice[0] belongs to the
        // die "dr1c1" and the total "r1_t".
        const auto& stat = block[static_cast<std::size_t>(row)];
        for (int col = 0; col < 4; ++col) {
            auto die = page->child("dr" + std::to_string(row + 1) + "c" + std::to_string(col + 1));
            EXPECT_EQ(die->currentFrame(), 1);
            EXPECT_EQ(die->field("txt")->text(), QString::number(stat.dice[static_cast<std::size_t>(col)]));
            // Dimming goes by the index of the dropped die and not by its value, so of two equal
            // lowest dice one stays bright.
            EXPECT_DOUBLE_EQ(die->alpha(), col == stat.dropped ? 0.35 : 1.0);
        }
        auto total = page->child("r" + std::to_string(row + 1) + "_t");
        EXPECT_EQ(total->field("txt")->text(), QString::number(stat.total()));
        EXPECT_EQ(total->find("bb_gold")->visible(), stat.total() == 18);
    }

    tapAndSettle("quickRoll_btn");
    ASSERT_TRUE(until([&] { return shell.blockers().depth() == 0; }));
    EXPECT_EQ(tools->statsList.size(), 2);
    EXPECT_EQ(content()->field("rolledTimes")->text(), "You have rolled 2 times.");

    open(PageKey::stTown);
    open(PageKey::stStats);
    EXPECT_EQ(tools->statsList.size(), 2);  // shown, not rolled
    // No blocker is up right after the visit, which together with the unchanged count shows that
    // no roll was started.
    EXPECT_EQ(shell.blockers().depth(), 0);
    const auto& newest = tools->statsList.back()[0];
    EXPECT_EQ(content()->child("r1_t")->field("txt")->text(), QString::number(newest.total()));

    tools->signOut();
    EXPECT_TRUE(tools->statsList.empty());
    EXPECT_EQ(tools->numberOfStatsRolled, 0);
}

}  // namespace
}  // namespace storytest
