// The blank page under the maps: one, at the bottom of the maps layer, of
// the layout's kind, from the first layout on, under every map opened and
// left, and after every further layout pass.

#include "PagesFixture.h"

#include "core/Layers.h"
#include "core/Layout.h"
#include "platform/stage/Clip.h"

using vellane::core::PageKey;

namespace pages {
namespace {

using vellane::stage::ClipPtr;

// Runs the same check at each stage: after sign-in, on one map, on another opened straight from
// it, and after repeated layout passes.
TEST_F(SignedIn, TheMapsLayerKeepsOneBlankPageOfTheLayoutsKindAtItsBottom) {
    auto& startup = app->app();
    const auto& maps = *startup.layers().maps;
    // An ASSERT in here leaves only the lambda, not the test, so later stages are still checked
    // after a failure. The text in when tells which stage failed.
    const auto expectOneBackPage = [&](const char* when) {
        int found = 0;
        // Each match adds 1 and each other child 0, so a missing page gives 0 and a doubled one 2.
        for (const auto& child : maps.children()) found += vellane::core::isMapBackPage(*child);
        ASSERT_EQ(found, 1) << when;
        auto page = std::dynamic_pointer_cast<vellane::stage::Clip>(maps.childAt(0));
        ASSERT_TRUE(page && vellane::core::isMapBackPage(*page)) << when << ": not at the bottom";
        const auto& l = startup.layout();
        // The widescreen page must follow the layout's current edges and size, whereas the
        // portrait page has a fixed size of 600 by 1000 and its position is not checked.
        const QRectF box = page->boundsInParent();
        if (l.widescreenAspect) {
            EXPECT_TRUE(page->child("inner")) << when << ": not the widescreen page";
            EXPECT_NEAR(box.left(), l.leftAlign(), 0.5) << when;
            EXPECT_NEAR(box.top(), l.topAlign(), 0.5) << when;
            EXPECT_NEAR(box.width(), l.appWidth, 0.5) << when;
            EXPECT_NEAR(box.height(), l.appHeight, 0.5) << when;
        } else {
            EXPECT_TRUE(page->child("ground")) << when << ": not the portrait page";
            EXPECT_NEAR(box.width(), 600, 0.5) << when;
            EXPECT_NEAR(box.height(), 1000, 0.5) << when;
        }
    };
    expectOneBackPage("signed in");

    ASSERT_TRUE(app->makeMap("Under One"));
    ASSERT_TRUE(app->makeMap("Under Two"));
    ASSERT_TRUE(app->openMap(0));
    app->dismissTutor();
    expectOneBackPage("on the first map");
    EXPECT_EQ(maps.numChildren(), 2) << "the map page above it";
    ASSERT_TRUE(app->openMap(1));
    app->dismissTutor();
    expectOneBackPage("on the second map");
    // Two children are the blank page and the open map's page. A first map left behind would make
    // three.
    EXPECT_EQ(maps.numChildren(), 2) << "the first map's page stayed";

    // Two passes in a row, so a page added by either one without removing the old would show up in
    // the count.
    startup.resizeApp();
    startup.resizeApp();
    app->run(500);
    expectOneBackPage("after two more layout passes");
    EXPECT_TRUE(app->onPage(PageKey::mapActual));
}

}  // namespace
}  // namespace pages
