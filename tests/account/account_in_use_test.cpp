// The accounts as a user meets them in the whole application over the real
// service, with every request seen on the wire: signing in by name, the
// runes' check, the remembered sign-in at the next start, the passcode
// change, sign-out and the deletion of the account.

#include "platform/stage/ClipLibrary.h"
#include "support/AppInUse.h"
#include "support/BrowserCatcher.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

using vellane::core::PageKey;

namespace {

using namespace vellane::testing;
namespace stage = vellane::stage;

// A body that does not parse, or that holds something other than an object, comes back as an empty
// object. Compared with an expected body it then fails as a plain mismatch. Answers that may be a
// list are therefore parsed by the tests themselves and not through here.
QJsonObject json(const QByteArray& body) {
    return QJsonDocument::fromJson(body).object();
}

// Each test gets a freshly launched application talking to the relay, drives it by taps and
// swipes, and then checks three places: what the screen says, what the relay received, and what
// the databases under the home folder hold. The helpers that return bool are meant to be wrapped
// in an ASSERT by the caller.
class AccountInUse : public AppInUse {
protected:
    void SetUp() override {
        // A fatal failure inside launchAt would by itself end launchAt alone; the wrapper ends
        // SetUp as well. The settings line passed here is what the form's View Terms button is
        // later expected to open.
        ASSERT_NO_FATAL_FAILURE(launchAt(relay.base(), "termsURL = https://example.org/terms\n"));
    }
    // The application closed and started again over the same folder.
    void restart() {
        // The old application has to be gone before the new one is built. Assigning the result of
        // make_unique directly would construct the second one first, and for a moment two would
        // work on the same home folder.
        app.reset();
        app = std::make_unique<WholeApp>(home.path());
        lockSeen = false;
        // The hook goes in before launchApp so that the start is watched from its first step. It
        // latches: a lock that opens and closes again between two checks still leaves lockSeen
        // true.
        app->eachStep = [this] { lockSeen = lockSeen || app->lockOpen(); };
        app->app().launchApp();
    }

    // The account's local database is named by its number, not by the user name, so id 7 lives in
    // vellane/db/7.db. The application-wide data, such as previousUser, is read through appDb()
    // instead.
    QString userDb(std::int64_t id) const {
        return home.path() + "/vellane/db/" + QString::number(id) + ".db";
    }
    QByteArray accountPath(std::int64_t id) const { return "api/accounts/" + QByteArray::number(id); }

