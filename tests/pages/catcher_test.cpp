// The full-screen input catcher: up while an answer is awaited, down when
// the request is given up, and held for the one click that ends a deleted
// account, however slowly the answer came.

#include "PagesFixture.h"

#include "core/Layers.h"
#include "platform/stage/Clip.h"

using vellane::core::PageKey;

namespace pages {
namespace {

// Goes from the options page through both confirmations to the message of success, then checks
// that one click anywhere leads back to the title page.
TEST_F(SignedIn, TheClickAfterASlowAccountDeletionSignsOut) {
    ASSERT_TRUE(app->take("RB_config"));
    ASSERT_TRUE(app->onPage(PageKey::config));
    // The account's actions are in the options' last section.
    for (int turn = 0; turn < 8 && !app->driver().exists("deleteAcct_btn"); ++turn)
        ASSERT_TRUE(app->tapWhenShown([&] { return app->driver().find("pgFwd"); }));
    ASSERT_TRUE(app->tapWhenShown([&] { return app->driver().find("deleteAcct_btn"); }));
    ASSERT_TRUE(app->confirm());  // "Delete It!"
    app->run(800);
    // Slowed only now, so that sign-in, page turns and the first confirmation run at the usual
    // speed and the delay falls on the deletion's answer.
    proxy.setWeather(monkey::Weather::Slow);
    ASSERT_TRUE(app->confirm());  // "Yes, Delete It!"
    bool overlaid = false;
    ASSERT_TRUE(app->until([&] {
        // The flag keeps its value once set. The overlay may be gone by the time the message
        // shows, so it has to be looked for on every poll.
        overlaid = overlaid || app->app().layers().loadingHolder->numChildren() > 0;
        return message().contains("successfully deleted");
    }));
    ASSERT_TRUE(overlaid) << "the answer came too fast for the loading overlay";
    app->until([&] { return app->app().layers().loadingHolder->numChildren() == 0; });
    app->run(600);
    // The overlay has emptied and a further 600 ms have passed, so the catcher is now up for the
    // awaited click and not for the request.
    EXPECT_TRUE(app->app().layers().invisilock->visible()) << "the catcher went down with the overlay";
    const QPointF middle(app->stage().size().width() / 2.0, app->stage().size().height() / 2.0);
    // Pressed at a point of the stage and not through the driver by name, so the click goes to
    // whatever lies there.
    app->stage().pointerDown(middle);
    app->stage().pointerUp(middle);
    EXPECT_TRUE(app->onPage(PageKey::titlePage))
        << "still signed in to a deleted account, on " << app->page().toStdString();
}

// Signs out and reopens the lock by name, then swipes the right passcode twice: first with the
// service out of reach, then with it back.
TEST_F(SignedIn, APasscodeCheckThatCannotReachTheServiceLeavesTheLockUsable) {
    ASSERT_TRUE(app->take("RB_config"));
    ASSERT_TRUE(app->onPage(PageKey::config));
    ASSERT_TRUE(app->tapWhenShown([&] { return app->driver().find("signOut_btn"); }));
    ASSERT_TRUE(app->confirm());  // "Sign Out"
    ASSERT_TRUE(app->onPage(PageKey::titlePage));
    app->typeInto("userName", "Wanderer");
    app->driver().tap("login_btn");
    ASSERT_TRUE(app->until([&] { return app->lockOpen(); }));
    app->run(1500);
    app->closeDialog();
    // The connection drops only after the lock is open and its dialog closed, so the passcode
    // check is what fails.
    proxy.setWeather(monkey::Weather::Down);
    app->swipe("2684");
    ASSERT_TRUE(app->until([&] { return showsWords("taken too long"); }, 60'000)) << "no offer to try again";
    app->run(600);
    EXPECT_FALSE(app->app().layers().invisilock->visible()) << "the catcher stays up over the offer";
    // The rune's own origin is turned into stage coordinates and hit-tested there. Anything lying
    // over the runes would be hit instead, and its path would lack "runeHits".
    const QPointF rune = app->lockRunes()->child("rune_2")->localToGlobal({0, 0});
    const auto hit = app->stage().hitTest(rune);
    EXPECT_TRUE(hit && hit->path().find("runeHits") != std::string::npos)
        << "the runes take no press: " << (hit ? hit->path() : std::string("nothing"));
    proxy.setWeather(monkey::Weather::Fine);
    app->swipe("2684");
    // An open lock or an unsettled application both count as not yet signed in, so the wait ends
    // only when the lock has closed and the work after it is done.
    EXPECT_TRUE(app->until([&] { return !app->lockOpen() && app->settled(); }))
        << "a second swipe does not sign in";
}

}  // namespace
}  // namespace pages
