// The story tools as a user meets them in the whole application on the real
// service, at the layout of the screen: the generator pages with their
// running lists, the stat roller, and a list mailed through the relay as it
// goes over the wire.

#include "support/AppInUse.h"

#include <QDesktopServices>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

using vellane::core::PageKey;

namespace {

using namespace vellane::testing;
namespace stage = vellane::stage;

// Starts the tests signed in and on the hub of the story tools, with the hub's tutorial out of the
// way. The helpers ask for content() again on each call, because moving to another page changes
// what it returns; a pointer kept from before a page change should not be used after it.
class StoryInUse : public AppInUse {
protected:
    void SetUp() override {
        // A failed ASSERT inside a helper ends just that helper. The wrapper passes the failure
        // on, so that SetUp stops here and does not go on without an application or an account.
        ASSERT_NO_FATAL_FAILURE(launchAt(relay.base()));
        ASSERT_NO_FATAL_FAILURE(signUp("Orla", "orla@example.org", "1357", 0));
        ASSERT_TRUE(app->take("RB_storyTools"));
        ASSERT_TRUE(app->onPage(PageKey::storytools));
        app->dismissTutor();
    }

    // The entries on the page, oldest first (highest on the page).
    std::vector<stage::ClipPtr> entries() {
        std::vector<stage::ClipPtr> out;
        auto page = content();
        // Entries are found by their clip name "rand"; children that are not clips fail the cast
        // and are passed over. The sort by y then gives the order on the page, whatever order the
        // children were added in.
        for (int i = 0; i < page->numChildren(); ++i)
            if (auto c = std::dynamic_pointer_cast<stage::Clip>(page->childAt(i)); c && c->name() == "rand")
                out.push_back(c);
        std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a->y() < b->y(); });
        return out;
    }
    // Folds line breaks, so that an entry compares equal whether or not its text is broken into
    // lines.
    static QString shown(const stage::ClipPtr& entry) { return oneLine(entry->field("txt")->text()); }
    void tap(std::string_view name) {
        // Hands over a search instead of a clip, so the control can be looked up when it is there
        // to be tapped. A failure here ends just tap(); the calling test goes on and fails at its
        // next check.
        ASSERT_TRUE(app->tapWhenShown([&] { return content()->find(name); }));
    }
    void back() {
        tap("back_btn");
        // Gives the page change time to run; the tests then name the page they expect.
        app->run(600);
    }
};

