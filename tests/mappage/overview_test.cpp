// The overview map: rows become marks a tenth of their size, the miniature
// fits the area, and a hold moves the view to the square under the finger
// while a short press only closes it.

#include "MapPageFixture.h"

#include "maps/overview/OverviewMarks.h"

using vellane::core::PageKey;

using namespace mappagetest;
using maps::OverviewRow;

// A row earns a mark through its token or through a colour entry of a drawable shape. "unknown"
// has no entry and "odd" has shape 7, so three of the five rows are left.
TEST(OverviewMarks, OnlyRowsWithAColourOrATokenAreMarkedAndCount) {
    const std::map<QString, storage::OverviewMark> colours{
        {"wall", {.color = 0x333333, .shape = 1, .size = 1}},
        {"bush", {.color = 0x00FF00, .shape = 0, .size = 2}},
        {"odd", {.color = 0x00FF00, .shape = 7, .size = 1}}};
    const auto list = maps::overviewMarks({{.x = -900, .y = 0, .tileName = "unknown"},
                                           {.x = 105, .y = -200, .tileName = "wall"},
                                           {.x = 300, .y = 400, .tileName = "bush"},
                                           {.x = -500, .y = 0, .tileName = "odd"},
                                           {.x = 200, .y = 100, .tileName = "token", .tokenId = 4}},
                                          colours);
    ASSERT_EQ(list.marks.size(), 3u);
    // 105 / 10 is 10.5, from the wall. The skipped rows must not count here: -900 would pull the
    // minimum to -90 and shift the whole miniature. The fraction is kept, so the wall is later
    // drawn at 10 - 10.5 = -0.5.
    EXPECT_DOUBLE_EQ(list.minX, 10.5);
    EXPECT_DOUBLE_EQ(list.minY, -20);
    EXPECT_EQ(list.marks[1].kind, maps::OverviewMarkItem::Kind::Circle);
    // Size 2 gives a width of 200 map units, two squares, although the minima above are already in
    // tenths.
    EXPECT_EQ(list.marks[1].width, 200);
    EXPECT_EQ(list.marks[2].kind, maps::OverviewMarkItem::Kind::Token);
    // Drawn at whole units, less the (untruncated) minimum.
    EXPECT_EQ(list.marks[0].drawnAt(list.minX, list.minY), QPointF(-0.5, 0));
}

TEST(OverviewMarks, TheFitIsFlooredToATenthBetweenATenthAndTwo) {
    // 80 % of 480 is 384, and 384 over this width is 0.37, floored to 0.3. The height would allow
    // 64, so the width decides.
    EXPECT_DOUBLE_EQ(maps::overviewFit(480, 800, 480 * 0.8 / 0.37, 10), 0.3);
    // 384 / 11 is nearly 35 and is capped at 2. In the next case 384 / 100000 would floor to 0,
    // which would make the miniature vanish, so 0.1 is the least.
    EXPECT_DOUBLE_EQ(maps::overviewFit(480, 800, 11, 11), 2);
    EXPECT_DOUBLE_EQ(maps::overviewFit(480, 800, 100000, 100000), 0.1);
    // The way back from miniature to map adds the minimum, multiplies by ten and settles on a
    // whole square: 14.9 + 10 gives 249 and then 200, -6 + 20 gives 140 and then 100.
    EXPECT_EQ(maps::overviewCentre({14.9, -6}, 10, 20), (tiles::MapPoint{200, 100}));
}

class Overview : public MapPageFixture {
protected:
    // The rows reach from x 0 to 1500 and y 0 to 1000. With one square of 100 for the last mark
    // that makes 1600 x 1100, or 160 x 110 in tenths. A failed ASSERT here leaves this helper but
    // not the test that called it.
    void openWithRows() {
        for (int i = 0; i < 6; ++i) addRow(7, i + 1, i * 100, 0, "flagstone", i + 1, TileKind::Area);
        addRow(7, 7, 1500, 1000, "barrel", 9, TileKind::Object);
        open(7);
        ASSERT_TRUE(settled());
        page.overview().makeOverviewMap();
        settle(400);
        ASSERT_TRUE(page.overview().onOverviewMap);
    }
    // Tests name points in the miniature's own units, ten to a square, so they need not know its
    // scale or its place on the stage.
    QPointF onMiniature(QPointF local) { return page.overview().miniature()->localToGlobal(local); }
};

TEST_F(Overview, TheMiniatureShowsEveryMarkedRowFittedToTheArea) {
    openWithRows();
    auto mini = page.overview().miniature();
    EXPECT_DOUBLE_EQ(mini->alpha(), 1);
    EXPECT_TRUE(mini->find("indivHolder"));  // the barrel's circle
    // 160 x 110 units of marks at most 2 times: it fits 80 % of the area.
    EXPECT_DOUBLE_EQ(mini->scaleX(), 2);
    // The container must lie directly under the lock page holder, with no other layer between
    // them.
    EXPECT_EQ(world.layers.app->childIndex(*page.overview().container()) + 1,
              world.layers.app->childIndex(*world.layers.lockPageHolder));
}

