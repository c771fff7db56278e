/*
 * Drives the right bar's icon column with simulated taps, drags and wheel turns, then reads back
 * positions, the current page, emitted signals and dialogs. Tests fill the column through one
 * helper, which makes the icon list, sets it up, opens the bar and lets it settle; icons are then
 * found by name in the "rb" clip inside the parchment. Scrolling moves the parchment as a whole,
 * so the scroll tests read its y, which falls from rbParchInitialY at the top rest to rbParchMinY
 * at the bottom end.
 */
#include "shell/ShellFixture.h"

#include "shell/RightBarIcons.h"

using vellane::core::PageKey;
using vellane::core::PageSetUp;

namespace shelltest {
namespace {

// The column is not built in a constructor or SetUp: tests call build() themselves, so that they
// can first connect signals, register page set-ups or choose a layout.
class RightBarColumn : public ShellFixture {
protected:
    // May be called again within a test: the second call replaces the column rather than adding to
    // it, as the count of 14 after an iOS rebuild shows.
    void build(bool iOS = false) {
        shell.rightBar().rbIcons = shell::makeRbIcons(shell, iOS);
        shell.rightBar().setUpRbIcons();
        shell.rightBar().rightBarOpen();
        settle();
    }
    // Looked up afresh on each call, so a rebuild cannot leave a test with a clip from the earlier
    // column.
    stage::ClipPtr holder() { return shell.rightBar().clip()->child("parchment")->child("rb"); }
    // A tap where an icon lies, whatever covers it.
    void tapOver(const char* icon) {
        // The events go to the stage at a global point and not to the icon, so whatever lies on
        // top there gets the tap. The test of the unsaved token guard depends on this.
        auto target = holder()->child(icon);
        const QPointF p = target->localToGlobal(target->localBounds().center());
        world.stage.pointerMove(p);
        world.stage.pointerDown(p);
        world.stage.pointerUp(p);
        world.driver.advance(1);
    }
    stage::ClipPtr parchment() { return shell.rightBar().clip()->child("parchment"); }
    // Keeps the order of the children, so comparing the result checks the order of the icons as
    // well as their presence.
    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (const auto& child : holder()->children()) out.push_back(child->name());
        return out;
    }
};

TEST_F(RightBarColumn, TheColumnHoldsEveryIconInItsOrderAndNoExitOnIOS) {
    build();
    // The maker's mark is drawn first, beneath the others.
    const std::vector<std::string> desktop = {"RB_cap",      "RB_pc",         "RB_npc",      "RB_foe",
                                              "RB_map",      "RB_tilesets",   "RB_gameRoom", "RB_chat",
                                              "RB_diceSets", "RB_storyTools", "RB_help",     "RB_lock",
                                              "RB_config",   "RB_about",      "RB_exit"};
    EXPECT_EQ(names(), desktop);
    EXPECT_DOUBLE_EQ(holder()->child("RB_exit")->y(), 1300);
    build(true);
    // The fifteen desktop names less RB_exit.
    EXPECT_EQ(names().size(), 14u);
    EXPECT_FALSE(holder()->find("RB_exit"));
}

TEST_F(RightBarColumn, AnIconShowsItsPageOnceItsOwnerHasRegisteredIt) {
    build();
    shell.setUpPage(PageKey::titlePage);
    settle();
    shell.rightBar().rightBarOpen();
    settle();
    world.driver.tap(holder()->child("RB_storyTools"));
    settle();
    EXPECT_EQ(shell.pages().currentPg(), PageKey::titlePage);  // nothing yet, and no failure
    int setUps = 0;
    // Registered on the same column, without a rebuild: the second tap works only if the icon
    // looks for the set-up when tapped, not when built.
    shell.pages().registerSetUp(PageSetUp::setUpStoryTools, [&] { ++setUps; });
    world.driver.tap(holder()->child("RB_storyTools"));
    settle();
    EXPECT_EQ(shell.pages().currentPg(), PageKey::storytools);
    EXPECT_EQ(setUps, 1);
}

TEST_F(RightBarColumn, TheMapIconReturnsToTheOpenMapOrGoesToTheRoom) {
    QStringList reopened;
    shell.rightBar().returnTapped.connect(
        [&](vellane::net::MapUse use) { reopened << (use == vellane::net::MapUse::Game ? "game" : "map"); });
    // With an empty set-up the open map's page counts as registered, so the first tap's silence is
    // not owed to a gap there.
    shell.pages().registerSetUp(PageSetUp::setUpMapActual, [] {});
    build();
    world.driver.tap(holder()->child("RB_map"));  // the room is not built yet: nothing
    settle();
    EXPECT_TRUE(reopened.isEmpty());
    // From here the same icon emits returnTapped with the use given, in place of heading for the
    // room.
    shell.rightBar().leadBackInto(vellane::net::MapUse::Map);
    world.driver.tap(holder()->child("RB_map"));
    settle();
    EXPECT_EQ(reopened, QStringList{"map"});
}

TEST_F(RightBarColumn, ADragPastTheTopOverscrollsFifteenAndSpringsBack) {
    build();
    const double top = shell.rightBar().rbParchInitialY();
    world.driver.drag(holder()->child("RB_npc"), QPointF(0, 40), 10, 5);
    // Read before settling, while the column is still held out: a pull of 40 shows as only 15.
    EXPECT_DOUBLE_EQ(parchment()->y(), top + 15);
    settle(400);
    EXPECT_DOUBLE_EQ(parchment()->y(), top);
    EXPECT_EQ(shell.blockers().depth(), 0);
}

TEST_F(RightBarColumn, AFlickUpGlidesAndStopsAtTheBottomEnd) {
    build();
    world.driver.drag(holder()->child("RB_diceSets"), QPointF(0, -400), 8, 5);
    settle(2000);
    // Up is towards smaller y, so the first bound proves that the column moved at least 60 and the
    // second that the glide did not run past the bottom end. The 0.001 allows for rounding.
    EXPECT_LE(parchment()->y(), shell.rightBar().rbParchInitialY() - 60);
    EXPECT_GE(parchment()->y(), shell.rightBar().rbParchMinY() - 0.001);
    EXPECT_EQ(shell.blockers().depth(), 0);
}

TEST_F(RightBarColumn, TheWheelScrollsWithinTheEnds) {
    build();
    const double top = shell.rightBar().rbParchInitialY();
    world.driver.wheel("RB_pc", 3);
    EXPECT_DOUBLE_EQ(parchment()->y(), top);  // clamped at the top
    world.driver.wheel("RB_pc", -3);
    // Ten units a notch: -3 gives 30 up. It counts from the top itself, so the three notches
    // refused above were not stored up. By the same measure -1000 asks for 10000 and is cut off at
    // rbParchMinY.
    EXPECT_DOUBLE_EQ(parchment()->y(), top - 30);
    world.driver.wheel("RB_pc", -1000);
    EXPECT_DOUBLE_EQ(parchment()->y(), shell.rightBar().rbParchMinY());
}

// A column taller than the area tells of the icons beyond its foot, and,
// once scrolled, of those above its head; at each end the sign there goes.
TEST_F(RightBarColumn, TheColumnTellsOfIconsBeyondTheAreasEdgesWhileItCanScrollThere) {
    // Both halves matter: a sign taken off its parent can still have its visible flag set.
    const auto shown = [&](const char* name) {
        auto sign = shell.rightBar().clip()->child(name);
        return sign->visible() && sign->parentPtr() != nullptr;
    };
    for (const QSizeF screen : {QSizeF(600, 1000), QSizeF(1920, 1080), QSizeF(1080, 2400)}) {
        SCOPED_TRACE(std::to_string(int(screen.width())) + "x" + std::to_string(int(screen.height())));
        // The order counts: the shell is laid out from this layout, and the column is then built
        // in the shell so laid out.
        layout = core::computeLayout({.screen = screen});
        shell.layOut();
        build();
        const auto* app = world.layers.app.get();
        const QRectF below = shell.rightBar().clip()->child("moreBelow")->bounds(app);
        EXPECT_NEAR(below.bottom(), layout.bottomAlign(), 1) << "the sign stands on the area's foot";
        EXPECT_TRUE(shown("moreBelow"));
        EXPECT_FALSE(shown("moreAbove"));
        // The test's window is the design rectangle: a wide area's bar lies beyond it.
        if (layout.widescreenAspect) continue;
        // A small step, 30 units off the top, leaves icons hidden at both ends, so both signs must
        // stand.
        world.driver.wheel("RB_pc", -3);
        EXPECT_TRUE(shown("moreBelow"));
        EXPECT_TRUE(shown("moreAbove"));
        world.driver.wheel("RB_pc", -1000);
        EXPECT_FALSE(shown("moreBelow"));
        EXPECT_TRUE(shown("moreAbove"));
        // Far more than the column's travel; settling lets any overscroll spring back, so the
        // signs are read at the top rest.
        world.driver.drag(holder()->child("RB_about"), QPointF(0, 2000), 10, 5);
        settle(2000);
        EXPECT_TRUE(shown("moreBelow"));
        EXPECT_FALSE(shown("moreAbove"));
    }
    // A column that fits shows neither.
    shell.rightBar().rbIcons.resize(4);
    // Shortening the list changes nothing on the stage until the column is set up from it again.
    // The last screen of the loop is still in force here.
    shell.rightBar().setUpRbIcons();
    EXPECT_FALSE(shown("moreBelow"));
    EXPECT_FALSE(shown("moreAbove"));
}

// Every label stands whole on the wood between the brass rule and the
// area's edge, in both faces.
TEST_F(RightBarColumn, EveryLabelStandsWithinTheWoodOfTheColumn) {
    layout = core::computeLayout({.screen = QSizeF(1920, 1080)});
    shell.layOut();
    build();
    for (const bool readable : {false, true}) {
        SCOPED_TRACE(readable ? "readable" : "book");
        shell.context().readabilityMode = readable;
        // Must follow the change of mode, since the captions are fitted to the face then in use.
        shell.rightBar().fitCaptions();
        const auto* app = world.layers.app.get();
        const QRectF wood = shell.rightBar().clip()->child("parchment")->child("bg")->bounds(app);
        const double rule = wood.left() + 14, edge = layout.rightAlign();
        for (const auto& child : holder()->children()) {
            auto icon = std::dynamic_pointer_cast<stage::Clip>(child);
            auto caption =
                icon ? std::dynamic_pointer_cast<stage::TextField>(icon->find("caption")) : nullptr;
            // Children that are no clips, or have no caption or an empty one, have no label to
            // measure.
            if (!caption || caption->text().isEmpty()) continue;
            SCOPED_TRACE(caption->text().toStdString());
            const QRectF box = caption->bounds(app);
            // textWidth and boxWidth are in the field's own units, the box in the app layer's. A
            // box 100 wide that shows as 120 gives 1.2, so a text of 50 reaches 30 to each side of
            // the centre.
            const double scale = box.width() / caption->boxWidth();
            const double half = caption->textWidth() * scale / 2;
            EXPECT_GE(box.center().x() - half, rule + 2) << "the label touches the brass rule";
            EXPECT_LE(box.center().x() + half, edge - 2) << "the label runs to the area's edge";
            // Without this floor, a fit that shrank a label to almost nothing would pass both
            // checks above.
            EXPECT_GE(caption->format().size, 11) << "shrunk past reading";
        }
    }
}

TEST_F(RightBarColumn, TheUnsavedTokenGuardLetsTheLockThroughAndAsksBeforeAPage) {
    int locks = 0;
    QStringList shown;
    shell.rbActions.lockTapped.connect([&] { ++locks; });
    shell.rbActions.tokenIconTapped.connect([&] { shown << "cleared"; });
    build();
    // Raises the guard over the finished column. The lock's tap passes through and leaves it up;
    // the next icon's tap brings the question instead.
    shell.rightBar().makeAreYouSure();
    tapOver("RB_lock");
    EXPECT_EQ(locks, 1);
    EXPECT_TRUE(shell.rightBar().checkingSure());

    tapOver("RB_pc");
    settle();
    // Stops the test here if no dialog came, as the message and the button below belong to it.
    ASSERT_TRUE(overlayShown());
    EXPECT_EQ(overlayMessage(), "You haven't yet saved your token. Are you sure you want to proceed?");
    world.driver.tap("coBtn");  // "Proceed"
    settle();
    EXPECT_FALSE(shell.rightBar().checkingSure());
    // Exactly one entry: the lock's tap added none, and proceeding did not report the token icon
    // twice.
    EXPECT_EQ(shown, QStringList{"cleared"});
}

}  // namespace
}  // namespace shelltest