TEST_F(StoryInUse, EachGeneratorFillsItsRunningListWhereItCanBeReadAndTapped) {
    struct Case {
        const char* button;
        PageKey page;
        const char* generate;
        QString title, message;
        int onScreen;  // entries that a full display shows
        bool hasBack;
    };
    // The three generators go through the same steps. They differ in how many entries fit, ten or
    // five, and in whether the page has a back button.
    for (const Case& c :
         {Case{"characterNamer_btn", PageKey::stName, "name_btn", "Name Generator",
               "Generate random names for PCs and NPCs... or your firstborn child.", 10, false},
          Case{"townNamer_btn", PageKey::stTown, "town_btn", "Town Name Generator",
               "Produce random names for cities and hamlets alike. Fill countries in minutes flat.", 10,
               true},
          Case{"adventureHook_btn", PageKey::stHook, "hook_btn", "Adventure Hooks",
               "Generate random phrases to jog ideas for adventure hooks or backstories.", 5, true}}) {
        SCOPED_TRACE(vellane::core::pageText(c.page).toStdString());
        tap(c.button);
        ASSERT_TRUE(app->onPage(c.page));
        // The first visit shows the page's tutorial.
        EXPECT_TRUE(
            app->until([&] { return app->shows(WholeApp::sub(app->app().layers().app, "tutor")); }, 5000));
        app->dismissTutor();
        // The first entry comes by itself, and the hook page makes it a little after opening, so
        // both the entry and the end of the movement are awaited.
        ASSERT_TRUE(app->until([&] { return entries().size() == 1 && app->settled(); }));
        EXPECT_EQ(barText("bbTitle"), c.title);
        EXPECT_EQ(barText("parchment"), c.message);

        // With the entry already there this makes one more than the page shows, which pushes out
        // the first: eleven names for ten places, or six hooks for five.
        for (int i = 0; i < c.onScreen; ++i) tap(c.generate);
        auto list = entries();
        ASSERT_EQ(static_cast<int>(list.size()), c.onScreen) << "the first has faded out and gone";
        EXPECT_NEAR(list.back()->alpha(), 1, 1e-9);
        // The fading runs in equal steps down to one step above nothing: 1 / 10 = 0.1 for names
        // and towns, 1 / 5 = 0.2 for hooks.
        EXPECT_NEAR(list.front()->alpha(), 1.0 / c.onScreen, 1e-9);
        for (const auto& entry : list) {
            // A plus sign on the page would be a separator that was not taken out of the stored
            // entry.
            EXPECT_FALSE(shown(entry).contains('+')) << shown(entry).toStdString();
            // Every entry lies where a press reaches it, inside the window.
            EXPECT_TRUE(app->shows(entry)) << shown(entry).toStdString();
        }
        // The oldest shown comes back as the newest.
        const QString oldest = shown(list.front());
        // The entries share one name, so this one is tapped as a clip and not through tap(), which
        // searches by name.
        app->driver().tap(list.front());
        app->run(400);
        ASSERT_TRUE(app->until([&] { return app->settled(); }));
        EXPECT_EQ(shown(entries().back()), oldest);

        // Back at the hub and in again, the newest are shown as they were.
        QStringList before;
        // Taken after the oldest entry was rebuilt, so the comparison below covers that change as
        // well.
        for (const auto& e : entries()) before << shown(e);
        // The name page has no back button, which is checked here; the way out is the story tools
        // button that the next step takes.
        if (c.hasBack)
            back();
        else
            EXPECT_FALSE(WholeApp::present(content()->child("back_btn")));
        if (!c.hasBack) {
            ASSERT_TRUE(app->take("RB_storyTools"));
        }
        ASSERT_TRUE(app->onPage(PageKey::storytools));
        tap(c.button);
        ASSERT_TRUE(app->onPage(c.page));
        // Long enough for a page with an empty list to have made its first entry, so an unwanted
        // new one would show up in the comparison below.
        app->run(500);
        EXPECT_FALSE(WholeApp::present(WholeApp::sub(app->app().layers().app, "tutor"))) << "seen once";
        QStringList after;
        for (const auto& e : entries()) after << shown(e);
        // Compares texts and order together, so an entry made, lost or moved by the second visit
        // fails here.
        EXPECT_EQ(after, before);
        if (c.hasBack)
            back();
        else
            ASSERT_TRUE(app->take("RB_storyTools"));
        ASSERT_TRUE(app->onPage(PageKey::storytools));
    }
}

// A control of a generator page stands clear of the ruler along the page's
// left edge, with a gap between them, at every layout.
TEST_F(StoryInUse, TheGeneratorsControlsStandClearOfTheRuler) {
    // The first row is spelled out as a std::pair, and the rows after it take their type from it.
    for (const auto& [button, page] : {std::pair{"characterNamer_btn", PageKey::stName},
                                       {"townNamer_btn", PageKey::stTown},
                                       {"adventureHook_btn", PageKey::stHook}}) {
        tap(button);
        ASSERT_TRUE(app->onPage(page));
        app->dismissTutor();
        ASSERT_TRUE(app->until([&] { return app->settled(); }));
        // The ruler and the controls are both measured with bounds(nullptr), so that their edges
        // can be compared although they lie in different parts of the display.
        const double ruler = app->app().layers().vRuler->bounds(nullptr).right();
        int controls = 0;
        for (const auto& child : content()->children()) {
            auto control = std::dynamic_pointer_cast<stage::Clip>(child);
            // A child counts as a control if it has a "hit" clip that is present. Plain texts, and
            // clips without such an area, are passed over.
            auto hit = control ? control->find("hit") : nullptr;
            if (!hit || !WholeApp::present(hit)) continue;
            ++controls;
            // Measures the area that takes the press and not the picture, which may have another
            // size. With the ruler ending at 60, a control may start at 64.
            EXPECT_GE(hit->bounds(nullptr).left(), ruler + 4)
                << vellane::core::pageText(page).toStdString() << ": " << control->name();
        }
        // Without this count the test would pass on a page where no control was found, since the
        // loop would then have checked nothing.
        EXPECT_GE(controls, 5) << vellane::core::pageText(page).toStdString();
        ASSERT_TRUE(app->take("RB_storyTools"));
        ASSERT_TRUE(app->onPage(PageKey::storytools));
    }
}

