/*
 * Opens the tutorials over a signed-in shell and checks how they are recorded, dismissed and laid
 * out. A tutorial comes up through a first visit, the help button or a direct call, and the tests
 * wait for it to fade in before they read or dismiss it. Dismissing a first visit sends a record
 * to the service and leaves a row in the user's database. The layout tests gather the boxes of the
 * visible words and compare them with each other, the toolbar or the right bar. Tests that show
 * several in turn close each one and settle before the next, so that no fading clip is left in the
 * way.
 */
#include "account/AccountFixture.h"

#include "platform/stage/ClipLibrary.h"
#include "shell/tutorials/Tutorials.h"

using vellane::core::PageKey;

namespace shelltest {
namespace {

// The fixture shares its name with the class it tests, which is therefore always written
// shell::Tutorials here.
class Tutorials : public AccountFixture {
protected:
    void SetUp() override { createAccount("Tutee", "tutee@example.org", "1357"); }

    // Asks the local user database, not the service, so it turns true only once the row has been
    // stored on this device.
    bool recorded(const QString& key) {
        return !database.callDB(storage::Db::User, "tutors", "page", {"WHERE page = ?", {key}}).empty();
    }
    stage::ClipPtr shown() { return tutorials.currentTutor(); }
    bool fadedIn() {
        // The second condition is easily misread: a tutorial that is shown while tutorOn() is
        // still true has not finished fading in, so the wait is for false.
        return until([&] { return shown() && !tutorials.tutorOn(); });
    }

