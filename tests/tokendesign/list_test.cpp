// The list of a kind's designs in the bottom bar: the mover's copy, delete
// and steps, and the repair of a broken order.

#include "DesignFixture.h"

using vellane::core::PageKey;

namespace tokendesigntest {
namespace {

using List = DesignFixture;

// Called after a tap has put the mover on that token. The checks that expect no mover ask
// find("tMover") instead and test the result as a condition.
stage::ClipPtr mover(const stage::ClipPtr& token) {
    return token->child("tMover");
}

TEST_F(List, TheMoverShowsOnlyTheStepsThatExist) {
    open(PageKey::pcTokenPage);
    saveNamed("Ash");
    saveNamed("Birch");  // new designs go in first: Birch 0, Ash 1
    ASSERT_EQ(listTokens().size(), 2u);
    EXPECT_EQ(tokenInfo(*listTokens()[0]).tokenName, "Birch");
    // Birch stands at 0, so it has nothing to its left and keeps the right step alone. Ash, at the
    // last place, is the mirror image. listTokens() is asked again after each tap, so the checks
    // read the strip as it stands then.
    tapAndSettle(listTokens()[0]);
    EXPECT_FALSE(mover(listTokens()[0])->child("tm_left")->visible());
    EXPECT_TRUE(mover(listTokens()[0])->child("tm_right")->visible());
    tapAndSettle(listTokens()[1]);
    EXPECT_FALSE(listTokens()[0]->find("tMover")) << "one token carries the mover";
    EXPECT_TRUE(mover(listTokens()[1])->child("tm_left")->visible());
    EXPECT_FALSE(mover(listTokens()[1])->child("tm_right")->visible());
}

TEST_F(List, ACopyStandsRightAfterItsSource) {
    open(PageKey::npcTokenPage);
    const auto ash = saveNamed("Ash");
    const auto birch = saveNamed("Birch");
    tapAndSettle(listTokens()[0]);  // Birch
    tapAndSettle(mover(listTokens()[0])->child("tm_dup"));
    // The third row by itself is not enough to wait for: the shell may still hold a blocker while
    // the strip and the places are being brought up to date.
    ASSERT_TRUE(until([&] { return rows("npc").size() == 3 && shell.blockers().depth() == 0; }));
    settle();
    // The copy goes in at 1 and pushes Ash from 1 to 2. Its id is not known beforehand, so it is
    // recognised by its name, which is stored encoded and has to be decoded first.
    const auto local = rows("npc");
    EXPECT_EQ(local[0].id, birch);
    EXPECT_EQ(storage::unDBizeText(local[1].tokenName), "Birch");
    EXPECT_EQ(local[2].id, ash);
    EXPECT_EQ(keptOrder("npc"), localOrder("npc"));
    ASSERT_EQ(listTokens().size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(tokenInfo(*listTokens()[i]).displayOrder, i);
        // Neighbours stand 85 apart, so places 0, 1 and 2 lie at x 0, 85 and 170. A copy that kept
        // its old x after the renumbering would fail here.
        EXPECT_DOUBLE_EQ(listTokens()[i]->x(), 85.0 * i);
    }
    EXPECT_FALSE(designed().newToken) << "a copy leaves the design being edited alone";
}

TEST_F(List, AStepSwapsBothPlacesAtTheServiceAndLocally) {
    open(PageKey::pcTokenPage);
    const auto ash = saveNamed("Ash");
    const auto birch = saveNamed("Birch");
    tapAndSettle(listTokens()[1]);  // Ash, at 1
    tapAndSettle(mover(listTokens()[1])->child("tm_left"));
    // Maps each id to its display order. Birch was saved last and so began at 0 with Ash at 1; the
    // step left exchanges the two numbers.
    const std::map<std::int64_t, std::int64_t> swapped{{ash, 0}, {birch, 1}};
    ASSERT_TRUE(until([&] { return localOrder("pc") == swapped && shell.blockers().depth() == 0; }));
    EXPECT_EQ(keptOrder("pc"), swapped);
    EXPECT_EQ(tokenInfo(*listTokens()[0]).tokenName, "Ash");
    // The tap that showed the mover also made Ash the design being edited. Its order has to follow
    // the step from 1 to 0, or a later save would write the old place back.
    EXPECT_EQ(designed().displayOrder, 0) << "the design being edited moved with it";
    EXPECT_FALSE(mover(listTokens()[0])->child("tm_left")->visible());
}

TEST_F(List, ADeletionWaitsForTheServiceAndRebuildsThePage) {
    open(PageKey::foeTokenPage);
    const auto ash = saveNamed("Ash");
    const auto birch = saveNamed("Birch");
    // A placement of Birch on a map, put in before the deletion so that the test can see it go
    // together with the design.
    db.insertDB(Db::User, 1, "mapData", {"id", "mapId", "blob", "tokenId"}, {77, 5, 999, birch});
    tapAndSettle(listTokens()[0]);  // Birch
    tapAndSettle(mover(listTokens()[0])->child("tm_del"));
    ASSERT_TRUE(overlayShown());
    EXPECT_EQ(overlayMessage(),
              "Are you sure you want to delete this token? It will be removed from any games or maps it has "
              "been added to.");
    tapAndSettle(shell.overlay().clip()->child("coBtn"));
    ASSERT_TRUE(until([&] { return rows("foe").size() == 1 && shell.blockers().depth() == 0; }));
    settle();
    // Ash stood at 1 behind Birch. Removing Birch closes the gap, so Ash must be at 0 both on the
    // device and at the service.
    EXPECT_EQ(localOrder("foe"), (std::map<std::int64_t, std::int64_t>{{ash, 0}}));
    EXPECT_EQ(keptOrder("foe"), localOrder("foe"));
    EXPECT_TRUE(db.callDB(Db::User, "mapData", "id", {"WHERE tokenId = ?", {birch}}).empty());
    EXPECT_EQ(removedFromMap, std::vector<std::int64_t>{birch});
    ASSERT_EQ(listTokens().size(), 1u);
    EXPECT_EQ(tokenInfo(*listTokens()[0]).tokenName, "Ash");
}

TEST_F(List, ARefusedDeletionKeepsTheDesignAndItsPlacementsAndLetsGo) {
    open(PageKey::foeTokenPage);
    const auto ash = saveNamed("Ash");
    db.insertDB(Db::User, 1, "mapData", {"id", "mapId", "blob", "tokenId"}, {78, 5, 999, ash});
    tapAndSettle(listTokens()[0]);
    const std::int64_t self = account;
    // The account is swapped before the delete button is tapped, so the request already goes out
    // under the wrong path. If the sign-up gives no positive id, the account stays as it was.
    account = signUp("someoneelse") > 0 ? self + 1000 : self;  // a path the token does not open
    rest.setAuthToken({});
    tapAndSettle(mover(listTokens()[0])->child("tm_del"));
    tapAndSettle(shell.overlay().clip()->child("coBtn"));
    // A refusal changes no row, so there is no new row count to wait for. The long settle gives
    // the request time to fail before the unchanged state is checked.
    settle(3000);
    ASSERT_TRUE(until([&] { return shell.blockers().depth() == 0; }));
    EXPECT_EQ(rows("foe").size(), 1u);
    EXPECT_FALSE(db.callDB(Db::User, "mapData", "id", {"WHERE tokenId = ?", {ash}}).empty());
    EXPECT_TRUE(removedFromMap.empty());
}

TEST_F(List, AGapInTheOrderIsRenumberedOnce) {
    open(PageKey::pcTokenPage);
    const auto a = saveNamed("A");
    const auto b = saveNamed("B");
    const auto c = saveNamed("C");  // C 0, B 1, A 2
    // This device lost place 1.
    db.updateDB(Db::User, 2, "Tokens", {{"displayOrder", 3}}, {"WHERE id = ?", {a}});
    // A has already moved from 2 to 3, so B can take 2 without two rows sharing a place even for a
    // moment.
    db.updateDB(Db::User, 2, "Tokens", {{"displayOrder", 2}}, {"WHERE id = ?", {b}});
    // Places 0, 2, 3: building place 1 syncs once, then renumbers C, B, A.
    open(PageKey::pcTokenPage);
    const std::map<std::int64_t, std::int64_t> dense{{c, 0}, {b, 1}, {a, 2}};
    ASSERT_TRUE(until([&] { return localOrder("pc") == dense && shell.blockers().depth() == 0; }));
    settle();
    // Counted after settling, so that a second sync set off by the renumbering itself would show
    // up here.
    EXPECT_EQ(syncs, 1);
    EXPECT_EQ(keptOrder("pc"), dense);
    ASSERT_EQ(listTokens().size(), 3u);
    EXPECT_EQ(tokenInfo(*listTokens()[2]).tokenName, "A");
}

}  // namespace
}  // namespace tokendesigntest