TEST_F(StoryInUse, TheStatRollerCountsItsRollsAndDimsTheDroppedDie) {
    tap("statRoller_btn");
    ASSERT_TRUE(app->onPage(PageKey::stStats));
    app->dismissTutor();
    ASSERT_TRUE(app->until([&] { return app->settled(); }));
    auto page = content();
    // Opening the page for the first time makes a roll of its own, so the counter starts at 1.
    EXPECT_EQ(page->field("rolledTimes")->text(), "You have rolled 1 time.");
    EXPECT_EQ(barText("bbTitle"), "Stat Roller");

    // Checks the block on the page against the rules, worked out again from the dice shown, and
    // returns it as lines such as "4,2,5,2", so that two displays can be compared.
    auto check = [&](const char* when) -> QStringList {
        SCOPED_TRACE(when);
        QStringList block;
        auto page = content();
        for (int row = 1; row <= 6; ++row) {
            std::vector<int> dice;
            for (int col = 1; col <= 4; ++col)
                dice.push_back(page->child(QString("dr%1c%2").arg(row).arg(col).toStdString())
                                   ->field("txt")
                                   ->text()
                                   .toInt());
            // min_element returns the first of several equal values, which matches the rule for
            // the dropped die: in 4, 2, 5, 2 it points to the second die, and dropped becomes 2.
            const auto low = std::min_element(dice.begin(), dice.end());
            for (int d : dice) EXPECT_TRUE(d >= 1 && d <= 6) << d;
            const int dropped = static_cast<int>(low - dice.begin()) + 1;
            for (int col = 1; col <= 4; ++col)
                EXPECT_NEAR(page->child(QString("dr%1c%2").arg(row).arg(col).toStdString())->alpha(),
                            col == dropped ? 0.35 : 1.0, 1e-6)
                    << "row " << row << " col " << col;
            // The lowest die is in the sum and is taken off again: 4 + 2 + 5 + 2 - 2 = 11.
            const int total = dice[0] + dice[1] + dice[2] + dice[3] - *low;
            auto box = page->child(QString("r%1_t").arg(row).toStdString());
            const bool gold = total == 18, red = total == 3;
            EXPECT_EQ(WholeApp::present(box->find("val_gold")), gold);
            EXPECT_EQ(WholeApp::present(box->find("val_red")), red);
            // Totals of 18 and 3 have their own gold and red clips, so the number in the text
            // field is compared for the other totals alone.
            if (!gold && !red) {
                EXPECT_EQ(box->field("txt")->text().toInt(), total);
            }
            QStringList line;
            for (int d : dice) line << QString::number(d);
            block << line.join(",");
        }
        return block;
    };
    check("first roll");

    tap("rollAgain_btn");
    EXPECT_EQ(content()->field("rolledTimes")->text(), "You have rolled 2 times.");
    const QStringList second = check("second roll");

    // Away and back: the newest block at once, no roll.
    back();
    ASSERT_TRUE(app->onPage(PageKey::storytools));
    tap("statRoller_btn");
    ASSERT_TRUE(app->onPage(PageKey::stStats));
    // The counter still says 2, so coming back showed the stored block without rolling; the
    // comparison with the second roll confirms it.
    EXPECT_EQ(content()->field("rolledTimes")->text(), "You have rolled 2 times.");
    EXPECT_EQ(check("shown again"), second);

    // A quick roll holds input for well under a second.
    app->driver().tap(content()->find("quickRoll_btn"));
    app->run(100);
    EXPECT_GT(app->blockersUp(), 0);
    app->run(1500);
    EXPECT_EQ(app->blockersUp(), 0);
    EXPECT_EQ(content()->field("rolledTimes")->text(), "You have rolled 3 times.");
}

