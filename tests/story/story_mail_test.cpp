/*
 * Compares the mail text of the story tools with exact literals, from the planned count to the
 * finished link. A plan supplies the count and the opening line, storyMailText sets that opening
 * above the entries, and a RelayMail then becomes either a plain-text mailto link or a relay
 * address with an HTML body. Wording, break tags and escapes are spelled out here, so a change to
 * the mail layout has to be made in these strings too.
 */
#include "story/rules/StoryMail.h"

#include <gtest/gtest.h>

#include <QUrl>

namespace vellane::story {
namespace {

TEST(StoryMail, AddressTest) {
    // What passes here is a single @ with a dot after it, so "gm@." counts as good while
    // "gm@example" does not. Blanks around the address do no harm.
    const std::pair<const char*, bool> cases[] = {
        {"gm@example.org", true},
        {"gm.example.org", false},
        {"g@m@example.org", false},
        {"gm@example", false},
        {"gm@.", true},
        {" gm@example.org ", true},
        {"", false},
    };
    for (const auto& [address, good] : cases) EXPECT_EQ(isEmailGood(address), good) << address;
}

TEST(StoryMail, PlansInstructionAndOpeningPerModeAndCount) {
    auto plan = planMail(StoryTool::Towns, false, 1);
    EXPECT_EQ(plan.count, 1);
    EXPECT_EQ(plan.instruction, "Send your running list of town names\rto the email address above.");
    EXPECT_EQ(plan.opening, "Here are the 1 town name you requested.");
    // With true as the second argument the passed 3 gives way to a fixed 100.
    plan = planMail(StoryTool::Names, true, 3);
    EXPECT_EQ(plan.count, 100);
    EXPECT_EQ(plan.instruction, "Send 100 unique character names\rto the email address above.");
    EXPECT_EQ(plan.opening,
              "Here are the 100 character names you requested.<br>Any surnames filters that were "
              "applied are reflected in this list.");
    // Stats set the passed 7 aside in both modes: one roll with false, ten with true.
    plan = planMail(StoryTool::Stats, false, 7);
    EXPECT_EQ(plan.count, 1);
    EXPECT_EQ(plan.instruction, "Send your latest stats roll\rto the email address above.");
    EXPECT_EQ(plan.opening, "Here are the 1 character stat roll you requested.");
    EXPECT_EQ(planMail(StoryTool::Stats, true, 7).count, 10);
}

TEST(StoryMail, EntriesAreNumberedNewestFirstOnlyWhenThereAreSeveral) {
    // The plan's opening still reads "Here are the 1 town name". A count of 1 makes storyMailText
    // reword it to "Here is the town name" and leave out the numbering.
    const QString one = storyMailText(planMail(StoryTool::Towns, false, 1).opening, {"Ash++ford"}, 1);
    EXPECT_EQ(one, "Here is the town name you requested.<br><br>Ashford<br><br><br><br>");
    // The closing 0 or 1 of a hook entry must not show up in the mail, whereas the \r inside the
    // text stays.
    const QStringList hooks{mailedEntry(StoryTool::Hooks, "A troll ++guards ++the bridge.++0"),
                            mailedEntry(StoryTool::Hooks, "The wolves ++hunt ++\ra child.++1")};
    const QString two = storyMailText("Here are the 2 adventure hooks you requested.", hooks, 2);
    EXPECT_EQ(two,
              "Here are the 2 adventure hooks you requested.<br><br>1. A troll guards the bridge.<br>"
              "2. The wolves hunt \ra child.<br><br><br><br>");
}

TEST(StoryMail, StatBlocksFrameOneDigitTotalsAndBracketTheDroppedDie) {
    StatBlock block;
    block.fill(StatRow::fromDice({6, 6, 1, 6}));
    block[0] = StatRow::fromDice({1, 2, 3, 1});  // total 6, the first 1 dropped
    const QString html = statBlockHtml(block);
    // A one-digit total has a hard blank on both sides, while 18 stands bare. The bracketed die is
    // left out of the sum: 2 + 3 + 1 = 6.
    EXPECT_TRUE(html.startsWith(
        "<b>&nbsp;6&nbsp;</b> &nbsp; - &nbsp; (1)&nbsp; &nbsp;2&nbsp; &nbsp;3&nbsp; &nbsp;1<BR>"));
    EXPECT_TRUE(html.endsWith("<b>18</b> &nbsp; - &nbsp; 6&nbsp; &nbsp;6&nbsp; &nbsp;(1)&nbsp; &nbsp;6"));
    // Six rows take five breaks, as none follows the last row.
    EXPECT_EQ(html.count("<BR>"), 5);
    // QString::count also finds overlapping matches, so a line of 39 dashes would count twice.
    // Nine fits ten blocks with 38 dashes between neighbours and none at the end.
    const QString ten = statsMailText("x", std::vector<StatBlock>(10, block), 10);
    EXPECT_EQ(ten.count(QString(38, '-')), 9);
}

TEST(StoryMail, UserTextIsEscapedInTheMailAndTheLink) {
    const QString lines = senderLines("Bram & <Co>", "b\"r@x.org", "https://vellane.example/");
    EXPECT_TRUE(
        lines.contains("sent to you by Bram &amp; &lt;Co&gt; using <a href=\"https://vellane.example/\">"));
    EXPECT_TRUE(lines.contains("them at b&quot;r@x.org.<br>"));
    EXPECT_TRUE(isOwnAddress("GM@Example.org", "gm@example.org"));

    // The recipient and the text hold ?, & and =, which would start new fields in a link if they
    // went in raw.
    const RelayMail mail{.recipient = "a&b@x.org?cc=c@y.org",
                         .subject = "The Vellane: Town Names",
                         .text = "Here&nbsp;<b>are</b><br>two\rlines<BR>&x=1",
                         .replyTo = "gm@example.org"};
    // The body is plain text: break tags in either case turn into %0A, the \r and the hard blank
    // into %20, and the bold tags vanish.
    EXPECT_EQ(mailLink(mail),
              "mailto:a%26b@x.org%3Fcc%3Dc@y.org?subject=The%20Vellane%3A%20Town%20Names"
              "&body=Here%20are%0Atwo%20lines%0A%26x%3D1");
    // The text parameter stays empty here; relayBody holds the text instead.
    EXPECT_EQ(relayUrl("http://h:1/", "ab+/=", mail),
              "http://h:1/api/FWSMailer?code=ab%2B%2F%3D&recipient=a%26b%40x.org%3Fcc%3Dc%40y.org"
              "&subject=The%20Vellane%3A%20Town%20Names&text=&replyTo=gm%40example.org");
    // The base may end with or without /api and a slash, and the path must still hold /api/ just
    // once.
    for (const char* base : {"http://h:1", "http://h:1/api", "http://h:1/api/"})
        EXPECT_TRUE(relayUrl(base, "c", mail).startsWith("http://h:1/api/FWSMailer?code=c&")) << base;
    EXPECT_EQ(relayBody(mail), "<HTML>" + mail.text.toUtf8() + "</HTML>");

    // The link is plain text: the names read as typed there.
    const RelayMail fallback{
        .recipient = "a@x.org",
        .subject = "s",
        .text = senderLines("Bram & <Co> &lt;", "b\"r@x.org", "https://vellane.example/")};
    // An & inside the body is written as %26, so the first "&body=" is the true border. Decoding
    // before the split would lose that certainty.
    const QString body = QUrl::fromPercentEncoding(mailLink(fallback).section("&body=", 1).toUtf8());
    // The typed "&lt;" is escaped to "&amp;lt;" and must be undone by one level. Turning &amp;
    // back first and &lt; after it would leave a bare < in the name.
    EXPECT_TRUE(body.startsWith("This message was sent to you by Bram & <Co> &lt; using "))
        << body.toStdString();
    EXPECT_TRUE(body.contains("them at b\"r@x.org.\n")) << body.toStdString();
}

}  // namespace
}  // namespace vellane::story
