// The mouse wheel over a map: the level chosen so far shows at once and the
// map takes no click until the zoom is made, once, after the last turn.

#include "PagesFixture.h"

#include "core/Layers.h"
#include "core/play/PlayParts.h"
#include "platform/stage/Clip.h"

using vellane::core::PageKey;

namespace pages {
namespace {

bool within(const vellane::stage::DisplayObjectPtr& hit, const vellane::stage::ClipPtr& clip) {
    for (auto* o = hit.get(); o; o = o->parent())
        if (o == clip.get()) return true;
    return false;
}

TEST_F(SignedIn, TheWheelShowsTheLevelItChoosesAndHoldsTheMapUntilItZooms) {
    ASSERT_TRUE(app->makeMap("Wheel Keep"));
    ASSERT_TRUE(app->openMap(0));
    app->dismissTutor();
    app->run(1000);
    const QPointF middle(app->stage().size().width() / 2.0, app->stage().size().height() / 2.0);
    app->stage().wheel(middle, -1);
    app->run(100);
    ASSERT_TRUE(app->shows(dialog())) << "no readout while the wheel turns";
    EXPECT_EQ(dialogText("zoomTxt"), "50%");
    EXPECT_FALSE(WholeApp::sub(dialog(), "msg")->visible()) << "an empty sheet stands under the level";
    app->stage().wheel(middle, -1);
    app->run(100);
    EXPECT_EQ(dialogText("zoomTxt"), "25%");
    EXPECT_TRUE(within(app->stage().hitTest(middle), dialog())) << "a click would reach the map";
    EXPECT_EQ(app->app().play().state.view.zoom(), 1) << "the map zoomed before the wheel stopped";
    // The zoom is made after the wheel has rested; its rebuild may take a
    // loaded machine a while.
    EXPECT_TRUE(app->until([&] { return app->app().play().state.view.zoom() != 1; }))
        << "the map never zoomed after the wheel stopped";
    ASSERT_TRUE(app->onPage(PageKey::mapActual));
    EXPECT_EQ(app->app().play().state.view.zoom(), 4);
    EXPECT_TRUE(app->until([&] { return !WholeApp::present(dialog()); }, 5000)) << "the readout stays up";
}

}  // namespace
}  // namespace pages