TEST_F(StoryInUse, AMailedListGoesToTheRelayAsThePageSaysAndTheConfirmationNamesIt) {
    tap("townNamer_btn");
    ASSERT_TRUE(app->onPage(PageKey::stTown));
    app->dismissTutor();
    ASSERT_TRUE(app->until([&] { return entries().size() == 1 && app->settled(); }));
    // Kept from the page now, because the mail has to hold this same town further down.
    const QString town = shown(entries().back());

    tap("email_btn");
    ASSERT_TRUE(app->onPage(PageKey::storyToolsEmail));
    app->dismissTutor();
    EXPECT_EQ(barText("bbTitle"), "Send Town Names");
    EXPECT_EQ(barText("parchment"), "Email yourself (or someone else) a list of town names for later use.");
    auto page = content();
    EXPECT_EQ(oneLine(page->field("instr")->text()),
              "Send your running list of town names to the email address above.");
    // The address of the account stands in the field from the start, so mailing to oneself needs
    // no typing.
    EXPECT_EQ(page->child("email")->field("txt")->text(), "orla@example.org");
    tap("aRandomList_btn");
    EXPECT_EQ(oneLine(content()->field("instr")->text()),
              "Send 100 unique town names to the email address above.");
    tap("yourRunningList_btn");
    // The choice that is not taken is dimmed, so this shows that the second tap moved the choice
    // back to the running list.
    EXPECT_NEAR(content()->child("aRandomList_btn")->alpha(), 0.35, 1e-6);

    // A flawed address sends nothing and leaves the page as it was.
    app->typeInto("email", "orla@example");
    tap("email_btn");
    ASSERT_TRUE(app->until([&] { return !overlayMessage().isEmpty(); }, 5000));
    EXPECT_EQ(overlayMessage(),
              "There are few magicks that allow us to send messages to a flawed email address.");
    // The dialog alone would not prove it, so the relay is asked whether a request arrived.
    EXPECT_TRUE(relay.sent("POST", "/FWSMailer").empty());
    app->closeDialog();
    EXPECT_EQ(app->page(), "story tools email");

    // Her own address in other capitals: no sender lines.
    app->typeInto("email", "ORLA@example.org");
    tap("email_btn");
    ASSERT_TRUE(app->onPage(PageKey::stTown));
    ASSERT_TRUE(app->until([&] { return !overlayMessage().isEmpty(); }, 5000));
    // The message repeats the address as it was typed and uses the singular for a list of one.
    EXPECT_EQ(overlayMessage(), "You have sent 1 town name to ORLA@example.org.");
    // The dialog and the request are awaited separately, so the test does not depend on which of
    // them comes first.
    ASSERT_TRUE(app->until([&] { return !relay.sent("POST", "/FWSMailer").empty(); }, 5000));
    const ReceivedRequest mail = relay.sent("POST", "/FWSMailer").front();
    EXPECT_FALSE(mail.hasHeader("Authorization"));
    // A request line has just the path and the query, so a scheme and a host are put in front for
    // QUrl to take it apart.
    const QUrl url("http://relay" + mail.target);
    EXPECT_TRUE(url.path().endsWith("/api/FWSMailer")) << mail.target.toStdString();
    QStringList keys;
    for (const auto& [key, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded)) keys << key;
    // Compares the keys as a list, so their order counts too, and an extra key would fail.
    EXPECT_EQ(keys, (QStringList{"code", "recipient", "subject", "text", "replyTo"}));
    const QUrlQuery query(url);
    EXPECT_EQ(query.queryItemValue("recipient", QUrl::FullyDecoded), "ORLA@example.org");
    EXPECT_EQ(query.queryItemValue("subject", QUrl::FullyDecoded), "The Vellane: Town Names");
    EXPECT_EQ(query.queryItemValue("text", QUrl::FullyDecoded), "");
    // The recipient keeps the capitals that were typed, while the reply address is the one the
    // account was made with.
    EXPECT_EQ(query.queryItemValue("replyTo", QUrl::FullyDecoded), "orla@example.org");
    // A list of one town gets the singular wording and no number before it.
    EXPECT_EQ(QString::fromUtf8(mail.body),
              "<HTML>Here is the town name you requested.<br><br>" + town + "<br><br><br><br></HTML>");
    app->closeDialog();

    // A random list to a friend: the sender lines and a hundred numbered towns.
    tap("email_btn");
    ASSERT_TRUE(app->onPage(PageKey::storyToolsEmail));
    tap("aRandomList_btn");
    app->typeInto("email", "friend@example.org");
    tap("email_btn");
    ASSERT_TRUE(app->onPage(PageKey::stTown));
    ASSERT_TRUE(app->until([&] { return !overlayMessage().isEmpty(); }, 5000));
    EXPECT_EQ(overlayMessage(), "You have sent 100 town names to friend@example.org.");
    // Waits for the second request, so that back() below is the new mail and not the first one.
    ASSERT_TRUE(app->until([&] { return relay.sent("POST", "/FWSMailer").size() == 2; }, 5000));
    const QString body = QString::fromUtf8(relay.sent("POST", "/FWSMailer").back().body);
    EXPECT_TRUE(body.startsWith("<HTML>This message was sent to you by Orla using <a href="))
        << body.toStdString();
    EXPECT_TRUE(
        body.contains(">the Vellane</a>.<br>Replying to this email will send a message to them at "
                      "orla@example.org.<br><br>-----<br><br>Here are the 100 town names you requested."))
        << body.left(600).toStdString();
    // The number is looked for right after a line break, so digits elsewhere in the text do not
    // count. With 1 and 100 there and 101 missing, the list ends at a hundred.
    EXPECT_TRUE(body.contains("<br>1. ") && body.contains("<br>100. ") && !body.contains("<br>101. "));
    EXPECT_FALSE(body.contains("++"));
    EXPECT_EQ(entries().size(), 1u) << "a random list joins no running list";
}

