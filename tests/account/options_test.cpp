/*
 * Runs the options page against a test service and checks three things for each switch: what the
 * page shows, what the session holds and what is sent. The fixture hooks the HTTP client to
 * collect the bodies of the account's updates and to count deletions, then creates an account and
 * opens the page. Helpers move through the carousel by its header and click inside the section
 * shown, so a test has to reach the right section before it clicks. Updates are sent in the
 * background, so sent polls for the expected body.
 */
#include "account/AccountFixture.h"

#include "platform/stage/UncaughtErrors.h"

#include "account/AccountPages.h"
#include "core/shortcuts/ShortcutFile.h"
#include "tiles/edit/ToolModes.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

using vellane::core::PageKey;

namespace shelltest {
namespace {

using account::KeyPair;

class Options : public AccountFixture {
protected:
    Options() {
        // The hook only watches: an empty result injects no failure and lets the request go on.
        // The address is compared with the user signed in at the time of the request, so updates
        // to other addresses are not collected.
        http.setHook([this](const io::HttpRequest& r) -> std::optional<io::HttpFailure> {
            if (r.method == io::HttpMethod::Put &&
                r.url.endsWith("/api/accounts/" + QByteArray::number(accounts.session.currentUser)))
                puts.push_back(QJsonDocument::fromJson(r.body).object());
            if (r.method == io::HttpMethod::Delete) ++deletes;
            return std::nullopt;
        });
        accounts.services().http = &http;
        accounts.services().serviceBase = QString::fromUtf8(service.base());
        accounts.services().contactMail = "help@example.org";
        accounts.services().openUrl = [this](const QString& url) { opened << url; };
    }
    void SetUp() override {
        createAccount("Opal", "opal@example.org", "1357");
        shell.setUpPage(PageKey::config);
        ASSERT_TRUE(onPage(PageKey::config));
        settle();
    }
    // Asked anew at each use, since moving the carousel changes the section.
    stage::ClipPtr section() { return options().sectionShown(); }
    QString header() {
        return shell.pages().getTheContent()->child("pgID")->child("idLine")->field("txt")->text();
    }
    void arrow(const char* name) {
        world.driver.tap(shell.pages().getTheContent()->child("pgID")->child(name));
        settle(500);
    }
    void click(const char* child) {
        world.driver.tap(section()->child(child));
        settle(300);
    }
    void showSection(const QString& id) {
        // There are seven sections, so eight steps are enough to come round from any of them. The
        // loop stops at the match, and the check after it reports an id that was not found.
        for (int i = 0; i < 8 && header() != id; ++i) arrow("pgFwd");
        ASSERT_EQ(header(), id);
    }
    // Compares whole bodies, so an update with one key more or less than expected does not count.
    bool sent(const QJsonObject& body) {
        return until([&] { return std::find(puts.begin(), puts.end(), body) != puts.end(); });
    }
    account::OptionsPage& options() { return pages.options(); }