namespace tokendesigntest {
namespace {

TEST_F(List, ALongStripBuildsOnlyWhatIsNearTheBar) {
    for (int i = 0; i < 40; ++i) {
        // The rows go straight into the local table with dense places 0 to 39. With no gap to
        // repair, opening the page has no cause to sync, as the last check confirms.
        TokenRecord r{.id = 500 + i, .tokenName = QString("T%1").arg(i), .typeId = "npc", .displayOrder = i};
        db.insertDB(Db::User, 1, "Tokens", TokenRecord::columns(), r.values());
    }
    open(PageKey::npcTokenPage);
    // A token is built while its left edge lies within 1000 of the bar's right end. Were appWidth
    // 1000, the limit would be 1985: token 21 starts at 176 + 1785 = 1961 and is built, token 22
    // would start at 2046 and is not, so 22 are expected.
    const double lgap = 176;
    int expected = 0;
    while (lgap + expected * 85 < layout.appWidth - 15 + 1000) ++expected;
    EXPECT_EQ(static_cast<int>(listTokens().size()), expected);
    // The list's own count covers the 40 stored designs, not just the clips built so far.
    EXPECT_EQ(pages->list().tokenAmt(), 40);
    // Each sample of a drag builds at most one more at the far end.
    auto strip = pages->list().strip();
    std::size_t built = listTokens().size();
    world.driver.drag(strip, QPointF(-1500, 0), 40, 5);
    EXPECT_LE(listTokens().size(), built + 40);
    EXPECT_GT(tokenInfo(*listTokens().back()).displayOrder, expected - 1);
    EXPECT_GT(tokenInfo(*listTokens().front()).displayOrder, 0) << "tokens far behind the bar are dropped";
    // Building at one end and dropping at the other must leave an unbroken run of places, with no
    // token skipped or built twice.
    for (std::size_t i = 1; i < listTokens().size(); ++i)
        EXPECT_EQ(tokenInfo(*listTokens()[i]).displayOrder, tokenInfo(*listTokens()[i - 1]).displayOrder + 1);
    EXPECT_EQ(syncs, 0);
}

TEST_F(List, ChoosingADesignOrStartingANewOneLowersTheUnsavedGuard) {
    open(PageKey::pcTokenPage);
    saveNamed("Ash");
    tapAndSettle(page()->child("randomizeToken_btn"));
    EXPECT_TRUE(pages->designer().guardArmed()) << "a change above Done is not saved yet";
    tapAndSettle(listTokens()[0]);
    EXPECT_FALSE(pages->designer().guardArmed());
    // Each raise needs its own lowering. If choosing a design left one raise open, the two counts
    // would differ even though the designer itself reports no guard.
    EXPECT_EQ(guardsRaised, guardsLowered);
    tapAndSettle(page()->child("randomizeToken_btn"));
    tapAndSettle(pages->list().strip()->child("createNewToken_btn")->childAt(0));
    EXPECT_FALSE(pages->designer().guardArmed());
    // Zero stands for no chosen design, which is also why the saved token has lost its mover by
    // now.
    EXPECT_EQ(pages->chosenDesign(), 0);
    EXPECT_FALSE(listTokens()[0]->find("tMover"));
    EXPECT_TRUE(designed().newToken);
    EXPECT_EQ(subPage()->name(), "Token Icon");
}

}  // namespace
}  // namespace tokendesigntest