TEST_F(StoryInUse, TheNewestStatBlockIsMailedAsItShowsAndTenFreshOnesLeaveTheCountAlone) {
    tap("statRoller_btn");
    ASSERT_TRUE(app->onPage(PageKey::stStats));
    app->dismissTutor();
    ASSERT_TRUE(app->until([&] { return app->settled(); }));
    // The block as the page shows it, in the mail's form.
    QStringList rows;
    // Builds the expected mail from the dice on the page, since the roll is random and cannot be
    // written down beforehand.
    for (int row = 1; row <= 6; ++row) {
        std::vector<int> dice;
        for (int col = 1; col <= 4; ++col)
            dice.push_back(content()
                               ->child(QString("dr%1c%2").arg(row).arg(col).toStdString())
                               ->field("txt")
                               ->text()
                               .toInt());
        const auto low = std::min_element(dice.begin(), dice.end());
        const int total = dice[0] + dice[1] + dice[2] + dice[3] - *low;
        QStringList shownDice;
        // Compares positions and not values, so that one die gets the brackets: 4, 2, 5, 2 becomes
        // 4, (2), 5, 2.
        for (auto d = dice.begin(); d != dice.end(); ++d)
            shownDice << (d == low ? "(" + QString::number(*d) + ")" : QString::number(*d));
        // A total with one digit gets a fixed blank on either side, so 9 takes up room beside a
        // total such as 14.
        const QString t = total < 10 ? "&nbsp;" + QString::number(total) + "&nbsp;" : QString::number(total);
        rows << "<b>" + t + "</b> &nbsp; - &nbsp; " + shownDice.join("&nbsp; &nbsp;");
    }

    tap("email_btn");
    ASSERT_TRUE(app->onPage(PageKey::storyToolsEmail));
    app->dismissTutor();
    EXPECT_EQ(barText("bbTitle"), "Send Character Stats");
    EXPECT_EQ(barText("parchment"), "Email yourself (or someone else) your stat rolls for later use.");
    // The stat page mails its latest block and no running list, so the same button carries another
    // label here.
    EXPECT_EQ(oneLine(content()->child("yourRunningList_btn")->field("txt")->text()), "Your Last Roll");
    EXPECT_EQ(oneLine(content()->field("instr")->text()),
              "Send your latest stats roll to the email address above.");
    tap("email_btn");
    ASSERT_TRUE(app->onPage(PageKey::stStats));
    ASSERT_TRUE(app->until([&] { return !overlayMessage().isEmpty(); }, 5000));
    EXPECT_EQ(overlayMessage(), "You have sent 1 character stat roll to orla@example.org.");
    ASSERT_TRUE(app->until([&] { return relay.sent("POST", "/FWSMailer").size() == 1; }, 5000));
    // The rows are joined with <BR> in capitals, while the rest of the mail uses small letters;
    // the comparison is exact, so the difference matters.
    EXPECT_EQ(QString::fromUtf8(relay.sent("POST", "/FWSMailer").front().body),
              "<HTML>Here is the character stat roll you requested.<br><br>" + rows.join("<BR>") +
                  "<br><br><br><br></HTML>");
    app->closeDialog();

    tap("email_btn");
    ASSERT_TRUE(app->onPage(PageKey::storyToolsEmail));
    tap("aRandomList_btn");
    EXPECT_EQ(oneLine(content()->field("instr")->text()),
              "Send 10 unique character stat rolls to the email address above.");
    tap("email_btn");
    ASSERT_TRUE(app->onPage(PageKey::stStats));
    ASSERT_TRUE(app->until([&] { return relay.sent("POST", "/FWSMailer").size() == 2; }, 5000));
    const QString body = QString::fromUtf8(relay.sent("POST", "/FWSMailer").back().body);
    EXPECT_TRUE(body.startsWith("<HTML>Here are the 10 character stat rolls you requested.<br><br><b>"))
        << body.left(200).toStdString();
    // Ten blocks have nine gaps between them, and each gap is a line of 38 hyphens.
    EXPECT_EQ(body.count("<BR><br>" + QString(38, '-') + "<br>"), 9);
    // Ten blocks of six rows make sixty rows, each with this mark after its total.
    EXPECT_EQ(body.count("</b> &nbsp; - &nbsp; "), 60);
    // The ten blocks were made for the mail alone: the counter still shows the roll from the first
    // visit.
    EXPECT_EQ(content()->field("rolledTimes")->text(), "You have rolled 1 time.");

    // The mail page is no step of the way back: the stat page leads to the hub.
    app->closeDialog();
    back();
    EXPECT_TRUE(app->onPage(PageKey::storytools));
}

