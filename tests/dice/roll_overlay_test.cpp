// The roll overlay on a virtual clock: its words, its dice and their marks,
// the fade and the click that closes it.

#include "dice/RollOverlay.h"
#include "platform/stage/Clock.h"
#include "platform/stage/Event.h"
#include "platform/stage/Render.h"
#include "platform/stage/TextField.h"
#include "platform/stage/testing/Application.h"

#include <gtest/gtest.h>

namespace vellane::dice {
namespace {

// Time moves only when a test calls advance, so fades and tumbling can be checked at exact moments
// without waiting. The overlay hangs its clips on page, which the fixture owns.
struct Overlay : ::testing::Test {
    Overlay() { stage::testing::ensureApplication(); }

    stage::VirtualClock clock;
    // Declared after the clock it refers to, so it is destroyed first.
    stage::ScopedClock scoped{clock};
    stage::ClipPtr page = stage::Clip::make("page");
    // Steps through each range in turn, as a fair source would in the long run.
    std::int64_t draws = 0;
    // The source receives the high bound before the low one. For a six-sided die it yields 1, 2,
    // up to 6, then 1 again.
    RollOverlay overlay{
        [this](std::int64_t high, std::int64_t low) { return low + draws++ % (high - low + 1); }};
    OverlayPlace place{.parent = page.get(), .backdrop = QRectF(0, 0, 480, 800)};
};

// Seven sixes plus the bonus make 42 + 3 = 45, the most this set can give, which brings out the
// maximum wording and the rays.
TEST_F(Overlay, AMaximumRollTumblesAndSettlesEveryDieOnItsValue) {
    const Roll roll =
        wordRoll({.amt = 7, .dieValue = 6, .bonus = 3, .dsName = "Dice Set 1"}, {6, 6, 6, 6, 6, 6, 6});
    bool shown = false;
    overlay.makeRollOverlay(roll, "Goblin 3", Replay::No, place, [&] { shown = true; });
    // The new clip is available from building() at once, still fully transparent. It is read from
    // rollOverlayMC() only after the fade.
    auto container = overlay.building();
    ASSERT_TRUE(container);
    EXPECT_EQ(container->parent(), page.get());
    EXPECT_EQ(container->alpha(), 0);
    auto content = container->child("YouRolled_pgCNT");
    auto msg = content->child("msg");
    EXPECT_EQ(msg->field("uRolled")->text(), "Goblin 3 rolled");
    EXPECT_EQ(msg->field("theRoll")->text(), "45");
    EXPECT_EQ(msg->field("onWut")->text(), "on 7d6+3.");
    EXPECT_EQ(msg->field("lowHigh")->text(), "That is the maximum roll!");
    EXPECT_EQ(msg->childAt(0)->name(), "Starburst") << "the rays lie lowest";

    // 8000 / 48 is about 166.7 ms, and the extra millisecond carries the clock past the end of the
    // fade.
    clock.advance(8000.0 / 48 + 1);
    EXPECT_TRUE(shown);
    EXPECT_EQ(container->alpha(), 1);
    EXPECT_EQ(overlay.rollOverlayMC(), container);

    clock.advance(1200);  // every die has settled
    std::size_t rows = 0;
    // Seven dice break into a row of five and a row of two, so two clips named rDL are expected.
    for (int i = 0; i < content->numChildren(); ++i) rows += content->childAt(i)->name() == "rDL";
    EXPECT_EQ(rows, 2u) << "rows of five";
    // The cast makes a temporary pointer, but the reference stays valid because content still
    // holds the row as its child.
    const stage::Clip& lastRow =
        *std::dynamic_pointer_cast<stage::Clip>(content->childAt(content->numChildren() - 1));
    EXPECT_EQ(lastRow.childAt(lastRow.numChildren() - 1)->name(), "AmtBonus");
    // The bonus is the last child of the last row, so the loop stops one short of it and visits
    // the sixth and seventh dice.
    for (int i = 0; i < lastRow.numChildren() - 1; ++i) {
        auto die = std::dynamic_pointer_cast<stage::Clip>(lastRow.childAt(i));
        EXPECT_EQ(die->currentFrame(), 1);
        EXPECT_EQ(die->field("txt")->text(), "6");
        EXPECT_DOUBLE_EQ(die->alpha(), 1.0);
        EXPECT_DOUBLE_EQ(die->rotation(), 0);
    }
    // The picture is drawn only when the variable is set, and no check depends on it.
    if (const QString out = qEnvironmentVariable("VELLANE_SHOT_DIR"); !out.isEmpty())
        stage::drawToImage(*page, 1, Qt::white).save(out + "/roll-overlay.png");

    // The local pointer keeps the clip alive after the click detaches it, so its missing parent
    // can still be examined.
    container->dispatchEvent(stage::EventType::Click);
    EXPECT_EQ(container->parent(), nullptr) << "a click closes it";
    EXPECT_FALSE(overlay.rollOverlayMC());
}

TEST_F(Overlay, AClickThatClosesOneRollAndMakesTheNextLeavesTheNextShown) {
    const Roll roll = wordRoll({.amt = 1, .dieValue = 6, .dsName = "Dice Set 2"}, {4});
    overlay.makeRollOverlay(roll, "Odo", Replay::No, place);
    clock.advance(8000.0 / 48 + 1);
    // Holding the first overlay here lets the test send it a click after the second roll has
    // replaced it.
    auto first = overlay.rollOverlayMC();
    ASSERT_TRUE(first);
    // The bar's set rolls again under the pointer, then the overlay hears the same click.
    overlay.makeRollOverlay(roll, "Odo", Replay::No, place);
    auto next = overlay.building();
    first->dispatchEvent(stage::EventType::Click);
    // A late click on the old clip must close nothing but that clip. If it closed whatever is
    // current, the new roll would vanish before it was seen.
    EXPECT_EQ(overlay.building(), next);
    clock.advance(8000.0 / 48 + 1);
    EXPECT_EQ(overlay.rollOverlayMC(), next);
    EXPECT_EQ(next->parent(), page.get());
    next->dispatchEvent(stage::EventType::Click);
    EXPECT_EQ(next->parent(), nullptr) << "and a click closes it in turn";
}

// The clock is never advanced here, so the dice must stand at their final frame and mark as soon
// as the replay is built.
TEST_F(Overlay, TheReplaySaysItIsPastAndShowsTheDiceSettled) {
    const Roll roll = wordRoll({.amt = 3, .dieValue = 4, .bonus = -2, .dsName = "Axe"}, {1, 1, 1});
    overlay.makeRollOverlay(roll, "You", Replay::Yes, place);
    auto content = overlay.building()->child("YouRolled_pgCNT");
    auto msg = content->child("msg");
    EXPECT_EQ(msg->field("uRolled")->text(), "Your previous roll with\rAxe was");
    EXPECT_NE(msg->childAt(0)->name(), "Starburst");
    // Three dice fit in one row, so the last child holds all of them and the bonus.
    const auto& row = *std::dynamic_pointer_cast<stage::Clip>(content->childAt(content->numChildren() - 1));
    for (int i = 0; i < 3; ++i) {
        auto die = std::dynamic_pointer_cast<stage::Clip>(row.childAt(i));
        EXPECT_EQ(die->currentFrame(), 1);
        // A one gets the faintest mark, 0.35, as in the die mark test of the rules.
        EXPECT_DOUBLE_EQ(die->alpha(), 0.35);
    }
    EXPECT_EQ(row.child("AmtBonus")->field("txt")->text(), "-2");
}

}  // namespace
}  // namespace vellane::dice