    std::vector<QJsonObject> puts;
    int deletes = 0;
    QStringList opened;
    // Declared before the pages because they are given a pointer to it: members are built in this
    // order and destroyed in reverse.
    core::ShortcutFile shortcuts{folder.path() + "/cnfg/shortcuts.json", tiles::defaultKeyCodeDict()};
    account::AccountPages pages{accounts, account::OptionsServices{.desktop = true, .shortcuts = &shortcuts}};
};

TEST_F(Options, TheCarouselWrapsAndHasSevenSectionsOnADesktop) {
    EXPECT_EQ(header(), "Sign In and Lock");
    EXPECT_EQ(options().sections().size(), 7u);
    // One step back from the first section has to land on the last.
    arrow("pgBck");
    EXPECT_EQ(header(), "Issues");
    EXPECT_EQ(section()->field("acctNumber")->text(),
              "Your account number is " + QString::number(accounts.session.currentUser) + ".");
    arrow("pgFwd");
    EXPECT_EQ(header(), "Sign In and Lock");
    // Once the move is over only the section shown may remain on the page; the one that slid away
    // is gone, and no blocker still holds input back.
    EXPECT_EQ(shell.pages().getTheContent()->child("sPage")->numChildren(), 1);
    EXPECT_EQ(shell.blockers().depth(), 0);
    // The page opens again on the section last seen; sign-out forgets it.
    arrow("pgFwd");
    shell.setUpPage(PageKey::homePage);
    settle();
    shell.setUpPage(PageKey::config);
    settle();
    EXPECT_EQ(header(), "Sound");
    accounts.signOutUser();
    EXPECT_EQ(options().configInd, 0);
}

TEST_F(Options, RememberMeTurnsLockOnSignInOffInOnePutAndStoresThePasscode) {
    // The options are changed behind the page's back, so it is set up again to make its switches
    // show them.
    accounts.session.options.alwaysLockOn = true;
    accounts.session.options.rememberMeOn = false;
    shell.setUpPage(PageKey::config, 1);
    settle();
    // A passcode saved earlier under id 1 is there to be replaced: afterwards the table has one
    // such row, with the new passcode.
    database.insertOrUpdateDB(storage::Db::User, 1, "savedPC", {"id", "PC"}, {1, "old"});
    click("rememberMe_toggle");
    EXPECT_TRUE(overlayShown());
    // Both keys have to come in the same body; two separate updates would not match.
    EXPECT_TRUE(sent({{"alwaysLock", false}, {"rememberMe", true}}));
    EXPECT_FALSE(accounts.session.options.alwaysLockOn);
    EXPECT_FALSE(account::Toggles::isOn(section()->child("alwaysLock_toggle")));
    const auto stored = database.callDB(storage::Db::User, "savedPC", "PC", {"WHERE id = 1", {}});
    ASSERT_EQ(stored.size(), 1u);
    // The stored text is encrypted, so it is decrypted before the comparison.
    EXPECT_EQ(cipher.decrypt(stored.front()["PC"].toText()), "1357");
    // Lock on Sign In again turns Remember Me off.
    shell.overlay().removeCancelOverlay();
    settle();
    click("alwaysLock_toggle");
    EXPECT_TRUE(sent({{"alwaysLock", true}, {"rememberMe", false}}));
    EXPECT_FALSE(accounts.session.options.rememberMeOn);
}

TEST_F(Options, ASecondClickDuringTheFadeDoesNothing) {
    auto toggle = section()->child("autoLock_toggle");
    const bool before = account::Toggles::isOn(toggle);
    world.driver.tap(toggle);
    // This tap comes while the first is still fading. If it counted, the switch would be back
    // where it began and two updates would have gone out.
    world.driver.tap(toggle);
    settle(500);
    EXPECT_NE(account::Toggles::isOn(toggle), before);
    EXPECT_EQ(puts.size(), 1u);
    EXPECT_TRUE(sent({{"lockTimeout", !before}}));
}

TEST_F(Options, VolumeStepsFollowTheSoundSwitch) {
    arrow("pgFwd");
    ASSERT_EQ(header(), "Sound");
    click("volume_3");
    EXPECT_TRUE(sent({{"currentVolume", 3}}));
    // The chosen step and those below it are bright: volume 3 lights steps 1 to 3 at 0.8 and
    // leaves 4 to 10 at 0.15.
    for (int level = 1; level <= 10; ++level)
        EXPECT_DOUBLE_EQ(section()->find("volume_" + std::to_string(level))->alpha(),
                         level <= 3 ? 0.8 : 0.15);
    click("sounds_toggle");
    EXPECT_TRUE(sent({{"soundsOn", false}}));
    EXPECT_DOUBLE_EQ(section()->find("volume_1")->alpha(), 0.15);
    // Emptied so that the check below sees only what the click on step 7 sends.
    puts.clear();
    click("volume_7");  // ignored while sound is off
    EXPECT_EQ(accounts.session.options.currentVolume, 3u);
    EXPECT_TRUE(puts.empty());
}

// A switch tapped just before the page changes finishes its turn over
// another page, which has no sections: nothing may escape.
TEST_F(Options, ASwitchThatFinishesOverAnotherPageLetsNothingEscape) {
    QStringList escaped;
    const stage::Handler listener([&escaped](stage::Event& e) { escaped << e.text; });
    // The error list is shared by the whole process, and the listener writes to a local list, so
    // it has to be removed before the test ends.
    auto& errors = stage::UncaughtErrors::instance();
    errors.addEventListener(stage::EventType::UncaughtError, listener);
    arrow("pgFwd");
    ASSERT_EQ(header(), "Sound");
    // Tapped directly and not through click, whose settle would give the switch time to finish on
    // its own page.
    world.driver.tap(section()->child("sounds_toggle"));
    shell.setUpPage(PageKey::homePage);
    settle(2000);
    errors.removeEventListener(stage::EventType::UncaughtError, listener);
    EXPECT_TRUE(escaped.isEmpty()) << escaped.join("\n").toStdString();
}

TEST_F(Options, MapAndTokenSwitchesSendTheirKeys) {
    showSection("Map Functionality");
    const bool pin = accounts.session.options.mapCenterPinOn;
    click("mapCenterPin_toggle");
    EXPECT_TRUE(sent({{"mapCenterPin", !pin}}));
    showSection("Token Behavior");
    const bool wobble = accounts.session.options.tokenWobbleOn;
    click("tokenWobble_toggle");
    // The key sent differs from the name of the option: the session's tokenWobbleOn travels as
    // wiggleToken.
    EXPECT_TRUE(sent({{"wiggleToken", !wobble}}));
    EXPECT_EQ(accounts.session.options.tokenWobbleOn, !wobble);
}

// Gives each button as label and key in the order of the editor, so one comparison covers both the
// sorting and the keys.
QStringList labels(const std::vector<stage::ClipPtr>& buttons) {
    QStringList out;
    for (const auto& b : buttons) out << b->field("toolname")->text() + "=" + b->field("key")->text();
    return out;
}

TEST_F(Options, ShortcutsListByLabelAndAKeyInUseSwapsWithTheOtherTool) {
    showSection("Keyboard Shortcuts");
    auto& editor = options().shortcutEditor();
    EXPECT_EQ(labels(editor.buttons()), (QStringList{"Break Path=Z", "Cut Corner=Q", "Cycle Artwork=A",
                                                     "Erase=X", "Make Door=D", "Make Window=W", "Move Tile=M",
                                                     "Push Down=C", "Rotate Clockwise=R", "Select Tile=S"}));
    const auto& b = editor.buttons();
    // The list runs down in columns of five: the second button stands below the first, and the
    // sixth starts a new column to the right, level with the first.
    EXPECT_DOUBLE_EQ(b[1]->x(), b[0]->x());
    EXPECT_GT(b[5]->x(), b[4]->x());
    EXPECT_DOUBLE_EQ(b[5]->y(), b[0]->y());

    world.driver.tap(b[3]);  // Erase
    EXPECT_TRUE(editor.waiting());
    world.driver.key('D', 'd');
    settle();
    // A pair holds the key code and the character code: 68 is the D key and 100 the letter d.
    EXPECT_EQ(editor.shown(b[3]), (KeyPair{68, 100}));
    EXPECT_EQ(b[3]->field("key")->text(), "D");
    // Make Door lost its D to Erase and takes over the X that Erase gave up, so no tool is left
    // without a key and no key serves two tools.
    EXPECT_EQ(b[4]->field("key")->text(), "X");
    EXPECT_EQ(overlayMessage(),
              "The D key was being used for another shortcut.\rMake Door will now use X instead.");
    // Read back from the disk, which shows that both tools were written to the file and not only
    // changed in the editor.
    QFile file(shortcuts.path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto onMap = QJsonDocument::fromJson(file.readAll()).object().value("onMap").toObject();
    EXPECT_EQ(onMap.value("eraser").toObject().value("keyCode").toArray(), (QJsonArray{68, 100}));
    EXPECT_EQ(onMap.value("doormaker").toObject().value("keyCode").toArray(), (QJsonArray{88, 88}));
}

TEST_F(Options, RefusedKeysAndAnEarlyClickKeepTheOldKey) {
    showSection("Keyboard Shortcuts");
    auto& editor = options().shortcutEditor();
    auto button = editor.buttons()[0];  // Break Path, Z
    // Each refused key ends the wait as well, so the button has to be tapped again for the next
    // one. Shift produces no character and is sent with 0.
    for (std::uint32_t key : {stage::key::Shift, std::uint32_t{' '}, std::uint32_t{'`'}}) {
        world.driver.tap(button);
        world.driver.key(key, key == stage::key::Shift ? 0 : key);
        settle();
        EXPECT_FALSE(editor.waiting());
        EXPECT_EQ(button->field("key")->text(), "Z");
    }
    world.driver.tap(button);
    world.stage.pointerDown(QPointF(5, 5));  // within 100 ms: the wait goes on
    world.stage.pointerUp(QPointF(5, 5));
    EXPECT_TRUE(editor.waiting());
    // Once the first 100 ms have passed, the same press outside the button ends the wait and keeps
    // the old key.
    settle(200);
    world.stage.pointerDown(QPointF(5, 5));
    world.stage.pointerUp(QPointF(5, 5));
    EXPECT_FALSE(editor.waiting());
    EXPECT_EQ(button->field("key")->text(), "Z");
    EXPECT_FALSE(overlayShown());
}

TEST_F(Options, DeletionAsksTwiceThenSignsOutAtTheNextClick) {
    showSection("Issues");
    click("deleteAcct_btn");
    world.driver.tap("coBtn");  // "Delete It!"
    settle(1000);
    ASSERT_TRUE(overlayShown());
    EXPECT_EQ(overlayMessage().left(30), "Are you completely sure that y");
    // The first confirmation leads only to the second question; nothing has been sent to the
    // service yet.
    EXPECT_EQ(deletes, 0);
    world.driver.tap("coBtn");  // "Yes, Delete It!"
    ASSERT_TRUE(until([&] { return overlayMessage() == "Your account was successfully deleted."; }));
    EXPECT_EQ(deletes, 1);
    ASSERT_TRUE(until([&] { return !shell.loading().loadingIsOn(); }));
    // After the deletion the invisible lock covers the screen, and the user stays signed in until
    // it is tapped.
    EXPECT_TRUE(world.layers.invisilock->visible());
    settle();
    world.driver.tap(world.layers.invisilock);
    settle();
    EXPECT_EQ(accounts.session.currentUser, 0);
    // An ordinary sign-out keeps the name of the past user; after a deletion there is no account
    // left to offer.
    EXPECT_TRUE(accounts.session.pastUser.isEmpty());
    EXPECT_FALSE(world.layers.invisilock->visible());
    EXPECT_EQ(shell.pages().currentPg(), PageKey::titlePage);
}

TEST_F(Options, DismissingTheFirstDeletionQuestionSendsNothing) {
    showSection("Issues");
    click("deleteAcct_btn");
    world.stage.pointerDown(QPointF(5, 5));  // the dimmed screen, not the button
    world.stage.pointerUp(QPointF(5, 5));
    // Longer than the wait after which the second question appears when the first is confirmed, so
    // a question that came by mistake would be seen.
    settle(1500);
    EXPECT_FALSE(overlayShown());
    EXPECT_EQ(deletes, 0);
}

TEST_F(Options, TheUploadReportsSuccessOnlyWhenTheServiceTookTheFile) {
    showSection("Issues");
    click("uploadLocal_btn");
    ASSERT_TRUE(until([&] { return overlayShown() && overlayMessage().contains("has been uploaded"); }));
    EXPECT_FALSE(shell.loading().loadingIsOn());
    // The copy holds the account's tables, not only the file's first page.
    const QFileInfoList copies = QDir(service.dataDir() + "/uploads").entryInfoList({"*.db"});
    ASSERT_EQ(copies.size(), 1);
    sqlite::Connection copy;
    copy.open(copies.first().absoluteFilePath());
    EXPECT_TRUE(copy.hasTable("Tokens"));
    EXPECT_TRUE(copy.hasTable("maps"));
    // The message of success is cleared away first, so that the next one can only come from the
    // second upload.
    shell.overlay().removeCancelOverlay();
    settle();
    rest.setAuthToken("not-the-token");  // the service refuses: no success told
    click("uploadLocal_btn");
    ASSERT_TRUE(until([&] { return overlayShown() && overlayMessage().contains("could not be uploaded"); }));
}

TEST_F(Options, SignOutForgetsTheTokenAndThePasscodeAndShowsTheTitlePage) {
    accounts.signOutUser();
    settle();
    EXPECT_TRUE(rest.authToken().isEmpty());
    EXPECT_TRUE(accounts.session.passCode.isEmpty());
    EXPECT_EQ(accounts.session.currentUser, 0);
    // The name outlives the sign-out, while the token, the passcode and the user number do not.
    EXPECT_EQ(accounts.session.pastUser, "Opal");
    EXPECT_EQ(shell.pages().currentPg(), PageKey::titlePage);
    EXPECT_TRUE(accounts.session.options.alwaysLockOn);
    EXPECT_FALSE(database.userOpen());
}

TEST_F(Options, ContactOpensASupportMail) {
    showSection("Issues");
    click("contactUs_btn");
    world.driver.tap("coBtn");
    settle();
    ASSERT_EQ(opened.size(), 1);
    // The subject is percent-encoded, as a mailto address requires: each blank becomes %20.
    EXPECT_TRUE(
        opened.front().startsWith("mailto:help@example.org?subject=Vellane%20Issue%20(sadface)&body="));
}

TEST_F(Options, DismissingTheLandscapeQuestionLeavesTheModeAndTheSwitch) {
    int flips = 0;
    // The mode is reported as off throughout, so after a dismissal the switch has to agree with it
    // and show off.
    options().services().landscapeModeOn = [] { return false; };
    options().landscapeConfirmed.connect([&] { ++flips; });
    showSection("Issues");
    click("landscapeMode_toggle");
    ASSERT_TRUE(overlayShown());
    EXPECT_EQ(overlayMessage(), "Landscape mode is perfect for tablets.");
    world.stage.pointerDown(QPointF(5, 5));
    world.stage.pointerUp(QPointF(5, 5));
    // Leaves time for a late signal, so that a count of zero means the dismissal sent none.
    settle(1000);
    EXPECT_EQ(flips, 0);
    EXPECT_FALSE(account::Toggles::isOn(section()->child("landscapeMode_toggle")));
    // "Turn On" flips it.
    click("landscapeMode_toggle");
    world.driver.tap("coBtn");
    settle(1000);
    EXPECT_EQ(flips, 1);
}

TEST_F(Options, ChoosingAnotherPointerStoresItAndTheSameOneDoesNothing) {
    QString cursor = "Gauntlet";
    QStringList stored;
    options().services().cursor = [&] { return cursor; };
    // The page asks for the pointer through the service, so the handler has to store the choice
    // there, as the application would; the brightness checks at the end rely on it.
    options().cursorChosen.connect([&](const QString& g) {
        stored << g;
        cursor = g;
    });
    showSection("Cursor");
    // Gauntlet is already in use, so this click must not raise the signal.
    click("Gauntlet");
    EXPECT_TRUE(stored.isEmpty());
    click("Quill");
    EXPECT_EQ(stored, QStringList{"Quill"});
    EXPECT_DOUBLE_EQ(section()->child("Quill")->alpha(), 1);
    EXPECT_DOUBLE_EQ(section()->child("Gauntlet")->alpha(), 0.35);
}

}  // namespace
}  // namespace shelltest