TEST_F(StoryInUse, TheToolsOutliveALockButNotASignOutAndTheNewestNameBecomesAToken) {
    // A lock and two towns.
    tap("townNamer_btn");
    ASSERT_TRUE(app->onPage(PageKey::stTown));
    app->dismissTutor();
    // Closed before the second town is made, so the lock and the list are both changed from their
    // starting state and a reset of either would show.
    tap("lockTS_btn");
    tap("town_btn");
    EXPECT_NEAR(content()->child("lockTS_btn")->alpha(), 1, 1e-9);
    QStringList towns;
    for (const auto& e : entries()) towns << shown(e);
    // One town made by the page and one by the tap.
    ASSERT_EQ(towns.size(), 2);
    back();
    tap("statRoller_btn");
    ASSERT_TRUE(app->onPage(PageKey::stStats));
    app->dismissTutor();
    ASSERT_TRUE(app->until([&] { return app->settled(); }));
    // Takes the counter to 2, so that the 1 found after signing out can only come from a fresh
    // start.
    tap("rollAgain_btn");
    EXPECT_EQ(content()->field("rolledTimes")->text(), "You have rolled 2 times.");
    back();
    tap("townNamer_btn");
    ASSERT_TRUE(app->onPage(PageKey::stTown));

    // Locked and unlocked again, the page is as it was.
    ASSERT_TRUE(app->take("RB_lock"));
    ASSERT_TRUE(app->until([&] { return app->lockOpen(); }));
    ASSERT_TRUE(app->signIn("Orla", "1357"));
    ASSERT_TRUE(app->onPage(PageKey::stTown));
    QStringList after;
    for (const auto& e : entries()) after << shown(e);
    EXPECT_EQ(after, towns);
    EXPECT_NEAR(content()->child("lockTS_btn")->alpha(), 1, 1e-9);

    // Signed out and in: every tool starts afresh.
    ASSERT_TRUE(app->take("RB_config"));
    // The sign-out button is looked up through the driver and not in the page's content, unlike
    // the controls that tap() finds.
    ASSERT_TRUE(app->tapWhenShown([&] { return app->driver().find("signOut_btn"); }));
    ASSERT_TRUE(app->confirm());
    ASSERT_TRUE(app->onPage(PageKey::titlePage));
    ASSERT_TRUE(app->signIn("Orla", "1357"));
    // After a sign-out the way leads to the home page, whereas after a lock it led back to the
    // page left behind.
    ASSERT_TRUE(app->onPage(PageKey::homePage));
    ASSERT_TRUE(app->take("RB_storyTools"));
    ASSERT_TRUE(app->onPage(PageKey::storytools));
    tap("townNamer_btn");
    ASSERT_TRUE(app->onPage(PageKey::stTown));
    // One entry means that the two towns are gone and the page has made a first one again.
    ASSERT_TRUE(app->until([&] { return entries().size() == 1 && app->settled(); }));
    // A lock that is open shows at 0.35 and a closed one at 1, so this checks that the sign-out
    // opened it.
    EXPECT_NEAR(content()->child("lockTS_btn")->alpha(), 0.35, 1e-9);
    back();
    tap("statRoller_btn");
    ASSERT_TRUE(app->onPage(PageKey::stStats));
    app->dismissTutor();
    ASSERT_TRUE(app->until([&] { return app->settled(); }));
    EXPECT_EQ(content()->field("rolledTimes")->text(), "You have rolled 1 time.");

    // The newest name becomes a token of the kind chosen.
    ASSERT_TRUE(app->take("RB_storyTools"));
    ASSERT_TRUE(app->onPage(PageKey::storytools));
    tap("characterNamer_btn");
    ASSERT_TRUE(app->onPage(PageKey::stName));
    app->dismissTutor();
    tap("name_btn");
    // Read after the tap, so it is the second name; the dialog and the token page must both use
    // this one and not the first.
    const QString name = shown(entries().back());

    tap("makeFOE");
    ASSERT_TRUE(app->until([&] { return app->shows(app->dialogButton()); }));
    EXPECT_EQ(app->dialogButton()->field("txt")->text(), "Make a FOE");
    EXPECT_EQ(overlayMessage(), "Do you want to make a FOE Token named " + name + "?");
    // The title is still that of the name page, so the question stands over the page and has not
    // left it.
    EXPECT_EQ(barText("bbTitle"), "Name Generator");
    ASSERT_TRUE(app->confirm());
    ASSERT_TRUE(app->onPage(PageKey::foeTokenPage));
    app->dismissTutor();
    auto field = content()->find("tokenName");
    // The name may be a text field itself or a clip with the field "txt" inside, so the second
    // form is tried when the first cast gives null.
    auto text = std::dynamic_pointer_cast<stage::TextField>(field);
    if (!text) text = std::dynamic_pointer_cast<stage::Clip>(field)->field("txt");
    EXPECT_EQ(oneLine(text->text()), name);
}

