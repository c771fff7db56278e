/*
 * Runs a CustomCursor against a temporary database, a virtual clock and a simulated stage. Set-up
 * reads or stores the chosen graphic and puts a clip on the stage; after that, stage pointer
 * events move it and clock steps turn its loading frames. Frame 1 is the rest frame, frame 2 the
 * drag grip, and loading starts at frame 3. The tests steer the cursor through flags that its
 * hooks read, so a flag may change after the cursor is made.
 */
#include "core/events/ListenerRegistry.h"
#include "core/pointer/CustomCursor.h"
#include "platform/stage/Clock.h"
#include "platform/stage/Stage.h"
#include "platform/stage/testing/Application.h"
#include "storage/AppDatabase.h"
#include "storage/Database.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using vellane::core::CustomCursor;
namespace stage = vellane::stage;
namespace storage = vellane::storage;

namespace {

class Pointer : public ::testing::Test {
protected:
    void SetUp() override {
        stage::testing::ensureApplication();
        // The database has to be open before a test calls setUpCustomCursor, which reads the
        // stored graphic and writes the default when there is none.
        storage::startUpAppDatabase(db, dir.path() + "/vlne.db");
    }
    std::unique_ptr<CustomCursor> make() {
        // The hooks capture the fixture by pointer, so a cursor must not outlive the test body
        // that holds it. The fixed time of 1000.0 is separate from the virtual clock that drives
        // the loading steps.
        return std::make_unique<CustomCursor>(registry, st, db,
                                              CustomCursor::Hooks{
                                                  .loadingIsOn = [this] { return loading; },
                                                  .dragging = [this] { return dragging; },
                                                  .hideSystemPointer = [this] { hidden = true; },
                                                  .now = [] { return 1000.0; },
                                              });
    }
    std::vector<QString> stored() {
        std::vector<QString> out;
        for (const auto& row : db.callDB(storage::Db::App, "cursor", "graphic"))
            out.push_back(row["graphic"].toText());
        return out;
    }
    int frame(const CustomCursor& c) const { return c.customCursor->currentFrame(); }

    // Members are destroyed in reverse order, so this order matters: the database goes before its
    // folder, and the scoped clock before the clock it refers to.
    QTemporaryDir dir;
    storage::Database db;
    stage::VirtualClock clock;
    stage::ScopedClock scoped{clock};
    stage::Stage st{{600, 1000}};
    vellane::core::ListenerRegistry registry;
    bool loading = false, dragging = false, hidden = false;
};

}  // namespace

TEST_F(Pointer, TheFirstStartStoresTheGauntletAndLaterStartsReadTheChoice) {
    auto first = make();
    first->setUpCustomCursor();
    EXPECT_EQ(stored(), std::vector<QString>{"Gauntlet"});
    EXPECT_EQ(first->customCursor->name(), "customCursor");
    EXPECT_TRUE(hidden);
    EXPECT_TRUE(first->customCursorOn);
    EXPECT_FALSE(first->customCursor->mouseEnabled());

    // A stored name this build has no pointer for still shows one.
    db.updateDB(storage::Db::App, 2000, "cursor", {{"graphic", "Feather"}});
    // The first cursor is still alive here; the second shares its stage, registry and database,
    // and so finds the row changed above.
    auto later = make();
    later->setUpCustomCursor();
    EXPECT_EQ(later->theCustCursor, "Feather");
    EXPECT_EQ(stored(), std::vector<QString>{"Feather"}) << "nothing more is written";
    EXPECT_EQ(frame(*later), 1);
}

TEST_F(Pointer, FollowsThePointerAndHidesOutsideTheWindow) {
    auto c = make();
    c->setUpCustomCursor();
    st.pointerMove({120, 340});
    EXPECT_TRUE(c->customCursor->visible());
    EXPECT_DOUBLE_EQ(c->customCursor->x(), 120);
    EXPECT_DOUBLE_EQ(c->customCursor->y(), 340);
    st.pointerLeave();
    EXPECT_FALSE(c->customCursor->visible());
}

TEST_F(Pointer, LoadingTurnsThroughTheLaterFramesAndWrapsToTheSecond) {
    auto c = make();
    c->setUpCustomCursor();
    const int last = c->customCursor->totalFrames();
    ASSERT_GE(last, 4);
    c->toggleCursorOn();
    EXPECT_DOUBLE_EQ(c->customCursor->alpha(), CustomCursor::loadingAlpha);
    // The first frame is recorded before any time passes, so the list ends up with one entry more
    // than the number of steps.
    std::vector<int> seen{frame(*c)};
    for (int i = 0; i < last; ++i) {
        clock.advance(CustomCursor::loadingStepMs);
        seen.push_back(frame(*c));
    }
    // With six frames: 3, 4, 5, 6, 2, 3, 4.
    std::vector<int> expected{3};
    // The expected run is built from the real frame count, so a pointer with more frames still
    // fits. With six, index 4 (last - 2) is where 6 has just wrapped to 2.
    while (expected.size() < seen.size())
        expected.push_back(expected.back() == last ? 2 : expected.back() + 1);
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(seen[std::size_t(last) - 2], 2) << "it wraps to the drag frame, not the first loading one";

    c->cursorLoadingOff("test");
    EXPECT_EQ(frame(*c), 1);
    EXPECT_DOUBLE_EQ(c->customCursor->alpha(), 1);
    // Five further steps would move the frame if the loading timer were still running.
    clock.advance(5 * CustomCursor::loadingStepMs);
    EXPECT_EQ(frame(*c), 1) << "the timer stopped";
}

TEST_F(Pointer, ADragShowsTheGripUntilTheReleaseButNotWhileLoading) {
    auto c = make();
    c->setUpCustomCursor();
    st.pointerDown({50, 50});
    st.pointerMove({60, 60});
    EXPECT_EQ(frame(*c), 1) << "a press without a drag keeps the rest frame";
    // This flag is a plain bool that the cursor sees only through its hook, so the move that
    // follows is what brings up the grip.
    dragging = true;
    st.pointerMove({70, 70});
    EXPECT_EQ(frame(*c), 2);
    st.pointerUp({70, 70});
    EXPECT_EQ(frame(*c), 1);

    // The dragging flag is still true, so the move to 80, 80 would show frame 2 if loading did not
    // take precedence. The clock stands still after the one step, so the frame has no other reason
    // to change.
    loading = true;
    c->toggleCursorOn();
    clock.advance(CustomCursor::loadingStepMs);
    const int turning = frame(*c);
    st.pointerDown({50, 50});
    st.pointerMove({80, 80});
    st.pointerUp({80, 80});
    EXPECT_EQ(frame(*c), turning) << "presses and releases leave the loading frame alone";
}

TEST_F(Pointer, TheFrameSwapsToTheMovePointerAndBack) {
    auto c = make();
    c->setUpCustomCursor();
    // The swap replaces the clip behind customCursor, so a pointer to the earlier clip should not
    // be kept across overFrame or outFrame.
    c->overFrame();
    EXPECT_EQ(st.root()->numChildren(), 1) << "the old pointer left the stage";
    EXPECT_EQ(c->customCursor->totalFrames(), 6);
    c->outFrame();
    EXPECT_EQ(st.root()->numChildren(), 1);
    EXPECT_EQ(c->theCustCursor, "Gauntlet");
}
