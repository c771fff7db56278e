/*
 * Checks the home page from its counting rules up to the page on the stage: visits, announcements,
 * the place of the mark and the list of prebuilt maps. The visit rules are called as plain
 * functions, while the rest runs on a fixture that creates an account first and then sets the home
 * page up again for each visit it needs. Announcements are handed over before the page is set up,
 * and checks wait for the page to settle. Services such as the clock and the opening of addresses
 * are replaced by lambdas in the fixture.
 */
#include "account/AccountFixture.h"

#include "shell/HomePage.h"

#include <QJsonArray>
#include <QJsonObject>

using vellane::core::PageKey;

namespace shelltest {
namespace {

TEST(HomeVisits, TheCountAndTheRateOffer) {
    struct Case {
        std::optional<std::pair<int, int>> stored;
        int maps, games, count;
        bool hasntRated;
    };
    // With nothing stored, the count starts at 1, or at 6 for someone who already has maps or
    // games. With a stored pair the count goes up by one whatever else there is: 9 with 9 maps and
    // 9 games gives 10. The second number of the pair says whether the user has rated.
    for (const Case& c : {Case{std::nullopt, 0, 0, 1, true}, Case{std::nullopt, 2, 0, 6, true},
                          Case{std::nullopt, 1, 1, 6, true}, Case{std::pair{4, 0}, 0, 0, 5, true},
                          Case{std::pair{9, 1}, 9, 9, 10, false}}) {
        const auto v = shell::countVisit(c.stored, c.maps, c.games);
        EXPECT_EQ(v.loginCnt, c.count);
        EXPECT_EQ(v.hasntRated, c.hasntRated);
    }
    // The arguments are visits, maps and games. Maps and games bring the offer forward only in the
    // first visits; at visit 6 even 9 of each do not, while visits 5 and 10 are due by themselves.
    EXPECT_FALSE(shell::rateUsDue(1, 0, 0));
    EXPECT_TRUE(shell::rateUsDue(3, 4, 0));  // more than 3 maps while under 5 visits
    EXPECT_TRUE(shell::rateUsDue(2, 0, 3));
    EXPECT_TRUE(shell::rateUsDue(5, 0, 0));
    EXPECT_FALSE(shell::rateUsDue(6, 9, 9));
    EXPECT_TRUE(shell::rateUsDue(10, 0, 0));
}

class Home : public AccountFixture {
protected:
    void SetUp() override {
        createAccount("Hale", "hale@example.org", "1357");
        settle(2000);
    }
    void show(QJsonObject annc) {
        // The announcement has to be in place before the page is set up, since the panel is read
        // after that visit settles.
        home.setAnnc({QJsonValue(annc)});
        shell.setUpPage(PageKey::homePage, 1);
        settle(2000);
    }
    stage::ClipPtr panel() { return shell.pages().getTheContent()->child("annc"); }
    QStringList opened;
    // The member is built before SetUp creates the account, so the current user is passed as a
    // lambda that reads the session when asked, not as a number.
    shell::HomePage home{shell,
                         shell::HomeServices{.rest = rest,
                                             .versionN = "1.0",
                                             .versionT = "Version ",
                                             .openUrl = [this](const QString& u) { opened << u; },
                                             .currentUser = [this] { return accounts.session.currentUser; },
                                             .database = &database,
                                             .now = [] { return 5; }}};
};

TEST_F(Home, AnUrgentAnnouncementTurnsWhiteAndTheNextOneBrownAgain) {
    show({{"headline", "Storm"}, {"urgent", true}, {"moreURL", "https://example.org/m"}, {"more", true}});
    ASSERT_TRUE(panel()->find("urgent"));
    EXPECT_EQ(panel()->field("anncTitle")->format().colour, QColor(0xFF, 0xFF, 0xFF));
    EXPECT_EQ(panel()->field("anncTitle")->text(), "Storm");
    EXPECT_TRUE(panel()->child("urgent")->child("more_btn")->visible());
    // The second announcement uses the same panel, so the urgent clip and the white title of the
    // first one must both be undone.
    show({{"headline", "Calm"}, {"more", false}});
    EXPECT_FALSE(panel()->find("urgent"));
    EXPECT_EQ(panel()->field("anncTitle")->format().colour, QColor(0x63, 0x36, 0x09));
    // Without an older one and without an address: neither button.
    EXPECT_FALSE(panel()->child("nextPG")->visible());
    EXPECT_FALSE(panel()->child("lastPG")->child("more_btn")->visible());
}

TEST_F(Home, VisitsAreCountedInTheUserDatabase) {
    shell.setUpPage(PageKey::homePage, 1);
    settle(2000);
    // SetUp may already have counted a visit, so the test compares two visits with each other and
    // expects no fixed number.
    const int first = home.loginCnt();
    shell.setUpPage(PageKey::homePage, 1);
    settle(2000);
    EXPECT_EQ(home.loginCnt(), first + 1);
    const auto rows = database.callDB(storage::Db::User, "logins", "cnt");
    // A second visit updates the one row; it does not add another.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front()["cnt"].toInt(), first + 1);
    EXPECT_TRUE(home.anncOpen());
    EXPECT_DOUBLE_EQ(panel()->x(), layout.leftAlign() / core::Layout::appResizer);
}

// On a wide screen the mark stands in the middle of the room the panel
// leaves; on a visit without the panel (the first, under its tutorial) in the
// middle of all the wood left of the bar.
TEST_F(Home, TheMarkStandsInTheMiddleOfTheFreeWood) {
    // The new layout takes effect on the shell only through layOut, so this call comes before the
    // page is set up.
    layout = core::computeLayout({.screen = QSizeF(1920, 1080)});
    shell.layOut();
    const auto crestMiddle = [&] {
        auto crest = shell.pages().getTheContent()->child("crest");
        EXPECT_TRUE(crest->visible());
        // Positions on the page are in unscaled units; the factor brings them to the units of the
        // layout they are compared with.
        return crest->x() * core::Layout::appResizer;
    };
    const double barLeft = layout.rightAlign() - shell::HomePage::kRightBarWidth;
    bool tutor = true;
    // The lambda reads the local flag by reference, so the test can end the tutorial later by
    // changing it.
    home.homeTutorOn = [&] { return tutor; };
    shell.setUpPage(PageKey::homePage, 1);
    settle(2000);
    EXPECT_FALSE(panel()->visible());
    EXPECT_NEAR(crestMiddle(), (layout.leftAlign() + barLeft) / 2, 1);
    // Meanwhile the mark waits for the tutorial over it to go.
    auto crest = shell.pages().getTheContent()->child("crest");
    EXPECT_EQ(crest->alpha(), 0);
    tutor = false;
    // No new visit happens here: the page has to notice by itself that the tutorial is gone and
    // show the mark.
    settle(1000);
    EXPECT_EQ(crest->alpha(), 1);
    shell.setUpPage(PageKey::homePage, 1);
    settle(2000);
    EXPECT_TRUE(panel()->visible());
    const double panelRight = layout.leftAlign() + shell::HomePage::kPanelWidth * core::Layout::appResizer;
    EXPECT_NEAR(crestMiddle(), (panelRight + barLeft) / 2, 1);
}

TEST_F(Home, ALockingAnnouncementSendsEveryTapToItsAddress) {
    show({{"headline", "Closed"}, {"lockApp", true}, {"moreURL", "https://example.org/why"}});
    auto lock = world.layers.app->child("invisibleLock");
    // The lock has to be the topmost child of the layer, or clips above it would take the taps
    // first.
    EXPECT_EQ(world.layers.app->childIndex(*lock), world.layers.app->numChildren() - 1);
    world.stage.pointerDown(QPointF(300, 300));
    world.stage.pointerUp(QPointF(300, 300));
    world.stage.pointerDown(QPointF(50, 900));
    world.stage.pointerUp(QPointF(50, 900));
    // Two presses at distant points give two entries, so the lock covers more than the panel.
    EXPECT_EQ(opened, (QStringList{"https://example.org/why", "https://example.org/why"}));
}

TEST_F(Home, ThePrebuiltListStartsWithTheBlankMap) {
    shell.setUpPage(PageKey::homePage, 1);
    // The list is filled some time after the page is set up, so its first entry may be read only
    // once it is no longer empty.
    ASSERT_TRUE(until([&] { return !home.prebuiltData().empty(); }));
    EXPECT_EQ(home.prebuiltData().front().mapName, "Blank Map");
    EXPECT_EQ(home.prebuiltData().front().mapID, -1);
}

}  // namespace
}  // namespace shelltest