    // These wrappers return std::string, which GoogleTest prints as text when a comparison fails.
    std::string barMessage() { return AppInUse::barMessage().toStdString(); }
    // True while the message itself is shown, which says nothing about whose message it is. When
    // one dialog follows another, close the first or wait for its caption or text too, since the
    // earlier message satisfies this as well.
    bool overlayUp() { return app->shows(WholeApp::sub(overlay(), "msg")); }
    std::string overlayMessage() { return AppInUse::overlayMessage().toStdString(); }
    std::string buttonCaption() { return app->dialogButton()->field("txt")->text().toStdString(); }
    // Reads the text of the userName box, so the page on stage must have one: the title page or
    // the account form.
    std::string nameBox() {
        return std::dynamic_pointer_cast<stage::Clip>(app->driver().find("userName"))
            ->field("txt")
            ->text()
            .toStdString();
    }
    // After the lock has faded in, with whatever it said tapped away.
    void lockReady() {
        // An ASSERT returns from the function it stands in, which is why this helper is void. If
        // the lock does not open in time, the helper ends here and the calling test continues with
        // its next line.
        ASSERT_TRUE(app->until([&] { return app->lockOpen(); }));
        app->run(1500);
        // The invisilock layer may still be up after the fade. The tests wait for it to go before
        // they swipe, here and after every refused passcode. The result is not checked, so a layer
        // that stays shows up as a failure in the step that follows.
        app->until([&] { return !app->app().layers().invisilock->visible(); }, 10'000);
    }
    bool openOptions() {
        // The tutorial may or may not appear, so the result of the wait is dropped: it gets three
        // seconds to show and be dismissed, and its absence is no failure.
        app->until([&] { return app->dismissTutor(); }, 3000);
        return app->take("RB_config") && app->onPage(PageKey::config);
    }
    // A right-bar icon reached as a user would: the bar opened once, then
    // wheeled until the icon is in view.
    bool reach(std::string_view icon) {
        app->openRightBar();
        // Twenty turns of the wheel are the limit, so an icon that does not come into view ends
        // the loop. The check after it then reports false in place of a tap on something hidden.
        for (int i = 0; i < 20 && !app->shows(app->rbIcon(icon)); ++i) app->wheelTowards(app->rbIcon(icon));
        if (!app->shows(app->rbIcon(icon))) return false;
        app->driver().tap(app->rbIcon(icon));
        app->run(400);
        return app->until([&] { return app->settled(); });
    }
    // Goes through the options page, the sign-out button and its confirmation, stopping at the
    // first step that fails. Unlike openOptions it does not wait for a tutorial, so one that is
    // still up has to be dismissed beforehand.
    bool signOut() {
        return app->take("RB_config") && app->onPage(PageKey::config) &&
               app->tapWhenShown([&] { return app->driver().find("signOut_btn"); }) && app->confirm() &&
               app->onPage(PageKey::titlePage);
    }

    // Latched by the eachStep hook and cleared by restart(). It stays false while no hook is
    // installed, even if the lock opens, so a test that reads it must have put the hook in place
    // before the part it watches.
    bool lockSeen = false;
};

TEST_F(AccountInUse, TheLookUpSendsTheTextAsOnePathSegmentAndNamesWhatItDoesNotKnow) {
    // Nothing typed on a first run: nothing is sent.
    ASSERT_EQ(nameBox(), "");
    app->driver().tap("login_btn");
    app->run(600);
    EXPECT_EQ(barMessage(), "I mean... You have to write something.");
    EXPECT_TRUE(relay.sentTo("GET", "api/accounts/").empty());
    if (WholeApp::present(overlay()))
        std::cerr << "OVERLAY " << overlayMessage() << " " << overlay()->alpha() << "\n";

    // What is typed, the path expected on the wire, and which of the two refusals follows. In
    // a/b?c the slash must travel as %2F and the question mark as %3F; sent raw, the first would
    // start another segment and the second a query.
    struct Case {
        const char* typed;
        const char* target;
        bool byAddress;
    };
    const Case cases[] = {
        {"nobody", "/api/accounts/nobody", false},
        {"no@body.org", "/api/accounts/no%40body.org", true},
        {"no@body", "/api/accounts/no%40body", false},  // an at sign without a full stop is a name
        {"a/b?c", "/api/accounts/a%2Fb%3Fc", false},    // one segment, no query
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The last request received is taken as this case's look-up. The count must have grown
        // since this point, otherwise back() would still hold the target of the case before.
        const auto before = relay.count();
        app->typeInto("userName", c.typed);
        app->driver().tap("login_btn");
        ASSERT_TRUE(app->until([&] { return overlayUp(); }));
        ASSERT_GT(relay.count(), before);
        QByteArray target = relay.received().back().target;
        // The address's at sign may go as it is: a path segment allows it.
        target.replace("@", "%40");
        EXPECT_EQ(target.toStdString(), c.target);
        const QString said = c.byAddress
                                 ? QString(
                                       "We don't recognize the email address %1. Check your spelling or try "
                                       "signing in with your user name.")
                                 : QString(
                                       "We don't recognize anyone by the name %1. Check your spelling or try "
                                       "signing in with your email address.");
        EXPECT_EQ(overlayMessage(), said.arg(c.typed).toStdString());
        app->run(600);  // a tap reaches the dialog once it has faded in
        // The dialog has to be closed before the next case. Left open, it would satisfy the next
        // wait for an overlay at once, and the old message would be compared with the new name.
        ASSERT_TRUE(app->closeDialog());
        EXPECT_EQ(app->page().toStdString(), "title page");
    }
}

TEST_F(AccountInUse, SignInChecksTheRunesAndEntersWithTheAnnouncementsTheStreamAndTheSavedPasscode) {
    ASSERT_TRUE(app->createAccount("Hedda", "hedda@example.org", "1357"));
    // The account number doubles as the sign-in state: it is 0 while nobody is signed in, which is
    // what the tests check after backing out, deletion and reset.
    const auto id = app->app().runFacts().account;
    ASSERT_NE(id, 0);
    ASSERT_TRUE(signOut());
    // The joined column is empty both when the row is gone and when it holds an empty name, so the
    // check accepts either way of forgetting.
    EXPECT_EQ(column(appDb(), "SELECT userName FROM previousUser").join(""), "")
        << "the device forgets the name";
    EXPECT_EQ(nameBox(), "Hedda") << "for this run the box still offers it";

    // No look-up runs by itself after a sign-out; untouched, the box submits
    // the name it shows.
    const auto lookUps = relay.sentTo("GET", "api/accounts/Hedda").size();
    app->run(2000);
    EXPECT_EQ(relay.sentTo("GET", "api/accounts/Hedda").size(), lookUps);
    app->driver().tap("login_btn");
    lockReady();
    EXPECT_EQ(relay.sentTo("GET", "api/accounts/Hedda").size(), lookUps + 1);
    const auto checksBefore = relay.sentTo("POST", "api/accounts/Hedda").size();

    // Two runes are too few: nothing goes out.
    app->swipe("12");
    app->run(1500);
    EXPECT_EQ(
        barMessage(),
        "A passcode must be at least three runes long. You must hold and swipe across three runes. Clicking "
        "will not suffice.");
    EXPECT_EQ(relay.sentTo("POST", "api/accounts/Hedda").size(), checksBefore);

    // The wrong runes are refused, and the bar offers the way back.
    app->until([&] { return !app->app().layers().invisilock->visible(); }, 5000);
    app->swipe("2468");
    // The wait is on the count, because an earlier post to the same path would otherwise be read
    // by back() as the check of these runes.
    ASSERT_TRUE(app->until([&] { return relay.sentTo("POST", "api/accounts/Hedda").size() > checksBefore; }));
    EXPECT_EQ(json(relay.sentTo("POST", "api/accounts/Hedda").back().body),
              QJsonObject({{"password", "2468"}}));
    // The wait matches just the beginning of the message and the whole text is compared
    // afterwards. A change in the later wording then fails with both texts printed and not as a
    // bare timeout.
    ASSERT_TRUE(app->until(
        [&] { return barMessage().starts_with("This seems to be an incorrect combination of runes."); }));
    EXPECT_EQ(barMessage(),
              "This seems to be an incorrect combination of runes. If you are not Hedda or cannot "
              "recall your passcode, click here to return to the title screen.");
    EXPECT_TRUE(app->lockOpen());

    // The right runes enter, and the account's announcements and stream follow.
    app->until([&] { return !app->app().layers().invisilock->visible(); }, 5000);
    app->run(1500);
    app->swipe("1357");
    ASSERT_TRUE(app->onPage(PageKey::homePage));
    EXPECT_EQ(json(relay.sentTo("POST", "api/accounts/Hedda").back().body),
              QJsonObject({{"password", "1357"}}));
    const auto news = relay.sentTo("GET", accountPath(id) + "/announcements");
    ASSERT_FALSE(news.empty());
    // Any version will do as long as one is sent; the value itself is left open.
    EXPECT_FALSE(queryValue(news.back(), "version").isEmpty());
    const auto streams = relay.sentTo("GET", "stream/");
    ASSERT_FALSE(streams.empty());
    // Despite its name, the accountName parameter carries the account's number. The upload request
    // does the same.
    EXPECT_EQ(queryValue(streams.back(), "accountName"), QString::number(id));

    const QStringList saved = column(userDb(id), "SELECT PC FROM savedPC WHERE id = 1");
    ASSERT_EQ(saved.size(), 1);
    EXPECT_FALSE(saved.front().isEmpty());
    EXPECT_FALSE(saved.front().contains("1357")) << "the passcode is never stored in clear";
    // Sign-out emptied this table earlier in the test, so a name found here was written by the
    // sign-in that has just succeeded.
    EXPECT_EQ(column(appDb(), "SELECT userName FROM previousUser").join("").isEmpty(), false);
}

TEST_F(AccountInUse, BackingOutOfTheSignInLockLeavesTheTitlePageAsItWas) {
    ASSERT_TRUE(app->createAccount("Gisa", "gisa@example.org", "2468"));
    ASSERT_TRUE(signOut());
    app->typeInto("userName", "Gisa");
    app->driver().tap("login_btn");
    lockReady();
    EXPECT_EQ(barMessage(),
              "You are entering the Vellane as Gisa. Enter your passcode or click this bar to return "
              "to the title screen.");
    // Tapping the bar is the way out of the lock. The account number must still be 0 afterwards:
    // the look-up alone signs nobody in.
    tapBar();
    ASSERT_TRUE(app->until([&] { return !app->lockOpen(); }));
    ASSERT_TRUE(app->onPage(PageKey::titlePage));
    EXPECT_EQ(app->app().runFacts().account, 0);
    EXPECT_TRUE(barMessage().find("Gisa") != std::string::npos) << barMessage();

    // The device kept no name: the next start offers none and looks nobody up.
    const auto lookUps = relay.sentTo("GET", "api/accounts/Gisa").size();
    restart();
    ASSERT_TRUE(app->onPage(PageKey::titlePage, 60'000));
    // The title page can be reached while the intro is still on stage. The box and the requests
    // are read once it has gone and another second has passed, to leave time for a look-up that
    // should not happen.
    ASSERT_TRUE(app->until([&] { return !app->app().intro().onStage(); }));
    app->run(1000);
    EXPECT_EQ(nameBox(), "");
    EXPECT_EQ(relay.sentTo("GET", "api/accounts/Gisa").size(), lookUps);
    // The lock did open earlier in this test. restart() cleared the flag, so this speaks for the
    // second start alone.
    EXPECT_FALSE(lockSeen);
}

TEST_F(AccountInUse, ARememberedUserIsSignedInAtTheNextStartWithoutTheLock) {
    ASSERT_TRUE(app->createAccount("Runa", "runa@example.org", "3571"));
    const auto id = app->app().runFacts().account;
    ASSERT_TRUE(openOptions());
    ASSERT_TRUE(app->tapWhenShown([&] { return app->driver().find("rememberMe_toggle"); }));
    ASSERT_TRUE(app->until([&] { return !relay.sentTo("PUT", accountPath(id)).empty(); }));
    // One switch sends two keys: turning on the remembered sign-in also turns off the lock at
    // sign-in. The whole body is compared, so an additional key would fail the test.
    EXPECT_EQ(json(relay.sentTo("PUT", accountPath(id)).back().body),
              QJsonObject({{"alwaysLock", false}, {"rememberMe", true}}));
    app->closeDialog();

    // The application is closed while still signed in. A sign-out first would clear the remembered
    // name, and the next start would stop at the title page.
    restart();
    ASSERT_TRUE(app->onPage(PageKey::homePage, 60'000));
    EXPECT_FALSE(lockSeen) << "the lock never shows";
    EXPECT_EQ(app->app().runFacts().account, id);
    EXPECT_EQ(json(relay.sentTo("POST", "api/accounts/Runa").back().body),
              QJsonObject({{"password", "3571"}}))
        << "the saved passcode is posted";
    EXPECT_TRUE(app->until([&] { return !app->app().intro().onStage(); }));
}

TEST_F(AccountInUse, ChangingThePasscodeChecksTheOldOneThenStoresTheNew) {
    ASSERT_TRUE(app->createAccount("Wenke", "wenke@example.org", "1357"));
    const auto id = app->app().runFacts().account;
    // The saved passcode is not kept as plain text, so the test cannot look for the new digits in
    // it. It compares the stored value before and after: a difference shows that the row was
    // rewritten.
    const QStringList savedBefore = column(userDb(id), "SELECT PC FROM savedPC WHERE id = 1");
    ASSERT_TRUE(openOptions());
    ASSERT_TRUE(app->tapWhenShown([&] { return app->driver().find("changePasscode_btn"); }));
    ASSERT_TRUE(app->until([&] { return overlayUp(); }));
    EXPECT_EQ(overlayMessage(),
              "The ritual of changing your passcode is a simple one. Begin by entering your "
              "existing passcode. If you find yourself here in error, click Go Back to leave.");
    EXPECT_EQ(buttonCaption(), "Go Back");
    app->run(1500);
    // closeDialog dismisses the message without pressing its button and so goes on to the lock.
    // confirm() would press Go Back, which the message describes as the way out of the change.
    ASSERT_TRUE(app->closeDialog());
    lockReady();
    EXPECT_EQ(barMessage(), "Begin by entering your existing passcode.");

    app->swipe("1357");
    ASSERT_TRUE(app->until([&] { return overlayUp(); }));
    // The old passcode is checked with the same request as a sign-in; the change itself goes out
    // later as a PUT.
    EXPECT_EQ(json(relay.sentTo("POST", "api/accounts/Wenke").back().body),
              QJsonObject({{"password", "1357"}}));
    EXPECT_EQ(overlayMessage(),
              "Good. Now, swipe any combination of runes to set your passcode. When satisfied "
              "with your new code, click the bottom bar.");
    app->run(1500);
    ASSERT_TRUE(app->closeDialog());
    app->run(1500);

    app->swipe("8642");
    app->run(2000);
    EXPECT_TRUE(relay.sentTo("PUT", accountPath(id)).empty()) << "a swipe alone changes nothing";
    // The tap on the bar commits the code. Until then the swiped runes have produced no PUT, so a
    // user can swipe again before settling on them.
    tapBar();
    ASSERT_TRUE(app->until([&] { return !relay.sentTo("PUT", accountPath(id)).empty(); }));
    EXPECT_EQ(json(relay.sentTo("PUT", accountPath(id)).back().body), QJsonObject({{"password", "8642"}}));
    ASSERT_TRUE(app->until([&] { return overlayUp(); }));
    EXPECT_EQ(overlayMessage(), "Your passcode has been successfully changed.");
    EXPECT_EQ(buttonCaption(), "Done");
    const QStringList savedAfter = column(userDb(id), "SELECT PC FROM savedPC WHERE id = 1");
    ASSERT_EQ(savedAfter.size(), 1);
    EXPECT_NE(savedAfter, savedBefore);
    EXPECT_FALSE(savedAfter.front().contains("8642"));

    ASSERT_TRUE(app->confirm());
    ASSERT_TRUE(app->until([&] { return !app->lockOpen() && app->settled(); }));
    app->run(500);
    EXPECT_EQ(app->page().toStdString(), "config");
    EXPECT_EQ(barMessage(),
              "Here are the many aspects of the Vellane you may change to best suit your liking.");

    // The new runes are the ones that open the account now.
    ASSERT_TRUE(signOut());
    ASSERT_TRUE(app->signIn("Wenke", "8642"));
    EXPECT_EQ(app->page().toStdString(), "home page");
}

TEST_F(AccountInUse, DeletingTheAccountAsksTwiceSendsTheDeletionAndForgetsTheName) {
    ASSERT_TRUE(app->createAccount("Tjark", "tjark@example.org", "2468"));
    const auto id = app->app().runFacts().account;
    ASSERT_TRUE(openOptions());
    // The Issues section is the carousel's last: the back arrow wraps to it.
    ASSERT_TRUE(app->tapWhenShown([&] { return app->driver().find("pgBck"); }));
    ASSERT_TRUE(app->tapWhenShown([&] { return app->driver().find("deleteAcct_btn"); }));
    ASSERT_TRUE(app->until([&] { return overlayUp(); }));
    EXPECT_EQ(overlayMessage(),
              "Clicking the button below will delete your account and all data stored on our "
              "system. This cannot be undone.");
    EXPECT_EQ(buttonCaption(), "Delete It!");
    ASSERT_TRUE(app->confirm());
    // The first question is an overlay as well, so waiting for one would succeed before the second
    // question has come. The caption tells them apart: "Delete It!" first, then "Yes, Delete It!".
    ASSERT_TRUE(app->until([&] { return overlayUp() && buttonCaption() == "Yes, Delete It!"; }));
    EXPECT_EQ(overlayMessage(),
              "Are you completely sure that you want to delete your account? If so, click the "
              "button below.");
    EXPECT_TRUE(relay.sentTo("DELETE", accountPath(id)).empty()) << "nothing goes before the second yes";
    ASSERT_TRUE(app->confirm());
    ASSERT_TRUE(app->until([&] { return !relay.sentTo("DELETE", accountPath(id)).empty(); }));
    // The catcher that waits for the next click may lie above the message.
    ASSERT_TRUE(app->until([&] {
        return WholeApp::present(WholeApp::sub(overlay(), "msg")) &&
               overlayMessage() == "Your account was successfully deleted.";
    }));
    EXPECT_TRUE(app->app().layers().invisilock->visible());
    EXPECT_EQ(app->page().toStdString(), "config") << "still signed in until the next click";

    // A click where the message shows, whichever of the two takes it first.
    for (int click = 0; click < 2 && app->page() != "title page"; ++click) {
        // The click is given as a point on the stage and not as a named clip, so whatever lies on
        // top at the middle of the message receives it.
        const QPointF at = WholeApp::sub(overlay(), "msg")->bounds(nullptr).center();
        app->stage().pointerDown(at);
        app->stage().pointerUp(at);
        app->run(1000);
    }
    ASSERT_TRUE(app->onPage(PageKey::titlePage));
    EXPECT_EQ(app->app().runFacts().account, 0);
    // After a plain sign-out the box goes on offering the name for the rest of the run; after a
    // deletion it must be empty at once.
    EXPECT_EQ(nameBox(), "") << "a deleted account's name is not offered";

    // Looking the deleted name up again gives the answer for an unknown user, which shows that the
    // service has dropped the account and not just the device.
    app->typeInto("userName", "Tjark");
    app->driver().tap("login_btn");
    ASSERT_TRUE(app->until([&] { return overlayUp(); }));
    EXPECT_EQ(overlayMessage(),
              "We don't recognize anyone by the name Tjark. Check your spelling or try signing in "
              "with your email address.");
}

TEST_F(AccountInUse, TheTitlePageShowsItsVersionInTheAreasCornerAndOffersTheReadableFont) {
    const auto facts = app->app().runFacts();
    auto corner = std::dynamic_pointer_cast<stage::Clip>(app->driver().find("pageRip"));
    ASSERT_TRUE(corner);
    EXPECT_EQ(corner->field("versionNumber")->text().toStdString(),
              (facts.versionT + facts.versionN).toStdString());
    const auto& layout = app->app().layout();
    const auto& space = app->app().layers().app;
    // The corner's x and y are measured in its parent, while the layout's edges are compared in
    // the app layer's space. The point therefore goes through the parent to global coordinates and
    // from there into the layer. The tolerance of one unit allows for rounding.
    const QPointF placed =
        space->globalToLocal(corner->parent()->localToGlobal(QPointF(corner->x(), corner->y())));
    EXPECT_NEAR(placed.x(), layout.rightAlign(), 1.0) << "the corner sits at the area's right edge";
    EXPECT_NEAR(placed.y(), layout.bottomAlign(), 1.0) << "and at its bottom edge";

    auto login = std::dynamic_pointer_cast<stage::Clip>(app->driver().find("login_btn"));
    // The field is held on to and its format is read afresh after each press, so the same caption
    // is seen in its own font, in the readable one, and back again. A missing button gives a null
    // caption, which the assertion reports.
    auto caption = login ? login->field("txt") : nullptr;
    ASSERT_TRUE(caption);
    const QString ownFont = caption->format().font;
    const QString readable = stage::ClipLibrary::fontFamily(stage::FontRole::Readable);
    // If the two fonts were the same, the checks after each press would pass without the switch
    // doing anything.
    ASSERT_NE(ownFont, readable);

    ASSERT_TRUE(app->tapWhenShown([&] { return app->driver().find("changeFont_btn"); }));
    ASSERT_TRUE(app->until([&] { return overlayUp(); }));
    EXPECT_EQ(overlayMessage(),
              "You have turned on a more readable font for the app. To continue using this font "
              "after making an account, you need to turn on readability mode in the options in "
              "the right bar.");
    EXPECT_EQ(buttonCaption(), "Okay");
    // The readable face in bold, this build's stand-in for the plain bold sans.
    EXPECT_EQ(caption->format().font, readable);
    EXPECT_TRUE(caption->format().bold);
    app->run(600);
    ASSERT_TRUE(app->closeDialog());

    // Pressed again, the switch turns the font back without a word.
    ASSERT_TRUE(app->tapWhenShown([&] { return app->driver().find("changeFont_btn"); }));
    app->run(600);
    // Asks that no overlay be present at all, which is stricter than its message not being shown.
    EXPECT_FALSE(WholeApp::present(overlay()));
    EXPECT_EQ(caption->format().font, ownFont);
}

TEST_F(AccountInUse, TheLockAndIssuesSwitchesSendTheirKeysAndTheIssuesNameTheAccount) {
    ASSERT_TRUE(app->createAccount("Kaja", "kaja@example.org", "1357"));
    const auto id = app->app().runFacts().account;
    ASSERT_TRUE(openOptions());
    // A page without its header line yields "(no header)", so the comparison fails with a readable
    // text and nothing is read from a null clip.
    auto sectionShown = [&] {
        auto idLine =
            WholeApp::sub(std::dynamic_pointer_cast<stage::Clip>(app->driver().find("pgID")), "idLine");
        return idLine ? idLine->field("txt")->text().toStdString() : std::string("(no header)");
    };
    EXPECT_EQ(sectionShown(), "Sign In and Lock");

    // The body is the complete PUT expected from one flip of the switch on a new account. The
    // cases come in two lists because the switches sit in different sections of the page, and the
    // test pages from one to the other in between.
    struct Case {
        const char* toggle;
        QJsonObject body;
        const char* message;  // empty: none
    };
    const Case lockCases[] = {
        {"autoLock_toggle", {{"lockTimeout", false}}, ""},
        {"alwaysLock_toggle",
         {{"alwaysLock", false}, {"rememberMe", false}},
         "Turning this option off will allow you to bypass the locking mechanism when signing into the "
         "Vellane, "
         "you rogue, you."},
    };
    const Case issueCases[] = {
        {"maskingOn_toggle",
         {{"useMasking", false}},
         "Turning off masking can clear up visual glitches on token icons, bottom bar messages, and other "
         "graphics."},
        {"readability_toggle",
         {{"readabilityMode", true}},
         "Turning Readability Mode on changes the font throughout most of the Vellane to a more legibile "
         "one."},
    };
    auto flip = [&](const Case& c) {
        SCOPED_TRACE(c.toggle);
        const auto before = relay.sentTo("PUT", accountPath(id)).size();
        ASSERT_TRUE(app->tapWhenShown([&] { return app->driver().find(c.toggle); }));
        // Waits for exactly one more PUT, so a tap that sent two would normally run into the
        // timeout. An ASSERT in here leaves just this lambda, and the loop goes on to its next
        // switch; the trace names the one that failed.
        ASSERT_TRUE(app->until([&] { return relay.sentTo("PUT", accountPath(id)).size() == before + 1; }));
        EXPECT_EQ(json(relay.sentTo("PUT", accountPath(id)).back().body), c.body);
        // An empty message means that the switch works silently. That branch gives a dialog 600 ms
        // to turn up before it checks that there is none.
        if (*c.message) {
            ASSERT_TRUE(app->until([&] { return overlayUp(); }));
            EXPECT_EQ(overlayMessage(), c.message);
            EXPECT_EQ(buttonCaption(), "Okay");
            app->run(600);
            ASSERT_TRUE(app->closeDialog());
        } else {
            app->run(600);
            EXPECT_FALSE(WholeApp::present(overlay()));
        }
    };
    for (const Case& c : lockCases) flip(c);

    // The back arrow wraps from the first section to the last.
    ASSERT_TRUE(app->tapWhenShown([&] { return app->driver().find("pgBck"); }));
    EXPECT_EQ(sectionShown(), "Issues");
    auto number = std::dynamic_pointer_cast<stage::TextField>(app->driver().find("acctNumber"));
    ASSERT_TRUE(number);
    EXPECT_EQ(oneLine(number->text()).toStdString(),
              QString("Your account number is %1.").arg(id).toStdString());
    for (const Case& c : issueCases) flip(c);

    // The page reopens on the section last shown, until a sign-out.
    ASSERT_TRUE(app->take("RB_about"));
    ASSERT_TRUE(app->take("RB_config") && app->onPage(PageKey::config));
    EXPECT_EQ(sectionShown(), "Issues");
    ASSERT_TRUE(signOut());

    // With the lock on sign-in off, the device's previous user enters on the
    // saved passcode, without the lock.
    app->eachStep = [this] { lockSeen = lockSeen || app->lockOpen(); };
    app->typeInto("userName", "Kaja");
    app->driver().tap("login_btn");
    ASSERT_TRUE(app->onPage(PageKey::homePage));
    EXPECT_FALSE(lockSeen);
    EXPECT_EQ(json(relay.sentTo("POST", "api/accounts/Kaja").back().body),
              QJsonObject({{"password", "1357"}}));
    app->eachStep = nullptr;
    // The readable labels make the column longer than the window: it is
    // wheeled to the icon.
    ASSERT_TRUE(reach("RB_config"));
    ASSERT_TRUE(app->onPage(PageKey::config));
    // The sign-out has dropped the remembered section, so the page starts on its first one again.
    // Before the sign-out it reopened on Issues.
    EXPECT_EQ(sectionShown(), "Sign In and Lock");
}

TEST_F(AccountInUse, TheLockedModesThirdSwipeReadsAsTheWayToRecovery) {
    ASSERT_TRUE(app->createAccount("Lone", "lone@example.org", "1357"));
    app->until([&] { return app->dismissTutor(); }, 3000);
    ASSERT_TRUE(app->take("RB_lock"));
    lockReady();
    const std::string wrong =
        "Hmm... this seems to be an incorrect passcode. If you can't recall your passcode, click here.";
    std::vector<std::string> readouts;
    for (int swipe = 1; swipe <= 3; ++swipe) {
        SCOPED_TRACE(swipe);
        app->swipe("2468");
        // Read straight after the swipe, before the check's answer puts the refusal in the bar.
        // The refusal is the same text all three times; what differs is this short read-out, which
        // on the third swipe names the way to recovery.
        readouts.push_back(barMessage());
        ASSERT_TRUE(app->until([&] { return barMessage() == wrong; })) << barMessage();
        app->until([&] { return !app->app().layers().invisilock->visible(); }, 5000);
        app->run(1500);
    }
    EXPECT_NE(readouts[0], "Can't recall your passcode? Click this bar.");
    EXPECT_NE(readouts[1], "Can't recall your passcode? Click this bar.");
    EXPECT_EQ(readouts[2], "Can't recall your passcode? Click this bar.");
    EXPECT_TRUE(app->lockOpen());
}

TEST_F(AccountInUse, ANewAccountIsAskedForAsTypedAndCreatedWithTheLookUpsSession) {
    app->driver().tap("createAcct_btn");
    ASSERT_TRUE(app->onPage(PageKey::createAcct));
    ASSERT_TRUE(app->until([&] { return overlayUp(); }));
    EXPECT_EQ(overlayMessage(),
              "You need an account to allow you to log in from any device and to host or join "
              "games with other users. This requires a username, email address, and passcode.");
    ASSERT_TRUE(app->confirm());  // "Okay"

    // The blanks around the name are typed on purpose: the box must show "Mira", and the requests
    // below carry the trimmed name in their path.
    app->typeInto("userName", "  Mira ");
    EXPECT_EQ(std::dynamic_pointer_cast<stage::Clip>(app->driver().find("userName"))->field("txt")->text(),
              "Mira");
    // The two addresses may differ in letter case; the first is sent as typed.
    app->typeInto("email", "Mira@Example.org");
    app->typeInto("emailAgain", "mira@example.org");
    app->driver().tap("enter_btn");
    lockReady();
    EXPECT_FALSE(relay.sentTo("GET", "api/accounts/Mira").empty());
    // The form asks twice, for the name alone and for the name together with the address. The
    // address keeps the capitals of the first box, although the second was typed in small letters.
    const auto byMail = relay.sentTo("GET", "api/accounts/Mira/email/Mira@Example.org");
    EXPECT_EQ(byMail.size(), 1u);

    // The set mode explains itself, and its bar leads back.
    EXPECT_EQ(barMessage(),
              "Swipe any combination of runes without lifting your finger. This passcode will be "
              "yours to sign into the Vellane. Click here to go back.");
    ASSERT_TRUE(app->until([&] { return overlayUp(); }));
    EXPECT_EQ(overlayMessage(),
              "This is the runic lock. Swipe any combination of runes without lifting your "
              "finger. This passcode will be yours to sign into the Vellane. The lock can be "
              "turned off in the options page after you log in.");
    EXPECT_EQ(buttonCaption(), "Got It!");
    ASSERT_TRUE(app->confirm());
    app->run(2500);  // the runes' glow shows them off

    app->swipe("12");
    ASSERT_TRUE(app->until([&] { return overlayUp(); }));
    EXPECT_EQ(overlayMessage(),
              "Your passcode must be at least three runes long. You must hold and swipe across "
              "three runes. Clicking will not suffice.");
    EXPECT_FALSE(app->shows(app->dialogButton())) << "the length message has no button";
    EXPECT_EQ(barMessage(), "Your passcode must be at least three runes long.");
    app->run(600);
    ASSERT_TRUE(app->closeDialog());
    app->run(600);

    app->swipe("2468");
    // The message about the length is an overlay too, but has no button. Asking for the button as
    // well makes sure that this is the new dialog.
    ASSERT_TRUE(app->until([&] { return overlayUp() && app->shows(app->dialogButton()); }));
    EXPECT_EQ(overlayMessage(),
              "Click the button below to confirm your passcode or anywhere else to swipe again.");
    EXPECT_EQ(buttonCaption(), "Set Code");
    EXPECT_TRUE(relay.sentTo("POST", "api/accounts/Mira/create").empty())
        << "nothing is created before the button";
    ASSERT_TRUE(app->confirm());
    ASSERT_TRUE(app->until([&] { return !relay.sentTo("POST", "api/accounts/Mira/create").empty(); }));

    const QByteArray body = relay.sentTo("POST", "api/accounts/Mira/create").front().body;
    // The answer is the record itself or a list that begins with it.
    const auto lookUp = QJsonDocument::fromJson(relay.answerTo("GET", "api/accounts/Mira"));
    const QJsonObject record = lookUp.isArray() ? lookUp.array().first().toObject() : lookUp.object();
    // The session comes from the service's answer to the look-up of the name, and the create
    // request must hand back the same value. It is read from the recorded answer, so the test does
    // not depend on a fixed one.
    const QString session = record.value("SessID").toString();
    EXPECT_FALSE(session.isEmpty());
    EXPECT_EQ(json(body),
              QJsonObject({{"password", "2468"}, {"email", "Mira@Example.org"}, {"SessID", session}}));
    // Comparing two QJsonObjects ignores the order of their keys, so the order on the wire is
    // checked on the raw bytes: password, then email, then SessID.
    EXPECT_LT(body.indexOf("\"password\""), body.indexOf("\"email\"")) << body.data();
    EXPECT_LT(body.indexOf("\"email\""), body.indexOf("\"SessID\"")) << body.data();

    ASSERT_TRUE(app->until([&] { return overlayUp() && buttonCaption() == "Enter Vellane"; }));
    // The welcome mail carries no passcode, and the message promises none.
    EXPECT_EQ(
        overlayMessage(),
        "You will receive a welcome email. If it is in your spam filter, consider marking it non-spam.");
    ASSERT_TRUE(app->confirm());
    ASSERT_TRUE(app->onPage(PageKey::homePage));
}

TEST_F(AccountInUse, AWrongOldPasscodeInTheChangeLeadsBackToTheOptions) {
    ASSERT_TRUE(app->createAccount("Oda", "oda@example.org", "1357"));
    ASSERT_TRUE(openOptions());
    ASSERT_TRUE(app->tapWhenShown([&] { return app->driver().find("changePasscode_btn"); }));
    ASSERT_TRUE(app->until([&] { return overlayUp(); }));
    app->run(600);
    ASSERT_TRUE(app->closeDialog());
    lockReady();
    app->swipe("8642");
    ASSERT_TRUE(app->until([&] { return barMessage().starts_with("This is the incorrect combination"); }));
    EXPECT_EQ(barMessage(),
              "This is the incorrect combination of runes. Please enter your current passcode or "
              "click here to return.");
    app->run(600);
    tapBar();
    ASSERT_TRUE(app->until([&] { return !app->lockOpen() && app->settled(); }));
    EXPECT_EQ(app->page().toStdString(), "config");
    EXPECT_EQ(barMessage(),
              "Here are the many aspects of the Vellane you may change to best suit your liking.");
    // No PUT at all has gone out for this account, so a wrong old passcode ends the change before
    // anything is sent to the service.
    EXPECT_TRUE(relay.sentTo("PUT", accountPath(app->app().runFacts().account)).empty());
}

TEST_F(AccountInUse, ASlowSwipeCountsARuneAgainOnceItsGlowHasEndedAndNoMoreThanTwelve) {
    ASSERT_TRUE(app->createAccount("Pia", "pia@example.org", "1357"));
    ASSERT_TRUE(signOut());
    // Nothing is typed here: after the sign-out the box still offers the name, and the button
    // submits it.
    app->driver().tap("login_btn");
    lockReady();
    const auto before = relay.sentTo("POST", "api/accounts/Pia").size();

    // Every rune twice over, 150 ms from one to the next: the second pass
    // finds the first runes' glow ended, until twelve have counted.
    auto hits = app->lockRunes();
    auto centre = [&](int rune) {
        return hits->child("rune_" + std::to_string(rune))->localToGlobal(QPointF(0, 0));
    };
    QPointF at = centre(1);
    app->stage().pointerDown(at);
    // Rune 1 is pressed first, and i then runs from 1 to 15 with the target i % 8 + 1: i = 7 gives
    // rune 8, i = 8 wraps to rune 1, and i = 15 ends on rune 8. That makes sixteen visits without
    // lifting the finger.
    for (int i = 1; i < 16; ++i) {
        const QPointF to = centre(i % 8 + 1);
        // Ten moves of 15 ms make the 150 ms between runes, so a rune is met again after 8 × 150 =
        // 1200 ms, when its glow has ended. The small moves also draw a continuous path where a
        // single jump would not.
        for (int step = 1; step <= 10; ++step) {
            app->stage().pointerMove(at + (to - at) * (step / 10.0));
            app->driver().advance(15);
        }
        at = to;
    }
    app->stage().pointerUp(at);
    // The read-out in the bar holds one icon per rune counted.
    auto icons = below(bar(), "iconHolder");
    ASSERT_TRUE(icons);
    EXPECT_EQ(icons->numChildren(), 12);
    ASSERT_TRUE(app->until([&] { return relay.sentTo("POST", "api/accounts/Pia").size() > before; }));
    const QString sent =
        json(relay.sentTo("POST", "api/accounts/Pia").back().body).value("password").toString();
    // The first pass counts eight runes and the second adds 1 to 4, which makes twelve. The last
    // four visits, runes 5 to 8, are not counted.
    EXPECT_EQ(sent.toStdString(), "123456781234");
}

TEST_F(AccountInUse, TheFormExplainsTheAddressAndRefusesOneAlreadyInUse) {
    ASSERT_TRUE(app->createAccount("Nele", "nele@example.org", "1357"));
    ASSERT_TRUE(signOut());
    BrowserCatcher browser;
    // Qt keeps one handler per scheme for the whole process, so http and https are both
    // registered. The catcher is a local object, and the handlers are taken off again at the end
    // of the test because they would otherwise point to it after it is gone.
    QDesktopServices::setUrlHandler("https", &browser, "open");
    QDesktopServices::setUrlHandler("http", &browser, "open");

    app->driver().tap("createAcct_btn");
    ASSERT_TRUE(app->onPage(PageKey::createAcct));
    ASSERT_TRUE(app->confirm());  // the page's word on accounts

    // A name while both addresses still show their placeholders: the button
    // answers that they differ.
    app->typeInto("userName", "Nils");
    ASSERT_TRUE(app->tapWhenShown([&] { return app->driver().find("enter_btn"); }));
    ASSERT_TRUE(app->until([&] { return overlayUp(); }));
    EXPECT_EQ(overlayMessage(),
              "The two email addresses provided do not seem to match. Please check them and try again.");
    app->run(600);
    ASSERT_TRUE(app->closeDialog());
    // The mismatch is caught in the form itself: not even the name has been looked up yet.
    EXPECT_TRUE(relay.sentTo("GET", "api/accounts/Nils").empty());

    ASSERT_TRUE(app->tapWhenShown([&] { return app->driver().find("whyEmail"); }));
    ASSERT_TRUE(app->until([&] { return overlayUp(); }));
    EXPECT_EQ(overlayMessage(),
              "We humbly request your email for the purposes of contacting you incase you forget "
              "your passcode or other issues and for the rare important message. It will not be "
              "sold, traded, or shared.");
    EXPECT_EQ(buttonCaption(), "View Terms");
    ASSERT_TRUE(app->confirm());
    // The whole list is compared, so the page must have been opened exactly once. Its address is
    // the termsURL setting written in SetUp.
    EXPECT_EQ(browser.opened, QStringList{"https://example.org/terms"}) << "the terms open in the browser";

    app->typeInto("email", "nele@example.org");
    app->typeInto("emailAgain", "nele@example.org");
    ASSERT_TRUE(app->tapWhenShown([&] { return app->driver().find("enter_btn"); }));
    ASSERT_TRUE(app->until([&] { return overlayUp(); }));
    EXPECT_EQ(relay.sentTo("GET", "api/accounts/Nils/email/nele@example.org").size(), 1u);
    EXPECT_EQ(overlayMessage(),
              "This email address is already in use by another account. Go back to the main page "
              "and try clicking on Forgot Log In Name or use a different address.");
    EXPECT_FALSE(app->lockOpen());
    EXPECT_EQ(app->page().toStdString(), "create acct");
    for (const char* scheme : {"https", "http"}) QDesktopServices::unsetUrlHandler(scheme);
}

TEST_F(AccountInUse, TheConfiguredReviewerIsLetInWithoutASwipe) {
    ASSERT_TRUE(app->createAccount("Revi", "revi@example.org", "2468"));
    ASSERT_TRUE(signOut());
    // The application is closed before its settings file is changed, and a new one is built over
    // the same folder to read them. Appending keeps the lines already there, among them those from
    // SetUp.
    app.reset();
    QFile ini(home.path() + "/vellane/settings.ini");
    ASSERT_TRUE(ini.open(QIODevice::Append));
    ini.write("reviewerName = revi\nreviewerPasscode = 2468\n");
    ini.close();
    app = std::make_unique<WholeApp>(home.path());
    ASSERT_TRUE(app->launch());

    // The name is compared without regard to letter case.
    const auto before = relay.sentTo("POST", "api/accounts/Revi").size();
    app->typeInto("userName", "Revi");
    app->driver().tap("login_btn");
    // The lock does open for this user, but the test never swipes. The check that follows comes
    // from the configured passcode.
    ASSERT_TRUE(app->until([&] { return app->lockOpen(); }));
    ASSERT_TRUE(app->until([&] { return relay.sentTo("POST", "api/accounts/Revi").size() > before; }))
        << "the check goes out once the lock has faded in";
    EXPECT_EQ(json(relay.sentTo("POST", "api/accounts/Revi").back().body),
              QJsonObject({{"password", "2468"}}));
    ASSERT_TRUE(app->onPage(PageKey::homePage));
}

TEST_F(AccountInUse, ThePreviousUserTypingTheAddressMeetsTheLockEvenWithItOff) {
    ASSERT_TRUE(app->createAccount("Sina", "sina@example.org", "1357"));
    ASSERT_TRUE(openOptions());
    // With this switch off, the same device's user who types the name goes straight in on the
    // saved passcode. The test shows that typing the address does not take that short cut.
    ASSERT_TRUE(app->tapWhenShown([&] { return app->driver().find("alwaysLock_toggle"); }));
    app->run(600);
    app->closeDialog();
    ASSERT_TRUE(signOut());

    // The record's name replaces the address typed: the runes are checked under it.
    auto checks = [&] { return relay.sentTo("POST", "api/accounts/Sina"); };
    const auto before = checks().size();
    app->typeInto("userName", "sina@example.org");
    app->driver().tap("login_btn");
    lockReady();
    EXPECT_EQ(checks().size(), before) << "nothing is posted unasked";
    app->swipe("1357");
    ASSERT_TRUE(app->onPage(PageKey::homePage));
    // Exactly one check, made by the swipe. A saved passcode posted in addition would raise the
    // count to two.
    ASSERT_EQ(checks().size(), before + 1);
    EXPECT_EQ(json(checks().back().body), QJsonObject({{"password", "1357"}}));
}

TEST_F(AccountInUse, AResetWhileSignedInLeavesNoAccountDataAndTheNextSignInStartsAfresh) {
    ASSERT_TRUE(app->createAccount("Ebba", "ebba@example.org", "1357"));
    const auto id = app->app().runFacts().account;
    ASSERT_TRUE(QFile::exists(userDb(id)));
    // The file need not exist at this point. What is checked later is that the reset leaves things
    // as they were, whether it was there or not.
    const bool shortcuts = QFile::exists(home.path() + "/vellane/cnfg/shortcuts.json");
    ASSERT_TRUE(openOptions());
    ASSERT_TRUE(app->tapWhenShown([&] { return app->driver().find("pgBck"); }));
    ASSERT_TRUE(app->tapWhenShown([&] { return app->driver().find("resetApp_btn"); }));
    ASSERT_TRUE(app->until([&] { return overlayUp(); }));
    EXPECT_EQ(overlayMessage(),
              "Resetting the app will delete all local data and exit the Vellane. Data will be "
              "downloaded again on your next sign in.");
    EXPECT_EQ(buttonCaption(), "Reset App");
    ASSERT_TRUE(app->confirm());

    bool firstRunSaid = false;
    // The panel is visible for just part of the intro, so it is looked at on every step and the
    // sighting is kept. Looking once after the start would come too late.
    app->eachStep = [&] {
        if (!app->app().intro().onStage()) return;
        auto panel = WholeApp::sub(WholeApp::sub(app->app().intro().clip(), "logoAnim"), "firstTimeMsg");
        firstRunSaid =
            firstRunSaid || (panel && panel->visible() &&
                             panel->field("txt")->text() == "Initial download. This may take a few moments.");
    };
    // All three conditions are needed: the page alone may be set while the intro still covers it.
    // The same application object goes through the whole reset, without restart().
    ASSERT_TRUE(app->until(
        [&] { return app->page() == "title page" && app->settled() && !app->app().intro().onStage(); },
        60'000));
    // The hook holds a reference to firstRunSaid, a local variable, so it must not outlive this
    // test's body.
    app->eachStep = nullptr;
    EXPECT_TRUE(firstRunSaid) << "the catalogue comes again as on a first run";
    EXPECT_FALSE(QFile::exists(userDb(id)));
    EXPECT_TRUE(QDir(home.path() + "/vellane/db").entryList(QDir::Files).isEmpty());
    EXPECT_EQ(QFile::exists(home.path() + "/vellane/cnfg/shortcuts.json"), shortcuts) << "the shortcuts stay";
    EXPECT_EQ(nameBox(), "");
    EXPECT_EQ(app->app().runFacts().account, 0);

    ASSERT_TRUE(app->signIn("Ebba", "1357"));
    ASSERT_TRUE(app->onPage(PageKey::homePage));
    EXPECT_TRUE(QFile::exists(userDb(id))) << "the account's database is made anew";
}

TEST_F(AccountInUse, TheLockKeepsTheRightBarShutAndLeavingItOpensTheBarOnlyInWidescreen) {
    ASSERT_TRUE(app->createAccount("Vali", "vali@example.org", "1357"));
    ASSERT_TRUE(openOptions());
    auto barX = [&] { return app->app().layers().rightBar->x(); };
    // The bar's places on the area's right edge.
    const double open = std::round(app->app().layout().rightAlign() - 8), closed = open + 78;
    ASSERT_TRUE(app->take("RB_lock"));
    lockReady();
    EXPECT_EQ(barX(), closed) << "the lock closes the right bar";

    // Its grab does not pull it out over the lock, not even after the check
    // of a wrong passcode has come and gone.
    app->openRightBar();
    EXPECT_EQ(barX(), closed);
    app->swipe("2468");
    ASSERT_TRUE(app->until([&] { return barMessage().starts_with("Hmm..."); }));
    app->until([&] { return app->settled() && !app->app().layers().invisilock->visible(); }, 5000);
    app->run(1000);
    app->openRightBar();
    EXPECT_EQ(barX(), closed);

    app->run(1500);
    app->swipe("1357");
    ASSERT_TRUE(app->until([&] { return !app->lockOpen() && app->settled(); }));
    app->run(1000);
    EXPECT_EQ(app->page().toStdString(), "config");
    // Compares two booleans, so the test holds in either layout: in widescreen the bar must be
    // open now, and otherwise it must not be.
    EXPECT_EQ(barX() == open, app->app().layout().widescreenAspect) << "only widescreen opens it on leaving";
    // Once the lock is gone the grab drags again.
    app->openRightBar();
    EXPECT_EQ(barX(), open);
}

TEST_F(AccountInUse, TheUploadSendsTheAccountsDatabaseWithItsTokenAndSaysWhereToWrite) {
    ASSERT_TRUE(app->createAccount("Yrsa", "yrsa@example.org", "1357"));
    const auto id = app->app().runFacts().account;
    // The token is taken from the service's answer to the creation, which may be the record itself
    // or a list that begins with it. The upload must then present this very token as its bearer.
    const auto created = QJsonDocument::fromJson(relay.answerTo("POST", "api/accounts/Yrsa/create"));
    const QJsonObject record = created.isArray() ? created.array().first().toObject() : created.object();
    const QString token = record.value("auth_token").toString();
    ASSERT_FALSE(token.isEmpty());
    ASSERT_TRUE(openOptions());
    ASSERT_TRUE(app->tapWhenShown([&] { return app->driver().find("pgBck"); }));
    ASSERT_TRUE(app->tapWhenShown([&] { return app->driver().find("uploadLocal_btn"); }));
    ASSERT_TRUE(app->until([&] { return !relay.sentTo("POST", "upload").empty(); }));
    const auto upload = relay.sentTo("POST", "upload").front();
    EXPECT_EQ(queryValue(upload, "accountName"), QString::number(id));
    EXPECT_EQ(upload.header("Authorization").toStdString(), ("Bearer " + token).toStdString());
    EXPECT_TRUE(upload.body.contains("name=\"db\"")) << "the file goes in the field db";
    ASSERT_TRUE(
        app->until([&] { return overlayUp() && overlayMessage().starts_with("Your local database"); }));
    // The contact address between the two halves is left open: just the beginning and the end of
    // the sentence are fixed.
    EXPECT_TRUE(overlayMessage().starts_with(
        "Your local database has been uploaded to our server. Please contact us at "))
        << overlayMessage();
    EXPECT_TRUE(overlayMessage().ends_with(" to get the data issue resolved.")) << overlayMessage();
    EXPECT_TRUE(app->until([&] { return app->settled(); })) << "the loading overlay closes";
}

}  // namespace