TEST_F(StoryInUse, MailedHooksAreNumberedNewestFirstAndRandomNamesSayTheFiltersHold) {
    tap("adventureHook_btn");
    ASSERT_TRUE(app->onPage(PageKey::stHook));
    app->dismissTutor();
    ASSERT_TRUE(app->until([&] { return entries().size() == 1 && app->settled(); }));
    tap("hook_btn");
    tap("hook_btn");
    QStringList hooks;  // newest first
    // entries() runs from the oldest to the newest, and prepending turns that round into the order
    // of the mail.
    for (const auto& e : entries()) hooks.prepend(e->field("txt")->text());
    ASSERT_EQ(hooks.size(), 3);
    tap("email_btn");
    ASSERT_TRUE(app->onPage(PageKey::storyToolsEmail));
    app->dismissTutor();
    EXPECT_EQ(barText("bbTitle"), "Send Adventure Hooks");
    EXPECT_EQ(barText("parchment"), "Email yourself (or someone else) a list of ideas for later use.");
    tap("email_btn");
    ASSERT_TRUE(app->onPage(PageKey::stHook));
    ASSERT_TRUE(app->until([&] { return relay.sent("POST", "/FWSMailer").size() == 1; }, 5000));
    const QString body = QString::fromUtf8(relay.sent("POST", "/FWSMailer").front().body);
    EXPECT_TRUE(body.startsWith("<HTML>Here are the 3 adventure hooks you requested.<br><br>1. "))
        << body.toStdString();
    // Each as the page shows it, without its number flag.
    for (int i = 0; i < 3; ++i) {
        // The hook lies between its number and the next line break tag: for i = 0 the search
        // starts at "1. " and ends before "<br>".
        const QString line = QString::number(i + 1) + ". ";
        const qsizetype at = body.indexOf(line);
        ASSERT_GE(at, 0) << body.toStdString();
        const qsizetype end = body.indexOf("<br>", at);
        // Both sides are folded to one line, since the page and the mail may break a hook in
        // different ways.
        EXPECT_EQ(oneLine(body.mid(at + line.size(), end - at - line.size())), oneLine(hooks[i]))
            << body.toStdString();
    }
    // The full stop right before the closing tags belongs to the last hook, so its plural flag has
    // not slipped into the mail.
    EXPECT_TRUE(body.endsWith(".<br><br><br><br></HTML>")) << body.toStdString();
    app->closeDialog();

    back();
    ASSERT_TRUE(app->onPage(PageKey::storytools));
    tap("characterNamer_btn");
    ASSERT_TRUE(app->onPage(PageKey::stName));
    app->dismissTutor();
    tap("email_btn");
    ASSERT_TRUE(app->onPage(PageKey::storyToolsEmail));
    tap("aRandomList_btn");
    tap("email_btn");
    ASSERT_TRUE(app->onPage(PageKey::stName));
    ASSERT_TRUE(app->until([&] { return relay.sent("POST", "/FWSMailer").size() == 2; }, 5000));
    const QString names = QString::fromUtf8(relay.sent("POST", "/FWSMailer").back().body);
    // Only the opening is compared, because the hundred names are random; the sentence about the
    // filters belongs to the names and does not appear with the towns.
    EXPECT_TRUE(
        names.startsWith("<HTML>Here are the 100 character names you requested.<br>Any surnames filters that "
                         "were applied are reflected in this list.<br><br>1. "))
        << names.left(300).toStdString();
    // The hundred names went into the mail, and the running list on the page still has just its
    // first entry.
    EXPECT_EQ(entries().size(), 1u);
}

}  // namespace