TEST_F(Overview, AShortPressClosesItAndAHoldMovesTheViewToTheSquareUnderTheFinger) {
    openWithRows();
    // Kept to tell a moved view from an unmoved one: moving through the overview builds a new
    // view, so the pointer changes.
    auto* before = page.view();
    // A short press: closed, nothing moved.
    const QPointF shortly = onMiniature({20, 0});
    // The press is made of separate down and up events because virtual time has to pass between
    // them. 300 ms counts as short and 800 ms as a hold.
    world.stage.pointerDown(shortly);
    world.driver.advance(300);
    world.stage.pointerUp(shortly);
    settle(400);
    EXPECT_FALSE(page.overview().onOverviewMap);
    EXPECT_EQ(page.view(), before);
    EXPECT_EQ(stored(7, "mapPanX"), 0);

    page.overview().makeOverviewMap();
    settle(400);
    // Held over the mark 30 units right of the first: the square at x 300.
    const QPointF held = onMiniature({30, 1});
    world.stage.pointerDown(held);
    world.driver.advance(800);
    world.stage.pointerUp(held);
    // The wait needs both conditions, since the old view is still settled at the moment the finger
    // lifts.
    ASSERT_TRUE(until([&] { return page.view() && page.view() != before && settled(); }));
    EXPECT_FALSE(page.overview().onOverviewMap);
    // The first mark is at 0, so 30 units stand for 30 * 10 = 300. The y of 1 becomes 10, which
    // belongs to the square at 0.
    EXPECT_EQ(stored(7, "mapPanX"), 300);
    EXPECT_EQ(stored(7, "mapPanY"), 0);
    EXPECT_EQ(page.view()->pan(), (MapPoint{300, 0}));
}

TEST_F(Overview, APageChangeWhileItBuildsStopsTheBuild) {
    // 600 rows, 30 to a line, are enough that the build is still under way when the page changes.
    // With a handful of rows it could be finished first and nothing would be tested.
    for (int i = 0; i < 600; ++i)
        addRow(7, i + 1, (i % 30) * 100, (i / 30) * 100, "flagstone", i + 1, TileKind::Area);
    open(7);
    ASSERT_TRUE(settled());
    page.overview().makeOverviewMap();
    // Taken before the page change, because the marks are counted after the overview has closed.
    auto mini = page.overview().miniature();
    shell.setUpPage(PageKey::homePage);
    settle(1000);
    EXPECT_FALSE(page.overview().onOverviewMap);
    // Well under 600 marks shows that the build stopped rather than ran on unseen.
    EXPECT_LE(mini->numChildren(), 250);
    EXPECT_FALSE(shell.loading().loadingIsOn());
}

TEST_F(Overview, TheBottomBarComesBackOnlyWhenItWasOpenBefore) {
    auto bar = world.layers.bottomBar;
    auto& motion = shell.bottomBarMotion();
    openWithRows();
    // Closes the overview opened by the helper, so that both rounds start without one and with a
    // bar position of their own.
    page.overview().killOverviewMap();
    for (const bool openBefore : {false, true}) {
        SCOPED_TRACE(openBefore ? "open before" : "closed before");
        if (openBefore)
            motion.bottomBarOpen();
        else
            motion.bottomBarClose();
        settle(1000);
        page.overview().makeOverviewMap();
        settle(1000);
        // The overview closes the bar in both rounds. What differs is where the bar goes once the
        // overview is gone.
        EXPECT_EQ(bar->y(), motion.bbClosePos());
        page.overview().killOverviewMap();
        settle(1000);
        EXPECT_EQ(bar->y(), openBefore ? motion.bbOpenPos() : motion.bbClosePos());
    }
}

TEST_F(Overview, ATokenMarkerMasksItsIconColourOnlyWithTheMaskingOption) {
    db.insertDB(storage::Db::User, 1, "Tokens", {"id", "pColor", "iColor", "tIcon", "tSize"},
                {3, 2, 4, "owl.png", 0});
    // The tokenId of 3 ties this row to the token inserted above. Both must be stored before the
    // map opens.
    db.insertDB(storage::Db::User, 1, "mapData",
                {"id", "mapId", "XX", "YY", "tileName", "zOrder", "blob", "tokenId", "lastModified"},
                {50, 7, 200, 100, "token", 50, 3, 3, 1});
    openWithRows();
    page.overview().killOverviewMap(true);
    for (const bool masking : {true, false}) {
        SCOPED_TRACE(masking ? "masking" : "no masking");
        // Set before the overview is made, as the marker is built with the option's value of that
        // moment.
        options.useMaskingOn = masking;
        page.overview().makeOverviewMap();
        settle(400);
        auto holder =
            std::dynamic_pointer_cast<stage::Clip>(page.overview().miniature()->find("tokenHolder"));
        ASSERT_TRUE(holder);
        auto marker = std::dynamic_pointer_cast<stage::Clip>(holder->childAt(0));
        auto colour = marker->child("ovmIcon");
        auto icon = marker->child("tknIcon");
        EXPECT_EQ(colour->visible(), masking);
        EXPECT_EQ(colour->mask() == icon, masking);
        // Tinted is whichever shows the colour: the layer under the mask, or the icon itself.
        EXPECT_EQ(icon->colorTransform().isIdentity(), masking);
        page.overview().killOverviewMap(true);
    }
}