    // This member is built before SetUp() creates the account, so the user's id is handed over as
    // a function and looked up when needed; a plain value would be taken too early. The member
    // shell and the namespace shell do not clash, because only namespaces and types are considered
    // before "::".
    shell::Tutorials tutorials{
        shell, shell::TutorialServices{.database = database,
                                       .rest = rest,
                                       .currentUser = [this] { return accounts.session.currentUser; },
                                       .now = [] { return QDateTime::currentMSecsSinceEpoch(); }}};
};

TEST_F(Tutorials, AFirstVisitIsRecordedOnceDismissedAndCoversTheTokenPagesAlike) {
    // The result tells whether a tutorial was opened: true on a first visit, false once the page
    // is on record, as the end of this test shows.
    ASSERT_TRUE(tutorials.showFirstTime("token page"));
    ASSERT_TRUE(fadedIn());
    EXPECT_EQ(tutorials.firstTimeTutor(), "token page");
    EXPECT_EQ(shown()->child("tokenName")->field("txt")->text(), "Your Token's Name");
    EXPECT_FALSE(world.layers.bottomBar->mouseChildren());  // taps go to the tutorial

    world.driver.tap(shown());
    // The record is awaited because it goes through the service first; a refused one leaves no
    // row, as the last test checks.
    ASSERT_TRUE(until([&] { return recorded("token page"); }));
    EXPECT_FALSE(shown());
    EXPECT_FALSE(world.layers.app->find("tutor"));
    EXPECT_TRUE(world.layers.bottomBar->mouseChildren());
    // Seen is seen: another token page shows nothing either.
    EXPECT_FALSE(tutorials.showFirstTime("token page"));
}

TEST_F(Tutorials, HelpShowsThePagesTutorialWithoutRecordingIt) {
    tutorials.clickHelp();  // on the home page
    ASSERT_TRUE(fadedIn());
    EXPECT_EQ(shown()->name(), "tutor");
    EXPECT_TRUE(tutorials.homeTutorOn());
    // An empty name marks a tutorial that was asked for and not met on a first visit, and closing
    // it must leave no record.
    EXPECT_TRUE(tutorials.firstTimeTutor().isEmpty());
    tutorials.killTutor();
    settle(1500);
    EXPECT_FALSE(shown());
    EXPECT_FALSE(tutorials.homeTutorOn());
    EXPECT_FALSE(recorded("home page"));
    // Since the help left no record, the first visit still counts as one.
    EXPECT_TRUE(tutorials.showFirstTime("home page"));
}

TEST_F(Tutorials, ATapOnTheBottomBarDismissesTheTutorialAndNotTheBar) {
    int barTaps = 0;
    shell.setUpBB("Test", "message", "A message", [&] { ++barTaps; });
    settle();
    ASSERT_TRUE(tutorials.showFirstTime("map room"));
    ASSERT_TRUE(fadedIn());
    auto parchment = shell.bottomBar().parchment();
    // The middle of the parchment, turned into global coordinates for the pointer calls. The spot
    // would set off the bar's own action if the tutorial did not take the tap.
    const QPointF onBar = parchment->localToGlobal(parchment->localBounds().center());
    world.stage.pointerDown(onBar);
    world.stage.pointerUp(onBar);
    settle(1500);
    EXPECT_FALSE(shown());
    EXPECT_EQ(barTaps, 0);
    EXPECT_TRUE(until([&] { return recorded("map room"); }));
}

TEST_F(Tutorials, TheBackKeyDismissesTheTutorialFirst) {
    ASSERT_TRUE(tutorials.showFirstTime("map options"));
    ASSERT_TRUE(fadedIn());
    EXPECT_EQ(shown()->child("tokenName")->field("txt")->text(), "Name Your Map");
    // F1 serves as the back key on this stage. The page must be the same afterwards, which shows
    // that the key was used up by the tutorial.
    world.driver.key(stage::key::F1);
    settle(1500);
    EXPECT_FALSE(shown());
    EXPECT_EQ(shell.pages().currentPg(), PageKey::homePage);
}

TEST_F(Tutorials, FixedTextsTakeTheDevicesWordingAndFieldsKeepTheirs) {
    for (const bool onDesktop : {true, false}) {
        SCOPED_TRACE(onDesktop);
        // Set before the tutorial is shown, since the wording is expected to follow the device at
        // that moment.
        desktop = onDesktop;
        tutorials.show("chat");
        ASSERT_TRUE(fadedIn());
        const QString hint = shown()->child("notes")->field("hint")->text();
        const QString note = shown()->child("handdrawn_bb")->field("note")->text();
        EXPECT_EQ(hint, onDesktop ? "Click anywhere to carry on." : "Tap anywhere to carry on.");
        EXPECT_EQ(note, onDesktop ? "Click here to write." : "Tap here to write.");
        tutorials.killTutor();
        settle(1500);
    }
    // The loop leaves the device as a touch one, and the desktop page's tutorial must still give
    // the field its own text.
    tutorials.show("pc token page");
    ASSERT_TRUE(fadedIn());
    EXPECT_EQ(shown()->child("tokenName")->field("txt")->text(), "Your Token's Name");
}

TEST_F(Tutorials, CalloutsArePinnedToTheEdgesAndTheMapTutorialLosesItsIconLabels) {
    tutorials.show("map actual");
    ASSERT_TRUE(fadedIn());
    // The layout's edges are in the application's units and the callouts' positions in the
    // tutorial's own scale, so the edges are divided by this factor first. The 25 is then an inset
    // in the tutorial's scale.
    constexpr double r = core::Layout::appResizer;
    const auto& l = layout;
    EXPECT_DOUBLE_EQ(shown()->child("handdrawn_rb")->x(), l.rightAlign() / r - 25);
    EXPECT_DOUBLE_EQ(shown()->child("handdrawn_bb")->y(), l.bottomAlign() / r - 25);
    EXPECT_DOUBLE_EQ(shown()->child("handdrawn_sextant")->x(), l.leftAlign() / r + 25);
    EXPECT_DOUBLE_EQ(shown()->child("handdrawn_sextant")->y(), l.topAlign() / r + 25);
    EXPECT_TRUE(shown()->child("handdrawn_rb")->child("rb_maps")->field("rbTxt")->text().isEmpty());
    // Beneath the toolbar, over the page.
    auto& app = *world.layers.app;
    // An index exactly one below the toolbar's puts the tutorial directly beneath it, with nothing
    // in between.
    EXPECT_EQ(app.childIndex(*shown()) + 1, app.childIndex(*world.layers.toolbar));
}

TEST_F(Tutorials, EveryPageOfTheTableHasItsClip) {
    for (const auto& [key, entry] : shell::helpDict()) {
        SCOPED_TRACE(key.toStdString());
        tutorials.show(key);
        ASSERT_TRUE(fadedIn());
        tutorials.killTutor();
        settle(1500);
        // The old clip must be gone before the next round, or a search for "tutor" could find the
        // wrong one.
        EXPECT_FALSE(world.layers.app->find("tutor"));
    }
}

TEST_F(Tutorials, EveryTutorialClosesOnATapBesideThePage) {
    // "Tap anywhere": on a wide screen, a tap near the area's left edge, far
    // beside any page's sheet.
    layout = core::computeLayout({.screen = {1920, 1080}});
    const auto& l = layout;
    const QPointF beside = world.layers.app->localToGlobal(QPointF(l.leftAlign() + 8, l.centerAlignV()));
    for (const auto& [key, entry] : shell::helpDict()) {
        SCOPED_TRACE(key.toStdString());
        tutorials.show(key);
        ASSERT_TRUE(fadedIn());
        world.stage.pointerDown(beside);
        world.stage.pointerUp(beside);
        settle(1500);
        EXPECT_FALSE(shown());
        // The expectation above does not end the test, so a tutorial that ignored the tap is
        // closed here; otherwise it would spoil the round for the next page.
        if (shown()) tutorials.killTutor(), settle(1500);
    }
}

// Where the words of a field stand on screen, within its box.
QRectF wordsOnScreen(const stage::TextField& field) {
    // The box of a field may be far larger than its words, so the words are placed by their
    // alignment with a margin of 2. In a box 200 wide, words 60 wide start at 138 when
    // right-aligned, at 70 when centred and at 2 otherwise.
    const double w = field.textWidth(), h = field.textHeight();
    const double x = field.format().align == stage::TextAlign::Right    ? field.boxWidth() - 2 - w
                     : field.format().align == stage::TextAlign::Center ? (field.boxWidth() - w) / 2
                                                                        : 2;
    return QRectF(field.localToGlobal({x, 2}), field.localToGlobal({x + w, 2 + h})).normalized();
}

// Walks the clip's tree depth first and appends to the list without clearing it. A hidden child is
// skipped with everything inside it, and fields holding only blanks are left out, so they cannot
// count as an overlap.
void collectWords(const stage::Clip& clip, std::vector<std::pair<QString, QRectF>>& out) {
    for (const auto& child : clip.children()) {
        if (!child->visible()) continue;
        if (auto* field = dynamic_cast<const stage::TextField*>(child.get())) {
            if (!field->text().trimmed().isEmpty()) out.emplace_back(field->text(), wordsOnScreen(*field));
        } else if (auto* sub = dynamic_cast<const stage::Clip*>(child.get())) {
            collectWords(*sub, out);
        }
    }
}

TEST_F(Tutorials, NoTutorialsWordsLieOverEachOtherOnAnyLayout) {
    for (const QSize screen : {QSize(600, 1000), QSize(1920, 1080), QSize(1080, 2400)}) {
        layout = core::computeLayout({.screen = screen});
        for (const auto& [key, entry] : shell::helpDict()) {
            SCOPED_TRACE(key.toStdString() + " at " + std::to_string(screen.width()) + "x" +
                         std::to_string(screen.height()));
            tutorials.show(key);
            ASSERT_TRUE(fadedIn());
            std::vector<std::pair<QString, QRectF>> words;
            collectWords(*shown(), words);
            // The inner loop starts after the outer index, so each pair is compared once and no
            // field with itself.
            for (std::size_t i = 0; i < words.size(); ++i)
                for (std::size_t j = i + 1; j < words.size(); ++j) {
                    const QRectF both = words[i].second.intersected(words[j].second);
                    // An overlap counts only if it exceeds one unit in both directions; boxes that
                    // merely touch or share a thin strip pass.
                    EXPECT_FALSE(both.width() > 1 && both.height() > 1)
                        << "\"" << words[i].first.toStdString() << "\" lies over \""
                        << words[j].first.toStdString() << "\" by " << both.width() << " x " << both.height()
                        << " at " << both.x() << ", " << both.y();
                }
            tutorials.killTutor();
            settle(1500);
        }
    }
}

// Over the map the toolbar column stays above a tutorial: no word of the
// notes may lie under it, on any layout.
TEST_F(Tutorials, OverTheMapTheNotesStandRightOfTheToolbar) {
    // The column as the map page places it: at x 40, scaled to 0.85.
    const double toolbarRight = 40 + 0.85 * stage::ClipLibrary::make("toolbar")->width();
    for (const QSize screen : {QSize(600, 1000), QSize(1920, 1080), QSize(1080, 2400)}) {
        layout = core::computeLayout({.screen = screen});
        for (const char* key : {"map actual", "game actual", "roommaker"}) {
            SCOPED_TRACE(std::string(key) + " at " + std::to_string(screen.width()) + "x" +
                         std::to_string(screen.height()));
            tutorials.show(key);
            ASSERT_TRUE(fadedIn());
            auto notes = std::static_pointer_cast<stage::Clip>(shown()->find("notes"));
            std::vector<std::pair<QString, QRectF>> words;
            collectWords(*notes, words);
            // Without this, notes that held no visible words would pass the loop below unchecked.
            ASSERT_FALSE(words.empty());
            for (const auto& [text, box] : words) {
                // The collected boxes are in global coordinates, while the toolbar's edge is in
                // the application's, so the corner is converted before comparing.
                const double left = world.layers.app->globalToLocal(box.topLeft()).x();
                EXPECT_GE(left, toolbarRight) << "\"" << text.toStdString() << "\" lies under the toolbar";
            }
            tutorials.killTutor();
            settle(1500);
        }
    }
}

// The home page keeps the right bar open over its tutorial: the notes and
// their plate stand whole in the room left of the bar's tab, below the
// legend of the bar's icons, with the hint above the bottom bar's callout.
TEST_F(Tutorials, TheHomeTutorialStandsClearOfTheOpenRightBar) {
    for (const QSize screen : {QSize(600, 1000), QSize(1920, 1080), QSize(1080, 2400)}) {
        SCOPED_TRACE(std::to_string(screen.width()) + "x" + std::to_string(screen.height()));
        layout = core::computeLayout({.screen = screen});
        shell.layOut();
        // The bar is opened and left to settle before its tab is measured, because the tab's place
        // depends on the bar being open.
        shell.rightBar().rightBarOpen();
        settle(1000);
        tutorials.show("home page");
        ASSERT_TRUE(fadedIn());
        const auto* app = world.layers.app.get();
        const double tabLeft = shell.rightBar().clip()->child("rbMain")->bounds(app).left();
        auto notes = std::static_pointer_cast<stage::Clip>(shown()->find("notes"));
        const QRectF plate = notes->child("plate")->bounds(app);
        EXPECT_LT(plate.right(), tabLeft) << "the plate runs under the bar";
        EXPECT_GT(plate.left(), layout.leftAlign());
        // Turns a word's global box into the application's coordinates by its two corners, to
        // match the plate and the tab, which are measured there.
        const auto onApp = [&](const QRectF& r) {
            return QRectF(app->globalToLocal(r.topLeft()), app->globalToLocal(r.bottomRight()));
        };
        std::vector<std::pair<QString, QRectF>> words;
        collectWords(*notes, words);
        for (const auto& [text, box] : words)
            EXPECT_LT(onApp(box).right(), tabLeft) << "\"" << text.toStdString() << "\" runs under the bar";
        std::vector<std::pair<QString, QRectF>> legend;
        collectWords(*std::static_pointer_cast<stage::Clip>(shown()->find("handdrawn_rb")), legend);
        for (const auto& [text, box] : legend)
            EXPECT_LE(onApp(box).bottom(), plate.top())
                << "\"" << text.toStdString() << "\" lies on the plate";
        EXPECT_FALSE(notes->field("body")->text().contains("The card on the left"))
            << "no card stands on the left while the tutorial shows";
        tutorials.killTutor();
        settle(1500);
    }
}

TEST_F(Tutorials, ARefusedRecordStoresNothing) {
    ASSERT_TRUE(tutorials.showFirstTime("game room"));
    ASSERT_TRUE(fadedIn());
    // The token is spoilt while the tutorial is up, because the record is sent only when it
    // closes.
    rest.setAuthToken("not-a-token");
    tutorials.killTutor();
    // The absence of a row cannot be awaited like its arrival, so the test gives the refusal ample
    // time and then looks once.
    settle(3000);
    EXPECT_FALSE(recorded("game room"));
}

}  // namespace
}  // namespace shelltest
