#include "PagesFixture.h"

using vellane::core::PageKey;

namespace gamepagestest {
namespace {

class InviteCheck : public PagesFixture {
protected:
    void SetUp() override {
        PagesFixture::SetUp();
        shell.rightBar().rbIcons = {
            {.icon = "RB_gameRoom", .click = [this] { shell.setUpPage(PageKey::gameRoom); }}};
        shell.rightBar().setUpRbIcons();
        // A page of another part, standing in for the game's title page.
        shell.pages().pageDict[PageKey::gameTitlePage].page = "GameRoom_pg";
        shell.pages().pageDict[PageKey::gameTitlePage].content = "GameRoom_pgCNT";
        shell.pages().pageDict[PageKey::gameTitlePage].setUp = PageSetUp::none;
    }
    stage::ClipPtr icon() {
        return shell.rightBar().clip()->child("parchment")->child("rb")->child("RB_gameRoom");
    }
};

TEST_F(InviteCheck, TheIconTellsOfInvitationsAndAGoneGameIsToldOnce) {
    Seat& host = seat("hostess");
    Seat& ann = seat("ann");
    makeMap(host, 1, "Keep");
    sitAt(ann);
    const auto raid = hostAt(host, "Raid", {"ann"});
    pages->checkInviteChatStatus();
    ASSERT_TRUE(until([&] { return icon()->currentFrame() == 2; }));
    EXPECT_TRUE(icon()->child("numberOf")->visible());
    EXPECT_EQ(icon()->child("numberOf")->field("txt")->text(), "1");

    // On the game's title page, the host ends the game: the notice shows once.
    play.open.selectGame(raid);
    shell.setUpPage(PageKey::gameTitlePage);
    settle(1000);
    ASSERT_LT(host.call({.method = net::Delete, .page = host.path(QString("games/%1").arg(raid))}).status,
              300);
    pages->checkInviteChatStatus();
    ASSERT_TRUE(until([&] { return pages->gameDeletedMsgUp; }));
    ASSERT_TRUE(overlayShown());
    EXPECT_TRUE(overlayMessage().startsWith("Apparently, this game no longer exists."));
    EXPECT_EQ(icon()->currentFrame(), 1) << "nothing waits any more";
    pages->checkInviteChatStatus();
    settle(1500);
    EXPECT_EQ(shell.pages().currentPg(), PageKey::gameTitlePage) << "no second notice, no page change";

    world.driver.tap(shell.overlay().clip()->child("coBtn"));
    ASSERT_TRUE(until([&] { return shell.pages().currentPg() == PageKey::gameRoom; }));
    EXPECT_FALSE(pages->gameDeletedMsgUp);
}

// With games of one's own and nothing to count, the icon shows its stud of
// waiting games and no seal; an invitation brings the seal with its count.
TEST_F(InviteCheck, TheSealComesOnlyWithACount) {
    Seat& host = seat("hostess");
    Seat& ann = seat("ann");
    makeMap(host, 1, "Keep");
    hostAt(host, "Raid", {});
    sitAt(host);
    pages->checkInviteChatStatus();
    ASSERT_TRUE(until([&] { return icon()->currentFrame() == 2; }));
    EXPECT_TRUE(icon()->childOnFrame(*icon()->child("gamesWait")));
    EXPECT_FALSE(icon()->child("numberOf")->visible()) << "no empty seal";

    hostAt(host, "Ambush", {"ann"});
    sitAt(ann);
    pages->checkInviteChatStatus();
    ASSERT_TRUE(until([&] { return icon()->child("numberOf")->visible(); }));
    EXPECT_TRUE(icon()->child("numberOf")->child("badge")->visible());
    EXPECT_EQ(icon()->child("numberOf")->field("txt")->text(), "1");
}

// Two invitations wait; the slide of one is tapped and its game entered:
// the other still shows on the icon.
TEST_F(InviteCheck, EnteringOneOfTwoInvitationsLeavesTheOtherOnTheIcon) {
    Seat& host = seat("hostess");
    Seat& ann = seat("ann");
    makeMap(host, 1, "Keep");
    hostAt(host, "Raid", {"ann"});
    hostAt(host, "Ambush", {"ann"});
    sitAt(ann);
    pages->checkInviteChatStatus();
    ASSERT_TRUE(until([&] { return icon()->currentFrame() == 2; }));
    EXPECT_TRUE(icon()->child("numberOf")->visible());
    EXPECT_EQ(icon()->child("numberOf")->field("txt")->text().toStdString(), "2");

    pages->invitationTapped();
    EXPECT_TRUE(icon()->child("numberOf")->visible());
    pages->checkInviteChatStatus(false);  // entering the game
    settle(300);
    EXPECT_EQ(icon()->currentFrame(), 2);
    EXPECT_TRUE(icon()->child("numberOf")->visible());
    EXPECT_EQ(icon()->child("numberOf")->field("txt")->text().toStdString(), "1");

    // The last one tapped: the badge goes.
    pages->invitationTapped();
    EXPECT_FALSE(icon()->child("numberOf")->visible());
    EXPECT_EQ(icon()->currentFrame(), 2);
}

}  // namespace
}  // namespace gamepagestest
