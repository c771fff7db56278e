/*
 * Walks the account flows on a simulated stage: creating an account, signing in and out, locking,
 * remembered sign-in and resetting local data. Each test drives the interface through taps, typed
 * text and swiped runes, or opens a page or the lock directly, and then compares the session, the
 * lock, the current page, the bar's message or the drawn geometry. Results that arrive later are
 * awaited with until() or onPage(), and settle() gives the stage time before the next input. A
 * swipe therefore follows a fixed order: the lock is open, the stage has settled, then the runes
 * are drawn. The remembered sign-in tests build on the same fixture, but first leave an account
 * behind as the previous user.
 */
#include "account/AccountFixture.h"

#include "platform/stage/ClipLibrary.h"
#include "platform/stage/Render.h"
#include "storage/Text.h"
#include "storage/UserDatabase.h"

#include <QJsonObject>

#include <QFileInfo>

using vellane::core::PageKey;

namespace shelltest {
namespace {

using account::LockMode;

class Road : public AccountFixture {
protected:
    // Cato's account made and signed out of, his address given: the lock
    // waits for his runes.
    void signOutAndOpenTheSignInLock() {
        createAccount("Cato", "cato@example.org", "8642");
        accounts.signOutUser();
        // A fatal assertion returns only from this helper, not from the test that called it.
        // Callers therefore wrap the call in ASSERT_NO_FATAL_FAILURE; without that they would go
        // on to tap at a lock that never opened.
        ASSERT_TRUE(onPage(PageKey::titlePage));
        settle();
        typeInto("userName", "cato@example.org");
        world.driver.tap("login_btn");
        ASSERT_TRUE(until([&] { return accounts.lock().open(); }));
        // The lock reports itself open before the stage has come to rest, and the callers tap or
        // measure the runes as soon as this returns.
        settle(1000);
    }
};

// The name holds a blank, an apostrophe and letters beyond ASCII.
const QString kName = QString::fromUtf8("Ann O'Dell/ëЖ");

TEST_F(Road, ANewUserCreatesAnAccountSwipesAPasscodeAndReachesHome) {
    createAccount(kName, "ann@example.org", "1357");
    // An id of 0 stands for nobody signed in; the tests of a refused creation and of an abandoned
    // sign-in rely on the same value.
    EXPECT_NE(accounts.session.currentUser, 0);
    EXPECT_EQ(accounts.session.currentUserName, kName);
    EXPECT_EQ(accounts.session.passCode, "1357");
    EXPECT_FALSE(accounts.session.appLocked);
    EXPECT_FALSE(accounts.lock().open());
    EXPECT_TRUE(QFileInfo::exists(accounts.userDbPath()));
    EXPECT_FALSE(rest.authToken().isEmpty());
    EXPECT_EQ(shell.bottomBar().history().size(), 0u);
    EXPECT_FALSE(world.layers.invisilock->visible());
}

TEST_F(Road, ARefusedCreationReturnsToTheFormWithItsMessage) {
    // The service takes no backslash in a name, which the form lets through.
    createUpToTheAnswer("Ann\\Dell", "ann@example.org", "1357");
    // Both conditions sit in one wait because the lock's closing and the message need not arrive
    // together; the checks below need both done.
    ASSERT_TRUE(until([&] { return !accounts.lock().open() && barMessage().startsWith("Ack."); }));
    EXPECT_EQ(shell.pages().currentPg(), PageKey::createAcct);
    EXPECT_EQ(accounts.session.currentUser, 0);
    EXPECT_TRUE(onPage(PageKey::createAcct));
}

TEST_F(Road, SignInWithTheLockAfterSignOut) {
    createAccount(kName, "ann@example.org", "2468");
    accounts.signOutUser();
    ASSERT_TRUE(onPage(PageKey::titlePage));
    // Sign-out has to empty the token and the passcode. It also gives the last check its meaning:
    // the passcode found there can only have come from the new sign-in.
    EXPECT_TRUE(rest.authToken().isEmpty());
    EXPECT_TRUE(accounts.session.passCode.isEmpty());
    settle();
    // The address instead of the name: the lock asks even with the lock on sign-in off.
    typeInto("userName", "ann@example.org");
    world.driver.tap("login_btn");
    ASSERT_TRUE(until([&] { return accounts.lock().open(); }));
    EXPECT_EQ(accounts.lock().mode(), LockMode::SignIn);
    settle(1000);

    // Only the last rune differs from 2468, so a comparison of the length or of the first runes
    // alone would wrongly let this through.
    swipeCode("2461");  // wrong
    // The message shows that the attempt has been judged. Checked any earlier, an open lock would
    // prove nothing, since it is open before the answer too.
    ASSERT_TRUE(until([&] { return barMessage().contains("incorrect combination"); }));
    EXPECT_TRUE(accounts.lock().open());
    EXPECT_FALSE(world.layers.invisilock->visible());

    settle(1500);
    swipeCode("2468");
    ASSERT_TRUE(onPage(PageKey::homePage));
    settle();
    EXPECT_FALSE(accounts.lock().open());
    EXPECT_EQ(accounts.session.passCode, "2468");
}

TEST_F(Road, TheOptionsComeWithTheAcceptedPasscode) {
    createAccount("Ines", "ines@example.org", "3571");
    bool stored = false;
    // The change is made while the account is signed in and awaited before signing out, because
    // sign-out empties the token.
    rest.restAPI({.method = net::Put,
                  .page = net::RestPath("accounts") / QString::number(accounts.session.currentUser),
                  .success = [&](const net::RestReply&) { stored = true; },
                  .body = QJsonObject{{"mapSort", "alpha"}, {"dragMomentum", false}, {"soundsOn", false}}});
    ASSERT_TRUE(until([&] { return stored; }));
    accounts.signOutUser();
    ASSERT_TRUE(onPage(PageKey::titlePage));
    settle();
    typeInto("userName", "Ines");
    world.driver.tap("login_btn");
    ASSERT_TRUE(until([&] { return accounts.lock().open(); }));
    // The lock sounds as the account asks; the rest is not told before the passcode.
    EXPECT_FALSE(accounts.session.options.soundsOn);
    // The service already holds "alpha" at this point, so an empty value here and "alpha" after
    // the swipe show that it arrives with the accepted passcode.
    EXPECT_TRUE(accounts.session.mapSort.isEmpty());
    settle(1000);
    swipeCode("3571");
    ASSERT_TRUE(onPage(PageKey::homePage));
    EXPECT_EQ(accounts.session.mapSort, "alpha");
    EXPECT_FALSE(accounts.session.options.dragMomentumOn);
    // This option was not part of the change sent above, so it shows that one left alone still
    // comes through as on.
    EXPECT_TRUE(accounts.session.options.autoLockOn);
    EXPECT_FALSE(accounts.session.newUser);
    EXPECT_EQ(accounts.session.currentEmail, "ines@example.org");
}

TEST_F(Road, TheLockIconLocksAndTheRightRunesReturnToThePageAndItsBar) {
    // The assignment replaces the whole list, leaving the lock as the bar's one icon.
    shell.rightBar().rbIcons = {
        {.icon = "RB_lock", .title = "Lock", .click = [&] { accounts.lock().lockTheApp({}); }}};
    createAccount("Edda", "edda@example.org", "7531");
    // Kept before locking, because the lock writes its own messages to the bar; the last checks
    // compare the restored bar with this text.
    const QString homeBar = barMessage();
    world.driver.tap("RB_lock");
    ASSERT_TRUE(until([&] { return accounts.lock().open(); }));
    // The mode decides the wording of a failure: a wrong swipe here speaks of an incorrect
    // passcode, while the sign-in lock speaks of an incorrect combination.
    EXPECT_EQ(accounts.lock().mode(), LockMode::Locked);
    EXPECT_TRUE(barMessage().startsWith("The Vellane has been locked by Edda."));
    settle(1000);
    swipeCode("7532");
    ASSERT_TRUE(
        until([&] { return barMessage().startsWith("Hmm... this seems to be an incorrect passcode."); }));
    settle(1500);
    swipeCode("7531");
    ASSERT_TRUE(until([&] { return !accounts.lock().open() && shell.blockers().depth() == 0; }));
    settle();
    EXPECT_EQ(shell.pages().currentPg(), PageKey::homePage);
    EXPECT_EQ(barMessage(), homeBar);
    EXPECT_FALSE(accounts.session.appLocked);
}

// The three blanks typed into the address vanish, but the placeholder "Confirm email address" must
// keep its two. If the same stripping touched it, it would read "Confirmemailaddress".
TEST_F(Road, BlanksLeaveTheAddressButNotThePlaceholder) {
    shell.setUpPage(PageKey::titlePage);
    settle();
    openCreatePage();
    auto page = shell.pages().getTheContent();
    typeInto("email", " ann @example.org ");
    EXPECT_EQ(page->child("email")->field("txt")->text(), "ann@example.org");
    world.driver.tap(page->child("emailAgain")->field("txt"));
    // Taking the focus away with nothing typed makes the field show its placeholder again, which
    // is the moment the blanks could be lost.
    world.stage.setFocus(nullptr);
    EXPECT_EQ(page->child("emailAgain")->field("txt")->text(), "Confirm email address");
}

class RememberedSignIn : public Road {
protected:
    // The account asks to be remembered and not locked at sign-in; then the
    // application starts anew with it as the previous user.
    void rememberAndRestart(bool lockOnSignIn = false) {
        createAccount(kName, "ann@example.org", "1472");
        bool stored = false;
        rest.restAPI({.method = net::Put,
                      .page = net::RestPath("accounts") / QString::number(accounts.session.currentUser),
                      .success = [&](const net::RestReply&) { stored = true; },
                      .body = QJsonObject{{"rememberMe", true}, {"alwaysLock", lockOnSignIn}}});
        ASSERT_TRUE(until([&] { return stored; }));
        accounts.signOutUser();
        settle();
        // The session object lives on through the supposed restart, so the choice it holds must be
        // put back to undecided by hand.
        accounts.session.rememberMe = account::RememberMe::NotSureYet;
        // The previous user's name is kept in the form dBizeText() gives it, so it is compared
        // with that and not with the plain name.
        ASSERT_EQ(accounts.session.pastUser, storage::dBizeText(kName));
    }
};

TEST_F(RememberedSignIn, EntersWithTheSavedPasscodeAndNoLock) {
    rememberAndRestart();
    bool lockSeen = false;
    shell.setUpPage(PageKey::titlePage);
    ASSERT_TRUE(until([&] {
        // The flag is updated on every poll, so a lock that opened and closed again on the way is
        // noticed; a single look at the end would miss it.
        lockSeen = lockSeen || accounts.lock().open();
        return shell.pages().currentPg() == PageKey::homePage && shell.blockers().depth() == 0;
    }));
    EXPECT_FALSE(lockSeen);
    EXPECT_EQ(accounts.session.passCode, "1472");
    EXPECT_FALSE(rest.authToken().isEmpty());
    // The look-up never gives the address; the accepted passcode does.
    EXPECT_EQ(accounts.session.currentEmail, "ann@example.org");
}

TEST_F(RememberedSignIn, ALockOnSignInShowsTheLockFromUnderTheIntro) {
    rememberAndRestart(true);
    int introOuts = 0;
    // Replaced before the title page opens, since opening that page starts the sign-in that calls
    // it. The check below asks for at least one call, so repeated calls do no harm.
    accounts.services().introOut = [&] { ++introOuts; };
    shell.setUpPage(PageKey::titlePage);
    ASSERT_TRUE(until([&] { return accounts.lock().open(); }));
    EXPECT_EQ(accounts.lock().mode(), LockMode::SignIn);
    EXPECT_GE(introOuts, 1) << "the lock would open under the intro";
}

TEST_F(RememberedSignIn, WithoutTheDatabaseOnThisDeviceTheLockAsks) {
    rememberAndRestart();
    // Emptying the folder takes away the saved passcode while the service still remembers the
    // account. With nothing to sign in with, the lock must ask even though the account does not
    // want it at sign-in.
    QDir(folder.path() + "/db").removeRecursively();
    QDir().mkpath(folder.path() + "/db");
    shell.setUpPage(PageKey::titlePage);
    ASSERT_TRUE(until([&] { return accounts.lock().open(); }));
    EXPECT_EQ(accounts.lock().mode(), LockMode::SignIn);
    EXPECT_TRUE(QDir(folder.path() + "/db").isEmpty());  // no empty file made
}

TEST_F(Road, TheResetAsksThenDeletesTheLocalDataAndStartsAfresh) {
    int restarts = 0;
    // The reset deletes files below this root, so it is pointed at the test's own folder before
    // the reset can be reached.
    accounts.services().storageRoot = folder.path() + "/";
    accounts.resetDone.connect([&] { ++restarts; });
    createAccount("Finn", "finn@example.org", "2587");
    // Read while Finn is signed in, because the path is needed after the reset, when no user is
    // current.
    const QString userDb = accounts.userDbPath();
    accounts.signOutUser();
    ASSERT_TRUE(onPage(PageKey::titlePage));
    settle();
    world.driver.tap("clearLocalData");
    settle();
    EXPECT_EQ(overlayMessage().left(39), "Resetting the app will delete all local");
    world.driver.tap("coBtn");
    ASSERT_TRUE(until([&] { return restarts == 1; }));
    settle();
    EXPECT_FALSE(QFileInfo::exists(userDb));
    EXPECT_FALSE(QFileInfo::exists(folder.path() + "/cnfg/vlne.db"));
    EXPECT_TRUE(QFileInfo::exists(folder.path() + "/cnfg/pc.key"));  // cnfg keeps its other files
    EXPECT_TRUE(accounts.session.pastUser.isEmpty());
    EXPECT_EQ(shell.blockers().depth(), 0);
    EXPECT_FALSE(shell.loading().loadingIsOn());
}

// The title page's close button stands whole below the ruler along the top
// of the window, at every layout.
TEST_F(Road, TheTitlePagesCloseButtonClearsTheTopRuler) {
    for (const QSizeF screen : {QSizeF(600, 1000), QSizeF(1920, 1080), QSizeF(1080, 2400)}) {
        SCOPED_TRACE(std::to_string(int(screen.width())) + "x" + std::to_string(int(screen.height())));
        // The new layout must be in place before the shell is laid out and the page built, as both
        // are measured against it below.
        layout = core::computeLayout({.screen = screen});
        shell.layOut();
        shell.setUpPage(PageKey::titlePage);
        settle(1500);
        const auto* app = world.layers.app.get();
        const QRectF close = shell.pages().getTheContent()->child("exitApp")->child("hit")->bounds(app);
        // The ruler lies along the area's top edge, as tall as its bar.
        const double rulerBottom =
            layout.topAlign() + stage::ClipLibrary::make("HRuler")->child("bar")->height();
        EXPECT_GE(close.top(), rulerBottom) << "the close button lies under the ruler";
    }
}

TEST_F(Road, InASquareWindowTheLockHidesTheWholeArea) {
    createAccount("Dara", "dara@example.org", "1583");
    // A portrait page in a square window leaves room beside it.
    layout = core::computeLayout({.screen = {1000, 1000}});
    ASSERT_FALSE(layout.widescreenAspect);
    accounts.lock().lockTheApp();
    settle(1000);
    auto back = world.layers.lockPageHolder->find("lockPage");
    ASSERT_TRUE(back);
    auto table = std::dynamic_pointer_cast<stage::Clip>(back)->find("lockBack");
    ASSERT_TRUE(table) << "nothing covers the area beside the rune page";
    const QRectF covered = table->bounds(world.layers.app.get());
    // Each edge must match within half a unit in both directions, so a ground that ran out beyond
    // the area would fail as well as one that fell short.
    EXPECT_NEAR(covered.left(), layout.leftAlign(), 0.5);
    EXPECT_NEAR(covered.right(), layout.rightAlign(), 0.5);
    EXPECT_NEAR(covered.top(), layout.topAlign(), 0.5);
    EXPECT_NEAR(covered.bottom(), layout.bottomAlign(), 0.5);
}

// The mean brightness of a band of columns of the image, over the rows given.
double meanLight(const QImage& image, int fromX, int toX, int fromY, int toY) {
    double sum = 0;
    int n = 0;
    // The upper bounds are exclusive: columns 302 to 314 cover the 12 columns from 302 up to 313.
    // The caller must keep both ranges inside the image.
    for (int y = fromY; y < toY; ++y)
        for (int x = fromX; x < toX; ++x, ++n) sum += qGray(image.pixel(x, y));
    // An empty band gives 0 here instead of a division by zero.
    return sum / std::max(1, n);
}

TEST_F(Road, TheLocksGroundMeetsTheWoodBesideItWithoutASeam) {
    createAccount("Dara", "dara@example.org", "1583");
    layout = core::computeLayout({.screen = {1920, 1080}});
    accounts.lock().lockTheApp();
    settle(1000);
    auto page = std::dynamic_pointer_cast<stage::Clip>(world.layers.lockPageHolder->find("lockPage"));
    ASSERT_TRUE(page);
    // The whole area, its top left corner at the image's origin.
    const QRectF area(QPointF(layout.leftAlign(), layout.topAlign()),
                      QPointF(layout.rightAlign(), layout.bottomAlign()));
    // Drawn over black, so any spot that nothing covers comes out dark and pulls the mean of its
    // band down.
    const QImage image = stage::drawToImage(
        *world.layers.lockPageHolder, area.size().toSize(),
        {.matrix = QTransform::fromTranslate(-area.left(), -area.top()), .background = Qt::black});
    // Either side of the rune page's left edge, above the bottom bar and
    // clear of the ring.
    const QRectF ground =
        page->child("ground")->bounds(world.layers.lockPageHolder.get()).translated(-area.topLeft());
    // The outer band starts 14 columns left of the edge and would leave the image if the page
    // stood closer to its border.
    ASSERT_GT(ground.left(), 20) << "the rune page stands at the area's edge";
    const int edge = int(std::lround(ground.left())), top = int(ground.top() + 20),
              bottom = int(ground.top() + 400);
    // With the edge at column 300, the inner band is 302 to 313 and the outer one 286 to 297. The
    // columns next to the edge are left out, so that a blended edge does not count as a seam.
    const double inside = meanLight(image, edge + 2, edge + 14, top, bottom);
    const double outside = meanLight(image, edge - 14, edge - 2, top, bottom);
    EXPECT_NEAR(inside, outside, 4) << "the rune page's ground stands out of the wood around it";
}

TEST_F(Road, TooFewRunesSendNothingAndTheLockStaysReady) {
    // Three runes are the shortest passcode accepted, so "12" below falls short by exactly one and
    // "123" sits on the limit.
    createAccount("Bryn", "bryn@example.org", "123");
    accounts.lock().lockTheApp();
    settle(1000);
    swipeCode("12");
    settle(200);
    EXPECT_TRUE(barMessage().startsWith("A passcode must be at least three runes long."));
    EXPECT_FALSE(world.layers.invisilock->visible());
    settle(1500);
    swipeCode("123");
    ASSERT_TRUE(until([&] { return !accounts.lock().open(); }));
}

TEST_F(Road, BackingOutOfTheSignInLockSignsNobodyIn) {
    ASSERT_NO_FATAL_FAILURE(signOutAndOpenTheSignInLock());
    world.driver.tap("bbButton");
    settle(1000);
    EXPECT_FALSE(accounts.lock().open());
    EXPECT_EQ(accounts.session.currentUser, 0);
    EXPECT_EQ(shell.pages().currentPg(), PageKey::titlePage);
    EXPECT_EQ(shell.blockers().depth(), 0);
}

TEST_F(Road, ASwipeOverTheLockAsItFadesOutIsIgnored) {
    ASSERT_NO_FATAL_FAILURE(signOutAndOpenTheSignInLock());
    auto page = accounts.lock().page();
    auto centre = [&](int n) {
        return page->child("runeHits")->child("rune_" + std::to_string(n))->localToGlobal(QPointF(0, 0));
    };
    // The centres are taken in global coordinates, which the pointer calls use, and before the
    // tap, while the page still stands at rest.
    const QPointF first = centre(1), second = centre(2);
    world.driver.tap("bbButton");
    // The lock counts as closed at once, but its page stays on the stage while it fades. The next
    // assertion makes sure of that; with the page already gone, the swipe would hit nothing and
    // the test would pass without proving anything.
    ASSERT_FALSE(accounts.lock().open());
    ASSERT_TRUE(page->parentPtr()) << "the page is still fading out";
    world.stage.pointerDown(first);
    world.stage.pointerMove(second);
    world.stage.pointerUp(second);
    settle(1000);
    EXPECT_FALSE(accounts.lock().open());
    EXPECT_EQ(shell.pages().currentPg(), PageKey::titlePage);
    EXPECT_EQ(shell.blockers().depth(), 0);
}

TEST_F(Road, AnUnknownNameOrAddressIsNamedInTheDialog) {
    shell.setUpPage(PageKey::titlePage);
    settle();
    world.driver.tap("login_btn");
    settle();
    // An empty name is answered on the bar; the dialog is for a name that was looked up and not
    // found.
    EXPECT_EQ(barMessage(), "I mean...\rYou have to write something.");
    typeInto("userName", "nobody@nowhere.org");
    world.driver.tap("login_btn");
    ASSERT_TRUE(until([&] { return overlayShown(); }));
    EXPECT_TRUE(overlayMessage().startsWith("We don't recognize the email address nobody@nowhere.org."));
    EXPECT_EQ(shell.blockers().depth(), 0);
}

// The name field holds 25 characters, as the service's names do; the form
// says so beneath it, and says it again, in red, once a name fills it, so
// that a longer name is not cut short without a word.
TEST_F(Road, TheFormTellsOfTheNamesLimitAndWhenANameReachesIt) {
    shell.setUpPage(PageKey::titlePage);
    settle();
    openCreatePage();
    auto page = shell.pages().getTheContent();
    auto note = page->find("nameLimit");
    ASSERT_NE(note, nullptr);
    auto field = std::static_pointer_cast<stage::TextField>(note);
    const auto* app = world.layers.app.get();
    const QRectF box = page->child("userName")->bounds(app);
    const QRectF below = page->field("emailLabel")->bounds(app);
    const QRectF words = field->bounds(app);
    EXPECT_TRUE(field->visible());
    EXPECT_GE(words.top(), box.bottom()) << "the note lies over the name";
    EXPECT_LE(words.bottom(), below.top()) << "the note lies over the address's label";
    EXPECT_TRUE(field->text().contains("25"));
    // Only a change of colour and its return are checked, so the colours themselves may be altered
    // freely.
    const QColor atRest = field->format().colour;

    // The text runs to 38 characters, and the first 25 make up "Wolfgang Wendelin Wexford"; the
    // rest must be dropped.
    world.driver.type(page->child("userName")->field("txt"), "Wolfgang Wendelin Wexford of Underhill");
    EXPECT_EQ(page->child("userName")->field("txt")->text().size(), 25);
    EXPECT_TRUE(field->visible());
    EXPECT_TRUE(field->text().contains("25"));
    EXPECT_NE(field->format().colour, atRest) << "a full name is told apart";

    // The 8 is not a repeat count: one character goes, taking the name from 25 to 24 and the note
    // back to its resting colour.
    world.driver.key(stage::key::Backspace, 8);
    EXPECT_EQ(page->child("userName")->field("txt")->text().size(), 24);
    EXPECT_EQ(field->format().colour, atRest);
    world.stage.setFocus(nullptr);
}

TEST_F(Road, ATakenNameOffersSuggestions) {
    createAccount("Dara", "dara@example.org", "1234");
    accounts.signOutUser();
    ASSERT_TRUE(onPage(PageKey::titlePage));
    settle();
    openCreatePage();
    typeInto("userName", "Dara");
    typeInto("email", "other@example.org");
    // The capitals are deliberate. The two addresses must match regardless of case, or the form
    // would not get as far as the taken name.
    typeInto("emailAgain", "OTHER@example.org");
    world.driver.tap("enter_btn");
    ASSERT_TRUE(until([&] { return overlayShown() && overlayMessage().contains("beat you"); }));
    auto suggestions = shell.pages().getTheContent()->child("nameSuggestions");
    EXPECT_TRUE(suggestions->visible());
    // Each suggestion is built on the wanted name, so counting the name counts the suggestions.
    EXPECT_EQ(suggestions->field("txt")->text().count("Dara"), 3);
    EXPECT_FALSE(shell.pages().getTheContent()->field("nameLimit")->visible())
        << "the suggestions take its place";
    EXPECT_EQ(shell.blockers().depth(), 0);
}

}  // namespace
}  // namespace shelltest
