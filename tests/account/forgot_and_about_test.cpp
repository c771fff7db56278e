/*
 * Drives the forgotten login page and the about page by taps, typing and drags, and reads the
 * outcome from the overlay, the fields and the current page. Both page fixtures hold the page
 * object as a member and go through the title page before they set up the page under test.
 * Animations and service answers come later than the tap that starts them, so the checks wait with
 * settle, or with until when a message has to arrive. The last test uses neither page and looks
 * only at the bottom bar.
 */
#include "account/AccountFixture.h"

#include "account/ForgotLoginPage.h"
#include "shell/AboutPage.h"

using vellane::core::PageKey;

namespace shelltest {
namespace {

class ForgotLogin : public AccountFixture {
protected:
    // A failing ASSERT in here ends only this helper, not the test that called it, and the macro
    // needs a function that returns void.
    void open() {
        shell.setUpPage(PageKey::titlePage);
        settle();
        shell.setUpPage(PageKey::forgotLogin);
        ASSERT_TRUE(onPage(PageKey::forgotLogin));
        settle();
    }
    stage::ClipPtr content() { return shell.pages().getTheContent(); }
    account::ForgotLoginPage page{accounts};
};

TEST_F(ForgotLogin, TheButtonWaitsForTheFirstKeyOrFocusLoss) {
    open();
    EXPECT_DOUBLE_EQ(content()->child("enter_btn")->alpha(), 0.35);
    world.driver.tap("enter_btn");
    settle();
    EXPECT_FALSE(overlayShown());
    // Focused and left empty: the placeholder is back, and it may be sent.
    world.driver.tap(content()->child("email")->field("txt"));
    world.stage.setFocus(nullptr);
    EXPECT_TRUE(page.ready());
    world.driver.tap("enter_btn");
    ASSERT_TRUE(until([&] { return overlayShown(); }));
    // The refusal is built from the placeholder that is back in the field; it has no at sign, so
    // it is worded as a username.
    EXPECT_EQ(overlayMessage(), account::ForgotLoginPage::notFoundMessage("Your username or email"));
    EXPECT_TRUE(overlayMessage().startsWith("This username"));
}

TEST_F(ForgotLogin, TheRefusalNamesAnAddressOnlyWithAnAtAndADot) {
    EXPECT_TRUE(
        account::ForgotLoginPage::notFoundMessage("ann@example.org").startsWith("This email address"));
    // The at sign is there but the dot is missing, so the text counts as a username.
    EXPECT_TRUE(account::ForgotLoginPage::notFoundMessage("ann@example").startsWith("This username"));
}

TEST_F(ForgotLogin, AKnownAccountIsToldAndOkayGoesBackToTheTitlePage) {
    createAccount("Wren", "wren@example.org", "1357");
    accounts.signOutUser();
    open();
    typeInto("email", "Wren");
    world.driver.tap("enter_btn");
    ASSERT_TRUE(until([&] { return overlayShown() && overlayMessage().startsWith("You should receive"); }));
    settle();
    world.driver.tap("coBtn");
    EXPECT_TRUE(onPage(PageKey::titlePage));
}

class About : public ShellFixture {
protected:
    // The page member is constructed before this body runs, so it is already in place when the
    // about page is set up.
    About() {
        shell.setUpPage(PageKey::titlePage);
        settle();
        shell.setUpPage(PageKey::about);
        settle();
    }
    stage::ClipPtr list() { return shell.pages().getTheContent()->child("betaTesterList"); }
    QStringList opened;
    // The year is fixed and opened addresses are only recorded, so the tests depend on neither the
    // clock nor a browser.
    shell::AboutPage page{shell, shell::AboutServices{.versionN = "1.2",
                                                      .versionT = "Version ",
                                                      .links = {{"reddit_URL", "https://example.org/r"}},
                                                      .openUrl = [this](const QString& u) { opened << u; },
                                                      .year = [] { return 2031; }}};
};

TEST_F(About, TheRightsLineCarriesTheYearInPlaceOfTheFirst2020) {
    EXPECT_EQ(shell::rightsLine("© 2020 and 2020", 2031), "© 2031 and 2020");
    auto content = shell.pages().getTheContent();
    EXPECT_TRUE(content->field("copyright")->text().contains("2031"));
    EXPECT_EQ(content->field("versionNumber")->text(), "Version 1.2");
    world.driver.tap(content->child("socialLinks")->child("reddit_Link"));
    EXPECT_EQ(opened, QStringList{"https://example.org/r"});
}

TEST_F(About, TheCreditsStopTwentyFiveBeyondTheTopAndSpringBack) {
    const double top = page.betaListTop;
    // A pull of 40 is more than the 25 allowed beyond the top, so the list is found at top + 25
    // right after the drag and at top once the spring back has had its time.
    world.driver.drag(list(), QPointF(0, 40), 10, 20);
    EXPECT_DOUBLE_EQ(list()->y(), top + 25);
    settle(400);
    EXPECT_DOUBLE_EQ(list()->y(), top);
    EXPECT_EQ(shell.blockers().depth(), 0);
}

TEST_F(About, CreditsLetGoBetweenTheirRestsStayPut) {
    const double top = page.betaListTop;
    // The credits need more than 30 of travel, or the drag below could end at the bottom rest
    // instead of between the two.
    ASSERT_LT(page.betaListBottom, top - 30);
    world.driver.drag(list(), QPointF(0, -20), 10, 20);
    const double letGo = list()->y();
    settle(400);
    EXPECT_LT(letGo, top - 10);
    EXPECT_DOUBLE_EQ(list()->y(), letGo);
}

// The forgotten passcode: the bar says at once that a new one is on its
// way, without waiting for the service, which may wait for its mail server.
TEST_F(AccountFixture, ThePasscodeRecoveryTellsAtOnceAndItsBarSignsOut) {
    createAccount("Rhea", "rhea@example.org", "1357");
    accounts.recoverPC();
    // The newest message of the bar, put there before any answer could come.
    stage::ClipPtr message;
    // The loop does not stop at the first match, so the last child that has a txt field wins.
    for (const auto& child : shell.bottomBar().parchment()->children())
        if (auto clip = std::dynamic_pointer_cast<stage::Clip>(child); clip && clip->find("txt"))
            message = clip;
    ASSERT_TRUE(message);
    EXPECT_TRUE(
        message->field("txt")->text().startsWith("You should receive a message with a new passcode shortly."))
        << message->field("txt")->text().toStdString();
    settle();
    world.driver.tap(message);
    EXPECT_TRUE(onPage(PageKey::titlePage));
}

}  // namespace
}  // namespace shelltest
