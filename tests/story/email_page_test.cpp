/*
 * Follows a mail from the choice of list to its delivery, or to the mail link that replaces it. A
 * test opens a tool's page, taps email_btn to reach the mail page, may change the list or the
 * address there, and taps the email_btn of that page to send. The relay is tried first; if it
 * fails, the tools call openLink, and the fixture records the link.
 */
#include "story/StoryFixture.h"

using vellane::core::PageKey;

namespace storytest {
namespace {

class EmailPage : public StoryFixture {
protected:
    // The assertion ends only this helper; the test that called it goes on.
    void openEmailFrom(PageKey tool) {
        open(tool);
        tapAndSettle("email_btn");
        ASSERT_EQ(shell.pages().currentPg(), PageKey::storyToolsEmail);
    }
    void typeAddress(const QString& address) {
        auto field = content()->child("email")->field("txt");
        world.driver.tap(field);
        field->setText(address);
        // Leaves the field, as a user does before tapping a button.
        world.stage.setFocus(nullptr);
    }
    QString instruction() { return content()->field("instr")->text(); }
};

TEST_F(EmailPage, ChoicesSetTheInstructionAndABadAddressSendsNothing) {
    openEmailFrom(PageKey::stTown);
    EXPECT_EQ(shell.bottomBar().current().title, "Send Town Names");
    EXPECT_EQ(instruction(), "Send your running list of town names\rto the email address above.");
    tapAndSettle("aRandomList_btn");
    EXPECT_EQ(instruction(), "Send 100 unique town names\rto the email address above.");
    // The choice that is not taken is dimmed.
    EXPECT_DOUBLE_EQ(content()->child("yourRunningList_btn")->alpha(), 0.35);
    tapAndSettle("yourRunningList_btn");
    typeAddress("nobody.example.org");
    tapAndSettle("email_btn");
    EXPECT_TRUE(overlayShown());
    EXPECT_EQ(overlayMessage(),
              "There are few magicks that allow us to send messages to a flawed email address.");
    // The bad address stops the sending before the relay or the link is tried, and the page stays
    // open so that it can be corrected.
    EXPECT_EQ(shell.pages().currentPg(), PageKey::storyToolsEmail);
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(EmailPage, TheRelayDeliversTheRunningListToAnotherAddressWithEscapedSenderLines) {
    SmtpListener smtp;
    RelayService service(smtp.port());
    makeTools(service.base());
    open(PageKey::storytools);
    tapAndSettle("adventureHook_btn");
    settle();
    for (int i = 0; i < 2; ++i) tapAndSettle("hook_btn");
    // Opening the page makes the first hook and the two taps make the others.
    ASSERT_EQ(tools->hooksList.size(), 3);
    tapAndSettle("email_btn");
    typeAddress("Friend@Example.org");
    tapAndSettle("email_btn");
    EXPECT_EQ(shell.pages().currentPg(), PageKey::stHook);
    EXPECT_EQ(overlayMessage(), "You have sent\r3 adventure hooks to\rFriend@Example.org.");
    // The message above proves no delivery, since it also appears when the relay answers with an
    // error. Only the listener shows that the mail arrived.
    ASSERT_TRUE(until([&] { return !smtp.mails().isEmpty(); }));
    const QString mail = smtp.mails().first();
    EXPECT_TRUE(mail.contains("Subject: The Vellane: Adventure Hooks")) << mail.toStdString();
    // The sender's name appears because the address is not the user's own, and it is escaped so
    // that its signs can't act as markup.
    EXPECT_TRUE(mail.contains("Bram &amp; &lt;Co&gt;"));
    EXPECT_TRUE(mail.contains("1. "));
    EXPECT_TRUE(mail.contains("3. "));
    EXPECT_FALSE(mail.contains("++"));
    // The relay's answer is a success: no mail link follows.
    EXPECT_FALSE(until([&] { return !opened.isEmpty(); }, 1500)) << opened.value(0).toStdString();
}

TEST_F(EmailPage, AnErrorStatusOfTheRelayOpensTheMailLink) {
    RelayService service(std::nullopt);  // no mail server: the relay answers 500
    makeTools(service.base());
    open(PageKey::stStats);
    // The tap has to wait until nothing blocks the page any more.
    ASSERT_TRUE(until([&] { return shell.blockers().depth() == 0; }));
    tapAndSettle("email_btn");
    EXPECT_EQ(content()->child("yourRunningList_btn")->field("txt")->text(), "Your\rLast Roll");
    tapAndSettle("email_btn");  // to the own address
    EXPECT_EQ(overlayMessage(), "You have sent\r1 character stat roll to\rgm@example.org.");
    ASSERT_TRUE(until([&] { return !opened.isEmpty(); }));
    const QString link = opened.first();
    EXPECT_TRUE(
        link.startsWith("mailto:gm@example.org?subject=The%20Vellane%3A%20Character%20Stat%20Rolls&body="
                        "Here%20is%20the%20character%20stat%20roll%20you%20requested.%0A%0A"))
        << link.toStdString();
    EXPECT_FALSE(link.contains("Bram"));  // mail to oneself carries no sender lines
    // The stat page offers only the last roll, which is why the button says so and the message
    // counts one.
    EXPECT_EQ(tools->statsList.size(), 1);
}

TEST_F(EmailPage, AnUnreachableRelayOpensTheMailLinkWithARandomList) {
    // Nothing is expected to listen on this port, so the request fails without any HTTP status,
    // unlike the error answer above.
    makeTools("http://127.0.0.1:1/");
    open(PageKey::stName);
    tapAndSettle("email_btn");
    tapAndSettle("aRandomList_btn");
    tapAndSettle("email_btn");
    ASSERT_TRUE(until([&] { return !opened.isEmpty(); }));
    // The number of the last line, after an encoded line break, shows that the list runs to 100.
    EXPECT_TRUE(opened.first().contains("%0A100.%20"));
    EXPECT_EQ(tools->namesList.size(), 1);  // random names join no running list
}

TEST_F(EmailPage, AMailThatNeitherTheRelayNorAMailProgramTakesIsReported) {
    // Set before makeTools, which copies the services.
    services.openLink = [this](const QString& link) {
        opened << link;
        return false;  // no mail program on this system
    };
    makeTools("http://127.0.0.1:1/");
    openEmailFrom(PageKey::stTown);
    tapAndSettle("email_btn");
    ASSERT_TRUE(until([&] { return !opened.isEmpty(); }));
    settle();
    EXPECT_TRUE(overlayShown());
    // The report has to replace the message of success that was shown on sending.
    EXPECT_TRUE(overlayMessage().contains("never left")) << overlayMessage().toStdString();
}

}  // namespace
}  // namespace storytest
